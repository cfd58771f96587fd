// Structure actions: the context operations on the structures that enclose the equation caret.

#include <algorithm>

#include "equation_nodes.hpp"
#include "loom/json/record.hpp"
#include "penloom/doc/equation_edit.hpp"

namespace penloom::doc::math_edit {

namespace lm = loom::math;
namespace lj = loom::json;

inline constexpr lj::Field structure_action_json[] = {lj::field<&StructureAction::action>("action", lj::req),
                                                      lj::field<&StructureAction::label>("label", lj::req),
                                                      lj::field<&StructureAction::level>("level", lj::req)};
constexpr lj::RecordDesc json_record(const StructureAction*) {
  return lj::record("StructureAction", structure_action_json);
}
LOOM_JSON_DEFINE(StructureAction)

namespace {

// Integrals keep their limits at the side unless told otherwise.
bool is_integral(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

bool nary_limits_at_side(const lm::MNary& n) {
  if (n.lim_loc) return *n.lim_loc == lm::LimLoc::subSup;
  return is_integral(n.chr);
}

const char* remove_label(const MNode& node) {
  if (node.get_if<lm::MFrac>()) return "Remove Fraction";
  if (node.get_if<lm::MScript>()) return "Remove Scripts";
  if (node.get_if<lm::MRad>()) return "Remove Radical";
  if (node.get_if<lm::MNary>()) return "Remove Operator";
  if (node.get_if<lm::MDelim>()) return "Remove Brackets";
  if (node.get_if<lm::MAcc>()) return "Remove Accent";
  if (node.get_if<lm::MMatrix>()) return "Remove Matrix";
  return "Remove Structure";
}

void list_actions(const MNode& node, uint32_t level, std::vector<StructureAction>& out) {
  auto add = [&](const char* id, const char* label) { out.push_back({id, level, label}); };
  if (const auto* f = node.get_if<lm::MFrac>()) {
    using K = lm::FracKind;
    if (f->kind != K::bar) add("frac.bar", "Change to Stacked Fraction");
    if (f->kind != K::skewed) add("frac.skewed", "Change to Skewed Fraction");
    if (f->kind != K::linear) add("frac.linear", "Change to Linear Fraction");
    if (f->kind != K::noBar) add("frac.noBar", "Remove Fraction Bar");
  } else if (const auto* s = node.get_if<lm::MScript>()) {
    using K = lm::ScriptKind;
    if (s->kind == K::sup) add("script.addSub", "Add Subscript");
    if (s->kind == K::sub) add("script.addSup", "Add Superscript");
    if (s->kind == K::subSup) {
      add("script.removeSub", "Remove Subscript");
      add("script.removeSup", "Remove Superscript");
    }
  } else if (const auto* r = node.get_if<lm::MRad>()) {
    add("rad.toggleDegree", r->deg_hide ? "Show Degree" : "Hide Degree");
  } else if (const auto* n = node.get_if<lm::MNary>()) {
    if (nary_limits_at_side(*n)) add("nary.limitsUnder", "Change Limit Location to Under-Over");
    else add("nary.limitsSide", "Change Limit Location to Subscript-Superscript");
    add("nary.toggleLower", n->sub_hide ? "Show Lower Limit" : "Hide Lower Limit");
    add("nary.toggleUpper", n->sup_hide ? "Show Upper Limit" : "Hide Upper Limit");
    add("nary.toggleGrow", n->grow ? "Don't Grow with Argument" : "Grow with Argument");
  } else if (const auto* d = node.get_if<lm::MDelim>()) {
    add("delim.addSeparator", "Insert Argument After");
    if (d->elems.size() >= 2) add("delim.deleteArgument", "Delete Argument");
    add("delim.toggleGrow", d->grow ? "Don't Stretch Brackets" : "Stretch Brackets");
  } else if (const auto* b = node.get_if<lm::MBar>()) {
    add("bar.flip", b->top ? "Change to Underbar" : "Change to Overbar");
  } else if (const auto* g = node.get_if<lm::MGroupChr>()) {
    add("group.flip", g->top ? "Move Character Below" : "Move Character Above");
  } else if (node.get_if<lm::MEqArr>()) {
    add("eqarr.rowAbove", "Insert Equation Before");
    add("eqarr.rowBelow", "Insert Equation After");
    add("eqarr.deleteRow", "Delete Equation");
  } else if (node.get_if<lm::MMatrix>()) {
    add("matrix.rowAbove", "Insert Row Above");
    add("matrix.rowBelow", "Insert Row Below");
    add("matrix.colBefore", "Insert Column Before");
    add("matrix.colAfter", "Insert Column After");
    add("matrix.deleteRow", "Delete Row");
    add("matrix.deleteCol", "Delete Column");
  }
  add("remove", remove_label(node));
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

char32_t mirrored_group_chr(char32_t c) {
  switch (c) {
    case 0x23B4: return 0x23B5;
    case 0x23B5: return 0x23B4;
    case 0x23DC: return 0x23DD;
    case 0x23DD: return 0x23DC;
    case 0x23DE: return 0x23DF;
    case 0x23DF: return 0x23DE;
    default: return c;
  }
}

// What an action does: a new caret path below the structure's list (a slot of the node, offset
// 0), the caret kept, or nothing applied.
struct Outcome {
  enum Kind { keep, slot, none } kind = keep;
  uint32_t slot_no = 0;
  static Outcome to(uint32_t s) { return {slot, s}; }
};

Outcome matrix_action(lm::MMatrix& m, uint32_t s, std::string_view id) {
  const std::size_t R = m.rows.size();
  std::size_t C = 0;
  for (const auto& row : m.rows) C = std::max(C, row.size());
  if (C == 0) C = 1;
  std::size_t r = 0, c = 0;
  {
    std::size_t k = s, i = 0;
    while (i < R && k >= m.rows[i].size()) k -= m.rows[i++].size();
    if (i < R) r = i, c = k;
  }
  std::size_t tr = r, tc = c;
  if (id == "matrix.rowAbove" || id == "matrix.rowBelow") {
    if (R >= kMaxArrayRows) return {};
    tr = id == "matrix.rowAbove" ? r : std::min(r + 1, R);
    m.rows.insert(m.rows.begin() + static_cast<std::ptrdiff_t>(tr), std::vector<MList>(C));
  } else if (id == "matrix.colBefore" || id == "matrix.colAfter") {
    if (C >= kMaxMatrixCols) return {};
    if (id == "matrix.colAfter") ++c;
    tc = c;
    for (auto& row : m.rows) row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(c, row.size())), MList{});
    // Column justifications follow their columns.
    if (c <= m.col_jc.size() && !m.col_jc.empty())
      m.col_jc.insert(m.col_jc.begin() + static_cast<std::ptrdiff_t>(c), lm::ColJc::center);
  } else if (id == "matrix.deleteRow") {
    if (R < 2) return {};
    m.rows.erase(m.rows.begin() + static_cast<std::ptrdiff_t>(std::min(r, R - 1)));
    tr = std::min(r, R - 2);
  } else if (id == "matrix.deleteCol") {
    if (C < 2) return {};
    for (auto& row : m.rows)
      if (c < row.size()) row.erase(row.begin() + static_cast<std::ptrdiff_t>(c));
    if (c < m.col_jc.size()) m.col_jc.erase(m.col_jc.begin() + static_cast<std::ptrdiff_t>(c));
    tc = std::min(c, C - 2);
  } else {
    return {};
  }
  std::size_t before = 0;
  for (std::size_t i = 0; i < tr && i < m.rows.size(); ++i) before += m.rows[i].size();
  return Outcome::to(static_cast<uint32_t>(before + tc));
}

// Applies an action other than "remove" to node n, whose slot s holds the caret.
Outcome apply_to_node(MNode& node, uint32_t s, std::string_view id) {
  if (auto* f = node.get_if<lm::MFrac>()) {
    if (!starts_with(id, "frac.")) return {Outcome::none};
    using K = lm::FracKind;
    f->kind = id == "frac.noBar" ? K::noBar : id == "frac.skewed" ? K::skewed : id == "frac.linear" ? K::linear : K::bar;
    return {};
  }
  if (auto* sc = node.get_if<lm::MScript>()) {
    using K = lm::ScriptKind;
    if (id == "script.addSup" || id == "script.addSub") {
      sc->kind = K::subSup;
      return Outcome::to(id == "script.addSup" ? 2 : 1);
    }
    if (id == "script.removeSub") {
      sc->sub.clear();
      sc->kind = K::sup;
      return Outcome::to(2);
    }
    if (id == "script.removeSup") {
      sc->sup.clear();
      sc->kind = K::sub;
      return Outcome::to(1);
    }
    return {Outcome::none};
  }
  if (auto* r = node.get_if<lm::MRad>()) {
    if (id != "rad.toggleDegree") return {Outcome::none};
    r->deg_hide = !r->deg_hide;
    if (!r->deg_hide) return Outcome::to(0);
    r->deg.clear();
    return Outcome::to(1);
  }
  if (auto* n = node.get_if<lm::MNary>()) {
    if (id == "nary.limitsSide") n->lim_loc = lm::LimLoc::subSup;
    else if (id == "nary.limitsUnder") n->lim_loc = lm::LimLoc::undOvr;
    else if (id == "nary.toggleGrow") n->grow = !n->grow;
    else if (id == "nary.toggleLower" || id == "nary.toggleUpper") {
      const bool lower = id == "nary.toggleLower";
      bool& hide = lower ? n->sub_hide : n->sup_hide;
      hide = !hide;
      if (!hide) return Outcome::to(lower ? 0 : 1);
      (lower ? n->sub : n->sup).clear();
      return Outcome::to(2);
    } else return {Outcome::none};
    return {};
  }
  if (auto* d = node.get_if<lm::MDelim>()) {
    if (id == "delim.toggleGrow") {
      d->grow = !d->grow;
      return {};
    }
    if (id == "delim.addSeparator") {
      const std::size_t at = std::min<std::size_t>(std::size_t{s} + 1, d->elems.size());
      d->elems.insert(d->elems.begin() + static_cast<std::ptrdiff_t>(at), MList{});
      if (!d->sep) d->sep = U'|';
      return Outcome::to(static_cast<uint32_t>(at));
    }
    if (id == "delim.deleteArgument") {
      const std::size_t count = d->elems.size();
      if (count < 2) return {Outcome::none};
      const std::size_t at = std::min<std::size_t>(s, count - 1);
      d->elems.erase(d->elems.begin() + static_cast<std::ptrdiff_t>(at));
      return Outcome::to(static_cast<uint32_t>(std::min(at, count - 2)));
    }
    return {Outcome::none};
  }
  if (auto* b = node.get_if<lm::MBar>()) {
    if (id != "bar.flip") return {Outcome::none};
    b->top = !b->top;
    return {};
  }
  if (auto* g = node.get_if<lm::MGroupChr>()) {
    if (id != "group.flip") return {Outcome::none};
    g->top = !g->top;
    g->chr = mirrored_group_chr(g->chr);
    return {};
  }
  if (auto* a = node.get_if<lm::MEqArr>()) {
    if (!starts_with(id, "eqarr.")) return {Outcome::none};
    const std::size_t count = a->rows.size();
    if (id == "eqarr.rowAbove" || id == "eqarr.rowBelow") {
      if (count >= kMaxArrayRows) return {};
      const std::size_t at = std::min<std::size_t>(id == "eqarr.rowAbove" ? s : std::size_t{s} + 1, count);
      a->rows.insert(a->rows.begin() + static_cast<std::ptrdiff_t>(at), MList{});
      return Outcome::to(static_cast<uint32_t>(at));
    }
    if (id == "eqarr.deleteRow" && count >= 2) {
      a->rows.erase(a->rows.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(s, count - 1)));
      return Outcome::to(static_cast<uint32_t>(std::min<std::size_t>(s, count - 2)));
    }
    return {};
  }
  if (auto* m = node.get_if<lm::MMatrix>()) {
    if (!starts_with(id, "matrix.")) return {Outcome::none};
    return matrix_action(*m, s, id);
  }
  return {Outcome::none};
}

}  // namespace

std::vector<StructureAction> structure_actions(const MList& root, const MathPos& caret) {
  const MathPos p = normalize_pos(root, caret);
  std::vector<StructureAction> out;
  const MList* list = &root;
  std::vector<const MNode*> nodes;
  for (const MathStep& st : p.path) {
    const MNode& n = (*list)[st.node];
    nodes.push_back(&n);
    list = child_list(n, st.child);
  }
  for (std::size_t level = nodes.size(); level-- > 0;) list_actions(*nodes[level], static_cast<uint32_t>(level), out);
  return out;
}

std::optional<MathPos> apply_structure_action(MList& root, const MathPos& caret, uint32_t level,
                                              std::string_view id) {
  const MathPos p = normalize_pos(root, caret);
  if (level >= p.path.size()) return std::nullopt;
  std::vector<MathStep> prefix(p.path.begin(), p.path.begin() + level);
  MList* holder = list_at_mut(root, prefix);
  const MathStep step = p.path[level];
  if (!holder || step.node >= holder->size()) return std::nullopt;
  MNode& node = (*holder)[step.node];

  MathPos out = p;
  if (id == "remove") {
    out.path = prefix;
    out.off = offset_of_index(*holder, step.node);
    MList contents = take_visible_contents(node);
    holder->erase(holder->begin() + step.node);
    holder->insert(holder->begin() + step.node, std::make_move_iterator(contents.begin()),
                   std::make_move_iterator(contents.end()));
  } else {
    // Every way to none returns before the node changes.
    const Outcome o = apply_to_node(node, step.child, id);
    if (o.kind == Outcome::none) return std::nullopt;
    if (o.kind == Outcome::slot) {
      out.path = prefix;
      out.path.push_back({step.node, o.slot_no});
      out.off = 0;
    }
  }
  return tidy_keeping_caret(root, out);
}

}  // namespace penloom::doc::math_edit
