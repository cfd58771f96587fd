#pragma once
// Alternative-format chunks of Word packages (whole documents of other formats embedded by an
// `altChunk`), read through the product's importers, and the picture fitting every imported
// document goes through.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "penloom/doc/document.hpp"

namespace loom::docx {
class AltChunkImporter;
}

namespace penloom::engine {

// The chunk (content type, part name, bytes) as a document, or nothing when no reader takes it
// or the chosen reader fails: web archives, RTF, HTML (decoded by the content type's charset) and
// plain text are recognised by media type, extension and content, in that order.
std::optional<doc::Document> alt_chunk_import(std::string_view content_type, std::string_view part_name,
                                              std::span<const uint8_t> bytes);

// The importer handed to the DOCX reader; it holds no state.
const loom::docx::AltChunkImporter& engine_alt_chunk_importer();

// Inline pictures of the body wider than the narrowest section's text column (36 to 4000 pt)
// are scaled down to it, keeping their aspect ratio (at least 1 pt high).
void fit_inline_pictures(doc::Document& document);

}  // namespace penloom::engine
