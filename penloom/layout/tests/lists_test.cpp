// Small list operations: tables of inputs and results.

#include <gtest/gtest.h>

#include <penloom/fonts/resolve.hpp>
#include <penloom/layout/lists.hpp>

#include "layout_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutLists, BreakAndOffsetFilters) {
  // "end.(x) .(": 4 and 9 sit between "." and "(", 10 is the end of the text.
  std::vector<uint64_t> b = {0, 4, 5, 9, 10};
  drop_dot_paren_breaks(b, "end.(x) .(");
  EXPECT_EQ(b, (std::vector<uint64_t>{0, 5, 10}));
  std::vector<uint64_t> o = {1, 5, 7};
  keep_listed_offsets(o, std::vector<uint64_t>{5});
  EXPECT_EQ(o, (std::vector<uint64_t>{5}));
  keep_listed_offsets(o, {});
  EXPECT_TRUE(o.empty());
  EXPECT_EQ(clamp_offsets_to_boundaries("a\u00E9b", std::vector<uint64_t>{0, 2, 3, 99}), (std::vector<uint64_t>{0, 3, 4}));
}

TEST(LayoutLists, DerivedTextLists) {
  EXPECT_EQ(soft_hyphen_break_offsets("co\u00ADop", 0), (std::vector<uint64_t>{4}));
  EXPECT_EQ(soft_hyphen_break_offsets("co\u00ADop", 10), (std::vector<uint64_t>{14}));
  EXPECT_EQ(char_start_offsets("a\u00E9\u20AC\U0001F600", 0), (std::vector<uint64_t>{0, 1, 3, 6}));
  EXPECT_EQ(fallback_check_chars("A b\u00A0\u0E01\u6F22"), (std::vector<uint32_t>{'A', 'b', 0xE01}));
  EXPECT_EQ(coverage_chars("a \u0301b"), (std::vector<uint32_t>{'a', 'b'}));
  EXPECT_EQ(visible_chars("a\u00AD \uFFFCb"), (std::vector<uint32_t>{'a', 'b'}));
  auto latin = fonts::fontdb_resolve_family(test_db(), "Source Sans 3", false, false).face;
  EXPECT_EQ(cjk_chars("a\u6F22\u3000", *latin), (std::vector<uint32_t>{0x6F22}));
  std::vector<uint32_t> chars = {'a', 0x6F22};
  EXPECT_EQ(chars_missing_from_face(chars, *latin), (std::vector<uint32_t>{0x6F22}));
  auto classed = bidi_classed_chars("a\u05D0", 5);
  ASSERT_EQ(classed.size(), 2u);
  EXPECT_EQ(classed[1].offset, 6u);
  EXPECT_EQ(classed[1].c, 0x5D0u);
  EXPECT_TRUE(soft_hyphen_break_offsets("", 0).empty());
  EXPECT_TRUE(char_start_offsets("", 0).empty());
}

TEST(LayoutLists, CoordinateLists) {
  std::vector<std::tuple<uint32_t, float, float>> g = {{1, 0, 0}, {2, 7.5f, -1}};
  EXPECT_EQ(position_glyphs(g, std::nullopt, 100, 700, 3),
            (std::vector<PositionedGlyph>{{1, 100, 697}, {2, 107.5f, 698}}));
  EXPECT_EQ(position_glyphs(g, 35u, 0, 0, 0)[1].glyph, 35u);
  int64_t k0 = leader_first_index(10, 2.5f);
  EXPECT_EQ(k0, 4);
  EXPECT_EQ(leader_positions(k0, k0 + 2000, 2.5f, 20), (std::vector<float>{10, 12.5f, 15, 17.5f}));
  EXPECT_EQ(leader_positions(k0, k0 + 2000, 2.5f, 19.99f), (std::vector<float>{10, 12.5f, 15}));
  EXPECT_EQ(leader_positions(0, 2000, 1, 1e9f).size(), 2000u);
  std::vector<std::pair<float, float>> slots = {{72, 200}, {300, 200}};
  EXPECT_EQ(column_separator_positions(slots, 0), (std::vector<float>{286}));
  std::vector<std::pair<float, float>> rtl = {{300, 200}, {72, 200}};
  EXPECT_EQ(column_separator_positions(rtl, 0), (std::vector<float>{286}));
  EXPECT_EQ(leader_glyph_records({1, 2}, 9, 50), (std::vector<LeaderGlyph>{{9, 1, 50}, {9, 2, 50}}));
  std::vector<doc::GradStop> stops = {{50, {1, 2, 3}, 25}, {0, {}, 100}};
  auto paint = gradient_stops_for_paint(stops, 0.8f);
  EXPECT_FLOAT_EQ(paint[0].offset, 0.5f);
  EXPECT_FLOAT_EQ(paint[0].alpha, 0.6f);
  EXPECT_EQ(paint[0].color, (doc::Rgb{1, 2, 3}));
  EXPECT_FLOAT_EQ(paint[1].alpha, 0);
}

}  // namespace
}  // namespace penloom::layout
