#pragma once
// The text forms of the document's equations: the linear notation (a/b, x^2, ∑_(i=1)^n▒x,
// ■(a&b@c&d)) and LaTeX math, each read into and written from the equation tree
// (`loom::math::MList`), the keyword table both share, and EQ overstrike field codes.
//
// Readers never fail: what they cannot build stays text. Each reads at most 20000 characters,
// opens at most 64 nested parse levels and (the linear reader) takes at most 400000 steps, and no
// reader builds a node whose tree is more than 31 levels deep, so hostile text costs bounded time
// and stack. Writers never fail either; lists nested more than 64 levels deep are cut off.
// Everything here is a pure function of its arguments.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/math/tree.hpp"

namespace penloom::doc {

// Characters of text the equation readers look at; the rest is ignored.
inline constexpr std::size_t kEquationTextMaxChars = 20000;
// Parse levels a reader opens at most before it keeps the rest as text.
inline constexpr uint32_t kEquationReadMaxDepth = 64;
// Work units the linear reader spends at most (every primary, separator and operator).
inline constexpr uint32_t kLinearReadMaxSteps = 400000;

// The node list of an equation typed in the linear notation.
loom::math::MList math_from_linear_text(std::string_view text);

namespace math_latex {

using loom::math::MList;
using loom::math::MNode;

// ---- LaTeX math, read and written

// The node list of LaTeX math text (math-mode content; a dollar sign is an ordinary character).
MList from_latex(std::string_view text);
// The LaTeX text of a node list, without dollar signs, trimmed of white space.
std::string to_latex(const MList& nodes);

// ---- the linear notation, written

std::string to_linear(const MList& nodes);
// Appends the linear text of the list at nesting `level` (nothing above level 64).
void write_linear_list(const MList& nodes, std::string& out, uint32_t level);

// ---- tree helpers shared by the readers and the equation editor

// Adjacent runs of equal formatting joined, in every child list at every level.
MList merge_runs(const MList& nodes);
// Whether the node's tree is more than 31 levels deep (the node itself is level 1).
bool exceeds_depth(const MNode& node);

// ---- keyword table and styled letters

// The character of a keyword ("alpha", "le", "doubleR"); nothing for unknown names.
std::optional<char32_t> symbol_for_name(std::string_view name);
// The first keyword of the table for a character ("le" for U+2264).
std::optional<std::string_view> name_for_symbol(char32_t c);
// One of the 38 function names set upright ("sin", "lim", "Pr"), compared exactly.
bool is_function_name(std::string_view text);
// The character to draw for a letter or digit in a math style; the character itself otherwise.
char32_t styled_letter(char32_t c, bool bold, bool italic, loom::math::Scr scr);

// ---- EQ field overstrike

enum class OverstrikeAlign : uint8_t { left, center, right };

struct Overstrike {
  std::vector<std::string> items;  // at most 16, the texts to draw over one another
  OverstrikeAlign align = OverstrikeAlign::center;
  friend bool operator==(const Overstrike&, const Overstrike&) = default;
};

// The items and alignment of an "eq \o(...)" field code; nothing for any other code.
std::optional<Overstrike> parse_eq_overstrike(std::string_view code);
// The text to draw for one raw item: brackets and nested switches dropped, escapes resolved.
std::string overstrike_item_text(std::string_view raw);

}  // namespace math_latex

}  // namespace penloom::doc
