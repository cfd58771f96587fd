#pragma once
// A compact text of an equation tree for table-driven tests: runs in quotes with their set
// properties (:plain, :bold, :nor, :lit, :ds ...), structures as name.kind[list][list].

#include <algorithm>
#include <string>

#include "loom/base/utf8.hpp"
#include "loom/math/tree.hpp"

namespace penloom::doc::test {

inline std::string eq_dump(const loom::math::MList& list);

inline std::string eq_char(std::optional<char32_t> c) {
  if (!c) return "-";
  std::string s;
  loom::utf8::append(s, *c);
  return s;
}

inline std::string eq_dump_node(const loom::math::MNode& node) {
  using namespace loom::math;
  auto L = [](const MList& l) { return "[" + eq_dump(l) + "]"; };
  return std::visit(
      [&](const auto& n) -> std::string {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, MRun>) {
          std::string s = "'" + n.text + "'";
          if (n.sty) s += std::string(":") + std::string(loom::enum_name(*n.sty));
          if (n.scr != Scr::roman) s += std::string(":") + std::string(loom::enum_name(n.scr));
          if (n.nor) s += ":nor";
          if (n.lit) s += ":lit";
          return s;
        } else if constexpr (std::is_same_v<T, MFrac>) {
          return "frac." + std::string(loom::enum_name(n.kind)) + L(n.num) + L(n.den);
        } else if constexpr (std::is_same_v<T, MScript>) {
          return "script." + std::string(loom::enum_name(n.kind)) + L(n.base) + L(n.sub) + L(n.sup);
        } else if constexpr (std::is_same_v<T, MRad>) {
          return std::string(n.deg_hide ? "rad.hide" : "rad") + L(n.deg) + L(n.e);
        } else if constexpr (std::is_same_v<T, MNary>) {
          std::string s = "nary." + eq_char(n.chr);
          if (n.lim_loc) s += "." + std::string(loom::enum_name(*n.lim_loc));
          if (n.sub_hide) s += ".nosub";
          if (n.sup_hide) s += ".nosup";
          if (n.grow) s += ".grow";
          return s + L(n.sub) + L(n.sup) + L(n.e);
        } else if constexpr (std::is_same_v<T, MDelim>) {
          std::string s = "delim(" + eq_char(n.beg) + eq_char(n.end) + eq_char(n.sep) + ")";
          if (!n.grow) s += ".nogrow";
          for (const auto& e : n.elems) s += L(e);
          return s;
        } else if constexpr (std::is_same_v<T, MFunc>) {
          return "func" + L(n.name) + L(n.e);
        } else if constexpr (std::is_same_v<T, MLim>) {
          return std::string(n.upper ? "lim.up" : "lim.low") + L(n.e) + L(n.lim);
        } else if constexpr (std::is_same_v<T, MAcc>) {
          return "acc." + eq_char(n.chr) + L(n.e);
        } else if constexpr (std::is_same_v<T, MBar>) {
          return std::string(n.top ? "bar.top" : "bar.bot") + L(n.e);
        } else if constexpr (std::is_same_v<T, MBorderBox>) {
          return "borderbox" + L(n.e);
        } else if constexpr (std::is_same_v<T, MBoxed>) {
          return "boxed" + L(n.e);
        } else if constexpr (std::is_same_v<T, MGroupChr>) {
          return "groupchr." + eq_char(n.chr) + (n.top ? ".top" : ".bot") + L(n.e);
        } else if constexpr (std::is_same_v<T, MEqArr>) {
          std::string s = "eqarr";
          for (const auto& r : n.rows) s += L(r);
          return s;
        } else if constexpr (std::is_same_v<T, MMatrix>) {
          std::string s = "matrix";
          for (const auto& r : n.rows) {
            s += "{";
            for (const auto& c : r) s += L(c);
            s += "}";
          }
          for (auto j : n.col_jc) s += "." + std::string(loom::enum_name(j));
          return s;
        } else {
          return std::string(n.show ? "phant.show" : "phant") + L(n.e);
        }
      },
      node.base());
}

// The number of node levels of a tree (a node without children is 1).
inline int eq_dump_depth(const loom::math::MNode& node) {
  int deepest = 0;
  auto visit = [&](const loom::math::MList& l) {
    for (const auto& n : l) deepest = std::max(deepest, eq_dump_depth(n));
  };
  std::visit(
      [&](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        using namespace loom::math;
        if constexpr (std::is_same_v<T, MFrac>) { visit(n.num); visit(n.den); }
        else if constexpr (std::is_same_v<T, MScript>) { visit(n.base); visit(n.sub); visit(n.sup); }
        else if constexpr (std::is_same_v<T, MRad>) { visit(n.deg); visit(n.e); }
        else if constexpr (std::is_same_v<T, MNary>) { visit(n.sub); visit(n.sup); visit(n.e); }
        else if constexpr (std::is_same_v<T, MDelim>) { for (const auto& l : n.elems) visit(l); }
        else if constexpr (std::is_same_v<T, MFunc>) { visit(n.name); visit(n.e); }
        else if constexpr (std::is_same_v<T, MLim>) { visit(n.e); visit(n.lim); }
        else if constexpr (std::is_same_v<T, MEqArr>) { for (const auto& l : n.rows) visit(l); }
        else if constexpr (std::is_same_v<T, MMatrix>) { for (const auto& r : n.rows) for (const auto& l : r) visit(l); }
        else if constexpr (std::is_same_v<T, MRun>) {}
        else { visit(n.e); }
      },
      node.base());
  return deepest + 1;
}

inline std::string eq_dump(const loom::math::MList& list) {
  std::string s;
  for (const auto& n : list) {
    if (!s.empty()) s += " ";
    s += eq_dump_node(n);
  }
  return s;
}

}  // namespace penloom::doc::test
