// The equation editing commands: typing, moving, deleting, inserting and changing structures at
// the caret of the equation being edited. Every change goes through `commit_equation_edit`
// (equation_session.hpp).

#include <algorithm>
#include <cmath>
#include <limits>

#include <unicode/uchar.h>

#include "equation_session.hpp"
#include "equation_relations.hpp"
#include "families.hpp"
#include "loom/base/utf8.hpp"
#include "penloom/doc/equation_edit.hpp"
#include "penloom/doc/equation_text.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/protection.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

using namespace eqedit;
namespace me = doc::math_edit;
using loom::json::Kind;
using loom::math::MList;
using loom::math::MNode;
using me::MathPos;

// Characters of one `equation.type` text that are used; the rest is ignored.
constexpr std::size_t kMaxTypedChars = 10000;
// Units `equation.deleteSurrounding` deletes at most on each side.
constexpr uint64_t kMaxSurroundingUnits = 64;

// ---- typing

bool is_letter_or_digit(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  return u_isalnum(static_cast<UChar32>(c));
}

std::string utf8_of(char32_t c) {
  std::string out;
  loom::utf8::append(out, c);
  return out;
}

// Types `text` into the tree at `caret`, character by character, with the control-word
// replacement and the build-up at the ends of words; the caret after it.
MathPos type_into(MList& root, MathPos caret, std::string_view text, bool latex, bool normal_text) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < kMaxTypedChars && i < text.size(); ++n) {
    const char32_t c = loom::utf8::decode(text, i);
    if (normal_text) {
      caret = me::insert_text(root, caret, utf8_of(c), true);
      continue;
    }
    const bool blank = c == U' ' || c == U'\t';
    const bool trigger = blank || is_relation_character(c);
    bool replaced = false;
    if (trigger || (!latex && !is_letter_or_digit(c))) {
      if (auto r = me::replace_control_word(root, caret)) {
        caret = *r;
        replaced = true;
      }
    }
    if (trigger) {
      // "\sum " leaves the operator character to be built with its limits and operand.
      if (c == U' ' && replaced && me::nary_char_before(root, caret)) continue;
      const bool nary_before = me::nary_before(root, caret);
      bool built = false;
      if (auto b = me::build_up_at_caret(root, caret, latex)) {
        caret = nary_before ? *b : me::enter_nary_operand(root, *b);
        built = true;
      }
      if (c == U' ' && (replaced || built)) continue;
    }
    caret = me::insert_text(root, caret, utf8_of(c), false);
  }
  return caret;
}

CmdResult type(Session& s, const Tree& params) {
  auto text = params_str(params, "text");
  if (!text) return loom::fail(CmdError::bad_params("`text` (string) is required"));
  auto e = require_editing(s);
  if (!e) return loom::fail(e.error());
  if (text->empty()) return equation_state_result(s);
  MathPos caret = caret_of(*e);
  const bool latex = s.cur.equation_latex_input, normal = s.cur.equation_normal_text;
  auto r = commit_equation_edit(s, e->equation, [&](doc::object::Equation& eq) {
    MList& root = eq.math.nodes;
    if (eq.math.linear) {
      std::size_t bytes = 0;
      for (std::size_t n = 0; n < kMaxTypedChars && bytes < text->size(); ++n) (void)loom::utf8::decode(*text, bytes);
      caret = me::insert_text(root, caret, text->substr(0, bytes), false);
      mark_top_runs_literal(root);
      return;
    }
    caret = type_into(root, caret, *text, latex, normal);
  });
  if (!r) return loom::fail(r.error());
  store_caret(s, caret);
  return equation_state_result(s);
}

// ---- inserting

// Inserts `nodes` at the caret of the edited equation (as their linear text in linear form).
CmdResult insert_at_caret(Session& s, const Editing& e, MList nodes) {
  MathPos caret = caret_of(e);
  auto r = commit_equation_edit(s, e.equation, [&](doc::object::Equation& eq) {
    if (eq.math.linear) {
      caret = me::insert_text(eq.math.nodes, caret, doc::math_latex::to_linear(nodes), false);
      mark_top_runs_literal(eq.math.nodes);
    } else {
      caret = me::insert_nodes(eq.math.nodes, caret, std::move(nodes));
    }
  });
  if (!r) return loom::fail(r.error());
  store_caret(s, caret);
  return equation_state_result(s);
}

CmdResult insert_structure(Session& s, const Tree& params) {
  std::optional<MList> nodes = math_from_params(params);
  if (!nodes) return loom::fail(CmdError::bad_params("give an id, linear or latex"));
  if (!s.cur.equation_editing) return insert_new_equation(s, std::move(*nodes));
  return insert_at_caret(s, *s.cur.equation_editing, std::move(*nodes));
}

CmdResult insert_symbol(Session& s, const Tree& params) {
  auto ch = params_str(params, "char");
  if (!ch) return loom::fail(CmdError::bad_params("`char` (string) is required"));
  if (ch->empty()) return loom::fail(CmdError::bad_params("empty char"));
  if (!s.cur.equation_editing) return insert_new_equation(s, doc::math_from_linear_text(*ch));
  const Editing e = *s.cur.equation_editing;
  MathPos caret = caret_of(e);
  const bool normal = s.cur.equation_normal_text;
  auto r = commit_equation_edit(s, e.equation, [&](doc::object::Equation& eq) {
    caret = me::insert_text(eq.math.nodes, caret, *ch, normal);
    if (eq.math.linear) mark_top_runs_literal(eq.math.nodes);
  });
  if (!r) return loom::fail(r.error());
  store_caret(s, caret);
  return equation_state_result(s);
}

// ---- Enter

CmdResult enter(Session& s, const Tree&) {
  auto e = require_editing(s);
  if (!e) return loom::fail(e.error());
  MathPos caret = caret_of(*e);
  const bool latex = s.cur.equation_latex_input;
  bool handled = false;
  auto r = commit_equation_edit(s, e->equation, [&](doc::object::Equation& eq) {
    if (eq.math.linear) return;
    MList& root = eq.math.nodes;
    if (auto c = me::replace_control_word(root, caret)) {
      caret = *c;
      handled = true;
    }
    if (auto b = me::build_up_at_caret(root, caret, latex)) {
      caret = *b;
      handled = true;
    }
    if (me::wrap_numbered_in_eqarr(root)) {
      caret = MathPos{{}, me::list_char_len(root)};
      handled = true;
    }
  });
  if (!r) return loom::fail(r.error());
  if (handled) {
    store_caret(s, caret);
    return equation_state_result(s);
  }
  // Nothing left to do inside: Enter leaves the equation and starts a paragraph after it.
  DocState& d = s.cur;
  d.equation_editing.reset();
  Pos after = e->equation;
  after.off += 3;
  auto split = start_paragraph_at(s, "equation.enter", after, false);
  if (!split) return loom::fail(std::move(split.error()));
  d.anchor = d.focus = *split;
  return selection_result(s);
}

// ---- moving

// Leaves the equation with the caret just before or just after it.
CmdResult leave(Session& s, const Editing& e, bool before) {
  Pos at = e.equation;
  if (!before) at.off += 3;
  s.cur.equation_editing.reset();
  s.cur.anchor = s.cur.focus = at;
  return selection_result(s);
}

CmdResult move(Session& s, const Tree& params) {
  auto e = require_editing(s);
  if (!e) return loom::fail(e.error());
  std::string_view dir = params_str(params, "dir").value_or("right");
  static constexpr std::string_view kDirs[] = {"left", "right", "up", "down", "home", "end", "next", "prev"};
  if (std::find(std::begin(kDirs), std::end(kDirs), dir) == std::end(kDirs))
    return loom::fail(CmdError::bad_params("unknown direction " + std::string(dir)));
  const doc::object::Equation* eq = equation_at(s, e->equation);
  if (!eq) return loom::fail(CmdError::message(std::string(kNoEquation)));
  MList tree = tree_of(*eq);
  MathPos caret = caret_of(*e);
  // What was typed is built up before the caret leaves it; that is an edit with its own undo step.
  // A protected document is not edited by moving: the typed text then stays as it is.
  auto gate = protection_gate(s, "equation.move", params);
  if (!eq->math.linear && !s.cur.equation_normal_text && gate && !*gate) {
    MList built = tree;
    MathPos at = caret;
    if (auto c = me::replace_control_word(built, at)) at = *c;
    if (auto b = me::build_up_at_caret(built, at, s.cur.equation_latex_input)) at = *b;
    at = me::tidy_keeping_caret(built, at);
    MList tidy = tree;
    me::tidy_nodes(tidy);
    // Tidying alone is no edit: a stored tree with split runs does not make a step.
    if (built != tidy) {
      caret = at;
      auto redo = s.cur.history.redo;
      const bool pushed = s.history_push("Build Up");
      auto r = commit_equation_edit(s, e->equation, [&](doc::object::Equation& q) { q.math.nodes = built; });
      if (!r) {
        if (pushed) s.cur.history.undo.pop_back();
        s.cur.history.redo = std::move(redo);
        return loom::fail(r.error());
      }
      ++s.cur.revision;
      s.cur.dirty = true;
      tree = std::move(built);
    }
  }
  std::optional<MathPos> next;
  if (dir == "left") {
    next = me::move_left(tree, caret);
    if (!next) return leave(s, *e, true);
  } else if (dir == "right") {
    next = me::move_right(tree, caret);
    if (!next) return leave(s, *e, false);
  } else if (dir == "up" || dir == "down") {
    next = me::move_vertical(tree, caret, dir == "up");
  } else if (dir == "home" || dir == "end") {
    next = me::move_home_end(tree, caret, dir == "end");
  } else {
    next = me::jump_to_empty_slot(tree, caret, dir == "prev");
  }
  store_caret(s, next.value_or(me::normalize_pos(tree, caret)));
  return equation_state_result(s);
}

// ---- deleting

CmdResult delete_in_equation(Session& s, bool backwards) {
  auto e = require_editing(s);
  if (!e) return loom::fail(e.error());
  const doc::object::Equation* eq = equation_at(s, e->equation);
  if (!eq) return loom::fail(CmdError::message(std::string(kNoEquation)));
  if (tree_of(*eq).empty()) {
    // Deleting in an empty equation deletes the equation.
    DocState& d = s.cur;
    d.equation_editing.reset();
    Pos end = e->equation;
    end.off += 3;
    auto r = d.doc.delete_range(e->equation, end);
    if (!r) return loom::fail(CmdError::message(r.error().message()));
    d.anchor = d.focus = *r;
    return selection_result(s);
  }
  MathPos caret = caret_of(*e);
  auto r = commit_equation_edit(s, e->equation, [&](doc::object::Equation& q) {
    caret = backwards ? me::delete_backward(q.math.nodes, caret) : me::delete_forward(q.math.nodes, caret);
  });
  if (!r) return loom::fail(r.error());
  store_caret(s, caret);
  return equation_state_result(s);
}

CmdResult backspace(Session& s, const Tree&) { return delete_in_equation(s, true); }
CmdResult delete_forward(Session& s, const Tree&) { return delete_in_equation(s, false); }

// A count of units: a non-negative number truncated toward zero; anything else counts as the
// largest count, which the limit then refuses.
uint64_t unit_count(const Tree& params, std::string_view key) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const Tree* v = params_member(params, key);
  if (!v) return kMax;
  switch (v->kind()) {
    case Kind::unsigned_: return v->as_unsigned();
    case Kind::signed_: return v->as_signed() >= 0 ? static_cast<uint64_t>(v->as_signed()) : kMax;
    case Kind::floating: {
      const double d = v->as_float();
      if (!std::isfinite(d) || d < 0) return kMax;
      return d >= 18446744073709551615.0 ? kMax : static_cast<uint64_t>(d);
    }
    default: return kMax;
  }
}

CmdResult delete_surrounding(Session& s, const Tree& params) {
  auto e = require_editing(s);
  if (!e) return loom::fail(e.error());
  const uint64_t before = unit_count(params, "before"), after = unit_count(params, "after");
  if (before == 0 && after == 0) return loom::fail(CmdError::bad_params("nothing to delete"));
  if (before > kMaxSurroundingUnits || after > kMaxSurroundingUnits)
    return loom::fail(CmdError::bad_params("at most 64 units on each side"));
  const doc::object::Equation* eq = equation_at(s, e->equation);
  if (!eq) return loom::fail(CmdError::message(std::string(kNoEquation)));
  MList tree = tree_of(*eq);
  MathPos caret = me::normalize_pos(tree, caret_of(*e));
  for (int side = 0; side < 2; ++side) {
    const uint64_t count = side == 0 ? before : after;
    for (uint64_t k = 0; k < count; ++k) {
      const MList was = tree;
      const MathPos next = side == 0 ? me::delete_backward(tree, caret) : me::delete_forward(tree, caret);
      if (tree == was) {
        if (me::normalize_pos(tree, next) == caret)
          return loom::fail(CmdError::message("the equation cannot delete that many units"));
        return loom::fail(CmdError::message("the equation delete made no progress"));
      }
      caret = next;
    }
  }
  auto r = commit_equation_edit(s, e->equation, [&](doc::object::Equation& q) { q.math.nodes = std::move(tree); });
  if (!r) return loom::fail(r.error());
  store_caret(s, caret);
  Tree t = Tree::object();
  t.insert("after", Tree::unsigned_int(after));
  t.insert("before", Tree::unsigned_int(before));
  t.insert("changed", Tree::boolean(true));
  return t;
}

// ---- structure actions

CmdResult structure_actions(Session& s, const Tree&) {
  auto e = require_editing(s);
  if (!e) return loom::fail(e.error());
  const doc::object::Equation* eq = equation_at(s, e->equation);
  if (!eq) return loom::fail(CmdError::message(std::string(kNoEquation)));
  Tree list = Tree::array();
  for (const me::StructureAction& a : me::structure_actions(tree_of(*eq), caret_of(*e))) {
    Tree t = Tree::object();
    t.insert("action", Tree::string(a.action));
    t.insert("label", Tree::string(a.label));
    t.insert("level", Tree::unsigned_int(a.level));
    list.push(std::move(t));
  }
  Tree r = Tree::object();
  r.insert("actions", std::move(list));
  return r;
}

// "level" when it is a non-negative number (truncated; saturating); none otherwise.
std::optional<uint64_t> level_param(const Tree& params) {
  const Tree* v = params_member(params, "level");
  if (!v) return std::nullopt;
  switch (v->kind()) {
    case Kind::unsigned_: return v->as_unsigned();
    case Kind::signed_:
      if (v->as_signed() < 0) return std::nullopt;
      return static_cast<uint64_t>(v->as_signed());
    case Kind::floating: {
      const double d = v->as_float();
      if (!std::isfinite(d) || d < 0) return std::nullopt;
      if (d >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
      return static_cast<uint64_t>(d);
    }
    default: return std::nullopt;
  }
}

CmdResult structure(Session& s, const Tree& params) {
  auto e = require_editing(s);
  if (!e) return loom::fail(e.error());
  auto action = params_str(params, "action");
  if (!action) return loom::fail(CmdError::bad_params("`action` (string) is required"));
  const doc::object::Equation* eq = equation_at(s, e->equation);
  if (!eq) return loom::fail(CmdError::message(std::string(kNoEquation)));
  const std::string does_not_apply = std::string(*action) + " doesn't apply here";
  MathPos caret = caret_of(*e);
  std::optional<uint64_t> level = level_param(params);
  if (!level) {
    for (const me::StructureAction& a : me::structure_actions(tree_of(*eq), caret))
      if (a.action == *action) {
        level = a.level;
        break;
      }
    if (!level) return loom::fail(CmdError::bad_params(does_not_apply));
  }
  // Levels past the caret's path never apply; the model is asked only within its range.
  const uint32_t at = static_cast<uint32_t>(std::min<uint64_t>(*level, std::numeric_limits<uint32_t>::max()));
  std::optional<MathPos> next;
  auto r = commit_equation_edit(s, e->equation, [&](doc::object::Equation& q) {
    next = me::apply_structure_action(q.math.nodes, caret, at, *action);
  });
  if (!r) return loom::fail(r.error());
  if (!next) return loom::fail(CmdError::bad_params(does_not_apply));
  store_caret(s, *next);
  return equation_state_result(s);
}

// ---- input settings

CmdResult input_format(Session& s, const Tree& params) {
  if (auto f = params_str(params, "format")) {
    std::string lower(*f);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    s.cur.equation_latex_input = lower == "latex";
  }
  Tree t = Tree::object();
  t.insert("format", Tree::string(s.cur.equation_latex_input ? "latex" : "unicode"));
  return t;
}

CmdResult normal_text(Session& s, const Tree& params) {
  const Tree* v = params_member(params, "value");
  s.cur.equation_normal_text = v && v->kind() == Kind::boolean ? v->as_bool() : !s.cur.equation_normal_text;
  Tree t = Tree::object();
  t.insert("normalText", Tree::boolean(s.cur.equation_normal_text));
  return t;
}

const CommandRecord kTable[] = {
    {"equation.type", "Type in Equation", "Equation", "", "{\"text\": string}", editing_reason, type, true},
    {"equation.insertStructure", "Insert Structure", "Equation › Structures", "",
     "{\"id\"?: string (see equation.gallery), \"linear\"?: string, \"latex\"?: string}", always_available,
     insert_structure, true},
    {"equation.insertSymbol", "Insert Symbol", "Equation › Symbols", "", "{\"char\": string}", always_available,
     insert_symbol, true},
    {"equation.move", "Move in Equation", "Equation", "", "{\"dir\": \"left|right|up|down|home|end|next|prev\"}",
     editing_reason, move, false},
    {"equation.backspace", "Delete Back in Equation", "Equation", "", "{}", editing_reason, backspace, true},
    {"equation.delete", "Delete in Equation", "Equation", "", "{}", editing_reason, delete_forward, true},
    {"equation.deleteSurrounding", "Delete Around Caret in Equation", "Equation", "",
     "{\"before\": n, \"after\": n}", editing_reason, delete_surrounding, true},
    {"equation.enter", "Enter in Equation", "Equation", "", "{}", editing_reason, enter, true},
    {"equation.inputFormat", "Input Format", "Equation › Conversions", "", "{\"format\": \"unicode|latex\"}",
     always_available, input_format, false},
    {"equation.normalText", "Normal Text", "Equation › Tools", "", "{\"value\"?: bool}", always_available,
     normal_text, false},
    {"equation.structureActions", "Structure Actions", "Equation", "", "{}", editing_reason, structure_actions,
     false},
    {"equation.structure", "Change Structure", "Equation", "",
     "{\"action\": string (see equation.structureActions), \"level\"?: n}", editing_reason, structure, true},
};

}  // namespace

std::span<const CommandRecord> equation_command_table() { return kTable; }

}  // namespace penloom::engine
