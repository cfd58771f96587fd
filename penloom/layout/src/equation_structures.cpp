// Structures around a base: fractions, scripts, limits, n-ary operators and functions; radicals,
// accents, bars, border boxes, boxes, group characters and phantoms.

#include <penloom/layout/equation_layout.hpp>

#include <algorithm>
#include <cmath>

#include <loom/base/utf8.hpp>

namespace penloom::layout {

using C = MathConstant;

namespace {

float k(const MathLayoutContext& ctx, MathStyle style, C c, float em) { return math_constant(ctx, style, c, em); }

// The math face's glyph for a character, when it has one.
std::optional<uint32_t> math_glyph(const MathLayoutContext& ctx, char32_t c) {
  if (!ctx.mathFace->has_char(c)) return std::nullopt;
  return ctx.mathFace->glyph_index(c);
}

MathBox shape_in_math_face(const MathLayoutContext& ctx, char32_t c, float size, uint8_t scriptLevel) {
  std::string text;
  loom::utf8::append(text, c);
  return math_shape_text(ctx, ctx.mathFace, text, size, scriptLevel, ctx.colour, false, false);
}

// Items are built in place: a temporary item holding a glyph run's text trips g++ 12's
// uninitialised-use analysis.
void add_rule(const MathLayoutContext& ctx, MathBox& box, float x, float y, float w, float h) {
  box.items.emplace_back(std::in_place_type<MathRule>, MathRule{x, y, w, h, ctx.colour});
}

}  // namespace

// ---- fractions

MathBox layout_math_fraction(MathLayoutContext& ctx, const loom::math::MFrac& node, MathStyle style, uint32_t depth) {
  using loom::math::FracKind;
  float s = math_level_size(ctx, style);
  float axis = math_axis(ctx, style);
  if (node.kind == FracKind::skewed) {
    MathBox num = layout_math_child(ctx, node.num, 0, style.skewed_numerator(), depth);
    MathBox den = layout_math_child(ctx, node.den, 1, style.skewed_denominator(), depth);
    MathBox slash = shape_in_math_face(ctx, U'\u2044', s, 0);
    float h = k(ctx, style, C::SkewedFractionHorizontalGap, 0.35f);
    float v = k(ctx, style, C::SkewedFractionVerticalGap, 0.10f);
    MathBox box;
    float numW = num.width, slashW = slash.width;
    box.place(std::move(num), 0, std::max(axis + v / 2, 0.0f));
    float slashX = numW + h / 2;
    box.place(std::move(slash), slashX, 0);
    float denX = slashX + slashW + h / 2;
    float denW = den.width;
    box.place(std::move(den), denX, -v / 2);
    box.width = denX + denW;
    return box;
  }
  if (node.kind == FracKind::linear) {
    std::vector<MathBox> parts;
    parts.push_back(layout_math_child(ctx, node.num, 0, style, depth));
    parts.push_back(shape_in_math_face(ctx, U'/', s, style.scriptLevel));
    parts.push_back(layout_math_child(ctx, node.den, 1, style, depth));
    return join_math_row_tight(std::move(parts));
  }
  MathBox num = layout_math_child(ctx, node.num, 0, style.numerator(), depth);
  MathBox den = layout_math_child(ctx, node.den, 1, style.denominator(), depth);
  float up = 0, down = 0;
  bool bar = node.kind == FracKind::bar;
  float t = k(ctx, style, C::FractionRuleThickness, 0.05f);
  if (bar) {
    float shiftUp, shiftDown, gapNum, gapDen;
    if (style.display) {
      shiftUp = k(ctx, style, C::FractionNumeratorDisplayStyleShiftUp, 0.68f);
      shiftDown = k(ctx, style, C::FractionDenominatorDisplayStyleShiftDown, 0.69f);
      gapNum = k(ctx, style, C::FractionNumDisplayStyleGapMin, 0.12f);
      gapDen = k(ctx, style, C::FractionDenomDisplayStyleGapMin, 0.12f);
    } else {
      shiftUp = k(ctx, style, C::FractionNumeratorShiftUp, 0.39f);
      shiftDown = k(ctx, style, C::FractionDenominatorShiftDown, 0.34f);
      gapNum = k(ctx, style, C::FractionNumeratorGapMin, 0.04f);
      gapDen = k(ctx, style, C::FractionDenominatorGapMin, 0.04f);
    }
    up = std::max(shiftUp, gapNum + t / 2 + axis + num.descent);
    down = std::max(shiftDown, gapDen + t / 2 - axis + den.ascent);
  } else {
    float minGap;
    if (style.display) {
      up = k(ctx, style, C::StackTopDisplayStyleShiftUp, 0.68f);
      down = k(ctx, style, C::StackBottomDisplayStyleShiftDown, 0.69f);
      minGap = k(ctx, style, C::StackDisplayStyleGapMin, 0.28f);
    } else {
      up = k(ctx, style, C::StackTopShiftUp, 0.44f);
      down = k(ctx, style, C::StackBottomShiftDown, 0.34f);
      minGap = k(ctx, style, C::StackGapMin, 0.12f);
    }
    float gap = (up - num.descent) - (den.ascent - down);
    if (gap < minGap) {
      up += (minGap - gap) / 2;
      down += (minGap - gap) / 2;
    }
  }
  float pad = 0.08f * s;
  float W = 2 * pad + std::max(num.width, den.width);
  MathBox box;
  float nx = (W - num.width) / 2, dx = (W - den.width) / 2;
  box.place(std::move(num), nx, up);
  box.place(std::move(den), dx, -down);
  if (bar && W - pad > 0) {
    float tt = std::max(t, 0.4f);
    float y = axis - tt / 2;
    add_rule(ctx, box, pad / 2, y, W - pad, tt);
    box.ascent = std::max(box.ascent, y + tt);
    box.descent = std::max(box.descent, -y);
  }
  box.width = W;
  return box;
}

// ---- scripts and limits

MathBox math_attach_scripts(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> sub,
                            std::optional<MathBox> sup, MathStyle style, bool baseIsGlyph) {
  MathBox box;
  box.firstClass = base.firstClass;
  box.lastClass = base.lastClass;
  float bw = base.width, bic = base.italicCorrection, ba = base.ascent, bd = base.descent;
  box.place(std::move(base), 0, 0);
  float u = 0, d = 0;
  if (sup) {
    u = style.cramped ? k(ctx, style, C::SuperscriptShiftUpCramped, 0.29f) : k(ctx, style, C::SuperscriptShiftUp, 0.36f);
    u = std::max(u, sup->descent + k(ctx, style, C::SuperscriptBottomMin, 0.11f));
    if (!baseIsGlyph) u = std::max(u, ba - k(ctx, style, C::SuperscriptBaselineDropMax, 0.25f));
  }
  if (sub) {
    d = std::max(k(ctx, style, C::SubscriptShiftDown, 0.20f), sub->ascent - k(ctx, style, C::SubscriptTopMax, 0.36f));
    if (!baseIsGlyph) d = std::max(d, bd + k(ctx, style, C::SubscriptBaselineDropMin, 0.05f));
  }
  if (sup && sub) {
    float gap = (u - sup->descent) - (sub->ascent - d);
    float minGap = k(ctx, style, C::SubSuperscriptGapMin, 0.20f);
    if (gap < minGap) {
      d += minGap - gap;
      float r = k(ctx, style, C::SuperscriptBottomMaxWithSubscript, 0.36f) - (u - sup->descent);
      if (r > 0) {
        u += r;
        d -= r;
      }
    }
  }
  float w = bw;
  if (sup) {
    w = std::max(w, bw + bic + sup->width);
    box.place(std::move(*sup), bw + bic, u);
  }
  if (sub) {
    w = std::max(w, bw + sub->width);
    box.place(std::move(*sub), bw, -d);
  }
  box.width = w > bw ? w + k(ctx, style, C::SpaceAfterScript, 0.05f) : w;
  return box;
}

MathBox math_attach_limits(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> lower,
                           std::optional<MathBox> upper, float italic, MathStyle style, bool largeOp) {
  float W = base.width;
  if (lower) W = std::max(W, lower->width);
  if (upper) W = std::max(W, upper->width);
  MathBox box;
  float ba = base.ascent, bd = base.descent, bx = (W - base.width) / 2;
  box.place(std::move(base), bx, 0);
  if (upper) {
    float g = k(ctx, style, C::UpperLimitGapMin, 0.10f) + upper->descent;
    if (largeOp) g = std::max(k(ctx, style, C::UpperLimitBaselineRiseMin, 0.20f), g);
    float x = italic / 2 + (W - upper->width) / 2;
    box.place(std::move(*upper), x, ba + g);
  }
  if (lower) {
    float g = k(ctx, style, C::LowerLimitGapMin, 0.10f) + lower->ascent;
    if (largeOp) g = std::max(k(ctx, style, C::LowerLimitBaselineDropMin, 0.60f), g);
    float x = (W - lower->width) / 2 - italic / 2;
    box.place(std::move(*lower), x, -(bd + g));
  }
  box.width = W;
  return box;
}

MathBox layout_math_script(MathLayoutContext& ctx, const loom::math::MScript& node, MathStyle style, uint32_t depth) {
  using loom::math::ScriptKind;
  MathBox base = layout_math_child(ctx, node.base, 0, style, depth);
  std::optional<MathBox> sub, sup;
  if (node.kind != ScriptKind::sup) sub = layout_math_child(ctx, node.sub, 1, style.subscript(), depth);
  if (node.kind != ScriptKind::sub) sup = layout_math_child(ctx, node.sup, 2, style.superscript(), depth);
  if (node.kind == ScriptKind::pre) {
    MathBox box = math_attach_scripts(ctx, MathBox{}, std::move(sub), std::move(sup), style, false);
    box.firstClass = base.firstClass;
    box.lastClass = base.lastClass;
    float x = box.width, w = base.width;
    box.place(std::move(base), x, 0);
    box.width = x + w;
    return box;
  }
  bool glyph = base.single_glyph();
  return math_attach_scripts(ctx, std::move(base), std::move(sub), std::move(sup), style, glyph);
}

MathBox layout_math_limit(MathLayoutContext& ctx, const loom::math::MLim& node, MathStyle style, uint32_t depth) {
  MathBox base = layout_math_child(ctx, node.e, 0, style, depth);
  MathBox lim = layout_math_child(ctx, node.lim, 1, node.upper ? style.limit_upper() : style.limit_lower(), depth);
  AtomClass first = base.firstClass, last = base.lastClass;
  std::optional<MathBox> lower, upper;
  (node.upper ? upper : lower) = std::move(lim);
  MathBox box = math_attach_limits(ctx, std::move(base), std::move(lower), std::move(upper), 0, style, false);
  box.firstClass = first;
  box.lastClass = last;
  return box;
}

// ---- n-ary operators and functions

std::pair<MathBox, MathBox> layout_math_operator(MathLayoutContext& ctx, const MNode& node, MathStyle style,
                                                 uint32_t depth) {
  if (auto* f = node.get_if<loom::math::MFunc>()) {
    MathBox name = layout_math_child(ctx, f->name, 0, style.function_name(), depth, true);
    MathBox arg = layout_math_child(ctx, f->e, 1, style.function_argument(), depth, true);
    name.firstClass = name.lastClass = AtomClass::Op;
    return {std::move(name), std::move(arg)};
  }
  const auto& n = *node.get_if<loom::math::MNary>();
  MathBox operand = layout_math_child(ctx, n.e, 2, style, depth, true);
  bool integral = (n.chr >= 0x222B && n.chr <= 0x2233) || n.chr == 0x2A0C;
  bool undOvr = n.lim_loc ? *n.lim_loc == loom::math::LimLoc::undOvr : !integral;
  float t = math_level_size(ctx, style);
  auto g = math_glyph(ctx, n.chr);
  const fonts::MathTable* table = ctx.mathTable ? ctx.mathTable->get() : nullptr;
  float v = 0;
  float operandHeight = std::max(operand.ascent + operand.descent, 0.0f);
  if (style.display) {
    v = table ? table->display_operator_min_height * t / ctx.unitsPerEm : 1.5f * t;
    if (n.grow) v = std::max(v, operandHeight);
  } else if (n.grow) {
    v = operandHeight;
  }
  MathBox op;
  if (!g) {
    op = math_char_box(ctx, n.chr, style.display ? 1.4f * t : t);
  } else if (v > 0 && table && n.grow) {
    auto stretched = math_stretch_vertical(ctx, *g, v, t);
    op = stretched ? std::move(*stretched) : math_glyph_box(ctx, ctx.mathFace, *g, t, ctx.colour);
  } else if (v > 0 && table) {
    auto it = table->vertical_constructions.find(*g);
    if (it == table->vertical_constructions.end() || (*it->second).variants.empty()) {
      op = math_glyph_box(ctx, ctx.mathFace, *g, t, ctx.colour);
    } else {
      float D = std::min(v, 1.2f * t) * ctx.unitsPerEm / t;
      const auto& variants = (*it->second).variants;
      size_t best = 0;
      for (size_t i = 1; i < variants.size(); ++i)
        if (std::fabs(variants[i].advance - D) < std::fabs(variants[best].advance - D)) best = i;
      float adv = variants[best].advance;
      float scale = adv > 0 ? std::clamp(D / adv, 0.6f, 1.5f) : 1.0f;
      if (scale >= 0.9f && scale <= 1.1f) scale = 1;
      op = math_glyph_box(ctx, ctx.mathFace, variants[best].glyph, t * scale, ctx.colour);
    }
  } else {
    op = math_glyph_box(ctx, ctx.mathFace, *g, t, ctx.colour);
  }
  MathBox centred;
  centred.width = op.width;
  centred.italicCorrection = op.italicCorrection;
  float opIc = op.italicCorrection;
  float opY = math_axis(ctx, style) - (op.ascent - op.descent) / 2;
  centred.place(std::move(op), 0, opY);
  std::optional<MathBox> lower, upper;
  if (!n.sub_hide) lower = layout_math_child(ctx, n.sub, 0, style.subscript(), depth, true);
  if (!n.sup_hide) upper = layout_math_child(ctx, n.sup, 1, style.superscript(), depth, true);
  MathBox result;
  if (style.display && undOvr) {
    result = math_attach_limits(ctx, std::move(centred), std::move(lower), std::move(upper), opIc, style, true);
  } else {
    float opW = centred.width, opD = centred.descent;
    result = math_attach_scripts(ctx, std::move(centred), std::nullopt, std::move(upper), style, false);
    if (lower) {
      float x = std::max(opW - opIc, 0.0f);
      float y = -std::max({k(ctx, style, C::SubscriptShiftDown, 0.20f),
                           lower->ascent - k(ctx, style, C::SubscriptTopMax, 0.36f),
                           opD + k(ctx, style, C::SubscriptBaselineDropMin, 0.05f)});
      float lw = lower->width;
      result.place(std::move(*lower), x, y);
      result.width = std::max(result.width, x + lw + k(ctx, style, C::SpaceAfterScript, 0.05f));
    }
  }
  result.firstClass = result.lastClass = AtomClass::Op;
  return {std::move(result), std::move(operand)};
}

// ---- radicals, accents, bars and enclosures

MathBox layout_math_radical(MathLayoutContext& ctx, const loom::math::MRad& node, MathStyle style, uint32_t depth) {
  MathBox radicand = layout_math_child(ctx, node.e, 1, style.as_cramped(), depth);
  float s = math_level_size(ctx, style);
  float t = std::max(k(ctx, style, C::RadicalRuleThickness, 0.05f), 0.4f);
  float gap = style.display ? k(ctx, style, C::RadicalDisplayStyleVerticalGap, 0.15f)
                            : k(ctx, style, C::RadicalVerticalGap, 0.05f);
  float target = radicand.ascent + radicand.descent + gap + t;
  std::optional<MathBox> sign;
  if (auto g = math_glyph(ctx, U'\u221A')) sign = math_stretch_vertical(ctx, *g, target, s);
  if (!sign) sign = shape_in_math_face(ctx, U'\u221A', s, 0);
  float h = sign->ascent + sign->descent;
  float top = radicand.ascent + gap + t + (h > target ? (h - target) / 2 : 0);
  float y = top - sign->ascent;
  MathBox box;
  float x0 = 0;
  if (!node.deg_hide) {
    MathBox deg = layout_math_child(ctx, node.deg, 0, style.radical_degree(), depth);
    float kb = k(ctx, style, C::RadicalKernBeforeDegree, 0.28f);
    float ka = k(ctx, style, C::RadicalKernAfterDegree, -0.55f);
    float raise = ctx.mathTable ? (*ctx.mathTable)->radical_degree_bottom_raise_percent : 60;
    x0 = std::max(kb + deg.width + ka, 0.0f);
    box.place(std::move(deg), kb, y - sign->descent + h * raise / 100);
  }
  float signW = sign->width;
  box.place(std::move(*sign), x0, y);
  float xr = x0 + signW, rw = radicand.width;
  if (rw > 0) add_rule(ctx, box, xr, top - t, rw, t);
  box.place(std::move(radicand), xr, 0);
  box.width = xr + rw;
  box.ascent = std::max(box.ascent, top + k(ctx, style, C::RadicalExtraAscender, 0.05f));
  return box;
}

namespace {
bool is_overline_accent(char32_t c) { return c == 0xAF || c == 0x304 || c == 0x305 || c == 0x203E; }
bool is_stretchy_accent(char32_t c) {
  return c == 0x23B4 || c == 0x23B5 || (c >= 0x23DC && c <= 0x23DF) || c == 0x20D0 || c == 0x20D1 || c == 0x20D6 ||
         c == 0x20D7 || c == 0x20E1 || c == 0x2190 || c == 0x2192 || c == 0x2194;
}
}  // namespace

MathBox layout_math_accent(MathLayoutContext& ctx, const loom::math::MAcc& node, MathStyle style, uint32_t depth) {
  MathBox base = layout_math_child(ctx, node.e, 0, style.as_cramped(), depth);
  float s = math_level_size(ctx, style);
  MathBox box;
  box.firstClass = base.firstClass;
  box.lastClass = base.lastClass;
  if (is_overline_accent(node.chr)) {
    float t = std::max(k(ctx, style, C::OverbarRuleThickness, 0.05f), 0.4f);
    float gap = k(ctx, style, C::OverbarVerticalGap, 0.15f);
    float bw = base.width, ba = base.ascent;
    box.place(std::move(base), 0, 0);
    if (bw > 0) add_rule(ctx, box, 0, ba + gap, bw, t);
    box.ascent = std::max(box.ascent, ba + gap + t);
    box.width = bw;
    return box;
  }
  MathBox acc;
  if (auto g = math_glyph(ctx, node.chr)) {
    if (is_stretchy_accent(node.chr)) {
      auto b = fonts::fontdb_glyph_bounds(*ctx.db, ctx.mathFace, *g);
      float ink = b ? (b->right - b->left) * s / ctx.unitsPerEm : 0;
      std::optional<MathBox> stretched;
      if (1.2f * ink < base.width) stretched = math_stretch_horizontal(ctx, *g, base.width, s);
      acc = stretched ? std::move(*stretched) : math_glyph_box(ctx, ctx.mathFace, *g, s, ctx.colour);
    } else {
      acc = math_glyph_box(ctx, ctx.mathFace, *g, s, ctx.colour);
    }
  } else {
    acc = math_char_box(ctx, node.chr, s);
  }
  float baseAttach = base.accent ? base.accent->x : base.width / 2;
  float accAttach = acc.width / 2;
  // The accent's own attachment: of its one glyph when it is one glyph, in the face that draws it.
  size_t glyphs = 0;
  const MathGlyphRun* only = nullptr;
  for (const auto& item : acc.items)
    if (auto* r = std::get_if<MathGlyphRun>(&item)) glyphs += r->glyphs.size(), only = r;
  if (glyphs == 1 && only) {
    uint32_t gid = only->glyphs[0].glyph;
    float scale = s / std::max(1.0f, float(only->face->units_per_em()));
    const fonts::MathTable* table = ctx.mathTable ? ctx.mathTable->get() : nullptr;
    bool inMath = table && only->face->id() == ctx.mathFace->id();
    auto it = inMath ? table->top_accent_attachment.find(gid) : decltype(table->top_accent_attachment.end()){};
    if (inMath && it != table->top_accent_attachment.end())
      accAttach = it->second * scale + only->glyphs[0].x;
    else if (auto b = fonts::fontdb_glyph_bounds(*ctx.db, only->face, gid))
      accAttach = (b->left + b->right) / 2 * scale + only->glyphs[0].x;
  }
  float x = base.width < acc.width && baseAttach - accAttach < 0 ? (base.width - acc.width) / 2 : baseAttach - accAttach;
  float y = std::max(base.ascent - k(ctx, style, C::AccentBaseHeight, 0.45f), 0.0f);
  box.width = base.width;
  box.italicCorrection = base.italicCorrection;
  box.place(std::move(base), 0, 0);
  box.place(std::move(acc), x, y);
  return box;
}

MathBox layout_math_bar(MathLayoutContext& ctx, const loom::math::MBar& node, MathStyle style, uint32_t depth) {
  MathBox base = layout_math_child(ctx, node.e, 0, style, depth);
  MathBox box;
  float bw = base.width, ba = base.ascent, bd = base.descent;
  box.place(std::move(base), 0, 0);
  box.width = bw;
  if (node.top) {
    float t = std::max(k(ctx, style, C::OverbarRuleThickness, 0.05f), 0.4f);
    float y = ba + k(ctx, style, C::OverbarVerticalGap, 0.15f);
    if (bw > 0) add_rule(ctx, box, 0, y, bw, t);
    box.ascent = std::max(box.ascent, y + t + k(ctx, style, C::OverbarExtraAscender, 0.05f));
  } else {
    float t = std::max(k(ctx, style, C::UnderbarRuleThickness, 0.05f), 0.4f);
    float y = -(bd + k(ctx, style, C::UnderbarVerticalGap, 0.15f) + t);
    if (bw > 0) add_rule(ctx, box, 0, y, bw, t);
    box.descent = std::max(box.descent, k(ctx, style, C::UnderbarExtraDescender, 0.05f) - y);
  }
  return box;
}

MathBox layout_math_border_box(MathLayoutContext& ctx, const loom::math::MBorderBox& node, MathStyle style,
                               uint32_t depth) {
  MathBox base = layout_math_child(ctx, node.e, 0, style, depth);
  float t = std::max(k(ctx, style, C::FractionRuleThickness, 0.05f), 0.4f);
  float pad = 0.12f * math_level_size(ctx, style);
  float W = 2 * t + 2 * pad + base.width;
  float yt = base.ascent + pad, T = yt + t, yb = -(base.descent + pad), B = yb - t;
  MathBox box;
  box.place(std::move(base), pad + t, 0);
  const auto& hide = node.hide;  // top, bottom, left, right
  if (W > 0) {
    if (!hide[0]) add_rule(ctx, box, 0, yt, W, t);
    if (!hide[1]) add_rule(ctx, box, 0, B, W, t);
  }
  if (T - B > 0) {
    if (!hide[2]) add_rule(ctx, box, 0, B, t, T - B);
    if (!hide[3]) add_rule(ctx, box, W - t, B, t, T - B);
  }
  auto line = [&](float x0, float y0, float x1, float y1) {
    box.items.emplace_back(std::in_place_type<MathLine>, MathLine{x0, y0, x1, y1, t, ctx.colour, false});
  };
  const auto& strike = node.strike;  // horizontal, vertical, bottom-left to top-right, top-left to bottom-right
  if (strike[0]) line(0, (yt + yb) / 2, W, (yt + yb) / 2);
  if (strike[1]) line(W / 2, B, W / 2, T);
  if (strike[2]) line(0, B, W, T);
  if (strike[3]) line(0, T, W, B);
  box.width = W;
  box.ascent = std::max(box.ascent, T);
  box.descent = std::max(box.descent, -B);
  return box;
}

MathBox layout_math_boxed(MathLayoutContext& ctx, const loom::math::MBoxed& node, MathStyle style, uint32_t depth) {
  return layout_math_child(ctx, node.e, 0, style, depth);
}

MathBox layout_math_group_char(MathLayoutContext& ctx, const loom::math::MGroupChr& node, MathStyle style,
                               uint32_t depth) {
  MathBox base = layout_math_child(ctx, node.e, 0, style, depth);
  float s = math_level_size(ctx, style);
  std::optional<MathBox> chr;
  if (auto g = math_glyph(ctx, node.chr)) chr = math_stretch_horizontal(ctx, *g, base.width, s);
  if (!chr) chr = math_char_box(ctx, node.chr, s);
  float W = std::max(base.width, chr->width);
  float ba = base.ascent, bd = base.descent;
  MathBox box;
  float bx = (W - base.width) / 2;
  box.place(std::move(base), bx, 0);
  float cx = (W - chr->width) / 2;
  if (node.top)
    box.place(std::move(*chr), cx, ba + k(ctx, style, C::StretchStackGapAboveMin, 0.10f) + chr->descent);
  else
    box.place(std::move(*chr), cx, -(bd + k(ctx, style, C::StretchStackGapBelowMin, 0.10f) + chr->ascent));
  box.width = W;
  return box;
}

MathBox layout_math_phantom(MathLayoutContext& ctx, const loom::math::MPhant& node, MathStyle style, uint32_t depth) {
  MathBox box = layout_math_child(ctx, node.e, 0, style, depth);
  if (!node.show) box.items.clear();
  if (node.zero_wid) box.width = 0;
  if (node.zero_asc) box.ascent = 0;
  if (node.zero_desc) box.descent = 0;
  box.accent.reset();
  return box;
}

}  // namespace penloom::layout
