#pragma once
// Alternative-format chunks through the product's importers: a chunk that the DOCX reader cannot
// read itself (HTML, RTF, plain text, ...) is opened by the engine's importer as a product
// document and handed back to the reader in the shared model.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "loom/wordmodel/document.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::docx {

// The engine's importer: (content type, part name, bytes) to a product document, or nothing.
using ProductChunkImport =
    std::function<std::optional<doc::Document>(std::string_view, std::string_view, std::span<const uint8_t>)>;

class AltChunkImporter {
 public:
  AltChunkImporter() = default;
  explicit AltChunkImporter(ProductChunkImport import) : import_(std::move(import)) {}

  // The chunk as a shared document, or nothing: no importer, the importer gave nothing, or the
  // conversion failed (then with the warning "docx: dropping alt chunk <part>: <reason>").
  std::optional<loom::wordmodel::WordDocument> import(std::string_view content_type, std::string_view part_name,
                                                      std::span<const uint8_t> bytes) const;

 private:
  ProductChunkImport import_;
};

}  // namespace penloom::docx
