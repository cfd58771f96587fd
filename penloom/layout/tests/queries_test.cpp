// Queries on laid-out paragraphs, over hand-built lines so every number is known.

#include <gtest/gtest.h>

#include <penloom/layout/para_layout.hpp>

#include "layout_fixture.hpp"

namespace penloom::layout {
namespace {

LayoutItem item(uint32_t start, uint32_t end, float width, LayoutItemKind kind = LayoutItemKind::text) {
  LayoutItem i;
  i.kind = kind;
  i.start = start;
  i.end = end;
  i.width = width;
  return i;
}

// "ab" left to right then "cd" right to left on one line: visual c-d reversed after a-b.
ParaLayout mixed_line(bool hyphen = false) {
  ParaLayout pl;
  pl.items = {item(0, 1, 10), item(1, 2, 10), item(2, 3, 10), item(3, 4, 10)};
  ParaLine line;
  line.first_item = 0;
  line.end_item = 4;
  line.start_offset = 0;
  line.end_offset = 4;
  line.end_kind = LineEnd::paragraphEnd;
  line.visual = {{0, 10, 0}, {10, 10, 0}, {30, 10, 1}, {20, 10, 1}};
  line.item_xs = {0, 10, 30, 20, 40};
  if (hyphen) line.hyphen = LineHyphen{0, 1, 4};
  pl.lines.push_back(line);
  pl.end_offset = 4;
  pl.text_len = 4;
  return pl;
}

TEST(LayoutQueries, CaretOnMixedDirections) {
  auto pl = mixed_line();
  struct Case {
    uint64_t offset;
    float x;
  };
  // Inside a left-to-right item: its left edge; at the boundary from left-to-right into
  // right-to-left: the right edge of the right-to-left item; inside a right-to-left item: its
  // right edge; past the end: the end of the last item in its own direction.
  const Case cases[] = {{0, 0}, {1, 10}, {2, 40}, {3, 30}, {4, 20}};
  for (const auto& c : cases) {
    auto x = pl.caret_x_on_line(0, c.offset);
    ASSERT_TRUE(x) << c.offset;
    EXPECT_FLOAT_EQ(*x, c.x) << c.offset;
  }
  EXPECT_FALSE(pl.caret_x_on_line(1, 0));
  auto hy = mixed_line(true);
  EXPECT_FLOAT_EQ(*hy.caret_x_on_line(0, 4), 16);  // x of the right-to-left last item less the hyphen
}

TEST(LayoutQueries, RightToLeftThenLeftToRightBoundaryTakesTheLeftEdge) {
  ParaLayout pl;
  pl.items = {item(0, 2, 10), item(2, 3, 10)};
  ParaLine line;
  line.end_item = 2;
  line.end_offset = 3;
  line.visual = {{0, 10, 1}, {10, 10, 0}};
  pl.lines.push_back(line);
  EXPECT_FLOAT_EQ(*pl.caret_x_on_line(0, 2), 0);
}

TEST(LayoutQueries, CaretStopsAndOffsetsAtX) {
  ParaLayout pl;
  pl.items = {item(0, 1, 10), item(1, 2, 10, LayoutItemKind::space), item(2, 3, 10), item(3, 4, 0, LayoutItemKind::lineBreak),
              item(4, 5, 10)};
  ParaLine wrapped;  // "a " wrapped
  wrapped.first_item = 0;
  wrapped.end_item = 2;
  wrapped.end_offset = 2;
  wrapped.item_xs = {0, 10, 20};
  ParaLine broken;  // "b" and a line break
  broken.first_item = 2;
  broken.end_item = 4;
  broken.start_offset = 2;
  broken.end_offset = 4;
  broken.end_kind = LineEnd::lineBreak;
  broken.item_xs = {0, 10, 10};
  ParaLine last;
  last.first_item = 4;
  last.end_item = 5;
  last.start_offset = 4;
  last.end_offset = 5;
  last.end_kind = LineEnd::paragraphEnd;
  last.item_xs = {0, 10};
  ParaLine empty;
  empty.first_item = empty.end_item = 5;
  empty.start_offset = empty.end_offset = 5;
  empty.item_xs = {0};
  pl.lines = {wrapped, broken, last};
  pl.end_offset = 5;
  EXPECT_EQ(pl.caret_stops(0), (std::vector<uint64_t>{0, 1}));
  EXPECT_EQ(pl.caret_stops(1), (std::vector<uint64_t>{2, 3}));
  EXPECT_EQ(pl.caret_stops(2), (std::vector<uint64_t>{4, 5}));
  EXPECT_TRUE(pl.caret_stops(7).empty());
  pl.lines.push_back(empty);
  EXPECT_EQ(pl.caret_stops(3), (std::vector<uint64_t>{5}));
  pl.lines.pop_back();
  // Half-way between two stops: the earlier one.
  EXPECT_EQ(pl.offset_at_x(0, 5), 0u);
  EXPECT_EQ(pl.offset_at_x(0, 19), 1u);  // the wrapped line's end is no stop
  EXPECT_EQ(pl.offset_at_x(2, 9), 5u);
  EXPECT_EQ(pl.offset_at_x(9, 0), 5u);
}

TEST(LayoutQueries, ContinuationsJoinTheirCluster) {
  ParaLayout pl;
  // "e" + combining acute (a continuation at 1), then "x".
  pl.items = {item(0, 1, 6), item(1, 3, 0), item(3, 4, 5)};
  pl.continuation_offsets = {1};
  ParaLine line;
  line.end_item = 3;
  line.end_offset = 4;
  line.end_kind = LineEnd::paragraphEnd;
  line.item_xs = {0, 6, 6, 11};
  pl.lines.push_back(line);
  EXPECT_FLOAT_EQ(*pl.caret_x_on_line(0, 1), 0);
  EXPECT_EQ(pl.caret_stops(0), (std::vector<uint64_t>{0, 3, 4}));
  EXPECT_FLOAT_EQ(pl.item_width_joined(0), 6);
  pl.items[1].width = 2;
  EXPECT_FLOAT_EQ(pl.item_width_joined(0), 8);
  EXPECT_FLOAT_EQ(pl.item_width_joined(1), 2);
  EXPECT_FLOAT_EQ(pl.item_width_joined(9), 0);
}

TEST(LayoutQueries, RangeSpans) {
  auto pl = mixed_line();
  // Across the direction change: the spans merge where they touch.
  EXPECT_EQ(pl.range_spans(0, 1, 3), (std::vector<std::pair<float, float>>{{10, 20}, {30, 40}}));
  EXPECT_EQ(pl.range_spans(0, 0, 4), (std::vector<std::pair<float, float>>{{0, 40}}));
  EXPECT_TRUE(pl.range_spans(0, 9, 12).empty());
  ParaLayout plain;
  plain.items = {item(0, 1, 10), item(1, 2, 10)};
  ParaLine line;
  line.end_item = 2;
  line.end_offset = 2;
  line.item_xs = {0, 10, 20};
  plain.lines.push_back(line);
  EXPECT_EQ(plain.range_spans(0, 1, 2), (std::vector<std::pair<float, float>>{{10, 20}}));
  EXPECT_EQ(plain.range_spans(0, 2, 1), (std::vector<std::pair<float, float>>{{20, 10}}));  // not reordered
}

TEST(LayoutQueries, LaidOutParagraphAnswersConsistently) {
  using namespace testing;
  auto p = make_para("caret stops on a real paragraph");
  auto pl = lay(p, 80);
  for (size_t l = 0; l < pl.lines.size(); ++l) {
    auto stops = pl.caret_stops(l);
    ASSERT_FALSE(stops.empty());
    float prev = -1;
    for (uint64_t s : stops) {
      auto x = pl.caret_x_on_line(l, s);
      ASSERT_TRUE(x);
      EXPECT_GE(*x, prev);
      prev = *x;
      EXPECT_EQ(pl.offset_at_x(l, *x), s);
    }
  }
}

}  // namespace
}  // namespace penloom::layout
