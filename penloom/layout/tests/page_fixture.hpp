#pragma once
// Small documents built in the tests: paragraphs of exact line height, so that page tables do
// not depend on font metrics.

#include <string>
#include <vector>

#include "penloom/doc/document.hpp"
#include "penloom/layout/layout.hpp"

namespace penloom::layout::testing {

// One paragraph of `lines` lines (hard line breaks), each exactly `pitch` points high, no spacing.
inline doc::Paragraph lines_para(int lines, float pitch = 20, std::string word = "w") {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    if (i) text += '\n';
    text += word;
  }
  doc::Paragraph p = doc::Paragraph::from_text(text, doc::CharProps{});
  p.props.lineSpacing = doc::LineSpacing{doc::LineRule::exactly, pitch};
  p.props.spaceBefore = 0;
  p.props.spaceAfter = 0;
  return p;
}

inline doc::Document doc_of(std::vector<doc::Paragraph> paras) {
  doc::Document d;
  d.body = doc::Blocks{};
  for (doc::Paragraph& p : paras) d.body.push_back(doc::share(std::move(p)));
  return d;
}

// Appends an object at the end of the paragraph.
inline void add_object(doc::Paragraph& p, doc::InlineObject o) {
  (void)p.insert_object(p.text.size(), std::move(o), doc::CharProps{});
}

inline LaidOutDocument lay(const doc::Document& d, LayoutOptions options = {}) {
  LayoutContext ctx = layout_context_new();
  return layout_document(d, ctx, options);
}

// (page index, first line, end line) of every piece of a body block.
struct Piece {
  uint64_t page = 0, first = 0, end = 0;
  friend bool operator==(const Piece&, const Piece&) = default;
};
inline std::vector<Piece> pieces(const LaidOutDocument& laid, uint32_t block) {
  std::vector<Piece> out;
  auto it = laid.block_index.find(StoryPathKey{doc::StoryRef::body(), {block}});
  if (it == laid.block_index.end()) return out;
  for (auto [page, index] : it->second) {
    const auto* p = laid.pages[page].items[index].get<item::Paragraph>();
    out.push_back({page, p->first_line, p->end_line});
  }
  return out;
}

inline std::ostream& operator<<(std::ostream& os, const Piece& p) {
  return os << "{" << p.page << "," << p.first << "," << p.end << "}";
}

}  // namespace penloom::layout::testing
