#include "loom/docx/chart_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace loom::docx {
namespace {

namespace wm = wordmodel;

const wm::Rgb kRed{255, 0, 0};
const wm::Rgb kBlue{0, 0, 255};

const wm::ItemShape& shape_at(const std::vector<wm::GraphicItem>& items, std::size_t i) {
  return std::get<wm::ItemShape>(items.at(i));
}
const wm::ItemText& text_at(const std::vector<wm::GraphicItem>& items, std::size_t i) {
  return std::get<wm::ItemText>(items.at(i));
}

TEST(DocxChartText, WidthsCountCharactersNotBytes) {
  EXPECT_FLOAT_EQ(estimate_text_width("\xC3\xA9", 10), 5.5f);
  EXPECT_FLOAT_EQ(estimate_text_width("abcd", 10), 22.0f);
  EXPECT_EQ(max_label_width({}, 10), 0);
  const std::vector<std::string> labels = {"a", "abc", "ab"};
  EXPECT_FLOAT_EQ(max_label_width(labels, 10), 16.5f);
  EXPECT_EQ(max_label_width(labels, std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(DocxChartText, TruncatesToTheCharactersThatFit) {
  struct Case {
    std::string_view text;
    float width, size;
    std::string_view expected;
  };
  const Case cases[] = {
      {"Quarterly", 34, 10, "Quart\xE2\x80\xA6"},
      {"Quarterly", 56, 10, "Quarterly"},
      {"Quarterly", 5, 10, "\xE2\x80\xA6"},
      {"Quarterly", 11, 10, "Q\xE2\x80\xA6"},
      {"Quarterly", 6, 10, "\xE2\x80\xA6"},  // max 1 leaves room for the mark alone
      {"Quarterly", 1e30f, 0, "Quarterly"},   // a size of 0 sets no limit
      {"Quarterly", std::numeric_limits<float>::quiet_NaN(), 10, "\xE2\x80\xA6"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 17, 10, "\xC3\xA9\xC3\xA9\xE2\x80\xA6"},  // cut between characters
      {"", 0, 10, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(truncate_label_to_width(c.text, c.width, c.size), c.expected) << c.text << " " << c.width;
}

TEST(DocxChartText, BuildersUseTheHouseStyle) {
  std::vector<wm::GraphicItem> items;
  push_centred_label(items, 100, 20, "abcd", 10);  // width 22 + 4
  push_filled_path(items, {}, kRed);
  push_stroked_path(items, {}, kRed, 2);
  ASSERT_EQ(items.size(), 1u);
  const auto& label = text_at(items, 0);
  EXPECT_EQ(label.rect, (wm::Rect4{87, 20, 26, 13}));
  EXPECT_EQ(label.align, wm::ItemAlign::Center);
  EXPECT_EQ(label.color, kChartLabelColor);
  EXPECT_FALSE(label.font);
  EXPECT_FALSE(label.bold);

  push_filled_path(items, line_segments(0, 1, 2, 3), kRed);
  push_stroked_path(items, line_segments(0, 1, 2, 3), kBlue, 1.5f);
  const auto& filled = std::get<wm::ItemPath>(items.at(1));
  const std::vector<wm::PathSeg> segs = {wm::PathMove{{0, 1}}, wm::PathLine{{2, 3}}};
  EXPECT_EQ(filled.segs, segs);
  EXPECT_EQ(filled.fill, kRed);
  EXPECT_FALSE(filled.stroke);
  EXPECT_EQ(filled.stroke_width, 0);
  const auto& stroked = std::get<wm::ItemPath>(items.at(2));
  EXPECT_FALSE(stroked.fill);
  EXPECT_EQ(stroked.stroke, kBlue);
  EXPECT_EQ(stroked.stroke_width, 1.5f);
}

TEST(DocxChartLegend, NothingToPlace) {
  std::vector<wm::GraphicItem> items;
  const wm::Rect4 rect{0, 0, 300, 12};
  EXPECT_EQ(layout_chart_legend(items, {}, wm::LegendPos::Top, rect, 10), rect);
  const std::vector<LegendEntry> one = {{"A", kRed}};
  // A column needs one row of 1.3 x size.
  EXPECT_EQ(layout_chart_legend(items, one, wm::LegendPos::Right, rect, 10), rect);
  EXPECT_EQ(layout_chart_legend(items, one, wm::LegendPos::Left, rect, 10), rect);
  EXPECT_TRUE(items.empty());
}

TEST(DocxChartLegend, TopRowIsCentredAndMovesThePlotDown) {
  std::vector<wm::GraphicItem> items;
  const std::vector<LegendEntry> entries = {{"A", kRed}, {"B", kBlue}};
  EXPECT_EQ(layout_chart_legend(items, entries, wm::LegendPos::Top, {0, 0, 200, 100}, 10), (wm::Rect4{0, 19, 200, 81}));
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(shape_at(items, 0).rect, (wm::Rect4{78.5f, 3, 7, 7}));
  EXPECT_EQ(shape_at(items, 0).fill, kRed);
  EXPECT_FALSE(shape_at(items, 0).stroke);
  EXPECT_EQ(text_at(items, 1).rect, (wm::Rect4{89.5f, 0, 7.5f, 13}));
  EXPECT_EQ(text_at(items, 1).text, "A");
  EXPECT_EQ(text_at(items, 1).align, wm::ItemAlign::Left);
  EXPECT_EQ(text_at(items, 1).color, kChartLabelColor);
  EXPECT_EQ(shape_at(items, 2).rect, (wm::Rect4{105, 3, 7, 7}));
  EXPECT_EQ(text_at(items, 3).text, "B");
}

TEST(DocxChartLegend, BottomKeepsAtMostThreeRows) {
  std::vector<wm::GraphicItem> items;
  std::vector<LegendEntry> entries(10, LegendEntry{"Revenue by region", kRed});
  // Names shortened to 40 points (six letters and "…"); one entry per row.
  EXPECT_EQ(layout_chart_legend(items, entries, wm::LegendPos::Bottom, {0, 0, 100, 200}, 10),
            (wm::Rect4{0, 0, 100, 155}));
  ASSERT_EQ(items.size(), 6u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(text_at(items, 2 * k + 1).text, "Revenu\xE2\x80\xA6");
    EXPECT_EQ(text_at(items, 2 * k + 1).rect[1], 161 + 13 * static_cast<float>(k));
    EXPECT_EQ(shape_at(items, 2 * k).rect[0], 25.25f);
  }
  // Half of a low rectangle holds no row: one row all the same, and the plot keeps a height of 1.
  items.clear();
  EXPECT_EQ(layout_chart_legend(items, entries, wm::LegendPos::Bottom, {0, 0, 100, 10}, 10),
            (wm::Rect4{0, 0, 100, 1}));
  EXPECT_EQ(items.size(), 2u);
  EXPECT_EQ(text_at(items, 1).rect[1], -3);
}

TEST(DocxChartLegend, RowWiderThanTheRectangleStartsAtItsLeft) {
  std::vector<wm::GraphicItem> items;
  const std::vector<LegendEntry> entries = {{"Hello", kRed}};
  layout_chart_legend(items, entries, wm::LegendPos::Top, {5, 0, 10, 100}, 10);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(shape_at(items, 0).rect[0], 5);
  EXPECT_EQ(text_at(items, 1).text, "\xE2\x80\xA6");
}

TEST(DocxChartLegend, ColumnsAtTheSidesAreCentredVertically) {
  const std::vector<LegendEntry> entries = {{"Alpha", kRed}, {"Be", kBlue}};
  const wm::Rect4 rect{10, 20, 300, 100};
  std::vector<wm::GraphicItem> left;
  EXPECT_EQ(layout_chart_legend(left, entries, wm::LegendPos::Left, rect, 10), (wm::Rect4{54.5f, 20, 255.5f, 100}));
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(shape_at(left, 0).rect, (wm::Rect4{10, 60, 7, 7}));
  EXPECT_EQ(text_at(left, 1).rect, (wm::Rect4{21, 57, 29.5f, 13}));
  EXPECT_EQ(text_at(left, 3).rect, (wm::Rect4{21, 70, 29.5f, 13}));

  std::vector<wm::GraphicItem> right;
  EXPECT_EQ(layout_chart_legend(right, entries, wm::LegendPos::Right, rect, 10), (wm::Rect4{10, 20, 255.5f, 100}));
  EXPECT_EQ(shape_at(right, 0).rect[0], 271.5f);

  // Only the rows that fit are shown; a narrow rectangle keeps a plot width of 1.
  std::vector<wm::GraphicItem> low;
  EXPECT_EQ(layout_chart_legend(low, entries, wm::LegendPos::Right, {0, 0, 20, 13}, 10), (wm::Rect4{0, 0, 1, 13}));
  EXPECT_EQ(low.size(), 2u);
}

}  // namespace
}  // namespace loom::docx
