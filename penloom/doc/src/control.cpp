// Content controls: markers, pairing, spans, and the operations on controls at positions.

#include <algorithm>

#include "control_markers.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::doc {

std::vector<ControlMarker> control_markers(const Blocks& list) {
  std::vector<ControlMarker> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (const Table* t = list[i]->table()) {
      for (std::size_t k = 0; k < t->controls.open.size(); ++k) out.push_back({i, k, true, false});
      uint32_t ends = std::min<uint32_t>(t->controls.close, 10000);
      for (uint32_t k = 0; k < ends; ++k) out.push_back({i, k, false, false});
      continue;
    }
    const Paragraph& p = *list[i]->para();
    std::size_t obj = 0;
    for (std::size_t off : p.marker_offsets()) {
      if (obj < p.objects.size()) {
        const InlineObject& o = p.objects[obj];
        if (o.is<object::ControlStart>()) out.push_back({i, off, true, true});
        if (o.is<object::ControlEnd>()) out.push_back({i, off, false, true});
      }
      ++obj;
    }
  }
  return out;
}

MarkerPairing pair_control_markers(const std::vector<ControlMarker>& markers) {
  MarkerPairing r;
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    if (markers[i].start) {
      open.push_back(i);
    } else if (open.empty()) {
      r.unpaired.push_back(i);
    } else {
      r.pairs.push_back({open.back(), i, open.size() - 1});
      open.pop_back();
    }
  }
  r.unpaired.insert(r.unpaired.end(), open.begin(), open.end());
  std::sort(r.unpaired.begin(), r.unpaired.end());
  return r;
}

void control_spans(const StoryRef& story, const Blocks& list, BlockPath& prefix, uint32_t depth,
                   std::vector<ControlSpan>& out) {
  if (depth > kMaxWalkDepth) return;
  auto markers = control_markers(list);
  auto pairing = pair_control_markers(markers);
  std::sort(pairing.pairs.begin(), pairing.pairs.end(),
            [](const MarkerPair& a, const MarkerPair& b) { return a.start < b.start; });
  for (const MarkerPair& pr : pairing.pairs) {
    const ControlMarker& s = markers[pr.start];
    const ControlMarker& e = markers[pr.end];
    if (!s.is_inline || !e.is_inline) continue;
    const Paragraph& p = *list[s.block]->para();
    const InlineObject* o = p.object_at(s.offset);
    if (!o) continue;
    BlockPath sp = prefix, ep = prefix;
    sp.push_back(static_cast<uint32_t>(s.block));
    ep.push_back(static_cast<uint32_t>(e.block));
    out.push_back(ControlSpan{*o->get<object::ControlStart>()->control, Pos{story, sp, s.offset}, Pos{story, ep, e.offset}});
  }
  for (uint32_t i = 0; i < list.size(); ++i) {
    const Table* t = list[i]->table();
    if (!t) continue;
    for (uint32_t r = 0; r < t->rows.size(); ++r)
      for (uint32_t c = 0; c < t->rows[r].cells.size(); ++c) {
        prefix.insert(prefix.end(), {i, r, c});
        control_spans(story, t->rows[r].cells[c].blocks, prefix, depth + 1, out);
        prefix.resize(prefix.size() - 3);
      }
  }
}

std::vector<ControlSpan> Document::content_controls(const StoryRef& story) const {
  std::vector<ControlSpan> out;
  if (const Blocks* list = story_blocks(story)) {
    BlockPath prefix;
    control_spans(story, *list, prefix, 0, out);
  }
  return out;
}

namespace {
bool has_control_marker(const Paragraph& p, bool starts_only) {
  return std::any_of(p.objects.begin(), p.objects.end(), [&](const InlineObject& o) {
    return o.is<object::ControlStart>() || (!starts_only && o.is<object::ControlEnd>());
  });
}
}  // namespace

std::optional<ControlSpan> Document::control_at(const Pos& pos) const {
  const Paragraph* p = paragraph_at(pos.story, pos.path);
  if (!p) return std::nullopt;
  if (!has_control_marker(*p, false)) {
    // A block-level control around the paragraph starts elsewhere in the story; the chunks' facts
    // answer whether any starts at all without a walk over the story.
    const Blocks* list = story_blocks(pos.story);
    if (!list || !(list->facts() & kHasControl)) return std::nullopt;
  }
  std::vector<ControlSpan> ranges = content_controls(pos.story);
  std::size_t rest = 0;
  std::optional<ControlSpan> first = first_control_containing(ranges, pos, rest);
  if (!first) return std::nullopt;
  return innermost_control_containing(std::move(*first), ranges, rest, pos);
}

ContentControl* Document::control_mut_at(const Pos& pos) {
  auto p = paragraph_mut(pos.story, pos.path);
  if (!p) return nullptr;
  (*p)->renew_stamp();
  InlineObject* o = (*p)->object_at_mut(pos.off);
  if (!o) return nullptr;
  auto* cs = o->get<object::ControlStart>();
  return cs ? cs->control.get() : nullptr;
}

std::string Document::control_text(const ControlSpan& span) const {
  Pos from{span.start.story, span.start.path, span.start.off + 3};
  const Pos& to = span.end;
  std::string out;
  for (const BlockPath& path : paragraphs_in_range(from, to)) {
    const Paragraph* p = paragraph_at(from.story, path);
    if (!p) continue;
    if (!out.empty()) out += '\n';
    std::size_t s = path == from.path ? from.off : 0;
    std::size_t e = path == to.path ? to.off : p->text.size();
    if (e <= s || !p->is_boundary(s) || !p->is_boundary(e)) continue;
    out += p->excerpt(s, e, true).display_text();
  }
  return out;
}

Pos Document::caret_into_block_controls(const Pos& pos) const {
  const Paragraph* p = paragraph_at(pos.story, pos.path);
  if (!p) return pos;
  auto block_start_at = [&](std::size_t off) {
    const InlineObject* o = p->object_at(off);
    auto* cs = o ? o->get<object::ControlStart>() : nullptr;
    return cs && cs->control->block;
  };
  std::size_t off = pos.off;
  bool all_before = off % 3 == 0;
  for (std::size_t k = 0; all_before && k < off; k += 3) all_before = block_start_at(k);
  if (all_before && block_start_at(off)) {
    while (block_start_at(off)) off += 3;
    return Pos{pos.story, pos.path, off};
  }
  auto end_at = [&](std::size_t at) {
    const InlineObject* o = p->object_at(at);
    return o && o->is<object::ControlEnd>();
  };
  if (off > 2 && off == p->text.size() && end_at(off - 3)) {
    std::vector<std::size_t> ends;
    for (const ControlSpan& s : content_controls(pos.story))
      if (s.end.path == pos.path && s.control.block) ends.push_back(s.end.off);
    while (off > 2 && end_at(off - 3) && std::find(ends.begin(), ends.end(), off - 3) != ends.end()) off -= 3;
    return Pos{pos.story, pos.path, off};
  }
  return pos;
}

std::size_t Document::remove_control_markers(const StoryRef& story,
                                             std::vector<std::pair<BlockPath, std::size_t>> inline_markers,
                                             std::vector<TableMarker> table_markers) {
  std::size_t removed = 0;
  std::sort(inline_markers.begin(), inline_markers.end());
  for (auto it = inline_markers.rbegin(); it != inline_markers.rend(); ++it) {
    auto p = paragraph_mut(story, it->first);
    if (p && (*p)->delete_range(it->second, it->second + 3)) ++removed;
  }
  std::sort(table_markers.begin(), table_markers.end(), [](const TableMarker& a, const TableMarker& b) {
    if (a.path != b.path) return a.path > b.path;
    return a.index > b.index;
  });
  for (const TableMarker& m : table_markers) {
    auto t = table_mut(story, m.path);
    if (!t) continue;
    ControlWrap& w = (*t)->controls;
    if (m.start) {
      if (m.index < w.open.size()) {
        w.open.erase(w.open.begin() + static_cast<std::ptrdiff_t>(m.index));
        ++removed;
      }
    } else if (w.close > 0) {
      --w.close;
      ++removed;
    }
  }
  return removed;
}

}  // namespace penloom::doc
