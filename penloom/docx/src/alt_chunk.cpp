#include "penloom/docx/alt_chunk.hpp"

#include "loom/base/log.hpp"
#include "penloom/docx/bridge.hpp"

namespace penloom::docx {

std::optional<loom::wordmodel::WordDocument> AltChunkImporter::import(std::string_view content_type,
                                                                      std::string_view part_name,
                                                                      std::span<const uint8_t> bytes) const {
  if (!import_) return std::nullopt;
  std::optional<doc::Document> product = import_(content_type, part_name, bytes);
  if (!product) return std::nullopt;
  auto shared = docx_bridge_to_wordmodel(*product);
  if (!shared) {
    loom::log::warn("penloom_docx", "docx: dropping alt chunk " + std::string(part_name) + ": " + shared.error().message());
    return std::nullopt;
  }
  return std::move(*shared);
}

}  // namespace penloom::docx
