#pragma once
// Page layout of a document.
//
// `layout_document` turns a `Document` into a `LaidOutDocument` by running whole page passes
// until the results that depend on where things landed have settled: page counts (NUMPAGES,
// SECTIONPAGES), footnote pages where note numbers restart on every page, and page references
// (PAGEREF). Every repetition is a full page pass, bounded: at most 3 restarts in a row, 3
// footnote passes, 3 page-reference passes; a bound reached keeps the last result and is named in
// the result's `report`. A pass walks the body's sections and blocks, opening pages and columns
// as content needs them, placing paragraph lines with the widow, orphan and keep rules, footnotes
// at the page bottom (split across pages when they do not fit), endnotes at their section's or the
// document's end, headers and footers per page, and balancing the columns of sections that ask.
//
// Cost: a pass costs the placement of every block; paragraphs come from the caller's
// `LayoutContext`, whose cache is keyed by the paragraph's stamp (a new stamp on every edit), its
// width and, for the few paragraphs that show page numbers, the page values they show. So a
// second pass, or a new layout after a one-character edit, lays out only what changed.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "penloom/doc/document.hpp"
#include "penloom/layout/context.hpp"
#include "penloom/layout/laid_out.hpp"

namespace penloom::layout {

// The view kinds of `LayoutOptions::view`.
enum class ViewKind : uint8_t { print, web, draft, reading, outline };
inline ViewKind view_kind(const LayoutOptions& o) { return o.view <= 4 ? static_cast<ViewKind>(o.view) : ViewKind::print; }


// The document laid out in the view the options give; never fails.
LaidOutDocument layout_document(const doc::Document& document, LayoutContext& context, const LayoutOptions& options);

// Per-section page counts and their total, as NUMPAGES and SECTIONPAGES show them.
struct PageCounts {
  std::vector<uint32_t> sections;
  uint32_t total = 1;
  friend bool operator==(const PageCounts&, const PageCounts&) = default;
};
PageCounts page_counts_from_pages(const LaidOutDocument& laid, const doc::Document& document);

// Footnote part -> index of the first page showing it.
using FootnotePageMap = std::unordered_map<uint32_t, uint64_t>;
FootnotePageMap footnote_page_map(const doc::Document& document, const std::vector<LaidOutPage>& pages);
// For every bookmark placed on a page, the page's number as displayed and its format.
BookmarkPageMap layout_bookmark_pages(const doc::Document& document, const std::vector<LaidOutPage>& pages);
// Whether the body or any part holds a PAGEREF field that is not locked.
bool doc_has_pageref_field(const doc::Document& document);

// Outline levels of a story's blocks: 1-9 headings, 10 body text and tables.
std::vector<uint8_t> layout_outline_levels(const doc::Document& document, const doc::Blocks& blocks);
// One hidden flag per level under the outline view's deepest shown level (1-9; anything else
// shows all) and its collapsed headings (block indices counted from `first`).
std::vector<bool> layout_outline_hidden_flags(const std::vector<uint8_t>& levels, uint64_t first,
                                              std::optional<uint8_t> max_level, const std::set<uint64_t>& collapsed);

// "arabic" 0, "hindi" 1, "context" 2, "system" 3 (any case); none otherwise.
std::optional<uint8_t> numeral_mode_from_name(std::string_view name);
// Mode 3 follows the locale's language: 1 for Arabic-script languages, else 0.
uint8_t resolve_numeral_mode(uint8_t mode, std::optional<std::string_view> locale);

}  // namespace penloom::layout
