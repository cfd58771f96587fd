// The editing state of the equation commands, the result they answer with, and the one
// transaction every equation edit goes through: the paragraph is taken for writing, an equation
// stored only as linear text gets its tree, the change runs, the stored `linear` text is
// rewritten from the tree, the kept Office Math XML is dropped (it no longer says what the tree
// says) and the paragraph takes a new stamp.

#include "equation_session.hpp"

#include <algorithm>
#include <atomic>
#include <limits>

#include <fmt/format.h>

#include "equation_gallery.hpp"
#include "penloom/doc/equation_text.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine::eqedit {

namespace me = doc::math_edit;
using loom::math::MNode;

namespace {
constexpr std::string_view kNotEditing = "not editing an equation";
}  // namespace


std::optional<std::string> editing_reason(const Session& s) {
  if (s.cur.equation_editing) return std::nullopt;
  return std::string(kNotEditing);
}

loom::Result<Editing, CmdError> require_editing(const Session& s) {
  if (!s.cur.equation_editing) return loom::fail(CmdError::not_available(std::string(kNotEditing)));
  return *s.cur.equation_editing;
}

// The caret as the editing state keeps it, and back.
MathPos caret_of(const Editing& e) {
  MathPos p;
  for (const auto& [node, child] : e.path) {
    if (p.path.size() >= me::kMaxCaretSteps) break;
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    p.path.push_back({static_cast<uint32_t>(std::min(node, kMax)), static_cast<uint32_t>(std::min(child, kMax))});
  }
  p.off = e.caret;
  return p;
}

void store_caret(Session& s, const MathPos& p) {
  if (!s.cur.equation_editing) return;
  auto& e = *s.cur.equation_editing;
  e.path.clear();
  for (const me::MathStep& st : p.path) e.path.emplace_back(st.node, st.child);
  e.caret = p.off;
}

Tree caret_json(const MathPos& p) {
  Tree path = Tree::array();
  for (const me::MathStep& st : p.path) {
    Tree step = Tree::array();
    step.push(Tree::unsigned_int(st.node));
    step.push(Tree::unsigned_int(st.child));
    path.push(std::move(step));
  }
  Tree t = Tree::object();
  t.insert("off", Tree::unsigned_int(p.off));
  t.insert("path", std::move(path));
  return t;
}

const doc::object::Equation* equation_at(const Session& s, const Pos& at) {
  const doc::Paragraph* p = s.cur.doc.paragraph_at(at.story, at.path);
  const doc::InlineObject* o = p ? p->object_at(at.off) : nullptr;
  return o ? o->get<doc::object::Equation>() : nullptr;
}

// The tree the commands work on: the stored nodes, or those of the linear text when only that
// was stored (not written back by reading).
MList tree_of(const doc::object::Equation& eq) {
  if (!eq.math.nodes.empty() || eq.math.linear) return eq.math.nodes;
  return doc::math_from_linear_text(eq.linear);
}

// The result of the editing commands; the selection result once editing has ended.
Tree equation_state_result(const Session& s) {
  if (!s.cur.equation_editing) return selection_result(s);
  const Editing& e = *s.cur.equation_editing;
  const doc::object::Equation* eq = equation_at(s, e.equation);
  Tree t = Tree::object();
  t.insert("display", Tree::boolean(eq && eq->display));
  t.insert("editing", Tree::boolean(true));
  t.insert("linear", Tree::string(eq ? eq->linear : std::string()));
  t.insert("pos", caret_json(caret_of(e)));
  return t;
}

// The linear text of a tree as the equation stores it: in linear form the top-level runs'
// texts, else the linear notation written from the structures.
std::string linear_text_of(const loom::math::Math& m) {
  if (!m.linear) return doc::math_latex::to_linear(m.nodes);
  std::string out;
  for (const MNode& n : m.nodes)
    if (const auto* r = std::get_if<loom::math::MRun>(&n)) out += r->text;
  return out;
}

void mark_top_runs_literal(MList& nodes) {
  for (MNode& n : nodes)
    if (auto* r = std::get_if<loom::math::MRun>(&n)) r->lit = true;
}

CmdError too_deep_error() {
  return CmdError::message(fmt::format("the equation would nest deeper than {} levels", loom::math::kMathMaxDepth));
}

// The shared edit transaction; `change` edits the equation object (its tree filled in).
loom::Result<void, CmdError> commit_equation_edit(Session& s, const Pos& at,
                                                  const std::function<void(doc::object::Equation&)>& change) {
  auto para = s.cur.doc.paragraph_mut(at.story, at.path);
  if (!para) return loom::fail(CmdError::message(para.error().message()));
  doc::InlineObject* o = (*para)->object_at_mut(at.off);
  auto* eq = o ? o->get<doc::object::Equation>() : nullptr;
  if (!eq) return loom::fail(CmdError::message(std::string(kNoEquation)));
  // The change works on a copy, so that an edit refused for its depth leaves the equation as it was.
  doc::object::Equation edited = *eq;
  if (edited.math.nodes.empty() && !edited.linear.empty() && !edited.math.linear)
    edited.math.nodes = doc::math_from_linear_text(edited.linear);
  change(edited);
  if (loom::math::math_list_exceeds_depth(edited.math.nodes)) return loom::fail(too_deep_error());
  edited.linear = linear_text_of(edited.math);
  edited.math.omml.clear();
  *eq = std::move(edited);
  (*para)->renew_stamp();
  return {};
}

// A new equation holding `nodes` at the selection, edited at once with the caret in its first
// empty slot (or at its end).
CmdResult insert_new_equation(Session& s, MList nodes) {
  if (loom::math::math_list_exceeds_depth(nodes)) return loom::fail(too_deep_error());
  DocState& d = s.cur;
  d.equation_editing.reset();
  doc::CharProps props = s.typing_props();
  if (d.anchor != d.focus) {
    auto r = d.doc.delete_range(std::min(d.anchor, d.focus), std::max(d.anchor, d.focus));
    if (!r) return loom::fail(CmdError::message(r.error().message()));
    d.anchor = d.focus = *r;
  }
  const Pos at = d.focus;
  const doc::Paragraph* p = d.doc.paragraph_at(at.story, at.path);
  bool display = true;
  if (p)
    display = std::all_of(p->text.begin(), p->text.end(), [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); });
  MathPos caret{{}, me::list_char_len(nodes)};
  if (auto first = me::jump_to_empty_slot(nodes, MathPos{}, false)) caret = *first;
  doc::object::Equation eq;
  eq.display = display;
  eq.math.nodes = std::move(nodes);
  eq.linear = linear_text_of(eq.math);
  auto r = d.doc.insert_object(at, std::move(eq), props);
  if (!r) return loom::fail(CmdError::message(r.error().message()));
  d.anchor = d.focus = at;
  static std::atomic<uint64_t> serial{1};
  d.equation_editing = Editing{at, {}, 0, serial.fetch_add(1)};
  store_caret(s, caret);
  return equation_state_result(s);
}

// The nodes the parameters ask for: the first of "id" (a gallery template), "builtin", "latex"
// and "linear" given as a string decides; an unknown id gives none.
std::optional<MList> math_from_params(const Tree& params) {
  if (auto id = params_str(params, "id")) {
    const GalleryStructure* g = gallery_structure(*id);
    if (!g) return std::nullopt;
    MList nodes = doc::math_from_linear_text(g->linear);
    if (g->limits != GalleryLimits::Keep) {
      for (MNode& n : nodes)
        if (auto* nary = std::get_if<loom::math::MNary>(&n))
          nary->lim_loc = g->limits == GalleryLimits::UnderOver ? loom::math::LimLoc::undOvr : loom::math::LimLoc::subSup;
    }
    return nodes;
  }
  if (auto id = params_str(params, "builtin")) {
    auto linear = builtin_equation(*id);
    if (!linear) return std::nullopt;
    return doc::math_from_linear_text(*linear);
  }
  if (auto latex = params_str(params, "latex")) return doc::math_latex::from_latex(*latex);
  if (auto linear = params_str(params, "linear")) return doc::math_from_linear_text(*linear);
  return std::nullopt;
}

}  // namespace penloom::engine::eqedit
