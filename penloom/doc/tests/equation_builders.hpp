#pragma once
// Small builders of equation trees for the text form tests.

#include <string>
#include <vector>

#include "loom/math/tree.hpp"

namespace penloom::doc::test::eqb {

using namespace loom::math;

inline MNode r(std::string text) {
  MRun x;
  x.text = std::move(text);
  return MNode(std::move(x));
}
inline MNode rs(std::string text, Sty sty) {
  MRun x;
  x.text = std::move(text);
  x.sty = sty;
  return MNode(std::move(x));
}
inline MNode frac(MList a, MList b, FracKind k = FracKind::bar) { return MNode(MFrac{k, std::move(a), std::move(b)}); }
inline MNode script(ScriptKind k, MList base, MList sub, MList sup) {
  return MNode(MScript{k, std::move(base), std::move(sub), std::move(sup)});
}
inline MNode sup(MList base, MList s) { return script(ScriptKind::sup, std::move(base), {}, std::move(s)); }
inline MNode delim(std::vector<MList> elems, std::optional<char32_t> b, std::optional<char32_t> e) {
  MDelim d;
  d.beg = b;
  d.end = e;
  d.elems = std::move(elems);
  return MNode(std::move(d));
}
inline MNode nary(char32_t c, MList sub, MList sup, MList e, bool sub_hide, bool sup_hide,
                  std::optional<LimLoc> loc = std::nullopt) {
  MNary n;
  n.chr = c;
  n.lim_loc = loc;
  n.sub_hide = sub_hide;
  n.sup_hide = sup_hide;
  n.sub = std::move(sub);
  n.sup = std::move(sup);
  n.e = std::move(e);
  return MNode(std::move(n));
}
inline MNode rad(MList deg, MList e, bool hide) { return MNode(MRad{std::move(deg), hide, std::move(e)}); }
inline MNode func(MList name, MList e) { return MNode(MFunc{std::move(name), std::move(e)}); }
inline MNode lim(bool upper, MList e, MList l) { return MNode(MLim{upper, std::move(e), std::move(l)}); }
inline MNode acc(char32_t c, MList e) { return MNode(MAcc{c, std::move(e)}); }
inline MNode group_chr(char32_t c, bool top, MList e) { return MNode(MGroupChr{c, top, std::move(e)}); }
inline MNode matrix(std::vector<std::vector<MList>> rows) {
  MMatrix m;
  m.rows = std::move(rows);
  return MNode(std::move(m));
}
inline MNode eq_arr(std::vector<MList> rows) {
  MEqArr a;
  a.rows = std::move(rows);
  return MNode(std::move(a));
}
// A fraction nested `levels` deep with x at the bottom.
inline MList nested_fractions(int levels) {
  MList l{r("x")};
  for (int i = 0; i < levels; ++i) l = MList{frac(std::move(l), {r("y")})};
  return l;
}

}  // namespace penloom::doc::test::eqb
