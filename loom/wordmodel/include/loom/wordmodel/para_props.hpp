#pragma once
// Paragraph formatting: `ParaProps` and its sub-records (tab stops, line spacing, borders, text
// frames, numbering references) and the tracked-change records.
//
// Every field of `ParaProps` is optional: an unset field is inherited from styles and defaults,
// never "off". Large, seldom-set members (borders, the text frame, the drop-cap font) are boxed
// (`Owned`, empty when unset) so that every paragraph stays small. Equality is field by field;
// floats compare numerically (0 equals -0, a NaN equals nothing), which is exactly the
// defaulted `==` of the members.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loom/base/owned.hpp"
#include "loom/wordmodel/color.hpp"
#include "loom/wordmodel/enums.hpp"

namespace loom::wordmodel {

struct TabStop {
  float pos = 0;  // points
  TabAlign align = TabAlign::Left;
  TabLeader leader = TabLeader::None;
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

struct LineSpacing {
  LineSpacingRule rule = LineSpacingRule::Multiple;
  float value = 1;  // a factor for Multiple, points otherwise
  friend bool operator==(const LineSpacing&, const LineSpacing&) = default;
};

struct Border {
  BorderStyle style = BorderStyle::None;
  float width = 0;  // points
  std::optional<Rgb> color;  // absent: automatic
  float space = 0;  // points
  friend bool operator==(const Border&, const Border&) = default;
};

// `between` is the inside horizontal border of tables; `inside_v` is used by tables only.
struct Borders {
  std::optional<Border> top, left, bottom, right, between, inside_v;
  // Some side draws a line: set, not `None`, wider than 0.
  bool any_visible() const;
  // Drawn sides of width 0 get a hairline (an eighth of a point, the smallest WordprocessingML width).
  Borders with_hairlines() const;
  friend bool operator==(const Borders&, const Borders&) = default;
};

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

struct NumRef {
  uint32_t num = 0;
  uint8_t level = 0;
  friend bool operator==(const NumRef&, const NumRef&) = default;
};

// A tracked change of a whole property record: the revision and the record before the change.
template <class T> struct PropChange {
  uint32_t rev = 0;
  T old;
  friend bool operator==(const PropChange&, const PropChange&) = default;
};

struct NumChange {
  uint32_t rev = 0;
  std::string original;
  friend bool operator==(const NumChange&, const NumChange&) = default;
};

struct ParaProps {
  std::optional<std::string> style;
  std::optional<Align> align;
  std::optional<Kashida> kashida;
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

  // Copied, destroyed and compared out of line, as CharProps.
  ParaProps() = default;
  ParaProps(const ParaProps&);
  ParaProps(ParaProps&&) noexcept;
  ParaProps& operator=(const ParaProps&);
  ParaProps& operator=(ParaProps&&) noexcept;
  ~ParaProps();
  friend bool operator==(const ParaProps&, const ParaProps&);
  bool eq(const ParaProps& o) const { return *this == o; }
  bool is_empty() const;

  // Overlay: every field that `upper` sets replaces this record's (sub-records whole; the tab
  // list whole). Change records and `listItem` are never touched by an overlay.
  void apply(const ParaProps& upper);
  // A copy without the tracked numbering and formatting changes.
  ParaProps without_changes() const;
};

}  // namespace loom::wordmodel
