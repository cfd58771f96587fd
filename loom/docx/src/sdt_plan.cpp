// The content control placement planner.
#include "loom/docx/sdt_plan.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace loom::docx {

namespace wm = wordmodel;

namespace {

enum class MarkerKind : uint8_t { TableStart, InlineStart, InlineEnd, TableEnd };

struct Marker {
  MarkerKind kind;
  std::size_t block = 0;
  std::size_t offset = 0;  // of the U+FFFC, for inline markers
  const wm::ContentControl* control = nullptr;
};

struct Pair {
  std::size_t start = 0, end = 0;  // marker numbers
  std::size_t start_block = 0, end_block = 0;
  bool block_level = false;
  std::optional<std::size_t> parent;  // pair index in sorted order
};

// Byte offsets of the paragraph's object markers, by object index.
std::vector<std::size_t> marker_offsets(const wm::Paragraph& p) {
  std::vector<std::size_t> out;
  for (std::size_t at = p.text.find(wm::kObjectMarker); at != std::string::npos;
       at = p.text.find(wm::kObjectMarker, at + wm::kObjectMarker.size()))
    out.push_back(at);
  return out;
}

const wm::InlineObject* object_at(const wm::Paragraph& p, const std::vector<std::size_t>& offsets, std::size_t offset) {
  const auto it = std::lower_bound(offsets.begin(), offsets.end(), offset);
  if (it == offsets.end() || *it != offset) return nullptr;
  const auto index = static_cast<std::size_t>(it - offsets.begin());
  return index < p.objects.size() ? &p.objects[index] : nullptr;
}

bool only_markers(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += wm::kObjectMarker.size())
    if (text.compare(i, wm::kObjectMarker.size(), wm::kObjectMarker) != 0) return false;
  return true;
}

bool tail_is_markers(const wm::Paragraph& p, const std::vector<std::size_t>& offsets, std::size_t offset) {
  const std::size_t from = offset + wm::kObjectMarker.size();
  if (from > p.text.size()) return false;
  if (from < p.text.size() && (static_cast<unsigned char>(p.text[from]) & 0xC0) == 0x80) return false;
  if (!only_markers(std::string_view(p.text).substr(from))) return false;
  for (std::size_t at = from; at < p.text.size(); at += wm::kObjectMarker.size()) {
    const wm::InlineObject* obj = object_at(p, offsets, at);
    if (!obj) return false;
    const bool allowed = obj->get_if<wm::ObjControlEnd>() || obj->get_if<wm::ObjBookmarkStart>() ||
                         obj->get_if<wm::ObjBookmarkEnd>() || obj->get_if<wm::ObjCommentStart>() ||
                         obj->get_if<wm::ObjCommentEnd>() || obj->get_if<wm::ObjPermStart>() ||
                         obj->get_if<wm::ObjPermEnd>();
    if (!allowed) return false;
  }
  return true;
}

bool head_is_starts(const wm::Paragraph& p, const std::vector<std::size_t>& offsets, std::size_t offset) {
  const std::string_view head = std::string_view(p.text).substr(0, std::min(offset, p.text.size()));
  if (!only_markers(head)) return false;
  for (std::size_t at = 0; at < head.size(); at += wm::kObjectMarker.size()) {
    const wm::InlineObject* obj = object_at(p, offsets, at);
    if (!obj || !obj->get_if<wm::ObjControlStart>()) return false;
  }
  return true;
}

}  // namespace

bool docx_sdt_tail_is_markers(const wm::Paragraph& p, std::size_t offset) {
  return tail_is_markers(p, marker_offsets(p), offset);
}

SdtPlan docx_plan_sdt(const wm::BlockList& blocks) {
  SdtPlan plan;
  plan.open_before.resize(blocks.size());
  plan.close_after.assign(blocks.size(), 0);
  plan.inline_offsets.resize(blocks.size());

  std::vector<Marker> markers;
  std::vector<std::vector<std::size_t>> offsets(blocks.size());
  std::vector<const wm::Paragraph*> paras(blocks.size(), nullptr);
  std::size_t b = 0;
  for (auto it = blocks.begin(); it != blocks.end(); ++it, ++b) {
    if (const wm::Table* t = (*it)->table()) {
      for (const auto& c : t->controls.open) markers.push_back({MarkerKind::TableStart, b, 0, &c});
      const uint32_t closes = std::min(t->controls.close, kSdtMaxTableCloses);
      for (uint32_t i = 0; i < closes; ++i) markers.push_back({MarkerKind::TableEnd, b, 0, nullptr});
    } else if (const wm::Paragraph* p = (*it)->para()) {
      paras[b] = p;
      const bool has_controls = std::any_of(p->objects.begin(), p->objects.end(), [](const wm::InlineObject& o) {
        return o.get_if<wm::ObjControlStart>() || o.get_if<wm::ObjControlEnd>();
      });
      if (!has_controls) continue;  // most paragraphs: no scan of their text
      offsets[b] = marker_offsets(*p);
      for (std::size_t i = 0; i < offsets[b].size() && i < p->objects.size(); ++i) {
        if (const auto* s = p->objects[i].get_if<wm::ObjControlStart>()) {
          if (s->control) markers.push_back({MarkerKind::InlineStart, b, offsets[b][i], &*s->control});
        } else if (p->objects[i].get_if<wm::ObjControlEnd>()) {
          markers.push_back({MarkerKind::InlineEnd, b, offsets[b][i], nullptr});
        }
      }
    }
  }
  if (markers.empty()) return plan;

  std::vector<Pair> pairs;
  std::vector<std::size_t> stack;
  for (std::size_t m = 0; m < markers.size(); ++m) {
    const bool start = markers[m].kind == MarkerKind::TableStart || markers[m].kind == MarkerKind::InlineStart;
    if (start) {
      stack.push_back(m);
    } else if (!stack.empty()) {
      Pair pair;
      pair.start = stack.back();
      pair.end = m;
      pair.start_block = markers[pair.start].block;
      pair.end_block = markers[m].block;
      pairs.push_back(pair);
      stack.pop_back();
    }
  }
  std::sort(pairs.begin(), pairs.end(),
            [](const Pair& a, const Pair& b) { return a.start != b.start ? a.start < b.start : a.end < b.end; });

  std::vector<std::size_t> nest;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    while (!nest.empty() && pairs[nest.back()].end < pairs[i].start) nest.pop_back();
    if (!nest.empty()) pairs[i].parent = nest.back();
    nest.push_back(i);
  }

  for (Pair& pair : pairs) {
    const Marker& s = markers[pair.start];
    const Marker& e = markers[pair.end];
    if (s.kind == MarkerKind::TableStart) {
      pair.block_level = true;
    } else if (e.kind != MarkerKind::InlineEnd || e.block != s.block) {
      pair.block_level = true;
    } else {
      const wm::Paragraph& p = *paras[s.block];
      pair.block_level = (!pair.parent || pairs[*pair.parent].block_level) && s.control->block &&
                         head_is_starts(p, offsets[s.block], s.offset) && tail_is_markers(p, offsets[s.block], e.offset);
    }
  }

  // Per block, the two block-level pairs ending there with the smallest end markers.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::array<std::size_t, 2>> ending(blocks.size(), {kNone, kNone});
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (!pairs[i].block_level) continue;
    auto& slot = ending[pairs[i].end_block];
    if (slot[0] == kNone || pairs[i].end < pairs[slot[0]].end) {
      slot[1] = slot[0];
      slot[0] = i;
    } else if (slot[1] == kNone || pairs[i].end < pairs[slot[1]].end) {
      slot[1] = i;
    }
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    Pair& pair = pairs[i];
    if (!pair.block_level) continue;
    const auto& slot = ending[pair.start_block];
    const std::size_t other = slot[0] == i ? slot[1] : slot[0];
    if (other != kNone && pairs[other].end < pair.start)
      pair.start_block = std::min(pair.start_block + 1, pair.end_block);
  }

  for (const Pair& pair : pairs) {
    if (pair.block_level) {
      plan.open_before[pair.start_block].push_back(markers[pair.start].control);
      ++plan.close_after[pair.end_block];
    } else {
      auto& list = plan.inline_offsets[markers[pair.start].block];
      list.push_back(markers[pair.start].offset);
      list.push_back(markers[pair.end].offset);
    }
  }
  for (auto& list : plan.inline_offsets) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return plan;
}

}  // namespace loom::docx
