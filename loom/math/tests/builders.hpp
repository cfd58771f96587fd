#pragma once
// Small builders for equation trees in tests.

#include <string>
#include <utility>

#include "loom/math/tree.hpp"

namespace mt {
using namespace loom::math;

inline MNode r(std::string text) { return mrun_text(std::move(text)); }
inline MNode rp(std::string text) {
  MRun x;
  x.text = std::move(text);
  x.sty = Sty::plain;
  return MNode(std::move(x));
}
inline Math of(MList nodes) {
  Math m;
  m.nodes = std::move(nodes);
  return m;
}
inline MList L(std::initializer_list<MNode> n) { return MList(n); }
inline MNode frac(MList a, MList b, FracKind k = FracKind::bar) { return MNode(MFrac{k, std::move(a), std::move(b)}); }
inline MNode sup(MList base, MList s) { return MNode(MScript{ScriptKind::sup, std::move(base), {}, std::move(s)}); }
inline MNode sub(MList base, MList s) { return MNode(MScript{ScriptKind::sub, std::move(base), std::move(s), {}}); }
inline MNode subsup(MList base, MList a, MList b) {
  return MNode(MScript{ScriptKind::subSup, std::move(base), std::move(a), std::move(b)});
}
inline MNode delim(std::vector<MList> elems, std::optional<char32_t> b = U'(', std::optional<char32_t> e = U')') {
  MDelim d;
  d.beg = b;
  d.end = e;
  d.elems = std::move(elems);
  return MNode(std::move(d));
}
inline MNode func(MList name, MList e) { return MNode(MFunc{std::move(name), std::move(e)}); }
inline MNode nary(char32_t c, MList s, MList p, MList e) {
  MNary n;
  n.chr = c;
  n.sub = std::move(s);
  n.sup = std::move(p);
  n.e = std::move(e);
  return MNode(std::move(n));
}
inline MNode matrix(std::vector<std::vector<MList>> rows) {
  MMatrix m;
  m.rows = std::move(rows);
  return MNode(std::move(m));
}
inline MNode rad(MList deg, MList e) { return MNode(MRad{deg, deg.empty(), std::move(e)}); }
}  // namespace mt
