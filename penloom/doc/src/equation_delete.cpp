// Backspace and Delete in equations.

#include <algorithm>

#include "equation_nodes.hpp"
#include "penloom/doc/equation_edit.hpp"

namespace penloom::doc::math_edit {

namespace {

// Removes character `inner` of the run at `index`.
void erase_char(MList& list, std::size_t index, std::size_t inner) {
  auto& text = list[index].get_if<MRun>()->text;
  const std::size_t a = char_to_byte(text, inner);
  const std::size_t b = char_to_byte(text, inner + 1);
  text.erase(a, b - a);
}

// Replaces node `index` by the contents of its visible slots (none for an empty structure).
void dissolve(MList& list, std::size_t index) {
  MList contents = take_visible_contents(list[index]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(contents.begin()),
              std::make_move_iterator(contents.end()));
}

MathPos finish(MList& root, const MathPos& p) { return tidy_keeping_caret(root, p); }

}  // namespace

MathPos delete_backward(MList& root, const MathPos& caret) {
  MathPos p = normalize_pos(root, caret);
  MList* list = list_at_mut(root, p.path);
  if (!list) return p;
  if (p.off > 0) {
    const ListLoc loc = locate(*list, p.off - 1);
    MNode& node = (*list)[loc.index];
    if (is_run(node)) {
      erase_char(*list, loc.index, loc.inner);
      p.off -= 1;
      return finish(root, p);
    }
    if (!is_empty_structure(node)) {
      const uint32_t last = nav_slots(node).back();  // a structure with content has a visible slot
      p.path.push_back({static_cast<uint32_t>(loc.index), last});
      p.off = list_char_len(*child_list(node, last));
      return p;
    }
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(loc.index));
    p.off -= 1;
    return finish(root, p);
  }
  if (p.path.empty()) return p;
  const PathNode at = last_step_node(root, p.path);
  if (!at.node) return p;
  const MathStep step = p.path.back();
  const auto slots = nav_slots(*at.node);
  const bool first_slot = !slots.empty() && slots.front() == step.child;
  if (!is_empty_structure(*at.node) && !first_slot) {
    auto it = std::find(slots.begin(), slots.end(), step.child);
    if (it != slots.end()) {
      p.path.back().child = *(it - 1);
      p.off = list_char_len(*child_list(*at.node, *(it - 1)));
    } else {
      p.path.pop_back();
      p.off = offset_of_index(*at.parent, step.node);
    }
    return p;
  }
  p.path.pop_back();
  p.off = offset_of_index(*at.parent, step.node);
  dissolve(*at.parent, step.node);
  return finish(root, p);
}

MathPos delete_forward(MList& root, const MathPos& caret) {
  MathPos p = normalize_pos(root, caret);
  MList* list = list_at_mut(root, p.path);
  if (!list) return p;
  if (p.off < list_char_len(*list)) {
    const ListLoc loc = locate(*list, p.off);
    MNode& node = (*list)[loc.index];
    if (is_run(node)) {
      erase_char(*list, loc.index, loc.inner);
      return finish(root, p);
    }
    if (!is_empty_structure(node)) {
      p.path.push_back({static_cast<uint32_t>(loc.index), nav_slots(node).front()});
      p.off = 0;
      return p;
    }
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(loc.index));
    return finish(root, p);
  }
  if (p.path.empty()) return p;
  const PathNode at = last_step_node(root, p.path);
  if (!at.node) return p;
  const MathStep step = p.path.back();
  if (!is_empty_structure(*at.node)) {
    const auto slots = nav_slots(*at.node);
    auto it = std::find(slots.begin(), slots.end(), step.child);
    if (it != slots.end() && it + 1 != slots.end()) {
      p.path.back().child = *(it + 1);
      p.off = 0;
    } else {
      p.path.pop_back();
      p.off = offset_of_index(*at.parent, step.node) + 1;
    }
    return p;
  }
  p.path.pop_back();
  p.off = offset_of_index(*at.parent, step.node);
  at.parent->erase(at.parent->begin() + step.node);
  return finish(root, p);
}

}  // namespace penloom::doc::math_edit
