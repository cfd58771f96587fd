// Page tables of small built documents: pages, breaks, keeps, widows and orphans, sections.

#include <gtest/gtest.h>

#include "page_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutPagePass, EmptyAndSingleParagraph) {
  doc::Document empty = doc_of({});
  const LaidOutDocument e = lay(empty);
  ASSERT_EQ(e.pages.size(), 1u);
  EXPECT_EQ(e.pages[0].number, 1u);
  EXPECT_FLOAT_EQ(e.pages[0].width, 612);
  EXPECT_FLOAT_EQ(e.pages[0].height, 792);

  const LaidOutDocument one = lay(doc_of({lines_para(1)}));
  ASSERT_EQ(one.pages.size(), 1u);
  EXPECT_EQ(pieces(one, 0), (std::vector<Piece>{{0, 0, 1}}));
  const auto* p = one.pages[0].items[0].get<item::Paragraph>();
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->x, 72);
  EXPECT_FLOAT_EQ(p->y, 72);
  EXPECT_EQ(one.report.passes, 1u);
}

TEST(LayoutPagePass, LinesFillPagesInOrder) {
  // 648 points of body hold 32 lines of 20 points.
  const LaidOutDocument laid = lay(doc_of({lines_para(70)}));
  ASSERT_EQ(laid.pages.size(), 3u);
  EXPECT_EQ(pieces(laid, 0), (std::vector<Piece>{{0, 0, 32}, {1, 32, 64}, {2, 64, 70}}));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(laid.pages[i].number, i + 1);
}

// Widow and orphan control: a filler of `filler` lines, then a paragraph of `lines` lines.
TEST(LayoutPagePass, WidowAndOrphanControl) {
  struct Case {
    int filler, lines;
    bool widow_control;
    std::vector<Piece> want;
  } cases[] = {
      {31, 2, true, {{1, 0, 2}}},               // one line would stay alone: the paragraph moves
      {30, 3, true, {{1, 0, 3}}},               // two fit, one would be a widow: all move
      {29, 4, true, {{0, 0, 2}, {1, 2, 4}}},    // three fit: one more line moves along
      {29, 4, false, {{0, 0, 3}, {1, 3, 4}}},   // without control the lines fill the page
      {31, 5, true, {{1, 0, 5}}},               // orphan
      {28, 5, true, {{0, 0, 3}, {1, 3, 5}}},    // four fit, widow pulls one
      {27, 5, true, {{0, 0, 5}}},               // fits
  };
  for (const Case& c : cases) {
    doc::Paragraph p = lines_para(c.lines);
    p.props.widowControl = c.widow_control;
    const LaidOutDocument laid = lay(doc_of({lines_para(c.filler), std::move(p)}));
    EXPECT_EQ(pieces(laid, 1), c.want) << c.filler << " + " << c.lines << (c.widow_control ? " widow" : "");
  }
}

TEST(LayoutPagePass, KeepRules) {
  // Keep with next: the heading fits but the next paragraph's first two lines do not.
  doc::Paragraph heading = lines_para(1);
  heading.props.keepNext = true;
  LaidOutDocument laid = lay(doc_of({lines_para(30), std::move(heading), lines_para(5)}));
  EXPECT_EQ(pieces(laid, 1), (std::vector<Piece>{{1, 0, 1}}));
  EXPECT_EQ(pieces(laid, 2), (std::vector<Piece>{{1, 0, 5}}));

  // Without the keep it stays.
  laid = lay(doc_of({lines_para(30), lines_para(1), lines_para(5)}));
  EXPECT_EQ(pieces(laid, 1), (std::vector<Piece>{{0, 0, 1}}));

  // Keep lines together moves a paragraph that would split.
  doc::Paragraph kept = lines_para(6);
  kept.props.keepLines = true;
  laid = lay(doc_of({lines_para(29), std::move(kept)}));
  EXPECT_EQ(pieces(laid, 1), (std::vector<Piece>{{1, 0, 6}}));

  // A kept paragraph taller than a page still flows.
  doc::Paragraph tall = lines_para(40);
  tall.props.keepLines = true;
  laid = lay(doc_of({lines_para(1), std::move(tall)}));
  EXPECT_EQ(laid.pages.size(), 2u);
}

TEST(LayoutPagePass, PageBreaks) {
  doc::Paragraph before = lines_para(1);
  before.props.pageBreakBefore = true;
  LaidOutDocument laid = lay(doc_of({lines_para(3), std::move(before)}));
  EXPECT_EQ(pieces(laid, 1), (std::vector<Piece>{{1, 0, 1}}));

  // At the top of the page a page break before starts no new page.
  doc::Paragraph first = lines_para(1);
  first.props.pageBreakBefore = true;
  laid = lay(doc_of({std::move(first)}));
  EXPECT_EQ(laid.pages.size(), 1u);

  // A page break character in the middle of a paragraph.
  doc::Paragraph mid = doc::Paragraph::from_text("one\ftwo", doc::CharProps{});
  laid = lay(doc_of({std::move(mid)}));
  ASSERT_EQ(laid.pages.size(), 2u);
  EXPECT_EQ(pieces(laid, 0), (std::vector<Piece>{{0, 0, 1}, {1, 1, 2}}));
}

}  // namespace
}  // namespace penloom::layout
