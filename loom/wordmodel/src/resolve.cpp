#include "loom/wordmodel/resolve.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "num.hpp"

namespace loom::wordmodel {

namespace {

Rgb highlight_rgb(Highlight h) {
  static constexpr uint32_t kColors[17] = {0,        0xFFFF00, 0x00FF00, 0x00FFFF, 0xFF00FF, 0x0000FF,
                                           0xFF0000, 0x000080, 0x008080, 0x008000, 0x800080, 0x800000,
                                           0x808000, 0x808080, 0xC0C0C0, 0x000000, 0xFFFFFF};
  uint32_t v = kColors[static_cast<int>(h)];
  return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

template <class B> bool drawable(const B& b) {
  return b && b->style != BorderStyle::None && std::isfinite(b->width) && b->width >= 0;
}

// IEEE 754 total order of floats, as a sortable integer key.
int32_t total_order_key(float f) {
  int32_t i = std::bit_cast<int32_t>(f);
  return i < 0 ? static_cast<int32_t>(i ^ 0x7FFFFFFF) : i;
}

}  // namespace

ResolvedRunProps resolve_run_props(const CharProps& p) {
  ResolvedRunProps r;
  if (p.symFont && !is_blank(*p.symFont))
    r.font = *p.symFont;
  else
    r.font = p.font.value_or("Aptos");
  r.fontCs = p.fontCs ? *p.fontCs : p.font.value_or("Aptos");
  r.fontEa = p.fontEa.to_optional();
  r.lang = p.lang.to_optional();
  r.link = p.link.to_optional();
  r.size = clamp_plain(p.size.value_or(11), 1, 1638);
  r.sizeCs = clamp_plain(p.sizeCs ? *p.sizeCs : p.size.value_or(11), 1, 1638);
  r.spacing = clamp_plain(p.spacing.value_or(0), -100, 100);
  r.scale = clamp_plain(p.scale.value_or(100), 1, 600);
  r.position = clamp_plain(p.position.value_or(0), -800, 800);
  r.kern = clamp_plain(p.kern && std::isfinite(*p.kern) ? *p.kern : 0, 0, 1638);
  r.bold = p.bold.value_or(false);
  r.italic = p.italic.value_or(false);
  r.strike = p.strike.value_or(false);
  r.doubleStrike = p.doubleStrike.value_or(false);
  r.caps = p.caps.value_or(false);
  r.smallCaps = p.smallCaps.value_or(false);
  r.hidden = p.hidden.value_or(false);
  r.outline = p.outline.value_or(false);
  r.shadow = p.shadow.value_or(false);
  r.emboss = p.emboss.value_or(false);
  r.engrave = p.engrave.value_or(false);
  r.noProof = p.noProof.value_or(false);
  r.rtl = p.rtl.value_or(false);
  r.cs = p.cs.value_or(false);
  r.csOff = p.cs && !*p.cs;
  r.boldCs = p.boldCs ? *p.boldCs : p.bold.value_or(false);
  r.italicCs = p.italicCs ? *p.italicCs : p.italic.value_or(false);
  r.underline = p.underline.value_or(Underline::None);
  r.vertAlign = p.vertAlign.value_or(VertAlign::Baseline);
  r.emphasis = p.emphasis.value_or(EmphasisMark::None);
  r.color = p.color.value_or(Color::automatic());
  r.underlineColor = p.underlineColor;
  r.shading = p.shading;
  if (p.highlight && *p.highlight != Highlight::None) r.highlight = highlight_rgb(*p.highlight);
  r.ligatures = p.ligatures;
  if (drawable(p.border)) r.border = p.border.to_optional();
  if (p.textEffects) {
    TextEffects n = p.textEffects->normalized();
    if (!n.is_empty()) r.textEffects = std::move(n);
  }
  r.ins = p.ins;
  r.del = p.del;
  if (p.fmtChange) r.fmtChangeRev = p.fmtChange->rev;
  return r;
}

ResolvedParaProps resolve_para_props(const ParaProps& p, std::string_view style_id) {
  ResolvedParaProps r;
  r.style = std::string(style_id);
  if (p.tabs) {
    for (const TabStop& t : *p.tabs)
      if (t.align != TabAlign::Clear && std::isfinite(t.pos)) r.tabs.push_back(t);
    std::stable_sort(r.tabs.begin(), r.tabs.end(), [](const TabStop& a, const TabStop& b) {
      return total_order_key(a.pos) < total_order_key(b.pos);
    });
  }
  if (p.frame && !(p.dropCap && *p.dropCap != 0)) {
    const TextFrame& f = *p.frame;
    bool both_zero = f.w && f.h && *f.w == 0 && *f.h == 0;
    if (!both_zero) {
      TextFrame c = f;
      if (c.w && *c.w == 0) c.w.reset();
      if (c.h && *c.h == 0) c.h.reset();
      r.frame = std::move(c);
    }
  }
  if (!p.lineSpacing) {
    r.lineSpacing = LineSpacing{LineSpacingRule::Multiple, 1};
  } else {
    const LineSpacing& l = *p.lineSpacing;
    switch (l.rule) {
      case LineSpacingRule::Multiple: r.lineSpacing = {l.rule, clamp_finite(l.value, 0.06f, 132, 1)}; break;
      case LineSpacingRule::AtLeast: r.lineSpacing = {l.rule, clamp_finite(l.value, 0, 1584, 0)}; break;
      case LineSpacingRule::Exactly: r.lineSpacing = {l.rule, clamp_finite(l.value, 0.7f, 1584, 12)}; break;
    }
  }
  if (p.borders) {
    const Borders& b = *p.borders;
    if (drawable(b.top) || drawable(b.left) || drawable(b.bottom) || drawable(b.right) || drawable(b.between) ||
        drawable(b.inside_v))
      r.borders = b;
    auto space = [](const std::optional<Border>& side) -> float {
      if (!side || drawable(side) || !std::isfinite(side->space) || !(side->space > 0)) return 0;
      return std::min(side->space, 1584.0f);
    };
    r.borderSpaceTop = space(b.top);
    r.borderSpaceLeft = space(b.left);
    r.borderSpaceBottom = space(b.bottom);
    r.borderSpaceRight = space(b.right);
  }
  if (p.numbering && p.numbering->num != 0) r.numbering = p.numbering;
  r.shading = p.shading;
  r.indentLeft = clamp_plain(p.indentLeft.value_or(0), -1584, 1584);
  r.indentRight = clamp_plain(p.indentRight.value_or(0), -1584, 1584);
  r.indentFirst = clamp_plain(p.indentFirst.value_or(0), -1584, 1584);
  r.spaceBeforeAuto = p.spaceBeforeAuto.value_or(false);
  r.spaceAfterAuto = p.spaceAfterAuto.value_or(false);
  r.spaceBefore = r.spaceBeforeAuto ? 14 : clamp_plain(p.spaceBefore.value_or(0), 0, 1584);
  r.spaceAfter = r.spaceAfterAuto ? 14 : clamp_plain(p.spaceAfter.value_or(0), 0, 1584);
  r.contextualSpacing = p.contextualSpacing.value_or(false);
  auto finite_or0 = [](const std::optional<float>& v) { return v && std::isfinite(*v) ? *v : 0.0f; };
  r.dropCapDistance = clamp_plain(finite_or0(p.dropCapDistance), 0, 1584);
  r.indentLeftChars = clamp_plain(finite_or0(p.indentLeftChars), -1584, 1584);
  r.indentRightChars = clamp_plain(finite_or0(p.indentRightChars), -1584, 1584);
  r.indentFirstChars = clamp_plain(finite_or0(p.indentFirstChars), -1584, 1584);
  if (p.outlineLevel && *p.outlineLevel < 9) r.outlineLevel = p.outlineLevel;
  r.mirrorIndents = p.mirrorIndents.value_or(false);
  r.adjustRightIndent = p.adjustRightIndent.value_or(true);
  r.keepNext = p.keepNext.value_or(false);
  r.keepLines = p.keepLines.value_or(false);
  r.pageBreakBefore = p.pageBreakBefore.value_or(false);
  r.widowControl = p.widowControl.value_or(true);
  r.bidi = p.bidi.value_or(false);
  r.dropCapMargin = p.dropCapMargin.value_or(false);
  r.suppressHyphens = p.suppressHyphens.value_or(false);
  r.suppressLineNumbers = p.suppressLineNumbers.value_or(false);
  r.kinsoku = p.kinsoku.value_or(true);
  r.wordWrap = p.wordWrap.value_or(true);
  r.overflowPunct = p.overflowPunct.value_or(true);
  r.topLinePunct = p.topLinePunct.value_or(false);
  r.autoSpaceDE = p.autoSpaceDE.value_or(true);
  r.autoSpaceDN = p.autoSpaceDN.value_or(true);
  r.snapToGrid = p.snapToGrid.value_or(true);
  r.kashida = p.kashida.value_or(Kashida::None);
  r.align = p.align.value_or(Align::Left);
  r.dropCapLines = p.dropCap ? std::min<uint8_t>(*p.dropCap, 10) : 0;
  if (p.dropCapFont && !is_blank(*p.dropCapFont)) r.dropCapFont = p.dropCapFont.to_optional();
  return r;
}

ResolvedRunProps wordmodel_effective_run_props(const StyleSheet& sheet, std::optional<std::string_view> para_style,
                                               const CharProps* layer, const CharProps& direct) {
  CharProps acc = sheet.defaultChr;
  if (layer) {
    CharProps l = *layer;
    l.style.reset();
    acc.apply(l);
  }
  acc = wordmodel_resolve_paragraph_style(sheet.styles, para_style.value_or("Normal"), ParaProps{}, std::move(acc))
            .chr;
  if (direct.style)
    for (const Style* s : wordmodel_style_chain(sheet.styles, *direct.style))
      if (s->kind == StyleKind::Paragraph || s->kind == StyleKind::Character) acc.apply(s->chr);
  acc.symFont.reset();  // a symbol font comes only from the run itself
  CharProps d = direct;
  d.style.reset();
  acc.apply(d);
  return resolve_run_props(acc);
}

ResolvedParaProps wordmodel_effective_para_props(const StyleSheet& sheet, const ParaProps& direct,
                                                 const ParaProps* layer) {
  std::string id = direct.style.value_or("Normal");
  ParaProps acc = sheet.defaultPara;
  if (layer) {
    ParaProps l = *layer;
    l.style.reset();
    acc.apply(l);
  }
  acc = wordmodel_resolve_paragraph_style(sheet.styles, id, std::move(acc), CharProps{}).para;
  ParaProps d = direct;
  d.tabs = wordmodel_merge_tab_stops(acc.tabs, d.tabs);
  acc.apply(d);
  ResolvedParaProps r = resolve_para_props(acc, id);
  if (r.indentLeftChars != 0 || r.indentRightChars != 0 || r.indentFirstChars != 0) {
    float size = wordmodel_effective_run_props(sheet, id, nullptr, CharProps{}).size;
    size = std::isfinite(size) ? clamp_plain(size, 1, 1638) : 12;
    if (r.indentLeftChars != 0) r.indentLeft = clamp_plain(r.indentLeftChars * size, -1584, 1584);
    if (r.indentRightChars != 0) r.indentRight = clamp_plain(r.indentRightChars * size, -1584, 1584);
    if (r.indentFirstChars != 0) r.indentFirst = clamp_plain(r.indentFirstChars * size, -1584, 1584);
  }
  return r;
}

}  // namespace loom::wordmodel
