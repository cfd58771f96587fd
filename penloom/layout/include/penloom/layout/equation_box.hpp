#pragma once
// Equation boxes: the records every equation layout routine shares, and the rules every box obeys.
//
// An equation is laid out into one `MathBox`: glyph runs, rules and lines in the box's own
// coordinates (points, origin at the left end of the baseline, y growing upwards), a width, an
// ascent and a descent, and the caret stops that map positions inside the equation to points. The
// paragraph line builder then places that box like one large character.
//
// Every gap, shift and thickness is a constant of the math face's MATH table scaled to the current
// size, or a fixed fraction of the em when the face has none. Work is bounded for any tree: lists
// deeper than 64 levels produce nothing, an equation stops after 200,000 nodes, arrays and matrices
// take at most 1000 rows, rows at most 64 cells or alignment segments, and glyph assemblies at most
// 100 repeats of their extenders. No routine fails: missing glyphs fall back to other faces or to
// the face's missing glyph, and missing constants to their em defaults.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <loom/base/arc.hpp>
#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/font_face.hpp>
#include <penloom/fonts/math_table.hpp>

namespace penloom::layout {

using Rgb = std::array<uint8_t, 3>;

// Nodes laid out per equation before the rest is dropped.
inline constexpr uint64_t MATH_NODE_BUDGET = 200000;
// Deepest list level laid out; child lists sit two levels deeper (one under n-ary operators and
// functions), so at most 33 nested structures are honoured.
inline constexpr uint32_t MATH_MAX_DEPTH = 64;
// Rows of an equation array or matrix that are laid out.
inline constexpr size_t MATH_MAX_ROWS = 1000;
// Cells of a matrix row, and alignment segments of an array row.
inline constexpr size_t MATH_MAX_COLUMNS = 64;
// Extender repeats of a glyph assembly.
inline constexpr uint32_t MATH_MAX_EXTENDER_REPEATS = 100;
// Equation font sizes, in points.
inline constexpr float MATH_MIN_SIZE = 1, MATH_MAX_SIZE = 1638;

// TeX's atom classes, which choose the space between neighbouring atoms.
enum class AtomClass : uint8_t { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

// The math style of a list.
struct MathStyle {
  bool display = false;
  bool cramped = false;
  bool upright = false;  // letters are not italicised by default (function names)
  uint8_t scriptLevel = 0;  // 0 text, 1 script, 2 script-script
  bool operator==(const MathStyle&) const = default;

  MathStyle as_cramped() const;
  MathStyle numerator() const;
  MathStyle denominator() const;
  MathStyle superscript() const;
  MathStyle subscript() const;
  MathStyle skewed_numerator() const;
  MathStyle skewed_denominator() const;
  MathStyle radical_degree() const;
  MathStyle limit_upper() const;
  MathStyle limit_lower() const;
  MathStyle function_name() const;
  MathStyle function_argument() const;
};

// One step of a caret path: a node index and the child list (slot or row) within it.
using MathPathStep = std::pair<uint64_t, uint64_t>;
using MathPath = std::vector<MathPathStep>;

struct MathGlyph {
  uint32_t glyph = 0;
  float x = 0, y = 0;  // the glyph's origin in box coordinates
};

struct MathGlyphRun {
  std::vector<MathGlyph> glyphs;
  std::string text;  // the text shaped; empty for glyphs chosen by id
  std::vector<uint32_t> glyphTextRanges;  // the distinct cluster byte offsets, ascending
  fonts::FaceRef face;
  float size = 0;
  bool syntheticBold = false, syntheticItalic = false;
  Rgb colour{};

  MathGlyphRun(fonts::FaceRef face, float size, Rgb colour, bool syntheticBold = false, bool syntheticItalic = false)
      : face(std::move(face)), size(size), syntheticBold(syntheticBold), syntheticItalic(syntheticItalic),
        colour(colour) {}
};

// A filled rectangle; y is its bottom edge.
struct MathRule {
  float x = 0, y = 0, width = 0, height = 0;
  Rgb colour{};
};

// A straight line. Dashed lines are the outlines of empty-slot placeholders.
struct MathLine {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0, thickness = 0;
  Rgb colour{};
  bool dashed = false;
};

using MathItem = std::variant<MathGlyphRun, MathRule, MathLine>;

// A place where the caret can stand; `top` and `bottom` both not above 0 mean "not yet sized".
struct MathCaretStop {
  MathPath path;
  uint64_t index = 0;
  float x = 0, y = 0;
  float top = 0, bottom = 0;
  bool unset() const { return !(top > 0) && !(bottom > 0); }
};

// The top-accent attachment of a box made of one glyph.
struct MathAccentPoint {
  fonts::FaceRef face;
  uint32_t glyph = 0;
  float x = 0;
};

struct MathBox {
  std::vector<MathItem> items;
  std::vector<MathCaretStop> caretStops;
  std::vector<float> caretXs;  // character boundaries of a shaped text; not carried into parents
  std::optional<MathAccentPoint> accent;
  float width = 0, ascent = 0, descent = 0;
  float italicCorrection = 0;
  // A manual line break before this box (a run's break mark) and its alignment index.
  bool manualBreak = false;
  uint8_t alignIndex = 0;
  bool spacingTransparent = false;  // spaces and alignment marks
  AtomClass firstClass = AtomClass::Ord, lastClass = AtomClass::Ord;

  // Moves `child` into this box at (x, y): ascent and descent grow to cover it, its items and caret
  // stops move along; width, italic correction, accent, flags and classes stay the caller's.
  void place(MathBox&& child, float x, float y);
  // Exactly one glyph (the shaper or a glyph choice made it).
  bool single_glyph() const { return accent.has_value(); }
};

// A box with its alignment column: the number of alignment marks met before it in its list.
struct MathAtom {
  MathBox box;
  uint64_t column = 0;
};

// The state of one equation layout.
struct MathLayoutContext {
  fonts::FontDatabase* db = nullptr;
  std::string fontFamily;  // the text family around the equation
  MathPath path;
  std::vector<uint64_t> nodeIndexStack;
  fonts::FaceRef mathFace;
  std::optional<loom::Arc<fonts::MathTable>> mathTable;
  uint64_t nodeCount = 0;
  float unitsPerEm = 1000;  // at least 1
  float fontSize = 12;      // within [1, 1638]
  Rgb colour{0, 0, 0};

  MathLayoutContext(fonts::FontDatabase& db, fonts::FaceRef face) : db(&db), mathFace(std::move(face)) {}
  // A context for an equation in `family` at `size` (clamped), with the face that the database
  // chooses for "Cambria Math" and its MATH table.
  static MathLayoutContext create(fonts::FontDatabase& db, std::string family, float size, Rgb colour);
  // The same with a given face and table.
  static MathLayoutContext with_face(fonts::FontDatabase& db, std::string family, float size, Rgb colour,
                                     fonts::FaceRef face, std::optional<loom::Arc<fonts::MathTable>> table);
};

// ---- sizes and constants

// The MATH value constants, in the order of the table's MathValueRecords.
enum class MathConstant : uint8_t {
  MathLeading, AxisHeight, AccentBaseHeight, FlattenedAccentBaseHeight, SubscriptShiftDown, SubscriptTopMax,
  SubscriptBaselineDropMin, SuperscriptShiftUp, SuperscriptShiftUpCramped, SuperscriptBottomMin,
  SuperscriptBaselineDropMax, SubSuperscriptGapMin, SuperscriptBottomMaxWithSubscript, SpaceAfterScript,
  UpperLimitGapMin, UpperLimitBaselineRiseMin, LowerLimitGapMin, LowerLimitBaselineDropMin, StackTopShiftUp,
  StackTopDisplayStyleShiftUp, StackBottomShiftDown, StackBottomDisplayStyleShiftDown, StackGapMin,
  StackDisplayStyleGapMin, StretchStackTopShiftUp, StretchStackBottomShiftDown, StretchStackGapAboveMin,
  StretchStackGapBelowMin, FractionNumeratorShiftUp, FractionNumeratorDisplayStyleShiftUp,
  FractionDenominatorShiftDown, FractionDenominatorDisplayStyleShiftDown, FractionNumeratorGapMin,
  FractionNumDisplayStyleGapMin, FractionRuleThickness, FractionDenominatorGapMin, FractionDenomDisplayStyleGapMin,
  SkewedFractionHorizontalGap, SkewedFractionVerticalGap, OverbarVerticalGap, OverbarRuleThickness,
  OverbarExtraAscender, UnderbarVerticalGap, UnderbarRuleThickness, UnderbarExtraDescender, RadicalVerticalGap,
  RadicalDisplayStyleVerticalGap, RadicalRuleThickness, RadicalExtraAscender, RadicalKernBeforeDegree,
  RadicalKernAfterDegree,
};

// The scale of a script level: 1, ScriptPercentScaleDown or ScriptScriptPercentScaleDown (70 and
// 50 per cent when the face has no table or the value is out of range).
float math_level_scale(const MathLayoutContext& ctx, uint8_t scriptLevel);
// The font size times the scale of the style's level.
float math_level_size(const MathLayoutContext& ctx, MathStyle style);
// A constant at the style's level size: the table's value scaled, or `emDefault` ems without one.
float math_constant(const MathLayoutContext& ctx, MathStyle style, MathConstant c, float emDefault);
// The math axis at the style's level size.
float math_axis(const MathLayoutContext& ctx, MathStyle style);

// ---- rows

// The (first, last) class pair of each box after TeX's Bin-to-Ord rule.
std::vector<std::pair<AtomClass, AtomClass>> math_row_classes(const std::vector<MathBox>& boxes);
// The space before each box, from TeX's inter-atom table in eighteenths of `size`.
std::vector<float> math_row_spacing(const std::vector<MathBox>& boxes, MathStyle style, float size);
// Boxes side by side with inter-atom spacing; one box comes back unchanged.
MathBox join_math_row(std::vector<MathBox> boxes, MathStyle style, float size);
// Boxes side by side without spacing.
MathBox join_math_row_tight(std::vector<MathBox> boxes);
// Sizes the unset caret stops of `box` that belong to the context's current path, taking at least
// 0.72 and 0.22 times `size` above and below the baseline.
void complete_math_caret_stops(const MathLayoutContext& ctx, MathBox& box, float size);
// The box of an empty argument slot: a dashed grey square with one caret stop.
MathBox make_math_placeholder(const MathLayoutContext& ctx, MathStyle style);

}  // namespace penloom::layout
