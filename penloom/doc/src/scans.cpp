// Marker scans: complex fields, the caret past field ends, and editable ranges.

#include <algorithm>
#include <map>

#include "loom/base/saturating.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::doc {

void collect_field_ranges(const StoryRef& story, const Blocks& blocks, BlockPath& path, uint32_t depth,
                          std::vector<FieldSpan>& out) {
  if (depth > kMaxWalkDepth) return;
  // One stack per block list: a field never spans a cell boundary.
  std::vector<FieldSpan> open;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    path.push_back(static_cast<uint32_t>(i));
    const Block& b = *blocks[i];
    if (const Table* t = b.table()) {
      for (std::size_t r = 0; r < t->rows.size(); ++r)
        for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
          path.push_back(static_cast<uint32_t>(r));
          path.push_back(static_cast<uint32_t>(c));
          collect_field_ranges(story, t->rows[r].cells[c].blocks, path, depth + 1, out);
          path.pop_back();
          path.pop_back();
        }
    } else {
      const Paragraph& p = *b.para();
      std::vector<std::size_t> marks = p.marker_offsets();
      for (std::size_t k = 0; k < marks.size() && k < p.objects.size(); ++k) {
        if (const auto* s = p.objects[k].get<object::FieldStart>()) {
          open.push_back(FieldSpan{s->instr, s->locked, Pos{story, path, marks[k]}, {}, 0});
        } else if (p.objects[k].is<object::FieldEnd>() && !open.empty()) {
          FieldSpan f = std::move(open.back());
          open.pop_back();
          f.end = Pos{story, path, marks[k]};
          f.level = static_cast<uint32_t>(open.size());
          out.push_back(std::move(f));
        }
      }
    }
    path.pop_back();
  }
}

std::vector<FieldSpan> field_ranges(const StoryRef& story, const Blocks& blocks) {
  std::vector<FieldSpan> out;
  BlockPath path;
  collect_field_ranges(story, blocks, path, 0, out);
  std::stable_sort(out.begin(), out.end(), [](const FieldSpan& a, const FieldSpan& b) { return a.start < b.start; });
  return out;
}

std::vector<FieldSpan> Document::complex_fields(const StoryRef& story) const {
  const Blocks* blocks = story_blocks(story);
  return blocks ? field_ranges(story, *blocks) : std::vector<FieldSpan>{};
}

Pos Document::pos_past_field_ends(const Pos& pos) const {
  const Paragraph* p = paragraph_at(pos.story, pos.path);
  if (!p) return pos;
  Pos out = pos;
  std::vector<std::size_t> marks = p->marker_offsets();
  std::size_t k = 0;
  while (k < marks.size() && marks[k] < out.off) ++k;
  while (k < marks.size() && k < p->objects.size() && marks[k] == out.off && p->objects[k].is<object::FieldEnd>()) {
    out.off += kObjectMark.size();
    ++k;
  }
  return out;
}

std::vector<PermRange> Document::permission_ranges() const {
  std::vector<PermRange> out;
  std::vector<StoryRef> stories{StoryRef::body()};
  for (const auto& [id, part] : parts) stories.push_back(StoryRef::part(id));
  for (const StoryRef& story : stories) {
    std::map<uint32_t, std::vector<std::size_t>> open;  // id -> indexes into `out`
    for (const BlockPath& path : paragraph_paths(story)) {
      const Paragraph* p = paragraph_at(story, path);
      if (!p) continue;
      std::vector<std::size_t> marks = p->marker_offsets();
      for (std::size_t k = 0; k < marks.size() && k < p->objects.size(); ++k) {
        if (const auto* s = p->objects[k].get<object::PermStart>()) {
          open[s->id].push_back(out.size());
          out.push_back(PermRange{s->editor, s->group, s->id, Pos{story, path, marks[k] + kObjectMark.size()}, {}});
        } else if (const auto* e = p->objects[k].get<object::PermEnd>()) {
          auto it = open.find(e->id);
          if (it == open.end() || it->second.empty()) continue;
          out[it->second.back()].end = Pos{story, path, marks[k]};
          it->second.pop_back();
        }
      }
    }
    // Ranges left open run to the end of their own story, never into the next.
    for (auto& [id, stack] : open)
      for (std::size_t i : stack) out[i].end = story_end(story);
  }
  return out;
}

}  // namespace penloom::doc
