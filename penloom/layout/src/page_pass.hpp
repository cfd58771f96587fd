#pragma once
// The page pass and the services around it that `layout_document` uses.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pass_state.hpp"

namespace penloom::layout {

// Results of earlier passes that the next pass is given.
struct Carried {
  FootnotePageMap footnote_pages;
  std::shared_ptr<const BookmarkPageMap> bookmarks;  // absent on the first pass
  FloatExclusionMap floats;  // the float exclusions remembered from earlier passes, by page
};

// Pages, or a request to run again with the page counts this pass found.
struct PassResult {
  std::optional<LaidOutDocument> pages;
  std::optional<PageCounts> restart;
  FloatExclusionMap floats;  // the float exclusions this pass placed, by page
  // Some float reaches above where its anchor's lines start, and no earlier pass remembered
  // it there: text placed before it on its page did not wrap around it.
  bool floats_reach_back = false;
};

PassResult page_pass(const doc::Document& document, LayoutContext& ctx, const LayoutOptions& options,
                     const Carried& carried, const PageCounts& counts, bool restart_allowed);

// Re-lays the page-dependent paragraphs of the pages (headers and footers too) with the final
// page counts and each page's own number.
void refresh_page_fields(PassState& st, LaidOutDocument& laid, const PageCounts& counts);


// Whether a part or the body holds a STYLEREF field.
bool doc_has_styleref_field(const doc::Document& document);

// The bookmark names the document defines (body and parts).
std::shared_ptr<const std::set<std::string>> defined_bookmarks(const doc::Document& document);

}  // namespace penloom::layout
