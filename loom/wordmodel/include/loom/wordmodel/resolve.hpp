#pragma once
// Fully determined run and paragraph formatting for the format writers: defaults fill what no
// layer set and numbers are brought into fixed ranges.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/para_props.hpp"
#include "loom/wordmodel/style.hpp"

namespace loom::wordmodel {

struct ResolvedRunProps {
  std::string font, fontCs;
  std::optional<std::string> fontEa, lang, link;
  float size = 11, sizeCs = 11, spacing = 0, scale = 100, position = 0, kern = 0;
  bool bold = false, italic = false, strike = false, doubleStrike = false, caps = false, smallCaps = false,
       hidden = false, outline = false, shadow = false, emboss = false, engrave = false, noProof = false, rtl = false,
       cs = false, csOff = false, boldCs = false, italicCs = false;
  Underline underline = Underline::None;
  VertAlign vertAlign = VertAlign::Baseline;
  EmphasisMark emphasis = EmphasisMark::None;
  Color color;
  std::optional<Rgb> underlineColor, shading, highlight;
  std::optional<Ligatures> ligatures;
  std::optional<Border> border;
  std::optional<TextEffects> textEffects;
  std::optional<uint32_t> ins, del, fmtChangeRev;
};

struct ResolvedParaProps {
  std::string style;
  std::vector<TabStop> tabs;
  std::optional<std::string> dropCapFont;
  std::optional<TextFrame> frame;
  LineSpacing lineSpacing;
  std::optional<Borders> borders;
  float borderSpaceTop = 0, borderSpaceLeft = 0, borderSpaceBottom = 0, borderSpaceRight = 0;
  std::optional<NumRef> numbering;
  std::optional<Rgb> shading;
  float indentLeft = 0, indentRight = 0, indentFirst = 0;
  float spaceBefore = 0, spaceAfter = 0;
  bool spaceBeforeAuto = false, spaceAfterAuto = false, contextualSpacing = false;
  float dropCapDistance = 0;
  float indentLeftChars = 0, indentRightChars = 0, indentFirstChars = 0;
  std::optional<uint8_t> outlineLevel;
  bool mirrorIndents = false, adjustRightIndent = true, keepNext = false, keepLines = false,
       pageBreakBefore = false, widowControl = true, bidi = false, dropCapMargin = false, suppressHyphens = false,
       suppressLineNumbers = false, kinsoku = true, wordWrap = true, overflowPunct = true, topLinePunct = false,
       autoSpaceDE = true, autoSpaceDN = true;
  bool snapToGrid = true;
  Kashida kashida = Kashida::None;
  Align align = Align::Left;
  uint8_t dropCapLines = 0;
};

ResolvedRunProps resolve_run_props(const CharProps& props);
ResolvedParaProps resolve_para_props(const ParaProps& props, std::string_view style_id);

// Document defaults, then the optional layer, the paragraph style chain, the character style
// chain and the direct record.
ResolvedRunProps wordmodel_effective_run_props(const StyleSheet& sheet, std::optional<std::string_view> para_style,
                                               const CharProps* layer, const CharProps& direct);
// Document defaults, then the optional layer, the paragraph style chain and the direct record
// (tab stops merged); character-unit indents converted to points.
ResolvedParaProps wordmodel_effective_para_props(const StyleSheet& sheet, const ParaProps& direct,
                                                 const ParaProps* layer = nullptr);

}  // namespace loom::wordmodel
