#pragma once
// What the equation commands share: the editing state (the equation, its caret), the result
// the editing commands answer with, and the edit transaction.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "penloom/doc/equation_caret.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine::eqedit {

using doc::math_edit::MathPos;
using loom::math::MList;
using Editing = DocState::EquationEditing;

inline constexpr std::string_view kNoEquation = "no equation there";

// Nothing while an equation is edited, else "not editing an equation".
std::optional<std::string> editing_reason(const Session& s);
// The editing state, or that reason as a refusal.
loom::Result<Editing, CmdError> require_editing(const Session& s);

// The caret as the editing state keeps it, and back.
MathPos caret_of(const Editing& e);
void store_caret(Session& s, const MathPos& p);
// {"off": n, "path": [[node, child], ...]}
Tree caret_json(const MathPos& p);

// The equation object anchored at `at`, or null.
const doc::object::Equation* equation_at(const Session& s, const Pos& at);
// The tree the commands work on: the stored nodes, or (read, not stored) those of the linear
// text when only that was stored.
MList tree_of(const doc::object::Equation& eq);
// {"display", "editing": true, "linear", "pos"} while an equation is edited; the selection
// result otherwise. A stale location reads as an empty text and false.
Tree equation_state_result(const Session& s);

// The linear text an equation stores: in linear form its top-level runs' texts, else the tree
// written in the linear notation.
std::string linear_text_of(const loom::math::Math& m);
void mark_top_runs_literal(MList& nodes);

// The refusal of an edit that would take an equation past the depth budget of its tree.
CmdError too_deep_error();

// Runs `change` on the equation anchored at `at` (its tree filled in), then rewrites its linear
// text, drops its kept Office Math XML and renews the paragraph's stamp. A change that would take
// the tree past the depth budget (`loom::math::kMathMaxDepth`) is refused with `too_deep_error`
// and leaves the equation unchanged.
loom::Result<void, CmdError> commit_equation_edit(Session& s, const Pos& at,
                                                  const std::function<void(doc::object::Equation&)>& change);

// A new equation holding `nodes` at the selection (which it replaces), edited at once with the
// caret in its first empty slot, or at its end.
CmdResult insert_new_equation(Session& s, MList nodes);

// The nodes the parameters ask for: the first of "id" (a gallery template), "builtin", "latex"
// and "linear" given as a string decides; an unknown id gives none.
std::optional<MList> math_from_params(const Tree& params);

}  // namespace penloom::engine::eqedit
