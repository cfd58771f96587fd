#pragma once
// The equation tree: one `Math` per equation, whatever format it came from.
//
// An equation is a list of `MNode`: text runs (`MRun`) and structures (fractions, scripts,
// radicals, n-ary operators, delimiters, ...) whose arguments are again node lists. Records are
// plain values: copies are deep, equality is field by field (a NaN size equals nothing). One depth
// budget holds for every equation, `kMathMaxDepth` tree levels: the readers of every format cut
// what lies deeper, the editor refuses to build past it, and the JSON form reads any tree within
// it wherever the equation stands, so every equation the program writes reads back. The tree
// itself sets no bound. `MathProps` holds the document-level equation settings.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "loom/base/enum_names.hpp"

namespace loom::math {

// A colour: red, green, blue.
using Rgb = std::array<uint8_t, 3>;

enum class Jc : uint8_t { centerGroup, center, left, right };
LOOM_ENUM_NAMES(Jc, "Jc", "centerGroup", "center", "left", "right");
enum class BrkBin : uint8_t { before, after, repeat };
LOOM_ENUM_NAMES(BrkBin, "BrkBin", "before", "after", "repeat");
enum class BrkBinSub : uint8_t { minusMinus, minusPlus, plusMinus };
LOOM_ENUM_NAMES(BrkBinSub, "BrkBinSub", "minusMinus", "minusPlus", "plusMinus");
enum class Sty : uint8_t { plain, bold, italic, boldItalic };
LOOM_ENUM_NAMES(Sty, "Sty", "plain", "bold", "italic", "boldItalic");
enum class Scr : uint8_t { roman, script, fraktur, doubleStruck, sansSerif, monospace };
LOOM_ENUM_NAMES(Scr, "Scr", "roman", "script", "fraktur", "doubleStruck", "sansSerif", "monospace");
enum class FracKind : uint8_t { bar, skewed, linear, noBar };
LOOM_ENUM_NAMES(FracKind, "FracKind", "bar", "skewed", "linear", "noBar");
enum class ScriptKind : uint8_t { sup, sub, subSup, pre };
LOOM_ENUM_NAMES(ScriptKind, "ScriptKind", "sup", "sub", "subSup", "pre");
enum class LimLoc : uint8_t { undOvr, subSup };
LOOM_ENUM_NAMES(LimLoc, "LimLoc", "undOvr", "subSup");
enum class ColJc : uint8_t { center, left, right };
LOOM_ENUM_NAMES(ColJc, "ColJc", "center", "left", "right");

// The names the product document's equation records go by.
using MathJc = Jc;
using MathSty = Sty;
using MathScr = Scr;
using MatrixColJc = ColJc;

// Document-level equation settings.
struct MathProps {
  BrkBin brkBin = BrkBin::before;
  BrkBinSub brkBinSub = BrkBinSub::minusMinus;
  float wrapIndent = 72;  // points
  bool wrapRight = false;
  bool operator==(const MathProps&) const = default;
};

// A run of equation text with its properties.
struct MRun {
  std::string text;
  std::optional<Sty> sty;  // unset: letters of a roman run italic, others upright
  Scr scr = Scr::roman;
  bool nor = false;  // normal (non-math) text
  bool lit = false;  // literal
  std::optional<float> size;  // points
  std::optional<Rgb> color;
  std::optional<std::string> font;
  std::optional<uint8_t> brk;  // manual break before the run, with its alignment index
  bool operator==(const MRun&) const = default;
};

struct MNode;
using MList = std::vector<MNode>;

struct MFrac {
  FracKind kind = FracKind::bar;
  MList num, den;
  bool operator==(const MFrac&) const;
};
struct MScript {
  ScriptKind kind = ScriptKind::sup;
  MList base, sub, sup;
  bool operator==(const MScript&) const;
};
struct MRad {
  MList deg;
  bool deg_hide = false;
  MList e;
  bool operator==(const MRad&) const;
};
struct MNary {
  char32_t chr = U'\u222B';
  std::optional<LimLoc> lim_loc;
  bool grow = false;
  bool sub_hide = false;
  bool sup_hide = false;
  MList sub, sup, e;
  bool operator==(const MNary&) const;
};
struct MDelim {
  std::optional<char32_t> beg = U'(';
  std::optional<char32_t> end = U')';
  std::optional<char32_t> sep;
  bool grow = true;
  bool shp_match = false;
  std::vector<MList> elems;
  bool operator==(const MDelim&) const;
};
struct MFunc {
  MList name, e;
  bool operator==(const MFunc&) const;
};
struct MLim {
  bool upper = false;
  MList e, lim;
  bool operator==(const MLim&) const;
};
struct MAcc {
  char32_t chr = U'\u0302';
  MList e;
  bool operator==(const MAcc&) const;
};
struct MBar {
  bool top = false;
  MList e;
  bool operator==(const MBar&) const;
};
struct MBorderBox {
  std::array<bool, 4> hide{};    // top, bottom, left, right
  std::array<bool, 4> strike{};  // horizontal, vertical, bottom-left to top-right, top-left to bottom-right
  MList e;
  bool operator==(const MBorderBox&) const;
};
struct MBoxed {
  MList e;
  bool operator==(const MBoxed&) const;
};
struct MGroupChr {
  char32_t chr = U'\u23DF';
  bool top = false;
  MList e;
  bool operator==(const MGroupChr&) const;
};
struct MEqArr {
  std::vector<MList> rows;
  bool operator==(const MEqArr&) const;
};
struct MMatrix {
  std::vector<std::vector<MList>> rows;
  std::vector<ColJc> col_jc;
  bool operator==(const MMatrix&) const;
};
struct MPhant {
  bool show = true;
  bool zero_wid = false;
  bool zero_asc = false;
  bool zero_desc = false;
  MList e;
  bool operator==(const MPhant&) const;
};

using MNodeBase = std::variant<MRun, MFrac, MScript, MRad, MNary, MDelim, MFunc, MLim, MAcc, MBar,
                               MBorderBox, MBoxed, MGroupChr, MEqArr, MMatrix, MPhant>;

// One node: a run or a structure. `MNode::Frac` and its kin name the alternatives.
struct MNode : MNodeBase {
  using Run = MRun;
  using Frac = MFrac;
  using Script = MScript;
  using Rad = MRad;
  using Nary = MNary;
  using Delim = MDelim;
  using Func = MFunc;
  using Lim = MLim;
  using Acc = MAcc;
  using Bar = MBar;
  using BorderBox = MBorderBox;
  using Boxed = MBoxed;
  using GroupChr = MGroupChr;
  using EqArr = MEqArr;
  using Matrix = MMatrix;
  using Phant = MPhant;

  using MNodeBase::MNodeBase;
  MNode() = default;
  // Copied, destroyed and compared out of line: inline, every file that holds an equation
  // compiled the variant's copy of all sixteen node kinds, each holding lists of nodes.
  MNode(const MNode&);
  MNode(MNode&&) noexcept;
  MNode& operator=(const MNode&);
  MNode& operator=(MNode&&) noexcept;
  ~MNode();

  const MNodeBase& base() const { return *this; }
  MNodeBase& base() { return *this; }
  template <class T> const T* get_if() const { return std::get_if<T>(&base()); }
  template <class T> T* get_if() { return std::get_if<T>(&base()); }
  bool operator==(const MNode& o) const;
};

// One equation.
struct Math {
  MList nodes;
  std::string omml;  // the Office Math XML it was read from; emptied by every change of the tree
  Jc jc = Jc::centerGroup;
  bool linear = false;
  bool operator==(const Math&) const = default;

  // When every run of the tree has the same colour: clears it on every run and returns it.
  std::optional<Rgb> take_common_color();
};

// ---- tree operations shared by every reader

// A run of the one character `c` with every property unset.
MNode mrun_from_char(char32_t c);
// A run of `text` with every property unset.
MNode mrun_text(std::string text);
// The depth budget of an equation tree: a node of the top list is level 1, and no node lies
// deeper than this. It keeps the JSON form (up to four nesting levels a tree level) within one
// nesting budget of 128, and it is the deepest tree the text-form readers build.
inline constexpr uint32_t kMathMaxDepth = 31;
// Whether some node of the subtree lies deeper than `kMathMaxDepth` (the node itself is level 1).
bool math_depth_exceeds(const MNode& node);
// Whether some node of the list lies deeper than `kMathMaxDepth`.
bool math_list_exceeds_depth(const MList& list);
// Drops every node that lies deeper than `kMathMaxDepth` (structures at the last level keep
// empty arguments).
void math_clip_depth(MList& list);
// The node with `f` applied to each of its child lists; a run comes back unchanged.
template <class F> MNode math_map_children(const MNode& node, F&& f);
// Adjacent runs with identical properties joined, in every list at every level.
MList math_merge_runs(const MList& list);
MList math_merge_runs(MList&& list);
// Estimate of the memory an equation holds (saturating).
uint64_t math_heap_size(const Math& math);
// Calls `visit` on every run of the list and nested lists, down to 64 list levels.
void math_visit_runs(const MList& list, void (*visit)(const MRun&, void*), void* ctx, uint32_t depth = 0);
void math_visit_runs_mut(MList& list, void (*visit)(MRun&, void*), void* ctx, uint32_t depth = 0);
// Every run without a colour of its own receives `color`.
void math_fill_color(MList& list, Rgb color);
// One of the list's own nodes is a math run (not `nor`, not `lit`) whose text holds "#".
bool has_number_mark(const MList& list);

// The 38 function names that every equation format recognises, in their fixed order.
std::span<const std::string_view> math_function_names();
bool is_math_function_name(std::string_view name);

// ---- implementation of the template

namespace detail {
template <class F> void map_list(MList& l, F& f) { l = f(static_cast<const MList&>(l)); }
}  // namespace detail

template <class F> MNode math_map_children(const MNode& node, F&& f) {
  MNode out = node;
  std::visit(
      [&](auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, MFrac>) { detail::map_list(n.num, f); detail::map_list(n.den, f); }
        else if constexpr (std::is_same_v<T, MScript>) { detail::map_list(n.base, f); detail::map_list(n.sub, f); detail::map_list(n.sup, f); }
        else if constexpr (std::is_same_v<T, MRad>) { detail::map_list(n.deg, f); detail::map_list(n.e, f); }
        else if constexpr (std::is_same_v<T, MNary>) { detail::map_list(n.sub, f); detail::map_list(n.sup, f); detail::map_list(n.e, f); }
        else if constexpr (std::is_same_v<T, MDelim>) { for (auto& l : n.elems) detail::map_list(l, f); }
        else if constexpr (std::is_same_v<T, MFunc>) { detail::map_list(n.name, f); detail::map_list(n.e, f); }
        else if constexpr (std::is_same_v<T, MLim>) { detail::map_list(n.e, f); detail::map_list(n.lim, f); }
        else if constexpr (std::is_same_v<T, MEqArr>) { for (auto& l : n.rows) detail::map_list(l, f); }
        else if constexpr (std::is_same_v<T, MMatrix>) { for (auto& r : n.rows) for (auto& l : r) detail::map_list(l, f); }
        else if constexpr (std::is_same_v<T, MRun>) {}
        else { detail::map_list(n.e, f); }
      },
      out.base());
  return out;
}

}  // namespace loom::math
