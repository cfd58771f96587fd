// Where placed objects are drawn: one object on any page, and the index of all placements.

#include <algorithm>

#include "penloom/layout/query_position.hpp"

namespace penloom::layout {

namespace {

bool same_anchor(const item::Object& o, const doc::Pos& a) {
  return o.story == a.story && o.path == a.path && o.anchor_offset == a.off;
}

// The page's placement items: the body from its last item, then the header and footer items,
// each from the last.
template <class F> void walk_placements(const LaidOutPage& page, F&& f) {
  for (const auto* list : {&page.items, &page.header_items, &page.footer_items})
    for (auto it = list->rbegin(); it != list->rend(); ++it)
      if (const auto* o = it->template get<item::Object>())
        if (!f(*o)) return;
}

std::optional<ObjectPlacement> on_page(const LaidOutDocument& d, uint64_t page, const doc::Pos& anchor) {
  std::optional<ObjectPlacement> found;
  walk_placements(d.pages[page], [&](const item::Object& o) {
    if (!same_anchor(o, anchor)) return true;
    found = ObjectPlacement{o, page};
    return false;
  });
  return found;
}

}  // namespace

std::optional<ObjectPlacement> layout_find_object_any_page(const LaidOutDocument& d, const doc::Pos& anchor,
                                                           uint64_t preferred_page) {
  if (preferred_page < d.pages.size())
    if (auto p = on_page(d, preferred_page, anchor)) return p;
  for (uint64_t page = 0; page < d.pages.size(); ++page) {
    if (page == preferred_page) continue;
    if (auto p = on_page(d, page, anchor)) return p;
  }
  return std::nullopt;
}

std::size_t ObjectIndex::AnchorHash::operator()(const doc::Pos& p) const noexcept {
  std::size_t h = p.story.is_body() ? 0 : (std::size_t{1} << 32 | p.story.id);
  for (uint32_t v : p.path) h = h * 1000003u ^ v;
  return h * 31 + p.off;
}

ObjectIndex layout_object_index(const LaidOutDocument& d) {
  ObjectIndex index;
  for (uint64_t page = 0; page < d.pages.size(); ++page)
    walk_placements(d.pages[page], [&](const item::Object& o) {
      doc::Pos key;
      key.story = o.story;
      key.path = o.path;
      key.off = o.anchor_offset;
      auto& list = index.entries_[key];
      if (list.empty() || list.back().page != page) list.push_back({o, page});
      return true;
    });
  return index;
}

const ObjectPlacement* ObjectIndex::placement(const doc::Pos& anchor, uint64_t page) const {
  auto it = entries_.find(anchor);
  if (it == entries_.end() || it->second.empty()) return nullptr;
  const auto& list = it->second;
  auto after = std::upper_bound(list.begin(), list.end(), page,
                                [](uint64_t p, const ObjectPlacement& e) { return p < e.page; });
  if (after != list.begin() && std::prev(after)->page == page) return &*std::prev(after);
  return &list.front();
}

}  // namespace penloom::layout
