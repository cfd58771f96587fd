// Inserting structures at the equation caret, and the equation-number wrap.

#include "equation_nodes.hpp"
#include "penloom/doc/equation_edit.hpp"

namespace penloom::doc::math_edit {

namespace lm = loom::math;

std::optional<std::vector<MathStep>> first_empty_slot(const MNode& node, uint32_t depth) {
  if (depth > kMaxTidyDepth) return std::nullopt;
  for (uint32_t s : nav_slots(node)) {
    const MList* list = child_list(node, s);
    if (!list) continue;
    if (list->empty()) return std::vector<MathStep>{{0, s}};
    for (std::size_t j = 0; j < list->size(); ++j) {
      auto inner = first_empty_slot((*list)[j], depth + 1);
      if (!inner) continue;
      std::vector<MathStep> out{{0, s}, {static_cast<uint32_t>(j), inner->front().child}};
      out.insert(out.end(), inner->begin() + 1, inner->end());
      return out;
    }
  }
  return std::nullopt;
}

MathPos insert_nodes(MList& root, const MathPos& caret, MList nodes) {
  const std::size_t inserted_len = list_char_len(nodes);
  const std::size_t count = nodes.size();
  MathPos p = normalize_pos(root, caret);
  MList* list = list_at_mut(root, p.path);
  if (!list) return caret;
  const std::size_t at = split_at_char(*list, p.off);
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(nodes.begin()),
               std::make_move_iterator(nodes.end()));
  for (std::size_t k = 0; k < count; ++k) {
    auto rel = first_empty_slot((*list)[at + k]);
    if (!rel) continue;
    MathPos out;
    out.path = p.path;
    out.path.push_back({static_cast<uint32_t>(at + k), rel->front().child});
    out.path.insert(out.path.end(), rel->begin() + 1, rel->end());
    return out;
  }
  p.off += inserted_len;
  return tidy_keeping_caret(root, p);
}

bool wrap_numbered_in_eqarr(MList& root) {
  if (!lm::has_number_mark(root)) return false;
  if (root.size() == 1 && root.front().get_if<lm::MEqArr>()) return false;
  lm::MEqArr arr;
  arr.rows.push_back(std::move(root));
  root.clear();
  root.push_back(MNode(std::move(arr)));
  return true;
}

}  // namespace penloom::doc::math_edit
