#pragma once
// The PDF export driver: a document and its laid-out pages in, the bytes of one PDF file out.
// It selects the pages, plans the print sheets (one page per side, N-up, booklets), arranges
// copies, creates the writer document with its metadata, draws every sheet side, adds links, the
// outline and the tag tree, and finishes the file under the guard. A face that cannot be
// embedded makes it write the whole document again with that face drawn as outlines (at most 32
// faces); everything else that fails ends the export with a `PdfWriteError`.
//
// Laid-out pages reach the driver through `PdfPageSource`, so that it does not depend on how
// layout stores them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <loom/base/result.hpp>
#include <penloom/pdf/guard.hpp>
#include <penloom/pdf/imposition.hpp>
#include <penloom/doc/error.hpp>
#include <penloom/doc/position.hpp>
#include <penloom/render/display_list.hpp>

namespace penloom::doc {
struct Document;
}

namespace penloom::pdf {

// Faces drawn as outlines after failing to embed, at most.
inline constexpr size_t MAX_OUTLINED_FACES = 32;
// Sheet sides of an N-up, booklet or multi-copy job, at most.
inline constexpr uint64_t MAX_SHEET_SIDES = 5000;

struct PdfExportOptions {
  std::optional<std::vector<uint64_t>> pages;  // absent: every page in order
  std::optional<std::string> title;
  std::optional<std::string> author;
  std::optional<std::pair<float, float>> sheetSize;
  uint32_t copies = 1;     // 0 counts as 1, above 999 as 999
  uint8_t sheetKind = 0;   // 0 one page per side, 1 N-up, 2 booklet
  uint8_t sheetCount = 0;  // N-up: pages per side; booklet: 1 = reversed
  bool collate = true;
  bool tagged = true;
  bool markup = false;  // comments and tracked changes shown beside the pages
  bool compress = true;
  bool links = true;
};

// A link on a laid-out page (page coordinates): to an outside target or to a bookmark.
struct PageLink {
  float x = 0, y = 0, w = 0, h = 0;
  std::string target;           // outside target, when `bookmark` is empty
  std::string bookmark;         // a place in the document
  std::optional<std::string> tooltip;
};

// A heading for the outline: its page, its top and its level (1 the top).
struct OutlineHeading {
  std::string title;
  uint32_t level = 1;
  uint64_t page = 0;
  float y = 0;
};

// One piece of a page's body for tagged output: the operations one page item draws, the
// structure type they are read as ("P", "H1" ... "H6"; empty for decoration, written as an
// artifact) and where their content sits in the document (for table grouping).
struct TaggedContent {
  render::DrawList items;
  std::string tag;
  doc::StoryRef story;
  std::optional<doc::BlockPath> path;
};

class PdfPageSource {
 public:
  virtual ~PdfPageSource() = default;
  virtual size_t page_count() const = 0;
  virtual PageBox page_box(size_t page) const = 0;
  virtual render::PageLayers page_layers(size_t page) const = 0;
  virtual std::vector<PageLink> page_links(size_t page) const = 0;
  // Where a bookmark starts: page and top; nothing when the document has no such bookmark.
  virtual std::optional<std::pair<uint64_t, float>> bookmark_position(const std::string& name) const = 0;
  virtual std::vector<OutlineHeading> headings() const = 0;
  // The body cut into tagged pieces; nothing when the source cannot tell its pieces apart (the
  // body layer is then tagged operation by operation).
  virtual std::optional<std::vector<TaggedContent>> tagged_body(size_t) const { return std::nullopt; }
};

// The export proper, with every fault inside it reported as "PDF export failed internally: ...".
loom::Result<std::vector<uint8_t>, PdfWriteError> pdf_export_core(const doc::Document& document,
                                                                  const PdfPageSource& pages,
                                                                  const PdfExportOptions& options);

// The order of sheet sides for the copies: collated, pairs for booklets, or each side repeated.
std::vector<size_t> pdf_arrange_copies(size_t sides, uint32_t copies, bool collate, bool booklet);

}  // namespace penloom::pdf
