#include "penloom/formats/html.hpp"

#include "penloom/formats/model_bridge.hpp"
#include "penloom/formats/text_decoding.hpp"

namespace penloom::formats {

loom::Result<doc::Document, std::string> formats_read_html(std::span<const uint8_t> bytes,
                                                           const doc::SectionProps& section,
                                                           const loom::html::ResourceResolver& resolver,
                                                           std::optional<std::string_view> charset) {
  auto shared_section = wordmodel_section_for_import(section);
  if (!shared_section) return loom::fail(std::move(shared_section.error()));
  const std::string text = html_decode_bytes(bytes, charset);
  return wordmodel_to_document(loom::html::html_import(text, resolver, std::move(*shared_section)));
}

}  // namespace penloom::formats
