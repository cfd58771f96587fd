// Hostile paragraphs end in the layout's limits, never in a hang or unbounded memory.

#include <gtest/gtest.h>

#include "layout_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutLimits, TenMegabytesOfOneWordLayOutUpToTheLimit) {
  std::string word(10u << 20, 'w');
  auto p = make_para(word);
  LineBuildParams params;
  params.width = 400;
  auto pl = layout_para_lines(p, params, test_db());
  uint32_t limit = params.limits.max_paragraph_bytes;
  // One item per measured character and one ignored item for the rest of the text.
  ASSERT_EQ(pl.items.size(), size_t(limit) + 1);
  EXPECT_EQ(pl.items.back().kind, LayoutItemKind::ignored);
  EXPECT_EQ(pl.items.back().start, limit);
  EXPECT_EQ(pl.items.back().end, word.size());
  EXPECT_EQ(pl.text_len, word.size());
  // Every line but the last is full: the word breaks between its characters.
  float w = pl.items[0].width;
  size_t per_line = size_t(400 / w);
  EXPECT_EQ(pl.lines[0].end_item - pl.lines[0].first_item, per_line);
  EXPECT_EQ(pl.lines.back().end_item, pl.items.size());
}

TEST(LayoutLimits, AHundredThousandDirectionChanges) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += (i % 2 ? "\u05D0 " : "a ");
  auto p = make_para(text);
  auto pl = lay(p, 500);
  ASSERT_EQ(pl.levels.size(), text.size());
  EXPECT_GT(pl.lines.size(), 100u);
  size_t items = 0;
  for (const auto& line : pl.lines) {
    items += line.end_item - line.first_item;
    EXPECT_EQ(line.visual.size(), line.end_item - line.first_item);
  }
  EXPECT_EQ(items, pl.items.size());
}

TEST(LayoutLimits, GlyphBudgetStopsDrawingButKeepsMeasuring) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "word ";
  auto p = make_para(text);
  LineBuildParams params;
  params.width = 300;
  params.limits.max_glyphs = 1000;
  auto pl = layout_para_lines(p, params, test_db());
  EXPECT_EQ(pl.glyphs.size(), 1000u);
  ASSERT_EQ(pl.items.size(), text.size());
  for (const auto& it : pl.items) {
    EXPECT_LE(it.glyph_end, pl.glyphs.size());
    EXPECT_GT(it.width, 0);
  }
  auto unlimited = lay(p, 300);
  EXPECT_NEAR(pl.lines.size(), unlimited.lines.size(), unlimited.lines.size() / 10 + 1);
}

TEST(LayoutLimits, BrokenTextAndOrphanObjectsStillLayOut) {
  // Invalid UTF-8 is decoded as replacement characters; a U+FFFC without an object is ignored.
  doc::Paragraph p = make_para("ok");
  p.text = "a\xFF\xFE" "b\xEF\xBF\xBC" "c";
  p.runs[0].len = p.text.size();
  auto pl = lay(p, 300);
  ASSERT_FALSE(pl.lines.empty());
  EXPECT_EQ(pl.lines.back().end_offset, p.text.size());
}

}  // namespace
}  // namespace penloom::layout
