// Effective character and paragraph formats from folded property records.

#include "penloom/doc/formats.hpp"

#include <algorithm>
#include <cmath>

#include "loom/base/white_space.hpp"

namespace penloom::doc {

namespace {

// Limits a value to [lo, hi]; a NaN stays NaN.
float clampf(float v, float lo, float hi) {
  if (std::isnan(v)) return v;
  return v < lo ? lo : (v > hi ? hi : v);
}
float finite_or(std::optional<float> v, float fallback) { return v && std::isfinite(*v) ? *v : fallback; }
bool blank(const std::string& s) { return loom::utf8::trim_white_space(s).empty(); }

// Word's highlight colour indexes.
std::optional<Rgb> highlight_rgb(Highlight h) {
  switch (h) {
    case Highlight::none: return std::nullopt;
    case Highlight::yellow: return Rgb{0xFF, 0xFF, 0x00};
    case Highlight::brightGreen: return Rgb{0x00, 0xFF, 0x00};
    case Highlight::turquoise: return Rgb{0x00, 0xFF, 0xFF};
    case Highlight::pink: return Rgb{0xFF, 0x00, 0xFF};
    case Highlight::blue: return Rgb{0x00, 0x00, 0xFF};
    case Highlight::red: return Rgb{0xFF, 0x00, 0x00};
    case Highlight::darkBlue: return Rgb{0x00, 0x00, 0x80};
    case Highlight::teal: return Rgb{0x00, 0x80, 0x80};
    case Highlight::green: return Rgb{0x00, 0x80, 0x00};
    case Highlight::violet: return Rgb{0x80, 0x00, 0x80};
    case Highlight::darkRed: return Rgb{0x80, 0x00, 0x00};
    case Highlight::darkYellow: return Rgb{0x80, 0x80, 0x00};
    case Highlight::gray50: return Rgb{0x80, 0x80, 0x80};
    case Highlight::gray25: return Rgb{0xC0, 0xC0, 0xC0};
    case Highlight::black: return Rgb{0x00, 0x00, 0x00};
    case Highlight::white: return Rgb{0xFF, 0xFF, 0xFF};
  }
  return std::nullopt;
}

bool drawn(const std::optional<Border>& b) { return b && b->style != BorderStyle::none && b->width > 0; }

constexpr float kMaxIndent = 1584;  // 22 inches, Word's limit for indents and spacing
constexpr float kMinFontSize = 1, kMaxFontSize = 1638;

}  // namespace

CharFormat CharFormat::from_props(const CharProps& p) {
  CharFormat f;
  f.font = p.symFont && !blank(*p.symFont) ? *p.symFont : p.font ? *p.font : "Aptos";
  f.fontCs = p.fontCs ? *p.fontCs : p.font ? *p.font : "Aptos";
  f.fontEa = p.fontEa;
  f.lang = p.lang;
  f.link = p.link;
  f.size = clampf(p.size.value_or(11), kMinFontSize, kMaxFontSize);
  f.sizeCs = clampf(p.sizeCs ? *p.sizeCs : p.size.value_or(11), kMinFontSize, kMaxFontSize);
  f.spacing = clampf(p.spacing.value_or(0), -100, 100);
  f.scale = clampf(p.scale.value_or(100), 1, 600);
  f.position = clampf(p.position.value_or(0), -800, 800);
  f.kern = clampf(finite_or(p.kern, 0), 0, kMaxFontSize);
  f.bold = p.bold.value_or(false);
  f.italic = p.italic.value_or(false);
  f.strike = p.strike.value_or(false);
  f.doubleStrike = p.doubleStrike.value_or(false);
  f.caps = p.caps.value_or(false);
  f.smallCaps = p.smallCaps.value_or(false);
  f.hidden = p.hidden.value_or(false);
  f.outline = p.outline.value_or(false);
  f.shadow = p.shadow.value_or(false);
  f.emboss = p.emboss.value_or(false);
  f.engrave = p.engrave.value_or(false);
  f.noProof = p.noProof.value_or(false);
  f.rtl = p.rtl.value_or(false);
  f.cs = p.cs.value_or(false);
  f.boldCs = p.boldCs ? *p.boldCs : (f.cs ? false : f.bold);
  f.italicCs = p.italicCs ? *p.italicCs : (f.cs ? false : f.italic);
  f.underline = p.underline.value_or(Underline::none);
  f.vertAlign = p.vertAlign.value_or(VertAlign::baseline);
  f.emphasis = p.emphasis.value_or(EmphasisMark::none);
  f.color = p.color.value_or(Color{ColorAuto{}});
  f.highlight = p.highlight ? highlight_rgb(*p.highlight) : std::nullopt;
  f.underlineColor = p.underlineColor;
  f.shading = p.shading;
  f.ligatures = p.ligatures;
  f.fontEaTheme = p.fontEaTheme;
  f.ins = p.ins;
  f.del = p.del;
  if (drawn(p.border)) f.border = p.border;
  if (p.textEffects) {
    TextEffects e = normalize_text_effects(*p.textEffects);
    if (e.fill || e.outline || e.shadow || e.glow || e.reflection) f.textEffects = std::move(e);
  }
  if (p.fmtChange) f.fmtChangeId = p.fmtChange->rev;
  return f;
}

CharFormat CharFormat::complex_script() const {
  CharFormat f = *this;
  f.font = fontCs;
  f.size = sizeCs;
  f.bold = boldCs;
  f.italic = italicCs;
  return f;
}

ParaFormat ParaFormat::from_props(const ParaProps& p, std::string style) {
  ParaFormat f;
  f.style = std::move(style);
  f.align = p.align.value_or(Align::left);
  f.indentLeft = clampf(p.indentLeft.value_or(0), -kMaxIndent, kMaxIndent);
  f.indentRight = clampf(p.indentRight.value_or(0), -kMaxIndent, kMaxIndent);
  f.indentFirst = clampf(p.indentFirst.value_or(0), -kMaxIndent, kMaxIndent);
  f.indentLeftChars = clampf(finite_or(p.indentLeftChars, 0), -kMaxIndent, kMaxIndent);
  f.indentRightChars = clampf(finite_or(p.indentRightChars, 0), -kMaxIndent, kMaxIndent);
  f.indentFirstChars = clampf(finite_or(p.indentFirstChars, 0), -kMaxIndent, kMaxIndent);
  f.spaceBeforeAuto = p.spaceBeforeAuto.value_or(false);
  f.spaceAfterAuto = p.spaceAfterAuto.value_or(false);
  f.spaceBefore = f.spaceBeforeAuto ? 14 : clampf(p.spaceBefore.value_or(0), 0, kMaxIndent);
  f.spaceAfter = f.spaceAfterAuto ? 14 : clampf(p.spaceAfter.value_or(0), 0, kMaxIndent);
  if (p.lineSpacing) {
    f.lineSpacing.rule = p.lineSpacing->rule;
    float v = p.lineSpacing->value;
    switch (p.lineSpacing->rule) {
      case LineRule::multiple: f.lineSpacing.value = std::isfinite(v) ? clampf(v, 0.06f, 132) : 1; break;
      case LineRule::atLeast: f.lineSpacing.value = std::isfinite(v) ? clampf(v, 0, kMaxIndent) : 0; break;
      case LineRule::exactly: f.lineSpacing.value = std::isfinite(v) ? clampf(v, 0.7f, kMaxIndent) : 12; break;
    }
  }
  f.contextualSpacing = p.contextualSpacing.value_or(false);
  f.mirrorIndents = p.mirrorIndents.value_or(false);
  f.keepNext = p.keepNext.value_or(false);
  f.keepLines = p.keepLines.value_or(false);
  f.pageBreakBefore = p.pageBreakBefore.value_or(false);
  f.bidi = p.bidi.value_or(false);
  f.dropCapMargin = p.dropCapMargin.value_or(false);
  f.suppressHyphens = p.suppressHyphens.value_or(false);
  f.suppressLineNumbers = p.suppressLineNumbers.value_or(false);
  f.topLinePunct = p.topLinePunct.value_or(false);
  f.adjustRightIndent = p.adjustRightIndent.value_or(true);
  f.widowControl = p.widowControl.value_or(true);
  f.kinsoku = p.kinsoku.value_or(true);
  f.wordWrap = p.wordWrap.value_or(true);
  f.overflowPunct = p.overflowPunct.value_or(true);
  f.autoSpaceDE = p.autoSpaceDE.value_or(true);
  f.autoSpaceDN = p.autoSpaceDN.value_or(true);
  f.snapToGrid = p.snapToGrid.value_or(true);
  if (p.outlineLevel && *p.outlineLevel < 9) f.outlineLevel = p.outlineLevel;
  if (p.numbering && p.numbering->num != 0) f.numbering = p.numbering;
  if (p.tabs) {
    for (const TabStop& t : *p.tabs)
      if (std::isfinite(t.pos) && t.align != TabAlign::clear) f.tabs.push_back(t);
    std::stable_sort(f.tabs.begin(), f.tabs.end(), [](const TabStop& a, const TabStop& b) { return a.pos < b.pos; });
  }
  f.shading = p.shading;
  if (p.borders) {
    const Borders& b = *p.borders;
    if (drawn(b.top) || drawn(b.left) || drawn(b.bottom) || drawn(b.right) || drawn(b.between) || drawn(b.inside_v))
      f.borders = b;
    const std::optional<Border>* sides[4] = {&b.top, &b.left, &b.bottom, &b.right};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::optional<Border>& s = *sides[i];
      if (s && !drawn(s) && std::isfinite(s->space) && s->space > 0) f.undrawnBorderSpace[i] = std::min(s->space, kMaxIndent);
    }
  }
  f.dropCap = p.dropCap ? std::min<uint8_t>(*p.dropCap, 10) : 0;
  f.dropCapDistance = clampf(finite_or(p.dropCapDistance, 0), 0, kMaxIndent);
  if (p.dropCapFont && !blank(*p.dropCapFont)) f.dropCapFont = *p.dropCapFont;
  if (p.frame && !(p.dropCap && *p.dropCap != 0)) {
    const TextFrame& fr = *p.frame;
    if (!(fr.w && fr.h && *fr.w == 0 && *fr.h == 0)) {
      TextFrame copy = fr;
      if (copy.w && *copy.w == 0) copy.w.reset();
      if (copy.h && *copy.h == 0) copy.h.reset();
      f.frame = copy;
    }
  }
  return f;
}

}  // namespace penloom::doc
