#pragma once
// Builders and a compact picture of equation trees and carets for the equation editing tests.
//
// Picture of a list: its nodes joined by " ". A run shows its text, 'text' when normal text,
// "text" when literal; a structure shows its kind and its child lists in slot order joined by ";"
// (matrix rows by ";", cells by ","), with a "-" after the kind for a hidden degree or limit.
// A caret shows its steps "node.child" joined by "/", then "@" and the offset.

#include <string>
#include <vector>

#include "loom/math/tree.hpp"
#include "penloom/doc/equation_caret.hpp"

namespace penloom::doc::test {

namespace lm = loom::math;
using lm::MList;
using lm::MNode;
using math_edit::MathPos;

inline MNode r(std::string t) { return lm::mrun_text(std::move(t)); }
inline MNode nor(std::string t) {
  lm::MRun run;
  run.text = std::move(t);
  run.nor = true;
  run.sty = lm::Sty::plain;
  return MNode(run);
}
inline MNode lit(std::string t) {
  lm::MRun run;
  run.text = std::move(t);
  run.lit = true;
  return MNode(run);
}
inline MNode frac(MList num, MList den, lm::FracKind k = lm::FracKind::bar) {
  return MNode(lm::MFrac{k, std::move(num), std::move(den)});
}
inline MNode script(lm::ScriptKind k, MList base, MList sub, MList sup) {
  return MNode(lm::MScript{k, std::move(base), std::move(sub), std::move(sup)});
}
inline MNode sup(MList base, MList s) { return script(lm::ScriptKind::sup, std::move(base), {}, std::move(s)); }
inline MNode rad(MList deg, MList e, bool hide = false) { return MNode(lm::MRad{std::move(deg), hide, std::move(e)}); }
inline MNode nary(char32_t c, MList sub, MList sup, MList e, bool sub_hide = false, bool sup_hide = false) {
  lm::MNary n;
  n.chr = c;
  n.sub = std::move(sub);
  n.sup = std::move(sup);
  n.e = std::move(e);
  n.sub_hide = sub_hide;
  n.sup_hide = sup_hide;
  return MNode(n);
}
inline MNode delim(std::vector<MList> elems) {
  lm::MDelim d;
  d.elems = std::move(elems);
  return MNode(d);
}
inline MNode eqarr(std::vector<MList> rows) { return MNode(lm::MEqArr{std::move(rows)}); }
inline MNode matrix(std::vector<std::vector<MList>> rows) { return MNode(lm::MMatrix{std::move(rows), {}}); }
// A matrix of `rows` x `cols` cells, each holding one run "rc".
inline MNode grid_matrix(std::size_t rows, std::size_t cols) {
  std::vector<std::vector<MList>> m(rows);
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t j = 0; j < cols; ++j) m[i].push_back({r(std::to_string(i) + std::to_string(j))});
  return matrix(std::move(m));
}

std::string show(const MList& list);

inline std::string show_lists(const std::vector<MList>& lists, const char* sep = ";") {
  std::string out;
  for (std::size_t i = 0; i < lists.size(); ++i) out += (i ? sep : "") + show(lists[i]);
  return out;
}

inline std::string show_node(const MNode& node) {
  if (const auto* x = node.get_if<lm::MRun>()) {
    if (x->lit) return "\"" + x->text + "\"";
    if (x->nor) return "'" + x->text + "'";
    return x->text;
  }
  if (const auto* x = node.get_if<lm::MFrac>()) {
    const char* kind[] = {"frac", "frac.skewed", "frac.linear", "frac.noBar"};
    return std::string(kind[static_cast<int>(x->kind)]) + "(" + show_lists({x->num, x->den}) + ")";
  }
  if (const auto* x = node.get_if<lm::MScript>()) {
    const char* kind[] = {"sup", "sub", "subSup", "pre"};
    return std::string(kind[static_cast<int>(x->kind)]) + "(" + show_lists({x->base, x->sub, x->sup}) + ")";
  }
  if (const auto* x = node.get_if<lm::MRad>()) return std::string(x->deg_hide ? "rad-(" : "rad(") + show_lists({x->deg, x->e}) + ")";
  if (const auto* x = node.get_if<lm::MNary>())
    return std::string("nary") + (x->sub_hide ? "-" : "") + (x->sup_hide ? "^" : "") + "(" +
           show_lists({x->sub, x->sup, x->e}) + ")";
  if (const auto* x = node.get_if<lm::MDelim>()) return "delim(" + show_lists(x->elems) + ")";
  if (const auto* x = node.get_if<lm::MFunc>()) return "func(" + show_lists({x->name, x->e}) + ")";
  if (const auto* x = node.get_if<lm::MLim>()) return std::string(x->upper ? "limUpp(" : "limLow(") + show_lists({x->e, x->lim}) + ")";
  if (const auto* x = node.get_if<lm::MBar>()) return std::string(x->top ? "overbar(" : "underbar(") + show(x->e) + ")";
  if (const auto* x = node.get_if<lm::MGroupChr>()) return std::string(x->top ? "groupTop(" : "groupBot(") + show(x->e) + ")";
  if (const auto* x = node.get_if<lm::MEqArr>()) return "eqarr(" + show_lists(x->rows) + ")";
  if (const auto* x = node.get_if<lm::MMatrix>()) {
    std::string out = "matrix(";
    for (std::size_t i = 0; i < x->rows.size(); ++i) out += (i ? ";" : "") + show_lists(x->rows[i], ",");
    return out + ")";
  }
  return "node";
}

inline std::string show(const MList& list) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? " " : "") + show_node(list[i]);
  return out;
}

inline std::string show(const MathPos& p) {
  std::string out;
  for (std::size_t i = 0; i < p.path.size(); ++i)
    out += (i ? "/" : "") + std::to_string(p.path[i].node) + "." + std::to_string(p.path[i].child);
  return out + "@" + std::to_string(p.off);
}
inline std::string show(const std::optional<MathPos>& p) { return p ? show(*p) : "none"; }

// The caret of a picture: "1.0/0.2@3".
inline MathPos at(std::string_view s) {
  MathPos p;
  const std::size_t a = s.find('@');
  std::string_view steps = s.substr(0, a);
  while (!steps.empty()) {
    const std::size_t slash = steps.find('/');
    const std::string_view step = steps.substr(0, slash);
    const std::size_t dot = step.find('.');
    p.path.push_back({static_cast<uint32_t>(std::stoul(std::string(step.substr(0, dot)))),
                      static_cast<uint32_t>(std::stoul(std::string(step.substr(dot + 1))))});
    steps = slash == std::string_view::npos ? std::string_view{} : steps.substr(slash + 1);
  }
  p.off = std::stoul(std::string(s.substr(a + 1)));
  return p;
}

}  // namespace penloom::doc::test
