#pragma once
// Equation layout: the equation tree (`loom::math::MNode` lists) into `MathBox`es.
//
// Entry points by the shape of the equation: `layout_math_inline` (one line, never broken),
// `layout_math_display` (broken at operators and manual breaks to fit a width),
// `layout_math_numbered_array` (an equation array whose rows carry numbers) and
// `math_placeholder_box` (an equation without nodes). Below them, the atom pass lays out one list
// of sibling nodes, and one routine per node kind makes its box. See equation_box.hpp for the
// records and the limits.

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include <loom/math/tree.hpp>
#include <penloom/layout/equation_box.hpp>

namespace penloom::layout {

using loom::math::MList;
using loom::math::MNode;

// ---- the atom pass and rows

// Lays out one list of sibling nodes; caret indices start at `caretBase`.
std::vector<MathAtom> layout_math_atoms(MathLayoutContext& ctx, const MList& nodes, MathStyle style, uint32_t depth,
                                        uint64_t caretBase = 0);
// A list as one line: its atoms joined with spacing, caret stops sized. Child lists of every
// structure are laid out this way.
MathBox layout_math_inline(MathLayoutContext& ctx, const MList& nodes, MathStyle style, uint32_t depth = 0);
// A child list of the node on top of the context's node index stack: the empty-slot box when it
// is empty. `shallow` for the lists of n-ary operators and functions (one level deeper, not two).
MathBox layout_math_child(MathLayoutContext& ctx, const MList& list, uint64_t slot, MathStyle style, uint32_t depth,
                          bool shallow = false);

// ---- text

// One entry of a laid-out run: its box and whether it is an alignment mark.
struct MathRunEntry {
  MathBox box;
  bool alignmentMark = false;
};

std::vector<MathRunEntry> layout_math_run(MathLayoutContext& ctx, const loom::math::MRun& run, MathStyle style,
                                          uint64_t caretBase, const MathPath& path);
// A text shaped in one face, with `caretXs`, ink extents, italic correction and accent point.
MathBox math_shape_text(const MathLayoutContext& ctx, const fonts::FaceRef& face, std::string_view text, float size,
                        uint8_t scriptLevel, Rgb colour, bool syntheticBold, bool syntheticItalic);
// One character in the math face, or a face that has it.
MathBox math_char_box(const MathLayoutContext& ctx, char32_t c, float size);
// One glyph of a face by id.
MathBox math_glyph_box(const MathLayoutContext& ctx, const fonts::FaceRef& face, uint32_t glyph, float size,
                       Rgb colour);
// A character set like the first glyph run of `box` (its face when it has the character, its size,
// colour and synthetic styles); nothing when the box holds no glyph run.
std::optional<MathBox> math_char_box_like(const MathLayoutContext& ctx, const MathBox& box, char32_t c,
                                          MathStyle style);

// ---- node kinds

MathBox layout_math_fraction(MathLayoutContext& ctx, const loom::math::MFrac& node, MathStyle style, uint32_t depth);
MathBox layout_math_script(MathLayoutContext& ctx, const loom::math::MScript& node, MathStyle style, uint32_t depth);
MathBox layout_math_limit(MathLayoutContext& ctx, const loom::math::MLim& node, MathStyle style, uint32_t depth);
// N-ary operators and functions: the operator (classes Op) and the operand.
std::pair<MathBox, MathBox> layout_math_operator(MathLayoutContext& ctx, const MNode& node, MathStyle style,
                                                 uint32_t depth);
MathBox math_attach_scripts(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> sub,
                            std::optional<MathBox> sup, MathStyle style, bool baseIsGlyph);
MathBox math_attach_limits(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> lower,
                           std::optional<MathBox> upper, float italic, MathStyle style, bool largeOp);

MathBox layout_math_radical(MathLayoutContext& ctx, const loom::math::MRad& node, MathStyle style, uint32_t depth);
MathBox layout_math_accent(MathLayoutContext& ctx, const loom::math::MAcc& node, MathStyle style, uint32_t depth);
MathBox layout_math_bar(MathLayoutContext& ctx, const loom::math::MBar& node, MathStyle style, uint32_t depth);
MathBox layout_math_border_box(MathLayoutContext& ctx, const loom::math::MBorderBox& node, MathStyle style,
                               uint32_t depth);
MathBox layout_math_boxed(MathLayoutContext& ctx, const loom::math::MBoxed& node, MathStyle style, uint32_t depth);
MathBox layout_math_group_char(MathLayoutContext& ctx, const loom::math::MGroupChr& node, MathStyle style,
                               uint32_t depth);
MathBox layout_math_phantom(MathLayoutContext& ctx, const loom::math::MPhant& node, MathStyle style, uint32_t depth);

MathBox layout_math_delimiter(MathLayoutContext& ctx, const loom::math::MDelim& node, MathStyle style, uint32_t depth);
MathBox layout_math_matrix(MathLayoutContext& ctx, const loom::math::MMatrix& node, MathStyle style, uint32_t depth);
// A delimiter or separator sized to content of height `h` and depth `d`.
MathBox math_delimiter_box(const MathLayoutContext& ctx, char32_t c, float h, float d, MathStyle style, bool grow,
                           bool matchShape);
// A glyph grown to `target` points (a larger variant or an assembly); nothing without a MATH table
// or a construction in that direction.
std::optional<MathBox> math_stretch_vertical(const MathLayoutContext& ctx, uint32_t glyph, float target, float size);
std::optional<MathBox> math_stretch_horizontal(const MathLayoutContext& ctx, uint32_t glyph, float target, float size);
std::optional<MathBox> math_glyph_construction(const MathLayoutContext& ctx, const fonts::GlyphConstruction& c,
                                               float minOverlap, float target, float size, bool vertical);

// ---- display equations

MathBox layout_math_display(MathLayoutContext& ctx, const MList& nodes, MathStyle style, float availableWidth,
                            const loom::math::MathProps& props);

// What is known about one break position (the index of the box that would begin the next line).
struct MathBreak {
  bool manual = false;
  uint8_t alignIndex = 0;
  std::optional<size_t> repeatedOperator;
};
// The (line-end box or none, line-start box) of every break that repeats its operator, keyed by
// the operator's box index.
std::map<size_t, std::pair<std::optional<MathBox>, MathBox>> make_repeated_operators(
    const std::map<size_t, MathBreak>& breaks, const std::vector<MathBox>& boxes, const loom::math::MathProps& props,
    const MathLayoutContext& ctx, MathStyle style);

// ---- equation arrays

struct MathArrayResult {
  MathBox box;
  std::vector<float> baselines;  // one per row, in the box's coordinates
};
// A row box with its x offset in the stack.
struct MathRowItem {
  MathBox box;
  float x = 0;
};

MathArrayResult layout_math_array(MathLayoutContext& ctx, const std::vector<MList>& rows, MathStyle style,
                                  uint32_t depth);
// Rows stacked downwards, the middle of the stack on the math axis.
MathArrayResult stack_math_rows(const MathLayoutContext& ctx, std::vector<MathRowItem> rows, MathStyle style,
                                float gap, float minDistance);
// An array whose rows may carry a number after "#"; `counter` numbers the rows with nothing after
// their mark and grows by one for every numbered row.
MathBox layout_math_numbered_array(MathLayoutContext& ctx, const std::vector<MList>& rows, MathStyle style,
                                   float availableWidth, uint32_t& counter);

// ---- the empty equation

// The grey prompt "Type an equation" of an equation without nodes.
MathBox math_placeholder_box(MathLayoutContext& ctx, MathStyle style);

}  // namespace penloom::layout
