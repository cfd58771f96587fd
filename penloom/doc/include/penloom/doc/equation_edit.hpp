#pragma once
// Editing an equation's tree at the caret: tidying, splitting a list at a caret offset, structure
// actions, typing, deleting, inserting structures, the equation-number wrap and build-up of typed
// linear or LaTeX text.
//
// Every operation works on the root node list of one equation (`Math::nodes`) and an equation
// caret (equation_caret.hpp), changes the tree in place and returns the new caret, or none where
// it says so; none always leaves the tree as it was (apart from tidying, where it says so). The
// caret given is first brought to normal form, so any caret is accepted. Nothing keeps state
// between calls, and every walk stops 64 list levels deep.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/json/record.hpp"
#include "loom/math/tree.hpp"
#include "penloom/doc/equation_caret.hpp"
#include "penloom/doc/error.hpp"
#include "penloom/doc/position.hpp"

namespace penloom::doc {
class Document;
}

namespace penloom::doc::math_edit {

using loom::math::Math;
using loom::math::MRun;

// Lists tidied at most this deep; deeper ones are left as they are.
inline constexpr uint32_t kMaxTidyDepth = 64;
// Rows of an equation array or matrix, and columns of a matrix, that inserting stops at.
inline constexpr std::size_t kMaxArrayRows = 1000;
inline constexpr std::size_t kMaxMatrixCols = 64;

// ---- the tree

// Whether two runs merge: same `sty`, `scr`, `nor`, `lit`, `size` (a NaN equals nothing),
// `color` and `font`; `brk` is not compared.
bool same_formatting(const MRun& a, const MRun& b);
// Drops empty runs and merges each run into an equal-formatted run before it (which keeps its
// `brk`), in the list and every child list, down to depth 64 (the root list is depth 0).
void tidy_nodes(MList& list, uint32_t depth = 0);
// Tidies the root list and carries the caret over: tidying can shift the index of a structure
// on the caret's path, never its character offset. The caret comes back in normal form.
MathPos tidy_keeping_caret(MList& root, const MathPos& caret);
// Merges adjacent equal-formatted runs at every level, as `tidy_nodes` does, keeping empty runs.
MList merge_equal_runs(MList list);
// Splits the run that character offset `off` falls strictly inside; returns the index of the node
// that begins at `off` (the list's size at or past its end).
std::size_t split_at_char(MList& list, std::size_t off);
// An estimate of the memory an equation holds, in bytes (saturating).
uint64_t math_footprint(const Math& math);

// ---- structure actions

struct StructureAction {
  std::string action;  // "frac.bar", "remove", ...
  uint32_t level = 0;  // the caret path step that enters the structure (0 = outermost)
  std::string label;   // "Change to Stacked Fraction", ...
  friend bool operator==(const StructureAction&, const StructureAction&) = default;
};
// JSON: {"action", "label", "level"}.
LOOM_JSON_COMPILED(StructureAction)

// The actions of every structure enclosing the caret, innermost first; empty in the root list.
std::vector<StructureAction> structure_actions(const MList& root, const MathPos& caret);
// Applies action `id` to the structure entered at path step `level`; none when it does not
// apply (the tree is then unchanged).
std::optional<MathPos> apply_structure_action(MList& root, const MathPos& caret, uint32_t level,
                                              std::string_view id);

// ---- typing

// Inserts typed text at the caret, joining a neighbouring run of the same kind (math or normal
// text, not literal) where there is one. Returns the caret after the text.
MathPos insert_text(MList& root, const MathPos& caret, std::string_view text, bool normal_text);
// Replaces a backslash control word ending at the caret ("\alpha") by its symbol.
std::optional<MathPos> replace_control_word(MList& root, const MathPos& caret);
// The character before the caret is an n-ary operator character in a math run.
bool nary_char_before(const MList& root, const MathPos& caret);
// The node before the caret is an n-ary operator.
bool nary_before(const MList& root, const MathPos& caret);
// A caret in the empty operand of the n-ary operator before the caret (following operands that
// end in another operator), or the caret unchanged.
MathPos enter_nary_operand(const MList& root, const MathPos& caret);

// ---- deleting

// Backspace: removes one character, or an empty structure; enters a structure with content, or
// dissolves it (keeping its content) from the start of its first slot.
MathPos delete_backward(MList& root, const MathPos& caret);
// Delete: removes one character, or an empty structure; enters or leaves a structure with content.
MathPos delete_forward(MList& root, const MathPos& caret);

// ---- inserting

// Inserts `nodes` at the caret; the caret goes to the first empty slot of what was inserted, or
// after it.
MathPos insert_nodes(MList& root, const MathPos& caret, MList nodes);
// The path to a node's first empty visible slot, depth first in navigation order. The first
// step's node index is left 0 for the caller to fill in.
std::optional<std::vector<MathStep>> first_empty_slot(const MNode& node, uint32_t depth = 0);
// Wraps a root list whose math runs hold the equation-number mark "#" into a one-row equation
// array; false when there is no mark or the list already is one equation array.
bool wrap_numbered_in_eqarr(MList& root);

// ---- build-up

// Reads the plain text typed just before the caret (as linear text, or LaTeX with `latex_input`)
// into structures; none when nothing was built.
std::optional<MathPos> build_up_at_caret(MList& root, const MathPos& caret, bool latex_input);
// The node or one below it holds unfinished input: a run with a backslash, or brackets that
// opened and did not close.
bool has_unfinished_input(const MNode& node, uint32_t depth = 0);

}  // namespace penloom::doc::math_edit

namespace penloom::doc {

// The tree of the equation anchored at `at`, for change: the paragraph is unshared from every
// copy first, and the kept Office Math XML is dropped, since it would no longer say what the tree
// says. An error when `at` names no paragraph or no equation is anchored there.
DocResult<loom::math::Math*> equation_math_mut(Document& doc, const Pos& at);

}  // namespace penloom::doc
