// Equation text runs: segments, operators, spaces, alignment marks, letter styles, fallbacks,
// caret indices, and the prompt of an empty equation.

#include "equation_test_support.hpp"

#include <penloom/fonts/resolve.hpp>

namespace penloom::layout {
namespace {
using namespace testing;
using loom::math::MRun;

std::vector<MathRunEntry> lay(MathLayoutContext& ctx, const MRun& r, MathStyle style = {}, uint64_t base = 0) {
  return layout_math_run(ctx, r, style, base, ctx.path);
}

MRun mrun(std::string t) {
  MRun r;
  r.text = std::move(t);
  return r;
}

TEST(LayoutEquationText, RunSplitsIntoSegmentsOperatorsSpacesAndMarks) {
  auto ctx = math_ctx(10);
  struct Case {
    const char* text;
    std::vector<std::string> drawn;  // per entry; "" for an empty box
    std::vector<AtomClass> classes;
    std::vector<bool> marks;
  };
  const Case cases[] = {
      {"a+b", {"\U0001D44E", "+", "\U0001D44F"}, {AtomClass::Ord, AtomClass::Bin, AtomClass::Ord}, {0, 0, 0}},
      {"ab", {"\U0001D44E\U0001D44F"}, {AtomClass::Ord}, {0}},
      {"a b", {"\U0001D44E", "", "\U0001D44F"}, {AtomClass::Ord, AtomClass::Ord, AtomClass::Ord}, {0, 0, 0}},
      {"a&b", {"\U0001D44E", "", "\U0001D44F"}, {AtomClass::Ord, AtomClass::Ord, AtomClass::Ord}, {0, 1, 0}},
      {"(x)", {"(", "\U0001D465", ")"}, {AtomClass::Open, AtomClass::Ord, AtomClass::Close}, {0, 0, 0}},
      {"x'", {"\U0001D465\u2032"}, {AtomClass::Ord}, {0}},
      {"a-b", {"\U0001D44E", "\u2212", "\U0001D44F"}, {AtomClass::Ord, AtomClass::Bin, AtomClass::Ord}, {0, 0, 0}},
      {"x,y", {"\U0001D465", ",", "\U0001D466"}, {AtomClass::Ord, AtomClass::Punct, AtomClass::Ord}, {0, 0, 0}},
      {"\u2211", {"\u2211"}, {AtomClass::Op}, {0}},
      {"12", {"12"}, {AtomClass::Ord}, {0}},
  };
  for (const auto& c : cases) {
    auto entries = lay(ctx, mrun(c.text));
    ASSERT_EQ(entries.size(), c.drawn.size()) << c.text;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(drawn_text(entries[i].box), c.drawn[i]) << c.text << " entry " << i;
      EXPECT_EQ(entries[i].box.firstClass, c.classes[i]) << c.text << " entry " << i;
      EXPECT_EQ(entries[i].alignmentMark, c.marks[i]) << c.text << " entry " << i;
    }
  }
  // A space is 0.4 of the run's size wide and takes no part in spacing; a mark has no width.
  auto spaced = lay(ctx, mrun("a b"));
  EXPECT_FLOAT_EQ(spaced[1].box.width, 4);
  EXPECT_TRUE(spaced[1].box.spacingTransparent);
  auto marked = lay(ctx, mrun("a&b"));
  EXPECT_EQ(marked[1].box.width, 0);
  EXPECT_TRUE(marked[1].box.spacingTransparent);
}

TEST(LayoutEquationText, LiteralAndStyledRunsKeepTheirLetters) {
  auto ctx = math_ctx(10);
  struct Case {
    const char* what;
    MRun run;
    MathStyle style;
    std::string drawn;
  };
  MRun lit = mrun("A'-*&");
  lit.lit = true;
  MRun bold = mrun("x");
  bold.sty = loom::math::Sty::bold;
  MRun plain = mrun("x");
  plain.sty = loom::math::Sty::plain;
  MRun script = mrun("x");
  script.scr = loom::math::Scr::script;
  const Case cases[] = {
      {"literal: no substitution, no italic, no marks", lit, {}, "A'-*&"},
      {"bold", bold, {}, "\U0001D431"},
      {"plain style", plain, {}, "x"},
      {"script letters are upright script", script, {}, "\U0001D4CD"},
      {"function names stay upright", mrun("sin"), MathStyle{.upright = true}, "sin"},
      {"Greek capitals are upright", mrun("\u0393"), {}, "\u0393"},
      {"Greek small letters are italic", mrun("\u03B1"), {}, "\U0001D6FC"},
  };
  for (const auto& c : cases) {
    std::string drawn;
    for (auto& e : lay(ctx, c.run, c.style)) drawn += drawn_text(e.box);
    EXPECT_EQ(drawn, c.drawn) << c.what;
  }
}

TEST(LayoutEquationText, LettersTheMathFaceLacksAreSlantedInstead) {
  // A text face has no mathematical italic letters: the plain letter is drawn with synthetic italic.
  auto ctx = plain_ctx(10);
  auto entries = lay(ctx, mrun("x1"));
  ASSERT_EQ(entries.size(), 2u);
  auto runs = glyph_runs(entries[0].box);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->text, "x");
  EXPECT_TRUE(runs[0]->syntheticItalic);
  EXPECT_FALSE(glyph_runs(entries[1].box)[0]->syntheticItalic);
}

TEST(LayoutEquationText, CaretStopsNumberCharactersFromTheCaretBase) {
  auto ctx = math_ctx(10);
  ctx.path = {{1, 0}};
  auto entries = lay(ctx, mrun("ab+c d"), {}, 5);
  std::vector<uint64_t> indices;
  for (auto& e : entries)
    for (auto& s : e.box.caretStops) {
      indices.push_back(s.index);
      EXPECT_EQ(s.path, ctx.path);
    }
  // "ab" 5..7, "+" 7..8, "c" 8..9, space 9..10, "d" 10..11
  EXPECT_EQ(indices, (std::vector<uint64_t>{5, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11}));
  // The stop between a and b sits at the end of a.
  auto runs = glyph_runs(entries[0].box);
  float aWidth = float(runs[0]->face->glyph_advance(runs[0]->glyphs[0].glyph)) * 10 / float(runs[0]->face->units_per_em());
  EXPECT_NEAR(entries[0].box.caretStops[1].x, aWidth, 1e-4);
  EXPECT_TRUE(entries[0].box.caretXs.empty());
}

TEST(LayoutEquationText, SizesAreClampedAndScaledByLevel) {
  auto ctx = math_ctx(10);
  MRun big = mrun("1");
  big.size = 2000;
  EXPECT_FLOAT_EQ(glyph_runs(lay(ctx, big)[0].box)[0]->size, 1638);
  float scale = math_level_scale(ctx, 1);
  EXPECT_FLOAT_EQ(glyph_runs(lay(ctx, big, MathStyle{.scriptLevel = 1})[0].box)[0]->size, 1638 * scale);
  MRun tiny = mrun("1");
  tiny.size = 0.1f;
  EXPECT_FLOAT_EQ(glyph_runs(lay(ctx, tiny)[0].box)[0]->size, 1);
  MRun coloured = mrun("1");
  coloured.color = Rgb{1, 2, 3};
  EXPECT_EQ(glyph_runs(lay(ctx, coloured)[0].box)[0]->colour, (Rgb{1, 2, 3}));
}

TEST(LayoutEquationText, NormalTextRunsUseTheTextFace) {
  auto ctx = math_ctx(10);
  MRun nor = mrun("if x");
  nor.nor = true;
  nor.font = "Cambria Math";  // never the math face: the surrounding family
  auto entries = lay(ctx, nor);
  ASSERT_EQ(entries.size(), 1u);
  auto runs = glyph_runs(entries[0].box);
  EXPECT_EQ(runs[0]->text, "if x");
  auto expected = fonts::fontdb_resolve_family(*ctx.db, ctx.fontFamily, false, false).face;
  EXPECT_EQ(runs[0]->face->id(), expected->id());
  EXPECT_FALSE(entries[0].box.accent);
  EXPECT_EQ(entries[0].box.caretStops.size(), 5u);
}

TEST(LayoutEquationText, ShapedTextCarriesInkItalicCorrectionAndAccentPoint) {
  auto ctx = math_ctx(20);
  const auto& table = **ctx.mathTable;
  // The first of a few likely characters whose glyph has an italic correction in the table.
  char32_t withCorrection = 0;
  for (char32_t c : {U'\U0001D453', U'\U0001D449', U'\U0001D443', U'\u222B', U'\U0001D447'})
    if (ctx.mathFace->has_char(c) && table.italics_correction.contains(ctx.mathFace->glyph_index(c))) {
      withCorrection = c;
      break;
    }
  ASSERT_NE(withCorrection, 0u);
  MathBox f = math_char_box(ctx, withCorrection, 20);
  auto runs = glyph_runs(f);
  ASSERT_EQ(runs.size(), 1u);
  uint32_t g = runs[0]->glyphs[0].glyph;
  float k = 20 / ctx.unitsPerEm;
  auto ic = table.italics_correction.find(g);
  ASSERT_NE(ic, table.italics_correction.end());
  EXPECT_FLOAT_EQ(f.italicCorrection, ic->second * k);
  auto [bottom, top] = ink_y(*runs[0]);
  EXPECT_FLOAT_EQ(f.ascent, top);
  EXPECT_FLOAT_EQ(f.descent, -bottom);
  ASSERT_TRUE(f.accent);
  auto ta = table.top_accent_attachment.find(g);
  if (ta != table.top_accent_attachment.end()) {
    EXPECT_FLOAT_EQ(f.accent->x, ta->second * k);
  }
  // Without a table the accent point is the middle of the ink.
  auto plain = plain_ctx(20);
  MathBox x = math_char_box(plain, U'x', 20);
  auto b = fonts::fontdb_glyph_bounds(*plain.db, plain.mathFace, glyph_runs(x)[0]->glyphs[0].glyph);
  ASSERT_TRUE(x.accent && b);
  EXPECT_FLOAT_EQ(x.accent->x, (b->left + b->right) / 2 * 20 / plain.unitsPerEm);
  EXPECT_EQ(x.italicCorrection, 0);
  // Several glyphs: no accent point.
  EXPECT_FALSE(math_shape_text(ctx, ctx.mathFace, "ab", 20, 0, {}, false, false).accent);
}

TEST(LayoutEquationText, CharactersMissingEverywhereUseTheMathFace) {
  auto ctx = math_ctx(10);
  MathBox box = math_char_box(ctx, U'\U000F0001', 10);  // private use: no face has it
  auto runs = glyph_runs(box);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->face->id(), ctx.mathFace->id());
  EXPECT_EQ(runs[0]->glyphs[0].glyph, 0u);
  // A character the math face lacks but a text face has comes from that face.
  MathBox han = math_char_box(ctx, U'\u4E2D', 10);
  EXPECT_NE(glyph_runs(han)[0]->face->id(), ctx.mathFace->id());
}

TEST(LayoutEquationText, EmptyEquationPromptIsGreyWithATallCaret) {
  auto ctx = math_ctx(10);
  MathBox p = math_placeholder_box(ctx, MathStyle{.display = true});
  auto runs = glyph_runs(p);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->text, "Type an equation");
  EXPECT_EQ(runs[0]->colour, (Rgb{128, 128, 128}));
  EXPECT_FLOAT_EQ(runs[0]->size, 10);
  ASSERT_EQ(p.caretStops.size(), 1u);
  EXPECT_TRUE(p.caretStops[0].path.empty());
  EXPECT_GE(p.caretStops[0].top, 7.2f);
  EXPECT_GE(p.caretStops[0].bottom, 2.2f);
  EXPECT_GT(p.width, 0);
  ctx.fontFamily = "No Such Family Anywhere";
  EXPECT_EQ(drawn_text(math_placeholder_box(ctx, MathStyle{})), "Type an equation");
}

}  // namespace
}  // namespace penloom::layout
