// Alternative-format chunks through the product's importers, and inline picture fitting.

#include "penloom/engine/alt_chunks.hpp"

#include <algorithm>
#include <cmath>

#include "loom/base/ascii.hpp"
#include "loom/docx/reader.hpp"
#include "penloom/docx/alt_chunk.hpp"
#include "penloom/formats/dispatch.hpp"
#include "penloom/formats/mhtml.hpp"
#include "penloom/formats/plain_text.hpp"

namespace penloom::engine {

namespace {

// Table nesting deeper than this is not visited by the picture fitting.
constexpr uint32_t kMaxFitDepth = 64;

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim_ws(std::string_view s) {
  constexpr std::string_view kWs = " \t\r\n\f\v";
  const auto a = s.find_first_not_of(kWs);
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(kWs) - a + 1);
}

struct MediaType {
  std::string type;
  std::optional<std::string> charset;
};

MediaType parse_content_type(std::string_view content_type) {
  const std::string lower = ascii_lower(content_type);
  std::string_view rest = lower;
  MediaType m;
  bool first = true;
  while (true) {
    const auto semi = rest.find(';');
    std::string_view piece = trim_ws(rest.substr(0, semi));
    if (first) {
      m.type = std::string(piece);
      first = false;
    } else if (!m.charset && piece.starts_with("charset=")) {
      std::string_view label = piece.substr(8);
      while (!label.empty() && label.front() == '"') label.remove_prefix(1);
      while (!label.empty() && label.back() == '"') label.remove_suffix(1);
      m.charset = std::string(label);
    }
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  return m;
}

std::string extension_of(std::string_view part_name) {
  const auto slash = part_name.find_last_of("/\\");
  std::string_view file = slash == std::string_view::npos ? part_name : part_name.substr(slash + 1);
  const auto dot = file.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == file.size()) return {};
  return ascii_lower(file.substr(dot + 1));
}

std::optional<doc::Document> finished(formats::ImportOutcome outcome) {
  if (!outcome || !*outcome) return std::nullopt;
  return std::move(**outcome);
}

std::optional<doc::Document> read_chunk(std::string_view content_type, std::string_view part_name,
                                        std::span<const uint8_t> bytes) {
  const MediaType media = parse_content_type(content_type);
  const std::string ext = extension_of(part_name);
  const std::string_view type = media.type;
  if (type == "application/x-mimearchive" || type == "message/rfc822" || type.starts_with("multipart/") ||
      ext == "mht" || ext == "mhtml" || formats::formats_sniff_mhtml(bytes)) {
    auto d = formats::formats_read_mhtml_default_page(bytes);
    if (!d) return std::nullopt;
    return std::move(*d);
  }
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 5));
  if (type.find("rtf") != std::string_view::npos || ext == "rtf" || head == "{\\rtf")
    return finished(formats::formats_import_by_kind("rtf", bytes));
  // The HTML importer decodes by the byte-order mark before any label.
  if (type.find("html") != std::string_view::npos || ext == "htm" || ext == "html" || ext == "xhtml")
    return finished(formats::formats_import_by_kind("html", bytes));
  if (type == "text/plain" || ext == "txt") return formats::text_import(bytes);
  return std::nullopt;
}

class EngineChunkImporter final : public loom::docx::AltChunkImporter {
 public:
  std::optional<loom::wordmodel::WordDocument> import(const loom::docx::ChunkInput& chunk) const override {
    static const docx::AltChunkImporter bridge(&alt_chunk_import);
    return bridge.import(chunk.contentType, chunk.partName, chunk.bytes);
  }
};

bool oversize(const doc::InlineObject& o, float limit) {
  const auto* img = o.get<doc::object::Image>();
  return img && img->float_.wrap == doc::WrapKind::inline_ && std::isfinite(img->w) && img->w > limit;
}

bool needs_fit(const doc::Block& b, float limit, uint32_t depth) {
  if (const doc::Paragraph* p = b.para())
    return std::any_of(p->objects.begin(), p->objects.end(), [&](const doc::InlineObject& o) { return oversize(o, limit); });
  if (depth >= kMaxFitDepth) return false;
  for (const doc::Row& r : b.table()->rows)
    for (const doc::Cell& c : r.cells)
      for (const doc::SharedBlock& inner : c.blocks)
        if (needs_fit(*inner, limit, depth + 1)) return true;
  return false;
}

void fit_blocks(doc::Blocks& blocks, float limit, uint32_t depth);

void fit_block(doc::Block& b, float limit, uint32_t depth) {
  if (doc::Paragraph* p = b.para()) {
    for (doc::InlineObject& o : p->objects) {
      if (!oversize(o, limit)) continue;
      auto* img = o.get<doc::object::Image>();
      const float w = img->w;
      img->h = std::max(1.0f, limit / w * img->h);
      img->w = limit;
    }
    p->renew_stamp();
    return;
  }
  for (doc::Row& r : b.table()->rows)
    for (doc::Cell& c : r.cells) fit_blocks(c.blocks, limit, depth + 1);
}

// Only the blocks holding a picture to fit are made unique.
void fit_blocks(doc::Blocks& blocks, float limit, uint32_t depth) {
  const doc::Blocks& view = blocks;
  std::vector<std::size_t> todo;
  std::size_t i = 0;
  for (const doc::SharedBlock& b : view) {
    if (needs_fit(*b, limit, depth)) todo.push_back(i);
    ++i;
  }
  for (std::size_t k : todo) fit_block(doc::make_unique(blocks[k]), limit, depth);
}

}  // namespace

std::optional<doc::Document> alt_chunk_import(std::string_view content_type, std::string_view part_name,
                                              std::span<const uint8_t> bytes) {
  std::optional<doc::Document> d = read_chunk(content_type, part_name, bytes);
  if (d) fit_inline_pictures(*d);
  return d;
}

const loom::docx::AltChunkImporter& engine_alt_chunk_importer() {
  static const EngineChunkImporter importer;
  return importer;
}

void fit_inline_pictures(doc::Document& document) {
  float width = std::numeric_limits<float>::infinity();
  for (const auto& [block, section] : document.section_ends())
    width = std::min(width, std::max(18.0f, section.pageW - section.marginLeft - section.marginRight - section.gutter));
  const float limit = std::clamp(width, 36.0f, 4000.0f);
  fit_blocks(document.body, limit, 0);
}

}  // namespace penloom::engine
