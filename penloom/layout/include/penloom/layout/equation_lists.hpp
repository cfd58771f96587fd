#pragma once
// Small list derivations of the equation layout: glyph assembly expansion, the atoms that take
// part in spacing, rows split at their equation-number mark, and groups of boxes merged.

#include <cstdint>
#include <optional>
#include <vector>

#include <loom/math/tree.hpp>
#include <penloom/fonts/math_table.hpp>
#include <penloom/layout/equation_box.hpp>

namespace penloom::layout {

// The parts in order, each extender part `repeats` times in a row (none when 0).
std::vector<fonts::GlyphConstruction::Part> expand_glyph_assembly(const std::vector<fonts::GlyphConstruction::Part>& parts,
                                                                  uint32_t repeats);
// The indices of [first, end) inside the row whose boxes take part in inter-atom spacing.
std::vector<size_t> spacing_atoms(const std::vector<MathBox>& row, size_t first, size_t end);
// Each group of boxes side by side as one box.
std::vector<MathBox> line_groups_merged(std::vector<std::vector<MathBox>> groups);

// A row of an equation array split at its first equation-number mark ("#" in a math run).
struct MathRowSplit {
  loom::math::MList equation;
  loom::math::MList number;
  // The caret index of the mark within the row; unset for a row without one.
  std::optional<uint64_t> markOffset;
};
// The split of a row that holds a mark; nothing when none of its own math runs holds one.
std::optional<MathRowSplit> split_equation_number(const loom::math::MList& row);
// Every one of the first `n` rows split, a row without a mark whole with an empty number part.
std::vector<MathRowSplit> equation_rows_split_number(const std::vector<loom::math::MList>& rows, size_t n);

}  // namespace penloom::layout
