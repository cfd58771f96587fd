#include "loom/markdown/reader.hpp"
#include "penloom/formats/markdown.hpp"
#include "penloom/formats/model_bridge.hpp"
#include "penloom/formats/text_decoding.hpp"

namespace penloom::formats {

loom::Result<doc::Document, std::string> formats_read_markdown(std::span<const uint8_t> bytes,
                                                               const doc::SectionProps& section) {
  auto shared_section = wordmodel_section_for_import(section);
  if (!shared_section) return loom::fail(std::move(shared_section.error()));
  std::optional<std::string> text = decode_utf32_with_bom(bytes);
  if (!text) text = decode_text_bytes(bytes);
  return wordmodel_to_document(loom::markdown::markdown_import(*text, std::move(*shared_section)));
}

}  // namespace penloom::formats
