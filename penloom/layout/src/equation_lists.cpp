// Small list derivations of the equation layout.

#include <penloom/layout/equation_lists.hpp>

#include <algorithm>

#include <loom/base/utf8.hpp>

namespace penloom::layout {

std::vector<fonts::GlyphConstruction::Part> expand_glyph_assembly(const std::vector<fonts::GlyphConstruction::Part>& parts,
                                                                  uint32_t repeats) {
  std::vector<fonts::GlyphConstruction::Part> out;
  for (const auto& p : parts)
    for (uint32_t i = 0, n = p.extender ? repeats : 1; i < n; ++i) out.push_back(p);
  return out;
}

std::vector<size_t> spacing_atoms(const std::vector<MathBox>& row, size_t first, size_t end) {
  std::vector<size_t> out;
  for (size_t i = first; i < end && i < row.size(); ++i)
    if (!row[i].spacingTransparent) out.push_back(i);
  return out;
}

std::vector<MathBox> line_groups_merged(std::vector<std::vector<MathBox>> groups) {
  std::vector<MathBox> out;
  out.reserve(groups.size());
  for (auto& g : groups) out.push_back(join_math_row_tight(std::move(g)));
  return out;
}

std::optional<MathRowSplit> split_equation_number(const loom::math::MList& row) {
  uint64_t caret = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    const auto* run = row[i].get_if<loom::math::MRun>();
    if (!run) {
      ++caret;
      continue;
    }
    size_t at = std::string::npos;
    uint64_t chars = 0;
    for (size_t b = 0; b < run->text.size(); ++chars) {
      size_t here = b;
      char32_t c = loom::utf8::decode(run->text, b);
      if (c == U'#' && at == std::string::npos && !run->nor && !run->lit) {
        at = here;
        break;
      }
    }
    if (at == std::string::npos) {
      caret += chars;
      continue;
    }
    MathRowSplit split;
    split.markOffset = caret + chars;
    split.equation.assign(row.begin(), row.begin() + std::ptrdiff_t(i));
    if (at > 0) {
      loom::math::MRun before = *run;
      before.text = run->text.substr(0, at);
      split.equation.emplace_back(std::move(before));
    }
    if (at + 1 < run->text.size()) {
      loom::math::MRun after = *run;
      after.text = run->text.substr(at + 1);
      after.brk.reset();  // the break belongs before the run, which the equation part begins
      split.number.emplace_back(std::move(after));
    }
    split.number.insert(split.number.end(), row.begin() + std::ptrdiff_t(i) + 1, row.end());
    return split;
  }
  return std::nullopt;
}

std::vector<MathRowSplit> equation_rows_split_number(const std::vector<loom::math::MList>& rows, size_t n) {
  std::vector<MathRowSplit> out;
  size_t count = std::min(rows.size(), n);
  out.reserve(count);
  for (size_t r = 0; r < count; ++r) {
    if (auto split = split_equation_number(rows[r])) out.push_back(std::move(*split));
    else out.push_back({rows[r], {}, std::nullopt});
  }
  return out;
}

}  // namespace penloom::layout
