#pragma once
// The DOCX reader: a WordprocessingML package (DOCX, DOCM, DOTX, DOTM, strict OOXML) into the
// shared model.
//
// Guarantees: every read is bounded. The package is opened under fixed container limits (entry
// count, part size, two expansion budgets shared with any enclosing read); every XML part parsed
// is charged to one element budget per package (at most 8,000,000 elements per part); element
// nesting is bounded by the XML reader, story nesting (tables, content controls, text boxes,
// alternate content) by the block reader's own depth limit. Only a refused package, a missing or
// unreadable main part and a main part that is not a Word document end the read with a
// `DocxError`; optional parts that cannot be read are skipped with a warning (target
// "loom_docx::read"), and what cannot be modelled inside a part is dropped.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "loom/base/result.hpp"
#include "loom/docx/package.hpp"
#include "loom/opc/package.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::docx {

// XML elements that the parts of one package may parse in total, and in one part.
inline constexpr uint64_t kDocxElementBudget = 16'000'000;
inline constexpr uint64_t kDocxPartElementLimit = 8'000'000;
// A table at this story depth or deeper becomes one paragraph of its text: real documents stay
// below a dozen levels, and each level costs stack in every later reader.
inline constexpr uint64_t kDocxMaxBlockDepth = 96;
// Text boxes are read inside at most this many enclosing text boxes.
inline constexpr uint32_t kDocxMaxTextBoxDepth = 4;
// Headers, footers, notes and comments kept from one package.
inline constexpr uint64_t kDocxMaxStoryParts = 20'000;

// An opened package and its XML element budget.
struct PackageBudget {
  opc::OpcPackage package;
  uint64_t elementsLeft = kDocxElementBudget;
  uint64_t elementsTotal = kDocxElementBudget;
};

// What an alternative-format chunk importer is given: the chunk part's content type (empty when
// the package declares none), its part name and its bytes.
struct ChunkInput {
  std::string_view contentType;
  std::string_view partName;
  std::span<const uint8_t> bytes;
};

// Turns a chunk that is not itself a package (HTML, RTF, plain text...) into a document, or
// gives nothing (and warns by itself).
class AltChunkImporter {
 public:
  virtual ~AltChunkImporter() = default;
  virtual std::optional<wordmodel::WordDocument> import(const ChunkInput& chunk) const = 0;
};

struct DocxReadLimits {
  uint64_t chunksLeft = 256;
  uint64_t chunkBytesLeft = 536'870'912;
  uint64_t drawingItems = 2'000'000;
  uint64_t chunkElementsLeft = 16'000'000;
  uint64_t commentMarkupBudget = 16'777'216;
  uint64_t blockDepthBase = 0;
  // Tables open around what is being read; a nested chunk starts from its container's count.
  uint32_t tableNesting = 0;
  uint8_t chunkDepth = 0;
  const AltChunkImporter* importer = nullptr;  // borrowed; nested reads get the same one
};

struct DocxReadOutcome {
  wordmodel::WordDocument document;
  uint64_t chunksLeft = 0, chunkBytesLeft = 0, drawingItems = 0, elementsLeft = 0;
};

// The container limits a package is opened with.
opc::OpcReadLimits docx_package_limits();

// Opens the package and reads it. `outer`: the budget of an enclosing read, for a package found
// inside another one.
Result<wordmodel::WordDocument, DocxError> read_docx_package(std::span<const uint8_t> bytes,
                                                             std::optional<opc::OpcBudget> outer = std::nullopt);

// The same with an importer for chunks in other formats (none: they are left out).
Result<wordmodel::WordDocument, DocxError> read_docx_package(std::span<const uint8_t> bytes,
                                                             const AltChunkImporter* importer);

// Reads an opened package into a new document.
Result<DocxReadOutcome, DocxError> docx_read_main(PackageBudget& package, DocxReadLimits limits);

// The body of one main-document part given as its XML text: for tests and fuzzing of the block
// reader without a package.
Result<wordmodel::WordDocument, DocxError> docx_read_document_xml(std::string_view document_xml);

}  // namespace loom::docx
