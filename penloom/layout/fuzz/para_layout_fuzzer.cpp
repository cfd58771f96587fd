// Any bytes read as a document's JSON form, then every body paragraph laid out into lines at two
// widths and queried: whatever the document holds, layout ends without a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <penloom/doc/document_json.hpp>
#include <penloom/fonts/font_database.hpp>
#include <penloom/layout/lines.hpp>

using namespace penloom;

namespace {
// Bounds of one run: inputs past these sizes only slow the fuzzer down.
constexpr size_t kMaxInput = 1 << 16;
constexpr size_t kMaxParagraphs = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  auto doc = doc::read_document_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  static auto db = fonts::FontDatabase::create({});
  layout::LineBuildParams params;
  params.document = &*doc;
  params.limits.max_glyphs = 1 << 16;
  size_t n = 0;
  for (const auto& block : doc->body) {
    const auto* p = block->para();
    if (!p) continue;
    if (++n > kMaxParagraphs) break;
    for (float width : {300.0f, 3.0f}) {
      params.width = width;
      auto pl = layout::layout_para_lines(*p, params, *db);
      for (uint64_t line = 0; line <= pl.lines.size(); ++line) {
        for (uint64_t stop : pl.caret_stops(line)) (void)pl.caret_x_on_line(line, stop);
        (void)pl.offset_at_x(line, 10);
        (void)pl.range_spans(line, 0, pl.text_len);
      }
    }
  }
  return 0;
}
