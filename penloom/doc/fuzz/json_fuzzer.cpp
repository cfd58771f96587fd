// Documents read from JSON: any input ends in an error or a repaired document in normal form,
// which every edit keeps in normal form.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/base/panic.hpp"
#include "penloom/doc/document_json.hpp"

using namespace penloom::doc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto d = read_document_json(text);
  if (!d) return 0;
  if (!d->is_normal()) loom::panic("read document not in normal form");
  Pos a = d->story_start(StoryRef::body());
  Pos b = d->story_end(StoryRef::body());
  (void)d->insert_text(b, "x", CharProps{});
  (void)d->split_paragraph(a);
  (void)d->delete_range(a, d->story_end(StoryRef::body()));
  d->ensure_final_paragraphs();
  if (!d->is_normal()) loom::panic("edited document not in normal form");
  (void)write_document_json(*d);
  return 0;
}
