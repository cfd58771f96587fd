#pragma once
// Effective formats: property records with every value present. Style resolution folds the
// defaults, style chains and direct formatting into a `CharProps` or `ParaProps` that may still
// leave fields unset; `CharFormat::from_props` and `ParaFormat::from_props` finish the job for
// layout, rendering and the commands' formatting queries: defaults fill the gaps, numbers are
// clamped to fixed ranges (a NaN stays NaN unless a rule says otherwise), and a few fields are
// derived from others. Pure functions.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loom/base/owned.hpp"
#include "penloom/doc/char_props.hpp"
#include "penloom/doc/para_props.hpp"

namespace penloom::doc {

struct CharFormat {
  std::string font;
  std::string fontCs;
  std::optional<std::string> fontEa;
  std::optional<std::string> lang;
  std::optional<std::string> link;
  float size = 11, sizeCs = 11;
  float spacing = 0, scale = 100, position = 0, kern = 0;
  bool bold = false, italic = false, boldCs = false, italicCs = false, strike = false, doubleStrike = false,
       caps = false, smallCaps = false, hidden = false, outline = false, shadow = false, emboss = false,
       engrave = false, noProof = false, rtl = false, cs = false;
  Underline underline = Underline::none;
  std::optional<Rgb> underlineColor;
  std::optional<Rgb> shading;
  Color color = ColorAuto{};
  std::optional<Rgb> highlight;
  std::optional<Border> border;
  VertAlign vertAlign = VertAlign::baseline;
  EmphasisMark emphasis = EmphasisMark::none;
  std::optional<Ligatures> ligatures;
  std::optional<ThemeFont> fontEaTheme;
  loom::Owned<TextEffects> textEffects;
  std::optional<uint32_t> ins, del;
  std::optional<uint32_t> fmtChangeId;

  static CharFormat from_props(const CharProps& p);
  // Font, size, bold and italic taken from their complex-script fields, for complex-script text.
  CharFormat complex_script() const;
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

struct ParaFormat {
  std::string style;
  Align align = Align::left;
  float indentLeft = 0, indentRight = 0, indentFirst = 0;
  float indentLeftChars = 0, indentRightChars = 0, indentFirstChars = 0;
  float spaceBefore = 0, spaceAfter = 0;
  bool spaceBeforeAuto = false, spaceAfterAuto = false;
  LineSpacing lineSpacing;
  bool contextualSpacing = false, mirrorIndents = false, adjustRightIndent = true, keepNext = false,
       keepLines = false, pageBreakBefore = false, widowControl = true, bidi = false, dropCapMargin = false,
       suppressHyphens = false, suppressLineNumbers = false, kinsoku = true, wordWrap = true,
       overflowPunct = true, topLinePunct = false, autoSpaceDE = true, autoSpaceDN = true, snapToGrid = true;
  std::optional<uint8_t> outlineLevel;
  std::optional<NumRef> numbering;
  std::vector<TabStop> tabs;
  std::optional<Rgb> shading;
  std::optional<Borders> borders;
  std::array<float, 4> undrawnBorderSpace{};  // top, left, bottom, right
  uint8_t dropCap = 0;
  float dropCapDistance = 0;
  std::optional<std::string> dropCapFont;
  std::optional<TextFrame> frame;

  static ParaFormat from_props(const ParaProps& p, std::string style);
  friend bool operator==(const ParaFormat&, const ParaFormat&) = default;
};

}  // namespace penloom::doc
