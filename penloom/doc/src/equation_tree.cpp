// Tree operations every equation edit shares: tidying, splitting at a caret offset, the memory
// footprint; and reaching an equation's tree through a document.

#include <cmath>
#include <limits>

#include "equation_nodes.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/doc/equation_edit.hpp"

namespace penloom::doc::math_edit {

namespace lm = loom::math;

bool same_formatting(const MRun& a, const MRun& b) {
  // A NaN size equals nothing, so runs carrying one never merge.
  const bool size_eq = (!a.size && !b.size) || (a.size && b.size && *a.size == *b.size);
  return a.sty == b.sty && a.scr == b.scr && a.nor == b.nor && a.lit == b.lit && size_eq && a.color == b.color &&
         a.font == b.font;
}

namespace {

// Calls f on each child list of a node, in the order of the node's fields.
template <class N, class F> void for_each_child(N& node, F&& f) {
  std::visit(
      [&](auto& n) {
        using T = std::remove_cvref_t<decltype(n)>;
        if constexpr (std::is_same_v<T, lm::MFrac>) { f(n.num); f(n.den); }
        else if constexpr (std::is_same_v<T, lm::MScript>) { f(n.base); f(n.sub); f(n.sup); }
        else if constexpr (std::is_same_v<T, lm::MRad>) { f(n.deg); f(n.e); }
        else if constexpr (std::is_same_v<T, lm::MNary>) { f(n.sub); f(n.sup); f(n.e); }
        else if constexpr (std::is_same_v<T, lm::MDelim>) { for (auto& l : n.elems) f(l); }
        else if constexpr (std::is_same_v<T, lm::MFunc>) { f(n.name); f(n.e); }
        else if constexpr (std::is_same_v<T, lm::MLim>) { f(n.e); f(n.lim); }
        else if constexpr (std::is_same_v<T, lm::MEqArr>) { for (auto& l : n.rows) f(l); }
        else if constexpr (std::is_same_v<T, lm::MMatrix>) { for (auto& r : n.rows) for (auto& l : r) f(l); }
        else if constexpr (std::is_same_v<T, lm::MRun>) {}
        else { f(n.e); }
      },
      node.base());
}

void tidy(MList& list, uint32_t depth, bool drop_empty) {
  if (depth > kMaxTidyDepth) return;
  MList out;
  out.reserve(list.size());
  for (MNode& n : list) {
    if (auto* r = n.get_if<MRun>()) {
      if (drop_empty && r->text.empty()) continue;
      if (!out.empty())
        if (auto* prev = out.back().get_if<MRun>(); prev && same_formatting(*prev, *r)) {
          prev->text += r->text;
          continue;
        }
    }
    out.push_back(std::move(n));
  }
  list = std::move(out);
  for (MNode& n : list) for_each_child(n, [&](MList& l) { tidy(l, depth + 1, drop_empty); });
}

uint64_t sat_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

}  // namespace

void tidy_nodes(MList& list, uint32_t depth) { tidy(list, depth, true); }

MList merge_equal_runs(MList list) {
  tidy(list, 0, false);
  return list;
}

MathPos tidy_keeping_caret(MList& root, const MathPos& caret) {
  // Tidying merges and drops runs only, so every structure keeps its character offset in its
  // list while its index may shift: the path is carried over by offsets.
  std::vector<std::size_t> offsets;
  const MList* list = &root;
  for (std::size_t i = 0; i < caret.path.size() && i < kMaxCaretSteps; ++i) {
    const MathStep st = caret.path[i];
    const MList* child = st.node < list->size() ? child_list((*list)[st.node], st.child) : nullptr;
    if (!child) break;
    offsets.push_back(offset_of_index(*list, st.node));
    list = child;
  }
  tidy_nodes(root);
  MathPos out;
  out.off = caret.off;
  list = &root;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const ListLoc loc = locate(*list, offsets[i]);
    const MList* child = loc.index < list->size() && loc.inner == 0 ? child_list((*list)[loc.index], caret.path[i].child)
                                                                    : nullptr;
    if (!child) break;
    out.path.push_back({static_cast<uint32_t>(loc.index), caret.path[i].child});
    list = child;
  }
  if (out.path.size() < caret.path.size()) out.off = list_char_len(*list);
  return normalize_pos(root, out);
}

std::size_t split_at_char(MList& list, std::size_t off) {
  const ListLoc loc = locate(list, off);
  if (loc.inner == 0) return loc.index;
  auto& run = *list[loc.index].get_if<MRun>();  // only runs are longer than one character
  MRun tail = run;
  const std::size_t cut = char_to_byte(run.text, loc.inner);
  tail.text = run.text.substr(cut);
  run.text.resize(cut);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(loc.index) + 1, MNode(std::move(tail)));
  return loc.index + 1;
}

uint64_t math_footprint(const Math& math) {
  uint64_t total = math.omml.size();
  std::vector<const MNode*> work;
  for (const MNode& n : math.nodes) work.push_back(&n);
  while (!work.empty()) {
    const MNode& n = *work.back();
    work.pop_back();
    total = sat_add(total, sizeof(MNode));
    if (const auto* r = n.get_if<MRun>()) {
      total = sat_add(total, r->text.size());
      if (r->font) total = sat_add(total, r->font->size());
      continue;
    }
    for_each_child(n, [&](const MList& l) {
      total = sat_add(total, sizeof(MList));
      for (const MNode& c : l) work.push_back(&c);
    });
  }
  return total;
}

}  // namespace penloom::doc::math_edit

namespace penloom::doc {

DocResult<loom::math::Math*> equation_math_mut(Document& doc, const Pos& at) {
  const Paragraph* seen = doc.paragraph_at(at.story, at.path);
  if (!seen) return loom::fail(DocError::no_paragraph(fmt_block_path(at.path)));
  const InlineObject* obj = seen->object_at(at.off);
  if (!obj || !obj->is<object::Equation>())
    return loom::fail(DocError::other("no equation at offset " + std::to_string(at.off)));
  auto para = doc.paragraph_mut(at.story, at.path);
  if (!para) return loom::fail(para.error());
  auto* eq = (*para)->object_at_mut(at.off)->get<object::Equation>();
  eq->math.omml.clear();
  (*para)->renew_stamp();
  return &eq->math;
}

}  // namespace penloom::doc
