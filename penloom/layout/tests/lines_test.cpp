// Line tables of small paragraphs: breaks, widths and glyph positions.

#include <gtest/gtest.h>

#include <penloom/fonts/resolve.hpp>

#include "layout_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutLines, LatinParagraphBreaksAtSpacesWithFaceAdvances) {
  auto p = make_para("The quick brown fox jumps over the lazy dog");
  float word = face_width("Source Sans 3", 10, "The quick brown fox");
  // Wide enough for "The quick brown fox " but not for "jumps".
  float width = word + face_width("Source Sans 3", 10, " jum");
  auto pl = lay(p, width);
  ASSERT_EQ(pl.lines.size(), 2u);
  EXPECT_EQ(line_text(p, pl, 0), "The quick brown fox ");
  EXPECT_EQ(line_text(p, pl, 1), "jumps over the lazy dog");
  // Item positions are the faces' advances at 10 pt.
  const auto& l0 = pl.lines[0];
  float quick_x = l0.item_xs[4];  // "The " then "q"
  EXPECT_NEAR(quick_x, face_width("Source Sans 3", 10, "The "), 0.01);
  EXPECT_NEAR(l0.item_xs[19], word, 0.01);  // the space after "fox"
  EXPECT_EQ(l0.end_kind, LineEnd::wrapped);
  EXPECT_EQ(pl.lines[1].end_kind, LineEnd::paragraphEnd);
  // Every text item has its glyph; glyph x is relative to the item.
  for (const auto& it : pl.items)
    if (it.kind == LayoutItemKind::text) {
      ASSERT_EQ(it.glyph_end - it.glyph_start, 1u);
      EXPECT_EQ(pl.glyphs[it.glyph_start].x, 0.0f);
    }
  // Lines stack: single spacing uses the face's line metrics.
  auto face = fonts::fontdb_resolve_family(test_db(), "Source Sans 3", false, false).face;
  auto [asc, desc] = fonts::fontdb_face_metrics_cached(test_db(), *face);
  // The built-in Normal style spaces lines at 1.15.
  ASSERT_EQ(pl.props.lineSpacing.rule, doc::LineRule::multiple);
  float h = float((asc + desc) * 10 / face->units_per_em()) * pl.props.lineSpacing.value;
  EXPECT_NEAR(pl.lines[0].height, h, 0.01);
  EXPECT_NEAR(pl.lines[1].top, h, 0.01);
  EXPECT_NEAR(pl.natural_height, 2 * h, 0.02);
}

}  // namespace
}  // namespace penloom::layout
