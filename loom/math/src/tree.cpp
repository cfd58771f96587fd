#include "loom/math/tree.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "unicode.hpp"

namespace loom::math {

MNode::MNode(const MNode&) = default;
MNode::MNode(MNode&&) noexcept = default;
MNode& MNode::operator=(const MNode&) = default;
MNode& MNode::operator=(MNode&&) noexcept = default;
MNode::~MNode() = default;
bool MNode::operator==(const MNode& o) const { return base() == o.base(); }

bool MFrac::operator==(const MFrac& o) const { return kind == o.kind && num == o.num && den == o.den; }
bool MScript::operator==(const MScript& o) const {
  return kind == o.kind && base == o.base && sub == o.sub && sup == o.sup;
}
bool MRad::operator==(const MRad& o) const { return deg == o.deg && deg_hide == o.deg_hide && e == o.e; }
bool MNary::operator==(const MNary& o) const {
  return chr == o.chr && lim_loc == o.lim_loc && grow == o.grow && sub_hide == o.sub_hide &&
         sup_hide == o.sup_hide && sub == o.sub && sup == o.sup && e == o.e;
}
bool MDelim::operator==(const MDelim& o) const {
  return beg == o.beg && end == o.end && sep == o.sep && grow == o.grow && shp_match == o.shp_match &&
         elems == o.elems;
}
bool MFunc::operator==(const MFunc& o) const { return name == o.name && e == o.e; }
bool MLim::operator==(const MLim& o) const { return upper == o.upper && e == o.e && lim == o.lim; }
bool MAcc::operator==(const MAcc& o) const { return chr == o.chr && e == o.e; }
bool MBar::operator==(const MBar& o) const { return top == o.top && e == o.e; }
bool MBorderBox::operator==(const MBorderBox& o) const { return hide == o.hide && strike == o.strike && e == o.e; }
bool MBoxed::operator==(const MBoxed& o) const { return e == o.e; }
bool MGroupChr::operator==(const MGroupChr& o) const { return chr == o.chr && top == o.top && e == o.e; }
bool MEqArr::operator==(const MEqArr& o) const { return rows == o.rows; }
bool MMatrix::operator==(const MMatrix& o) const { return rows == o.rows && col_jc == o.col_jc; }
bool MPhant::operator==(const MPhant& o) const {
  return show == o.show && zero_wid == o.zero_wid && zero_asc == o.zero_asc && zero_desc == o.zero_desc && e == o.e;
}

MNode mrun_from_char(char32_t c) {
  MRun r;
  uni::append(r.text, c);
  return MNode(std::move(r));
}
MNode mrun_text(std::string text) {
  MRun r;
  r.text = std::move(text);
  return MNode(std::move(r));
}

namespace {

// Calls f on each child list of a node, in order.
template <class N, class F> void for_each_child(N& node, F&& f) {
  std::visit(
      [&](auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, MFrac>) { f(n.num); f(n.den); }
        else if constexpr (std::is_same_v<T, MScript>) { f(n.base); f(n.sub); f(n.sup); }
        else if constexpr (std::is_same_v<T, MRad>) { f(n.deg); f(n.e); }
        else if constexpr (std::is_same_v<T, MNary>) { f(n.sub); f(n.sup); f(n.e); }
        else if constexpr (std::is_same_v<T, MDelim>) { for (auto& l : n.elems) f(l); }
        else if constexpr (std::is_same_v<T, MFunc>) { f(n.name); f(n.e); }
        else if constexpr (std::is_same_v<T, MLim>) { f(n.e); f(n.lim); }
        else if constexpr (std::is_same_v<T, MEqArr>) { for (auto& l : n.rows) f(l); }
        else if constexpr (std::is_same_v<T, MMatrix>) { for (auto& r : n.rows) for (auto& l : r) f(l); }
        else if constexpr (std::is_same_v<T, MRun>) {}
        else { f(n.e); }
      },
      node.base());
}

uint64_t sat_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

bool same_props(const MRun& a, const MRun& b) {
  return a.sty == b.sty && a.scr == b.scr && a.nor == b.nor && a.lit == b.lit && a.size == b.size &&
         a.color == b.color && a.font == b.font;
}

void merge_into(MList& out, MNode&& n) {
  if (auto* r = n.get_if<MRun>()) {
    if (!out.empty() && !r->brk) {
      if (auto* prev = out.back().get_if<MRun>(); prev && same_props(*prev, *r)) {
        prev->text += r->text;
        return;
      }
    }
    out.push_back(std::move(n));
    return;
  }
  for_each_child(n, [](MList& l) { l = math_merge_runs(std::move(l)); });
  out.push_back(std::move(n));
}

}  // namespace

bool math_depth_exceeds(const MNode& node) {
  std::vector<std::pair<const MNode*, uint32_t>> stack{{&node, 1}};
  while (!stack.empty()) {
    auto [n, level] = stack.back();
    stack.pop_back();
    if (level > kMathMaxDepth) return true;
    for_each_child(*n, [&](const MList& l) {
      for (const MNode& c : l) stack.emplace_back(&c, level + 1);
    });
  }
  return false;
}

void math_clip_depth(MList& list) {
  std::vector<std::pair<MList*, uint32_t>> work{{&list, 1}};
  while (!work.empty()) {
    auto [l, level] = work.back();
    work.pop_back();
    if (level > kMathMaxDepth) {
      l->clear();
      continue;
    }
    for (MNode& n : *l) for_each_child(n, [&, level = level](MList& c) { work.emplace_back(&c, level + 1); });
  }
}

bool math_list_exceeds_depth(const MList& list) {
  return std::any_of(list.begin(), list.end(), [](const MNode& n) { return math_depth_exceeds(n); });
}

MList math_merge_runs(const MList& list) { return math_merge_runs(MList(list)); }
MList math_merge_runs(MList&& list) {
  MList out;
  out.reserve(list.size());
  for (MNode& n : list) merge_into(out, std::move(n));
  return out;
}

uint64_t math_heap_size(const Math& math) {
  uint64_t total = math.omml.size();
  std::vector<const MNode*> work;
  for (const MNode& n : math.nodes) work.push_back(&n);
  while (!work.empty()) {
    const MNode* n = work.back();
    work.pop_back();
    uint64_t add = 0;
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, MRun>) add = 88 + v.text.size() + (v.font ? v.font->size() : 0);
          else if constexpr (std::is_same_v<T, MFrac> || std::is_same_v<T, MRad> || std::is_same_v<T, MFunc> ||
                             std::is_same_v<T, MLim>) add = 136;
          else if constexpr (std::is_same_v<T, MScript> || std::is_same_v<T, MNary>) add = 160;
          else if constexpr (std::is_same_v<T, MDelim>) add = sat_add(88, 24 * uint64_t{v.elems.size()});
          else if constexpr (std::is_same_v<T, MEqArr>) add = sat_add(88, 24 * uint64_t{v.rows.size()});
          else if constexpr (std::is_same_v<T, MMatrix>) {
            add = 88;
            for (const auto& r : v.rows) add = sat_add(add, 24 * uint64_t{r.size()});
          } else add = 112;
        },
        n->base());
    total = sat_add(total, add);
    for_each_child(*n, [&](const MList& l) {
      for (const MNode& c : l) work.push_back(&c);
    });
  }
  return total;
}

void math_visit_runs(const MList& list, void (*visit)(const MRun&, void*), void* ctx, uint32_t depth) {
  if (depth > 64) return;
  for (const MNode& n : list) {
    if (const auto* r = n.get_if<MRun>()) visit(*r, ctx);
    else for_each_child(n, [&](const MList& l) { math_visit_runs(l, visit, ctx, depth + 1); });
  }
}
void math_visit_runs_mut(MList& list, void (*visit)(MRun&, void*), void* ctx, uint32_t depth) {
  if (depth > 64) return;
  for (MNode& n : list) {
    if (auto* r = n.get_if<MRun>()) visit(*r, ctx);
    else for_each_child(n, [&](MList& l) { math_visit_runs_mut(l, visit, ctx, depth + 1); });
  }
}
void math_fill_color(MList& list, Rgb color) {
  math_visit_runs_mut(
      list, [](MRun& r, void* c) { if (!r.color) r.color = *static_cast<Rgb*>(c); }, &color);
}

std::optional<Rgb> Math::take_common_color() {
  struct State {
    bool any = false, same = true;
    std::optional<Rgb> color;
  } st;
  math_visit_runs(
      nodes,
      [](const MRun& r, void* p) {
        auto& s = *static_cast<State*>(p);
        if (!s.any) {
          s.any = true;
          s.color = r.color;
          if (!r.color) s.same = false;
        } else if (r.color != s.color) {
          s.same = false;
        }
      },
      &st);
  if (!st.any || !st.same || !st.color) return std::nullopt;
  math_visit_runs_mut(nodes, [](MRun& r, void*) { r.color.reset(); }, nullptr);
  return st.color;
}

bool has_number_mark(const MList& list) {
  for (const MNode& n : list)
    if (const auto* r = n.get_if<MRun>(); r && !r->nor && !r->lit && r->text.find('#') != std::string::npos)
      return true;
  return false;
}

namespace {
constexpr std::string_view kFunctionNames[] = {
      "arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg",    "cos",  "cosh", "cot",
      "coth",   "csc",    "csch",   "deg",    "det",    "dim",    "exp",    "gcd",  "hom",  "inf",
      "ker",    "lg",     "lim",    "liminf", "limsup", "ln",     "log",    "max",  "min",  "mod",
      "Pr",     "sec",    "sech",   "sin",    "sinh",   "sup",    "tan",    "tanh"};
}  // namespace

std::span<const std::string_view> math_function_names() { return kFunctionNames; }
bool is_math_function_name(std::string_view name) {
  return std::find(std::begin(kFunctionNames), std::end(kFunctionNames), name) != std::end(kFunctionNames);
}

}  // namespace loom::math
