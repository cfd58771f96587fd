// Fractions, scripts, limits, n-ary operators, radicals, accents, bars, enclosures and phantoms:
// every expected position is computed here from the face's MATH constants and glyph ink.

#include "equation_test_support.hpp"

#include <cmath>

namespace penloom::layout {
namespace {
using namespace testing;
using C = MathConstant;
using loom::math::FracKind;
using loom::math::ScriptKind;

constexpr float kEps = 1e-3f;

// Ink extents of all glyphs of some runs: (bottom, top).
std::pair<float, float> ink_of(const std::vector<const MathGlyphRun*>& runs) {
  float lo = INFINITY, hi = -INFINITY;
  for (auto* r : runs)
    for (size_t i = 0; i < r->glyphs.size(); ++i) {
      auto [b, t] = ink_y(*r, i);
      lo = std::min(lo, b), hi = std::max(hi, t);
    }
  return {lo, hi};
}
float advance(const MathGlyphRun& r, size_t i = 0) {
  return float(r.face->glyph_advance(r.glyphs[i].glyph)) * r.size / float(r.face->units_per_em());
}

TEST(LayoutEquationStructures, BarFractionsFollowShiftsAndGaps) {
  struct Case {
    bool display;
    C shiftUp, shiftDown, gapNum, gapDen;
    float numeratorScale;
  };
  auto ctx = math_ctx(10);
  const Case cases[] = {
      {false, C::FractionNumeratorShiftUp, C::FractionDenominatorShiftDown, C::FractionNumeratorGapMin,
       C::FractionDenominatorGapMin, math_level_scale(ctx, 1)},
      {true, C::FractionNumeratorDisplayStyleShiftUp, C::FractionDenominatorDisplayStyleShiftDown,
       C::FractionNumDisplayStyleGapMin, C::FractionDenomDisplayStyleGapMin, 1},
  };
  for (const auto& c : cases) {
    MathStyle style{.display = c.display};
    MathBox box = layout_math_fraction(ctx, *frac(text("1"), text("2")).get_if<loom::math::MFrac>(), style, 0);
    auto runs = glyph_runs(box);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FLOAT_EQ(runs[0]->size, 10 * c.numeratorScale);
    float t = constant_at(ctx, C::FractionRuleThickness, 10), axis = constant_at(ctx, C::AxisHeight, 10);
    float numY = runs[0]->glyphs[0].y, denY = runs[1]->glyphs[0].y;
    float numDescent = std::max(numY - ink_y(*runs[0]).first, 0.0f);
    float denAscent = std::max(ink_y(*runs[1]).second - denY, 0.0f);
    float up = std::max(constant_at(ctx, c.shiftUp, 10), constant_at(ctx, c.gapNum, 10) + t / 2 + axis + numDescent);
    float down = std::max(constant_at(ctx, c.shiftDown, 10), constant_at(ctx, c.gapDen, 10) + t / 2 - axis + denAscent);
    EXPECT_NEAR(numY, up, kEps) << c.display;
    EXPECT_NEAR(denY, -down, kEps) << c.display;
    auto r = rules(box);
    ASSERT_EQ(r.size(), 1u);
    float drawn = std::max(t, 0.4f);
    EXPECT_NEAR(r[0]->height, drawn, kEps);
    EXPECT_NEAR(r[0]->y, axis - drawn / 2, kEps);  // centred on the axis
    EXPECT_NEAR(r[0]->x, 0.04f * 10, kEps);       // half the pad in from each end
    EXPECT_NEAR(r[0]->x + r[0]->width, box.width - 0.4f, kEps);
    EXPECT_GE(box.ascent, r[0]->y + r[0]->height);
  }
  // A rule from the table thinner than 0.4 pt is drawn 0.4 pt thick.
  auto small = math_ctx(2);
  ASSERT_LT(constant_at(small, C::FractionRuleThickness, 2), 0.4f);
  MathBox tiny = layout_math_fraction(small, *frac(text("1"), text("2")).get_if<loom::math::MFrac>(), {}, 0);
  EXPECT_FLOAT_EQ(rules(tiny)[0]->height, 0.4f);
}

TEST(LayoutEquationStructures, NoBarFractionSplitsAMissingGapEqually) {
  auto ctx = math_ctx(10);
  // A tall numerator and denominator force the stack gap rule.
  MList tall = {frac(text("1"), text("2"))};
  MathBox box = layout_math_fraction(ctx, *frac(tall, tall, FracKind::noBar).get_if<loom::math::MFrac>(), {}, 0);
  // No bar of its own: the two rules are the inner fractions', each on its part's own axis, which
  // gives each part's baseline.
  auto r = rules(box);
  ASSERT_EQ(r.size(), 2u);
  float innerAxis = constant_at(ctx, C::AxisHeight, 10 * math_level_scale(ctx, 1));
  float numBaseline = r[0]->y + r[0]->height / 2 - innerAxis, denBaseline = r[1]->y + r[1]->height / 2 - innerAxis;
  float up = constant_at(ctx, C::StackTopShiftUp, 10), down = constant_at(ctx, C::StackBottomShiftDown, 10);
  float grewUp = numBaseline - up, grewDown = -denBaseline - down;
  EXPECT_GT(grewUp, 0);
  EXPECT_NEAR(grewUp, grewDown, kEps);
}

TEST(LayoutEquationStructures, SkewedAndLinearFractions) {
  auto ctx = math_ctx(10);
  MathBox sk = layout_math_fraction(ctx, *frac(text("1"), text("2"), FracKind::skewed).get_if<loom::math::MFrac>(), {}, 0);
  auto runs = glyph_runs(sk);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1]->text, "\u2044");
  float h = constant_at(ctx, C::SkewedFractionHorizontalGap, 10), v = constant_at(ctx, C::SkewedFractionVerticalGap, 10);
  float axis = constant_at(ctx, C::AxisHeight, 10);
  EXPECT_NEAR(runs[0]->glyphs[0].y, std::max(axis + v / 2, 0.0f), kEps);
  EXPECT_NEAR(runs[1]->glyphs[0].x, advance(*runs[0]) + h / 2, kEps);
  EXPECT_NEAR(runs[2]->glyphs[0].x, runs[1]->glyphs[0].x + advance(*runs[1]) + h / 2, kEps);
  EXPECT_NEAR(runs[2]->glyphs[0].y, -v / 2, kEps);
  EXPECT_NEAR(sk.width, runs[2]->glyphs[0].x + advance(*runs[2]), kEps);

  MathBox lin = layout_math_fraction(ctx, *frac(text("1"), text("2"), FracKind::linear).get_if<loom::math::MFrac>(), {}, 0);
  EXPECT_EQ(drawn_text(lin), "1/2");
  auto lr = glyph_runs(lin);
  EXPECT_NEAR(lr[2]->glyphs[0].x, advance(*lr[0]) + advance(*lr[1]), kEps);
  EXPECT_NEAR(lr[0]->glyphs[0].y, 0, kEps);
}

TEST(LayoutEquationStructures, SuperscriptsRiseByShiftAndDropRules) {
  auto ctx = math_ctx(10);
  struct Case {
    const char* what;
    MList base;
    bool cramped;
  };
  const Case cases[] = {
      {"single glyph", text("x"), false},
      {"cramped", text("x"), true},
      {"fraction base", MList{frac(text("1"), text("2"))}, false},
  };
  for (const auto& c : cases) {
    MathStyle style{.cramped = c.cramped};
    auto node = script(c.base, {}, text("2"), ScriptKind::sup);
    MathBox box = layout_math_script(ctx, *node.get_if<loom::math::MScript>(), style, 0);
    auto runs = glyph_runs(box);
    const MathGlyphRun* sup = runs.back();
    float u = sup->glyphs[0].y;
    float supDescent = std::max(u - ink_y(*sup).first, 0.0f);
    float expected = constant_at(ctx, c.cramped ? C::SuperscriptShiftUpCramped : C::SuperscriptShiftUp, 10);
    expected = std::max(expected, supDescent + constant_at(ctx, C::SuperscriptBottomMin, 10));
    bool glyph = c.base.size() == 1 && c.base[0].get_if<loom::math::MRun>();
    if (!glyph) {
      MathBox base = layout_math_inline(ctx, c.base, style);
      expected = std::max(expected, base.ascent - constant_at(ctx, C::SuperscriptBaselineDropMax, 10));
      EXPECT_GT(base.ascent - constant_at(ctx, C::SuperscriptBaselineDropMax, 10),
                constant_at(ctx, C::SuperscriptShiftUp, 10)) << "the drop rule decides";
    }
    EXPECT_NEAR(u, expected, kEps) << c.what;
  }
}

TEST(LayoutEquationStructures, SubAndSuperscriptKeepTheirGap) {
  auto ctx = math_ctx(10);
  auto node = script(text("x"), text("1"), text("2"), ScriptKind::subSup);
  MathBox box = layout_math_script(ctx, *node.get_if<loom::math::MScript>(), {}, 0);
  auto runs = glyph_runs(box);
  ASSERT_EQ(runs.size(), 3u);
  const auto *base = runs[0], *sup = runs[1], *sub = runs[2];
  float supBottom = ink_y(*sup).first, subTop = ink_y(*sub).second;
  // The gap is measured between the boxes: ink bottoms and tops that reach past the baseline.
  float supBoxBottom = std::min(supBottom, sup->glyphs[0].y), subBoxTop = std::max(subTop, sub->glyphs[0].y);
  EXPECT_GE(supBoxBottom - subBoxTop, constant_at(ctx, C::SubSuperscriptGapMin, 10) - kEps);
  EXPECT_GE(sub->glyphs[0].y, -1e9f);
  EXPECT_LE(sub->glyphs[0].y, -constant_at(ctx, C::SubscriptShiftDown, 10) + kEps);
  // Superscript after the italic correction, subscript right at the base's end.
  MathBox xbox = math_char_box(ctx, U'\U0001D465', 10);
  EXPECT_NEAR(sup->glyphs[0].x, advance(*base) + xbox.italicCorrection, kEps);
  EXPECT_NEAR(sub->glyphs[0].x, advance(*base), kEps);
  float w = std::max(advance(*base) + xbox.italicCorrection + advance(*sup), advance(*base) + advance(*sub));
  EXPECT_NEAR(box.width, w + constant_at(ctx, C::SpaceAfterScript, 10), kEps);
  EXPECT_EQ(box.italicCorrection, 0);
  EXPECT_FALSE(box.accent);

  // Pre-scripts stand before the base, which keeps its classes.
  auto pre = script(text("+"), text("1"), text("2"), ScriptKind::pre);
  MathBox p = layout_math_script(ctx, *pre.get_if<loom::math::MScript>(), {}, 0);
  auto pr = glyph_runs(p);
  EXPECT_EQ(pr.back()->text, "+");
  EXPECT_GT(pr.back()->glyphs[0].x, pr[0]->glyphs[0].x);
  EXPECT_EQ(p.firstClass, AtomClass::Bin);
}

TEST(LayoutEquationStructures, NaryOperatorsPlaceLimitsByStyle) {
  auto ctx = math_ctx(10);
  auto nary = [&](char32_t chr, MathStyle style, bool hide = false) {
    loom::math::MNary n;
    n.chr = chr;
    n.sub = text("0");
    n.sup = text("1");
    n.e = text("x");
    n.sub_hide = n.sup_hide = hide;
    return layout_math_operator(ctx, MNode(n), style, 0);
  };
  // Integral in text style: scripts at the side, the lower one tucked under by the italic correction.
  auto [integral, operand] = nary(U'\u222B', MathStyle{});
  EXPECT_EQ(integral.firstClass, AtomClass::Op);
  EXPECT_EQ(drawn_text(operand), "\U0001D465");
  auto runs = glyph_runs(integral);
  ASSERT_EQ(runs.size(), 3u);
  const auto *op = runs[0], *upper = runs[1], *lower = runs[2];
  MathBox glyph = math_glyph_box(ctx, ctx.mathFace, op->glyphs[0].glyph, op->size, {});
  float ic = glyph.italicCorrection, axis = constant_at(ctx, C::AxisHeight, 10);
  auto [bottom, top] = ink_y(*op);
  EXPECT_NEAR((bottom + top) / 2, axis, kEps);  // centred on the axis
  EXPECT_NEAR(upper->glyphs[0].x, glyph.width + ic, kEps);
  EXPECT_NEAR(lower->glyphs[0].x, std::max(glyph.width - ic, 0.0f), kEps);

  // A summation in display style: limits centred above and below, apart by half the correction.
  auto [sum, sumOperand] = nary(U'\u2211', MathStyle{.display = true});
  auto sr = glyph_runs(sum);
  ASSERT_EQ(sr.size(), 3u);
  MathBox sumGlyph = math_glyph_box(ctx, ctx.mathFace, sr[0]->glyphs[0].glyph, sr[0]->size, {});
  float W = std::max({sumGlyph.width, advance(*sr[1]), advance(*sr[2])});
  float sic = sumGlyph.italicCorrection;
  EXPECT_NEAR(sr[1]->glyphs[0].x, sic / 2 + (W - advance(*sr[1])) / 2, kEps);
  EXPECT_NEAR(sr[2]->glyphs[0].x, (W - advance(*sr[2])) / 2 - sic / 2, kEps);
  float opBottom = ink_y(*sr[0]).first, opTop = ink_y(*sr[0]).second;
  float upperGap = std::max(constant_at(ctx, C::UpperLimitBaselineRiseMin, 10),
                            constant_at(ctx, C::UpperLimitGapMin, 10) + std::max(sr[1]->glyphs[0].y - ink_y(*sr[1]).first, 0.0f));
  EXPECT_NEAR(sr[1]->glyphs[0].y, opTop + upperGap, kEps);
  EXPECT_LT(sr[2]->glyphs[0].y, opBottom);
  // The display operator is larger than the text one.
  auto [textSum, unused] = nary(U'\u2211', MathStyle{});
  EXPECT_GT(sum.ascent + sum.descent, textSum.ascent + textSum.descent);

  // Hidden limits leave the operator alone.
  auto [bare, bareOperand] = nary(U'\u2211', MathStyle{}, true);
  EXPECT_EQ(glyph_runs(bare).size(), 1u);

  // An operator character the math face lacks is set at 1.4 times the size in display style.
  auto [missing, mo] = nary(U'\u4E2D', MathStyle{.display = true});
  EXPECT_FLOAT_EQ(glyph_runs(missing)[0]->size, 14);
  EXPECT_NE(glyph_runs(missing)[0]->face->id(), ctx.mathFace->id());
}

TEST(LayoutEquationStructures, FunctionNamesStayUprightWithAThinSpace) {
  auto ctx = math_ctx(18);
  loom::math::MFunc f;
  f.name = text("sin");
  f.e = text("x");
  MathBox row = layout_math_inline(ctx, MList{MNode(f)}, {});
  auto runs = glyph_runs(row);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]->text, "sin");
  EXPECT_EQ(runs[1]->text, "\U0001D465");
  float nameWidth = 0;
  for (size_t i = 0; i < runs[0]->glyphs.size(); ++i) nameWidth += advance(*runs[0], i);
  EXPECT_NEAR(runs[1]->glyphs[0].x, nameWidth + 3, kEps);  // thin space: 3/18 of 18 pt
}

TEST(LayoutEquationStructures, RadicalsCoverTheirRadicand) {
  auto ctx = math_ctx(10);
  loom::math::MRad rad;
  rad.deg_hide = true;
  rad.e = text("x");
  MathBox box = layout_math_radical(ctx, rad, {}, 0);
  auto r = rules(box);
  ASSERT_EQ(r.size(), 1u);
  auto runs = glyph_runs(box);
  const MathGlyphRun* radicand = runs.back();
  float t = std::max(constant_at(ctx, C::RadicalRuleThickness, 10), 0.4f);
  EXPECT_NEAR(r[0]->x, radicand->glyphs[0].x, kEps);  // the bar starts where the sign ends
  EXPECT_NEAR(r[0]->width, advance(*radicand), kEps);
  EXPECT_NEAR(r[0]->height, t, kEps);
  float radicandTop = ink_y(*radicand).second;
  EXPECT_GE(r[0]->y - radicandTop, constant_at(ctx, C::RadicalVerticalGap, 10) - kEps);
  EXPECT_NEAR(box.ascent, r[0]->y + r[0]->height + constant_at(ctx, C::RadicalExtraAscender, 10), kEps);
  // The sign's top meets the bar's top.
  std::vector<const MathGlyphRun*> sign(runs.begin(), runs.end() - 1);
  EXPECT_NEAR(ink_of(sign).second, r[0]->y + r[0]->height, 0.05);

  // A cube root: the degree sits RadicalKernBeforeDegree in, raised to the table's share of the sign.
  rad.deg_hide = false;
  rad.deg = text("3");
  MathBox cube = layout_math_radical(ctx, rad, {}, 0);
  auto cr = glyph_runs(cube);
  const MathGlyphRun* degree = cr.front();
  EXPECT_EQ(degree->text, "3");
  EXPECT_NEAR(degree->glyphs[0].x, constant_at(ctx, C::RadicalKernBeforeDegree, 10), kEps);
  std::vector<const MathGlyphRun*> cubeSign(cr.begin() + 1, cr.end() - 1);
  float signBottom = std::numeric_limits<float>::infinity(), signTop = -signBottom;
  // The sign box's extents are its ink (a glyph or an assembly).
  auto [sb, st] = ink_of(cubeSign);
  signBottom = sb, signTop = st;
  // The sign follows the degree and the (negative) kern after it, never left of 0.
  float degreeWidth = advance(*degree);
  float signX = std::max(constant_at(ctx, C::RadicalKernBeforeDegree, 10) + degreeWidth +
                             constant_at(ctx, C::RadicalKernAfterDegree, 10), 0.0f);
  EXPECT_NEAR(cubeSign.front()->glyphs[0].x, signX, kEps);
  EXPECT_EQ(signX, 0) << "a degree narrower than the kerns puts the sign at 0";
  float raise = (*ctx.mathTable)->radical_degree_bottom_raise_percent;
  EXPECT_NEAR(degree->glyphs[0].y, signBottom + (signTop - signBottom) * raise / 100, 0.05);

  // A radicand of no width draws no bar.
  loom::math::MPhant empty;
  empty.zero_wid = true;
  empty.e = text("x");
  loom::math::MRad bare;
  bare.deg_hide = true;
  bare.e = MList{MNode(empty)};
  EXPECT_TRUE(rules(layout_math_radical(ctx, bare, {}, 0)).empty());
}

TEST(LayoutEquationStructures, AccentsSitOnTheirAttachmentPoints) {
  auto ctx = math_ctx(20);
  const auto& table = **ctx.mathTable;
  auto accent = [&](char32_t chr, MList base) {
    loom::math::MAcc a;
    a.chr = chr;
    a.e = std::move(base);
    return layout_math_accent(ctx, a, {}, 0);
  };
  // The attachment point of the accent glyph as drawn.
  auto attach = [&](const MathGlyphRun& r) {
    uint32_t g = r.glyphs[0].glyph;
    float k = r.size / ctx.unitsPerEm;
    if (auto it = table.top_accent_attachment.find(g); it != table.top_accent_attachment.end())
      return r.glyphs[0].x + it->second * k;
    auto b = fonts::fontdb_glyph_bounds(*ctx.db, r.face, g);
    return r.glyphs[0].x + (b->left + b->right) / 2 * k;
  };
  MathBox hat = accent(U'\u0302', text("x"));
  auto hr = glyph_runs(hat);
  ASSERT_EQ(hr.size(), 2u);
  MathBox xbox = math_char_box(ctx, U'\U0001D465', 20);
  EXPECT_NEAR(attach(*hr[1]), xbox.accent->x, kEps);
  float baseTop = ink_y(*hr[0]).second;
  EXPECT_NEAR(hr[1]->glyphs[0].y, std::max(baseTop - constant_at(ctx, C::AccentBaseHeight, 20), 0.0f), kEps);
  EXPECT_NEAR(hat.width, advance(*hr[0]), kEps);
  EXPECT_NEAR(hat.italicCorrection, xbox.italicCorrection, kEps);

  MathBox wide = accent(U'\u0302', text("xy"));
  auto wr = glyph_runs(wide);
  EXPECT_NEAR(attach(*wr.back()), wide.width / 2, kEps);

  // U+0305 is a rule over the base, not a glyph.
  MathBox over = accent(U'\u0305', text("x"));
  EXPECT_EQ(glyph_runs(over).size(), 1u);
  ASSERT_EQ(rules(over).size(), 1u);
  EXPECT_NEAR(rules(over)[0]->y, ink_y(*glyph_runs(over)[0]).second + constant_at(ctx, C::OverbarVerticalGap, 20), kEps);

  // An arrow over a wide base stretches to its width; over a narrow one it keeps its glyph.
  MathBox arrowWide = accent(U'\u20D7', text("xxxxxxxx"));
  MathBox arrowNarrow = accent(U'\u20D7', text("."));
  auto arrowInk = fonts::fontdb_glyph_bounds(*ctx.db, ctx.mathFace, ctx.mathFace->glyph_index(U'\u20D7'));
  ASSERT_GE(1.2f * (arrowInk->right - arrowInk->left) * 20 / ctx.unitsPerEm,
            layout_math_inline(ctx, text("."), {}).width);
  auto aw = glyph_runs(arrowWide), an = glyph_runs(arrowNarrow);
  float arrowWidth = 0;
  for (size_t i = 0; i < aw.back()->glyphs.size(); ++i) arrowWidth = std::max(arrowWidth, aw.back()->glyphs[i].x - aw.back()->glyphs[0].x + advance(*aw.back(), i));
  EXPECT_GE(arrowWidth, arrowWide.width * 0.95f);
  EXPECT_EQ(an.back()->glyphs.size(), 1u);
  EXPECT_EQ(an.back()->glyphs[0].glyph, ctx.mathFace->glyph_index(U'\u20D7'));
}

TEST(LayoutEquationStructures, BarsBordersGroupCharactersAndPhantoms) {
  auto ctx = math_ctx(10);
  loom::math::MBar bar;
  bar.e = text("x");
  for (bool top : {true, false}) {
    bar.top = top;
    MathBox b = layout_math_bar(ctx, bar, {}, 0);
    auto r = rules(b);
    ASSERT_EQ(r.size(), 1u);
    auto [ib, it] = ink_y(*glyph_runs(b)[0]);
    float baseAscent = std::max(it, 0.0f), baseDescent = std::max(-ib, 0.0f);
    if (top) {
      float t = std::max(constant_at(ctx, C::OverbarRuleThickness, 10), 0.4f);
      float y = baseAscent + constant_at(ctx, C::OverbarVerticalGap, 10);
      EXPECT_NEAR(r[0]->y, y, kEps);
      EXPECT_NEAR(b.ascent, y + t + constant_at(ctx, C::OverbarExtraAscender, 10), kEps);
    } else {
      float t = std::max(constant_at(ctx, C::UnderbarRuleThickness, 10), 0.4f);
      float y = -(baseDescent + constant_at(ctx, C::UnderbarVerticalGap, 10) + t);
      EXPECT_NEAR(r[0]->y, y, kEps);
      EXPECT_NEAR(b.descent, constant_at(ctx, C::UnderbarExtraDescender, 10) - y, kEps);
    }
  }

  loom::math::MBorderBox border;
  border.e = text("x");
  MathBox base = layout_math_inline(ctx, border.e, {});
  float t = std::max(constant_at(ctx, C::FractionRuleThickness, 10), 0.4f), pad = 1.2f;
  MathBox full = layout_math_border_box(ctx, border, {}, 0);
  EXPECT_EQ(rules(full).size(), 4u);
  EXPECT_NEAR(full.width, base.width + 2 * t + 2 * pad, kEps);
  EXPECT_NEAR(full.ascent, base.ascent + pad + t, kEps);
  border.hide = {true, true, true, true};
  MathBox hidden = layout_math_border_box(ctx, border, {}, 0);
  EXPECT_TRUE(rules(hidden).empty());
  EXPECT_TRUE(lines(hidden).empty());
  EXPECT_NEAR(hidden.width, full.width, kEps);
  border.strike = {true, true, true, true};
  MathBox struck = layout_math_border_box(ctx, border, {}, 0);
  auto strikes = lines(struck);
  ASSERT_EQ(strikes.size(), 4u);
  EXPECT_NEAR(strikes[2]->x1, full.width, kEps);
  EXPECT_NEAR(strikes[2]->y1, full.ascent, kEps);
  EXPECT_NEAR(strikes[3]->y1, -full.descent, kEps);

  // An underbrace stretches to its base and hangs below it.
  loom::math::MGroupChr brace;
  brace.e = text("xxxxxx");
  MathBox g = layout_math_group_char(ctx, brace, {}, 0);
  auto gr = glyph_runs(g);
  MathBox wideBase = layout_math_inline(ctx, brace.e, {});
  EXPECT_NEAR(g.width, wideBase.width, 0.5);
  // The brace's box top is its ink top or its baseline, whichever is higher.
  float braceTop = std::max(ink_of({gr.back()}).second, gr.back()->glyphs[0].y);
  EXPECT_NEAR(braceTop, -(wideBase.descent + constant_at(ctx, C::StretchStackGapBelowMin, 10)), kEps);

  loom::math::MPhant ph;
  ph.show = false;
  ph.zero_wid = true;
  ph.e = text("xy");
  ctx.path = {};
  ctx.nodeIndexStack = {7};
  MathBox phantom = layout_math_phantom(ctx, ph, {}, 0);
  EXPECT_TRUE(phantom.items.empty());
  EXPECT_EQ(phantom.width, 0);
  EXPECT_GT(phantom.ascent, 0);
  ASSERT_FALSE(phantom.caretStops.empty());
  EXPECT_EQ(phantom.caretStops[0].path, (MathPath{{7, 0}}));  // the caret can still enter it
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {
using namespace testing;

// A face without a MATH table: every constant is its fraction of the em at the level size.
TEST(LayoutEquationStructures, WithoutATableConstantsAreEmDefaults) {
  auto ctx = plain_ctx(10);
  MathBox f = layout_math_fraction(ctx, *frac(text("1"), text("2")).get_if<loom::math::MFrac>(), {}, 0);
  auto runs = glyph_runs(f);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_FLOAT_EQ(runs[0]->size, 7);  // 70 per cent in scripts
  float numDescent = std::max(runs[0]->glyphs[0].y - ink_y(*runs[0]).first, 0.0f);
  float up = std::max(0.39f * 10, 0.04f * 10 + 0.05f * 10 / 2 + 0.25f * 10 + numDescent);
  EXPECT_NEAR(runs[0]->glyphs[0].y, up, 1e-3);
  auto r = rules(f);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0]->height, 0.5f, 1e-4);
  EXPECT_NEAR(r[0]->y, 2.5f - 0.25f, 1e-4);

  auto sub = script(text("x"), text("1"), {}, loom::math::ScriptKind::sub);
  MathBox s = layout_math_script(ctx, *sub.get_if<loom::math::MScript>(), {}, 0);
  auto sr = glyph_runs(s);
  float subAscent = std::max(ink_y(*sr[1]).second - sr[1]->glyphs[0].y, 0.0f);
  EXPECT_NEAR(sr[1]->glyphs[0].y, -std::max(0.20f * 10, subAscent - 0.36f * 10), 1e-3);
  EXPECT_NEAR(sr[1]->size, 7, 1e-4);
}

}  // namespace
}  // namespace penloom::layout
