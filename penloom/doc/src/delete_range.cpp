// Deleting a range of one story: within a paragraph, across paragraphs (joining them) and
// across tables, keeping the surviving end of every content control that the range cuts.

#include <algorithm>
#include <map>

#include "control_markers.hpp"
#include "penloom/doc/control_locks.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::doc {

namespace {

bool is_control_marker(const InlineObject* o) {
  return o && (o->is<object::ControlStart>() || o->is<object::ControlEnd>());
}

// Whether the marker at (path, off) lies inside [s, e) with its three bytes.
bool marker_inside(const BlockPath& path, std::size_t off, const Pos& s, const Pos& e) {
  Pos at{s.story, path, off};
  Pos after{s.story, path, off + 3};
  return !(at < s) && !(e < after);
}

std::vector<std::size_t> offsets_for(const std::vector<Pos>& protected_markers, const BlockPath& path) {
  std::vector<std::size_t> out;
  for (const Pos& p : protected_markers)
    if (p.path == path) out.push_back(p.off);
  return out;
}

// The markers of controls that the range cuts in two: they must survive the deletion.
std::vector<Pos> protected_markers(const Document& doc, const Pos& s, const Pos& e) {
  std::vector<Pos> out;
  auto touched = doc.paragraphs_in_range(s, e);
  bool any = false;
  for (const BlockPath& path : touched)
    if (const Paragraph* p = doc.paragraph_at(s.story, path))
      for (const InlineObject& o : p->objects) any = any || is_control_marker(&o);
  if (!any) return out;

  auto spans = doc.content_controls(s.story);
  for (const ControlSpan& c : spans) {
    bool si = marker_inside(c.start.path, c.start.off, s, e);
    bool ei = marker_inside(c.end.path, c.end.off, s, e);
    if (si != ei) out.push_back(si ? c.start : c.end);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());

  // Markers that pair with a block-level marker of their list belong to no span: protect the
  // inline one of such a pair when the range takes only it.
  std::map<BlockPath, std::vector<std::pair<std::size_t, std::size_t>>> cache;
  auto half_inline = [&](const BlockPath& parent) -> const std::vector<std::pair<std::size_t, std::size_t>>& {
    auto it = cache.find(parent);
    if (it != cache.end()) return it->second;
    std::vector<std::pair<std::size_t, std::size_t>> found;
    BlockPath probe = parent;
    probe.push_back(0);
    if (const Blocks* list = doc.blocks_at(s.story, probe)) {
      auto markers = control_markers(*list);
      for (const MarkerPair& pr : pair_control_markers(markers).pairs) {
        const ControlMarker& a = markers[pr.start];
        const ControlMarker& b = markers[pr.end];
        if (a.is_inline != b.is_inline) {
          const ControlMarker& m = a.is_inline ? a : b;
          found.emplace_back(m.block, m.offset);
        }
      }
    }
    return cache.emplace(parent, std::move(found)).first->second;
  };
  auto is_span_end = [&](const BlockPath& path, std::size_t off) {
    for (const ControlSpan& c : spans)
      if ((c.start.path == path && c.start.off == off) || (c.end.path == path && c.end.off == off)) return true;
    return false;
  };
  for (const BlockPath& path : touched) {
    const Paragraph* p = doc.paragraph_at(s.story, path);
    if (!p) continue;
    std::size_t obj = 0;
    for (std::size_t off : p->marker_offsets()) {
      const InlineObject* o = obj < p->objects.size() ? &p->objects[obj] : nullptr;
      ++obj;
      if (!is_control_marker(o) || !marker_inside(path, off, s, e) || is_span_end(path, off)) continue;
      BlockPath parent(path.begin(), path.end() - 1);
      const auto& keep = half_inline(parent);
      if (std::find(keep.begin(), keep.end(), std::pair{static_cast<std::size_t>(path.back()), off}) != keep.end())
        out.push_back(Pos{s.story, path, off});
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

DocResult<Pos> Document::delete_range(const Pos& a, const Pos& b) {
  const Pos start = std::min(a, b);
  const Pos end = std::max(a, b);
  if (start == end) return start;
  if (!(start.story == end.story)) return loom::fail(DocError::other("range spans stories"));
  for (const Pos* p : {&start, &end}) {
    const Paragraph* para = paragraph_at(p->story, p->path);
    if (!para) return loom::fail(DocError::no_paragraph(fmt_block_path(p->path)));
    if (!para->is_boundary(p->off)) return loom::fail(DocError::bad_offset(p->off));
  }
  if (auto locked = check_control_locks(*this, start, end); !locked) return loom::fail(locked.error());
  const std::vector<Pos> prot = protected_markers(*this, start, end);
  const BlockPath& P = start.path;
  const BlockPath& Q = end.path;

  // One paragraph.
  if (P == Q) {
    auto p = paragraph_mut(start.story, P);
    if (!p) return loom::fail(p.error());
    auto keep = offsets_for(prot, P);
    if (auto r = (*p)->delete_range_keeping_markers(start.off, end.off, keep); !r) return loom::fail(r.error());
    return start;
  }

  BlockPath parentP(P.begin(), P.end() - 1), parentQ(Q.begin(), Q.end() - 1);
  if (parentP == parentQ) {
    // Paragraphs of one block list: join the head of the first to the tail of the last.
    uint32_t i = P.back(), k = Q.back();
    bool first_was_empty = paragraph_at(start.story, P)->text.empty();
    std::vector<std::pair<InlineObject, CharProps>> rescued;
    for (auto it = prot.begin(); it != prot.end();) {
      auto group_end = std::find_if(it, prot.end(), [&](const Pos& x) { return x.path != it->path; });
      if (it->path != P && it->path != Q) {
        if (const Paragraph* mid = paragraph_at(start.story, it->path)) {
          std::size_t obj = 0;
          for (std::size_t off : mid->marker_offsets()) {
            bool listed = std::any_of(it, group_end, [&](const Pos& x) { return x.off == off; });
            if (listed && obj < mid->objects.size()) rescued.emplace_back(mid->objects[obj], mid->props_at(off));
            ++obj;
          }
        }
      }
      it = group_end;
    }
    {
      auto p = paragraph_mut(start.story, P);
      if (!p) return loom::fail(p.error());
      auto keep = offsets_for(prot, P);
      if (auto r = (*p)->delete_range_keeping_markers(start.off, (*p)->text.size(), keep); !r) return loom::fail(r.error());
      for (auto& [obj, props] : rescued)
        if (auto r = (*p)->insert_object((*p)->text.size(), std::move(obj), props); !r) return loom::fail(r.error());
    }
    Paragraph last_copy;
    {
      auto q = paragraph_mut(start.story, Q);
      if (!q) return loom::fail(q.error());
      auto keep = offsets_for(prot, Q);
      if (auto r = (*q)->delete_range_keeping_markers(0, end.off, keep); !r) return loom::fail(r.error());
      last_copy = **q;
    }
    std::vector<SectionProps> collected;
    {
      auto list = blocks_mut(start.story, P);
      if (!list) return loom::fail(list.error());
      Blocks& l = **list;
      for (uint32_t j = i + 1; j < k && j < l.size(); ++j)
        if (const Paragraph* mid = l[j]->para(); mid && mid->section) collected.push_back(*mid->section);
      if (k > i && k < l.size()) l.erase(l.begin() + i + 1, l.begin() + k + 1);
    }
    Owned<SectionProps> carried = std::move(last_copy.section);
    last_copy.section.reset();
    Owned<SectionProps> old_section;
    {
      auto p = paragraph_mut(start.story, P);
      if (!p) return loom::fail(p.error());
      Paragraph& first = **p;
      if (first_was_empty) {
        first.props = last_copy.props;
        first.mark = last_copy.mark;
      }
      first.append(std::move(last_copy));
      old_section = std::move(first.section);
      first.section = std::move(carried);
    }
    // Only a join across section breaks has references to hand on; finding the section costs a
    // walk over the body, so it is skipped when there is nothing to fill.
    if (start.story.is_body() && P.size() == 1 && (!collected.empty() || old_section)) {
      SectionProps& sec = section_for_block_mut(i);
      for (auto it = collected.rbegin(); it != collected.rend(); ++it) sec.fill_headers_from(*it);
      if (old_section) sec.fill_headers_from(*old_section);
    }
    return start;
  }

  // The ends lie in different block lists: clear the text, then remove the tables wholly inside.
  bool end_at_par_end = false;
  if (const Paragraph* ep = paragraph_at(end.story, Q)) end_at_par_end = end.off == ep->text.size();
  auto touched = paragraphs_in_range(start, end);
  for (auto it = touched.rbegin(); it != touched.rend(); ++it) {
    if (!paragraph_at(start.story, *it)) continue;
    auto p = paragraph_mut(start.story, *it);
    if (!p) return loom::fail(p.error());
    std::size_t from = *it == P ? start.off : 0;
    std::size_t to = *it == Q ? end.off : (*p)->text.size();
    auto keep = offsets_for(prot, *it);
    if (auto r = (*p)->delete_range_keeping_markers(from, to, keep); !r) return loom::fail(r.error());
  }
  std::size_t shared = 0;
  while (shared < P.size() && shared < Q.size() && P[shared] == Q[shared]) ++shared;
  std::size_t d = shared / 3 * 3;
  if (d >= P.size() || d >= Q.size() || P[d] >= Q[d]) return start;
  uint32_t g = P[d], h = Q[d];
  BlockPath common(P.begin(), P.begin() + static_cast<std::ptrdiff_t>(d));
  BlockPath probe = common;
  probe.push_back(g);
  const Blocks* clist = blocks_at(start.story, probe);
  if (!clist) return start;
  uint32_t level = static_cast<uint32_t>(d / 3);
  auto edge_of = [&](uint32_t block, bool last) -> std::optional<BlockPath> {
    BlockPath prefix = common;
    std::vector<BlockPath> paths;
    Blocks one{(*clist)[block]};
    collect_paragraph_paths(one, prefix, paths, level);
    if (paths.empty()) return std::nullopt;
    BlockPath r = last ? paths.back() : paths.front();
    r[d] = block;  // the walk numbered the lone block 0
    return r;
  };
  bool start_whole = P.size() > d + 1 && start.off == 0 && !(*clist)[g]->holds_too_deep(level) &&
                     edge_of(g, false) == std::optional<BlockPath>(P);
  bool end_whole = Q.size() > d + 1 && !(*clist)[h]->holds_too_deep(level) && edge_of(h, true) == std::optional<BlockPath>(Q) &&
                   end_at_par_end;
  std::size_t lo = start_whole ? g : g + 1;
  std::size_t hi_excl = end_whole ? static_cast<std::size_t>(h) + 1 : h;
  std::size_t j = 0;
  {
    auto list = blocks_mut(start.story, probe);
    if (!list) return loom::fail(list.error());
    Blocks& l = **list;
    std::size_t top = std::min(hi_excl, l.size());
    for (std::size_t x = top; x-- > lo;) {
      if (l[x]->is_table()) {
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(x));
        ++j;
      }
    }
    if (j == 0) return start;
    if (l.empty() || l.back()->is_table()) l.push_back(share(Paragraph{}));
  }
  Pos ns = start;
  if (start_whole) {
    ns.path = common;
    ns.path.push_back(g);
    ns.off = 0;
  }
  Pos ne{start.story, common, 0};
  std::size_t he = end_whole ? static_cast<std::size_t>(h) + 1 : h;
  ne.path.push_back(static_cast<uint32_t>(he >= j ? he - j : 0));
  if (ns.path.size() == d + 1 && paragraph_at(ns.story, ns.path) && paragraph_at(ne.story, ne.path) &&
      ns.path.size() == ne.path.size() && !(ne.path < ns.path))
    return delete_range(ns, ne);
  if (paragraph_at(ns.story, ns.path)) return ns;
  return clamp_pos(ns);
}

}  // namespace penloom::doc
