// Walks over the references between stories: the stories a reader sees, linked text boxes,
// where a text box is anchored, and visits that descend into text boxes.

#include <algorithm>
#include <cmath>
#include <set>

#include "penloom/doc/document.hpp"

namespace penloom::doc {

bool DescentPath::enter(uint32_t id) {
  if (std::find(ids.begin(), ids.end(), id) != ids.end() || ids.size() >= 4) return false;
  if (!ids.empty() && nested >= 64) return false;
  nested = ids.empty() ? 0 : nested + 1;
  ids.push_back(id);
  return true;
}

std::vector<StoryRef> Document::stories_in_use() const {
  std::set<uint32_t> continuation;
  for (const auto& chain : text_box_chains())
    for (std::size_t i = 1; i < chain.size(); ++i) continuation.insert(chain[i]);
  StoryVisitor in_use = [&](const InlineObject& o) {
    std::vector<std::pair<uint32_t, std::vector<PartKind>>> out;
    if (auto* n = o.get<object::NoteRef>()) {
      out.push_back({n->id, {PartKind::footnote, PartKind::endnote}});
      return out;
    }
    for (uint32_t id : o.story_ids())
      if (!continuation.contains(id)) out.push_back({id, {PartKind::textBox}});
    return out;
  };
  auto r1 = reachable_stories({StoryRef::body()}, in_use);

  std::vector<StoryRef> headers;
  auto add = [&](const std::optional<uint32_t>& id) {
    if (!id) return;
    auto it = parts.find(*id);
    if (it == parts.end() || (it->second.kind != PartKind::header && it->second.kind != PartKind::footer)) return;
    StoryRef s = StoryRef::part(*id);
    if (std::find(headers.begin(), headers.end(), s) == headers.end()) headers.push_back(s);
  };
  HeaderSet h, f;  // the references in force: a section inherits what it does not set
  auto inherit = [](HeaderSet& cur, const HeaderSet& s) {
    if (s.default_) cur.default_ = s.default_;
    if (s.first) cur.first = s.first;
    if (s.even) cur.even = s.even;
  };
  for (const auto& [index, sec] : section_ends()) {
    (void)index;
    inherit(h, sec.headers);
    inherit(f, sec.footers);
    for (const HeaderSet* set : {&h, &f}) {
      add(sec.titlePage ? set->first : set->default_);
      if (settings.evenOddHeaders) add(set->even);
      if (sec.titlePage) add(set->default_);
    }
  }
  auto r2 = reachable_stories(headers, in_use);
  for (const StoryRef& s : r2)
    if (std::find(r1.begin(), r1.end(), s) == r1.end()) r1.push_back(s);
  return r1;
}

std::optional<std::vector<uint32_t>> Document::text_box_chain_of(uint32_t id) const {
  for (auto& chain : text_box_chains())
    if (std::find(chain.begin(), chain.end(), id) != chain.end()) return chain;
  return std::nullopt;
}

std::optional<Pos> Document::text_box_anchor(uint32_t box) const {
  std::vector<StoryRef> stories{StoryRef::body()};
  for (const auto& [id, part] : parts)
    if (id != box) stories.push_back(StoryRef::part(id));
  for (const StoryRef& s : stories) {
    for (const BlockPath& path : paragraph_paths(s)) {
      const Paragraph& p = *paragraph_at(s, path);
      std::size_t k = 0;
      for (std::size_t off : p.marker_offsets()) {
        if (k < p.objects.size()) {
          auto ids = p.objects[k].story_ids();
          if (std::find(ids.begin(), ids.end(), box) != ids.end()) return Pos{s, path, off + 3};
        }
        ++k;
      }
    }
  }
  return std::nullopt;
}

namespace {
template <class F> void each_paragraph(const Blocks& list, F&& f) {
  for (const SharedBlock& b : list) b->for_each_paragraph(f);
}
}  // namespace

std::vector<uint32_t> Document::notes_in_text_box(uint32_t box) const {
  std::vector<uint32_t> out;
  auto it = parts.find(box);
  if (it == parts.end() || it->second.kind != PartKind::textBox) return out;
  DescentPath path;
  path.enter(box);
  std::function<void(const Part&)> visit = [&](const Part& part) {
    each_paragraph(part.blocks, [&](const Paragraph& p) {
      for (const InlineObject& o : p.objects) {
        if (auto* n = o.get<object::NoteRef>()) out.push_back(n->id);
        for (uint32_t id : o.story_ids()) {
          auto inner = parts.find(id);
          if (inner == parts.end() || inner->second.kind != PartKind::textBox || !path.enter(id)) continue;
          visit(inner->second);
          path.leave();
        }
      }
    });
  };
  visit(it->second);
  return out;
}

void Document::for_each_object_deep(
    const std::function<bool(std::size_t, const Paragraph&, std::size_t)>& f) const {
  DescentPath path;
  std::function<void(const Blocks&, std::size_t)> visit = [&](const Blocks& list, std::size_t top) {
    each_paragraph(list, [&](const Paragraph& p) {
      for (std::size_t k = 0; k < p.objects.size(); ++k) {
        if (!f(top, p, k)) continue;
        for (uint32_t id : p.objects[k].story_ids()) {
          auto inner = parts.find(id);
          if (inner == parts.end() || inner->second.kind != PartKind::textBox || !path.enter(id)) continue;
          visit(inner->second.blocks, top);
          path.leave();
        }
      }
    });
  };
  for (std::size_t i = 0; i < body.size(); ++i) {
    Blocks one{body[i]};
    visit(one, i);
  }
}

}  // namespace penloom::doc

namespace penloom::doc {

namespace {
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.f; }
}  // namespace

std::vector<std::pair<float, float>> group_member_sizes(const object::Group& g, float w, float h) {
  float W = finite_or_zero(w), H = finite_or_zero(h);
  float sx = std::isfinite(g.ch_w) && g.ch_w > 0 ? W / g.ch_w : 1.f;
  float sy = std::isfinite(g.ch_h) && g.ch_h > 0 ? H / g.ch_h : 1.f;
  std::vector<std::pair<float, float>> out;
  std::size_t n = std::min<std::size_t>(g.children.size(), 1000);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const InlineObject& o = g.children[i].obj;
    float mw = 0, mh = 0;
    if (auto* im = o.get<object::Image>()) {
      mw = im->w;
      mh = im->h;
    } else if (auto* gr = o.get<object::Graphic>()) {
      mw = gr->w;
      mh = gr->h;
    } else if (auto* sh = o.get<object::Shape>()) {
      mw = sh->w;
      mh = sh->h;
    } else {
      out.emplace_back(-1.f, -1.f);  // no frame for this member
      continue;
    }
    out.emplace_back(std::clamp(sx * finite_or_zero(mw), 0.f, 15840.f), std::clamp(sy * finite_or_zero(mh), 0.f, 15840.f));
  }
  return out;
}

std::map<uint32_t, std::pair<float, float>> Document::text_box_frame_sizes(const std::set<uint32_t>& ids) const {
  std::map<uint32_t, std::pair<float, float>> out;
  auto visit = [&](const Blocks& list) {
    each_paragraph(list, [&](const Paragraph& p) {
      for (const InlineObject& o : p.objects) {
        if (auto* s = o.get<object::Shape>()) {
          if (s->story && ids.contains(*s->story)) out.try_emplace(*s->story, s->w, s->h);
        } else if (auto* g = o.get<object::Group>()) {
          auto sizes = group_member_sizes(*g, g->w, g->h);
          for (std::size_t i = 0; i < sizes.size(); ++i) {
            auto* member = g->children[i].obj.get<object::Shape>();
            if (member && member->story && ids.contains(*member->story)) out.try_emplace(*member->story, sizes[i]);
          }
        }
      }
    });
  };
  visit(body);
  for (const auto& [id, part] : parts) visit(part.blocks);
  return out;
}

}  // namespace penloom::doc
