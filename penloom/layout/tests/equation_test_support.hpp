#pragma once
// Shared set-up of the equation layout tests: a font database of the compiled-in faces, the math
// face (DejaVu Math TeX Gyre, from Debian's fonts-dejavu-extra) with its MATH table, and small
// builders of equation trees.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <loom/math/tree.hpp>
#include <penloom/layout/equation_layout.hpp>

namespace penloom::layout::testing {

using loom::math::MList;
using loom::math::MNode;

struct MathFonts {
  std::unique_ptr<fonts::FontDatabase> db;
  std::optional<fonts::FaceRef> mathFace;
  std::optional<loom::Arc<fonts::MathTable>> table;
};
// Built once per test program.
MathFonts& math_fonts();

// A context on the math face with its table (skips the test when the font is missing).
MathLayoutContext math_ctx(float size = 10);
// A context on a text face without a MATH table.
MathLayoutContext plain_ctx(float size = 10);

// The MATH constant in points at `size`.
float constant_at(const MathLayoutContext& ctx, MathConstant c, float size);

MNode run(std::string text);
MList text(std::string t);

}  // namespace penloom::layout::testing

namespace penloom::layout::testing {

// The glyph runs of a box in drawing order.
std::vector<const MathGlyphRun*> glyph_runs(const MathBox& box);
std::vector<const MathRule*> rules(const MathBox& box);
std::vector<const MathLine*> lines(const MathBox& box);
// The texts of the box's glyph runs joined.
std::string drawn_text(const MathBox& box);
// Ink extents of a glyph run's glyph i, in box coordinates: (bottom, top).
std::pair<float, float> ink_y(const MathGlyphRun& run, size_t i = 0);
// Nodes.
MNode frac(MList num, MList den, loom::math::FracKind kind = loom::math::FracKind::bar);
MNode script(MList base, MList sub, MList sup, loom::math::ScriptKind kind);

}  // namespace penloom::layout::testing
