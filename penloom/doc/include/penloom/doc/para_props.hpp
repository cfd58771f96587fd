#pragma once
// Paragraph properties: every field optional; an unset field inherits from the style.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loom/base/owned.hpp"
#include "penloom/doc/basics.hpp"
#include "penloom/doc/change.hpp"

namespace penloom::doc {

using loom::Owned;

enum class TextAlignment : uint8_t { auto_, top, center, baseline, bottom };
LOOM_ENUM_NAMES(TextAlignment, "TextAlignment", "auto", "top", "center", "baseline", "bottom");

enum class ParagraphTextDirection : uint8_t { lrTb, lrTbV, tb, tbRl, tbRlV, tbLr, tbLrV, btLr, tbV, rl, rlV, lr, lrV };
LOOM_ENUM_NAMES(ParagraphTextDirection, "ParagraphTextDirection", "lrTb", "lrTbV", "tb", "tbRl", "tbRlV", "tbLr", "tbLrV", "btLr", "tbV",
                "rl", "rlV", "lr", "lrV");

enum class TabAlign : uint8_t { left, center, right, decimal, bar, clear };
LOOM_ENUM_NAMES(TabAlign, "TabAlign", "left", "center", "right", "decimal", "bar", "clear");

enum class TabLeader : uint8_t { none, dot, hyphen, underscore, middleDot };
LOOM_ENUM_NAMES(TabLeader, "TabLeader", "none", "dot", "hyphen", "underscore", "middleDot");

enum class LineRule : uint8_t { multiple, atLeast, exactly };
LOOM_ENUM_NAMES(LineRule, "LineRule", "multiple", "atLeast", "exactly");

// Line spacing: a factor of single spacing, a minimum, or an exact height in points.
struct LineSpacing {
  LineRule rule = LineRule::multiple;
  float value = 1;
  friend bool operator==(const LineSpacing&, const LineSpacing&) = default;
};

// Membership of a list: `num` 0 names no list.
struct NumRef {
  uint32_t num = 0;
  uint8_t level = 0;
  friend bool operator==(const NumRef&, const NumRef&) = default;
};

struct TabStop {
  float pos = 0;
  TabAlign align = TabAlign::left;
  TabLeader leader = TabLeader::none;
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

// A paragraph frame; the anchor and wrap names stay as the source document gave them.
struct TextFrame {
  std::optional<float> w, h;
  bool hExact = false;
  float x = 0, y = 0;
  std::optional<std::string> xAlign, yAlign;
  std::string hAnchor, vAnchor, wrap;
  std::optional<bool> anchorLock;
  float hSpace = 0, vSpace = 0;
  friend bool operator==(const TextFrame&, const TextFrame&) = default;
};

// Borders, drop-cap fonts and text frames are rare and large: held in allocations of their own, so
// that a plain paragraph's properties stay small.
struct ParaProps {
  std::optional<std::string> style;
  std::optional<Align> align;
  std::optional<float> indentLeft, indentRight, indentFirst;
  std::optional<float> indentLeftChars, indentRightChars, indentFirstChars;
  std::optional<float> spaceBefore, spaceAfter;
  std::optional<bool> spaceBeforeAuto, spaceAfterAuto;
  std::optional<LineSpacing> lineSpacing;
  std::optional<bool> contextualSpacing, mirrorIndents, adjustRightIndent, keepNext, keepLines, pageBreakBefore,
      widowControl;
  std::optional<uint8_t> outlineLevel;
  std::optional<NumRef> numbering;
  std::optional<std::vector<TabStop>> tabs;
  std::optional<Rgb> shading;
  Owned<Borders> borders;
  std::optional<bool> suppressHyphens, suppressLineNumbers, bidi;
  std::optional<ParagraphTextDirection> textDirection;
  std::optional<uint8_t> dropCap;
  std::optional<bool> dropCapMargin;
  std::optional<float> dropCapDistance;
  Owned<std::string> dropCapFont;
  Owned<TextFrame> frame;
  std::optional<bool> kinsoku, wordWrap, overflowPunct, topLinePunct, autoSpaceDE, autoSpaceDN;
  Owned<NumChange> numChange;
  Owned<PropChange<ParaProps>> fmtChange;
  std::optional<bool> snapToGrid;
  std::optional<TextAlignment> textAlignment;
  std::optional<uint8_t> listItem;

  // Every field that `overlay` sets replaces this record's.
  void apply(const ParaProps& overlay);
  bool is_empty() const;
  friend bool operator==(const ParaProps&, const ParaProps&);
};

}  // namespace penloom::doc
