// Pairing the marks of complex fields and content controls.

#include "loom/wordmodel/field_ranges.hpp"

#include <algorithm>

#include "loom/base/utf8.hpp"

namespace loom::wordmodel {

namespace {

constexpr uint32_t kMaxListDepth = 16;  // deeper block lists are passed over
constexpr uint32_t kMaxCloseBoundaries = 10000;

// Calls `visit(offset, object)` for each U+FFFC of the text paired with the next object, until
// the text or the objects run out.
template <class Visit> void each_marker(const Paragraph& p, Visit&& visit) {
  std::size_t obj = 0;
  for (std::size_t i = 0; i < p.text.size() && obj < p.objects.size();) {
    std::size_t at = i;
    char32_t c = utf8::decode(p.text, i);
    if (i == at) break;
    if (c == 0xFFFC) visit(static_cast<uint64_t>(at), p.objects[obj++]);
  }
}

struct OpenField {
  std::string instr;
  bool locked;
  BlockPath path;
  uint64_t offset;
};

void walk_fields(const StoryRef& story, const BlockList& blocks, uint32_t depth, BlockPath& path, FieldSpans& out) {
  if (depth > kMaxListDepth) return;
  std::vector<OpenField> open;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    path.push_back(static_cast<uint32_t>(i));
    const Block& b = *blocks[i];
    if (const Table* t = b.table()) {
      for (std::size_t r = 0; r < t->rows.size(); ++r)
        for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
          path.push_back(static_cast<uint32_t>(r));
          path.push_back(static_cast<uint32_t>(c));
          walk_fields(story, t->rows[r].cells[c].blocks, depth + 1, path, out);
          path.pop_back();
          path.pop_back();
        }
    } else {
      each_marker(*b.para(), [&](uint64_t off, const InlineObject& obj) {
        if (auto* s = obj.get_if<ObjFieldStart>()) {
          open.push_back(OpenField{s->instr, s->locked, path, off});
        } else if (obj.get_if<ObjFieldEnd>()) {
          if (open.empty()) {
            out.orphans.emplace_back(path, off);
            return;
          }
          OpenField f = std::move(open.back());
          open.pop_back();
          out.spans.push_back(FieldSpan{std::move(f.instr), Pos{story, std::move(f.path), f.offset},
                                        Pos{story, path, off}, static_cast<uint32_t>(open.size()), f.locked});
        }
      });
    }
    path.pop_back();
  }
  for (auto& f : open) out.orphans.emplace_back(std::move(f.path), f.offset);
}

}  // namespace

FieldSpans wordmodel_field_spans(const StoryRef& story, const BlockList& blocks) {
  FieldSpans out;
  BlockPath path;
  walk_fields(story, blocks, 0, path, out);
  std::stable_sort(out.spans.begin(), out.spans.end(), [](const FieldSpan& a, const FieldSpan& b) {
    if (a.start.path != b.start.path) return a.start.path < b.start.path;  // a prefix sorts first
    return a.start.offset < b.start.offset;
  });
  return out;
}

std::vector<ControlBoundary> wordmodel_control_boundaries(const BlockList& blocks) {
  using K = ControlBoundary::Kind;
  std::vector<ControlBoundary> out;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = *blocks[i];
    if (const Table* t = b.table()) {
      for (const auto& c : t->controls.open) out.push_back(ControlBoundary{K::TableStart, i, std::nullopt, &c});
      uint32_t ends = std::min(t->controls.close, kMaxCloseBoundaries);
      for (uint32_t k = 0; k < ends; ++k) out.push_back(ControlBoundary{K::End, i, std::nullopt, nullptr});
      continue;
    }
    const Paragraph& p = *b.para();
    bool has_marks = std::any_of(p.objects.begin(), p.objects.end(), [](const InlineObject& o) {
      return o.get_if<ObjControlStart>() || o.get_if<ObjControlEnd>();
    });
    if (!has_marks) continue;
    each_marker(p, [&](uint64_t off, const InlineObject& obj) {
      if (auto* s = obj.get_if<ObjControlStart>())
        out.push_back(ControlBoundary{K::InlineStart, i, off, s->control ? &*s->control : nullptr});
      else if (obj.get_if<ObjControlEnd>())
        out.push_back(ControlBoundary{K::End, i, off, nullptr});
    });
  }
  return out;
}

ControlRanges wordmodel_pair_control_boundaries(const std::vector<ControlBoundary>& boundaries) {
  ControlRanges out;
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < boundaries.size(); ++i) {
    if (boundaries[i].kind != ControlBoundary::Kind::End) {
      stack.push_back(i);
      continue;
    }
    if (stack.empty()) {
      out.unmatched.push_back(i);
      continue;
    }
    std::size_t s = stack.back();
    stack.pop_back();
    out.ranges.push_back({s, i, stack.size()});
  }
  out.unmatched.insert(out.unmatched.end(), stack.begin(), stack.end());
  std::sort(out.unmatched.begin(), out.unmatched.end());
  return out;
}

namespace {
void visit_controls(const BlockList& blocks, uint32_t depth, const std::function<void(const ContentControl&)>& visit) {
  if (depth > kMaxListDepth) return;
  for (const auto& b : blocks) {
    if (const Table* t = b->table()) {
      for (const auto& c : t->controls.open) visit(c);
      for (const auto& row : t->rows) {
        for (const auto& c : row.controls.open) visit(c);
        for (const auto& cell : row.cells) {
          for (const auto& c : cell.controls.open) visit(c);
          visit_controls(cell.blocks, depth + 1, visit);
        }
      }
      continue;
    }
    for (const auto& o : b->para()->objects)
      if (auto* s = o.get_if<ObjControlStart>(); s && s->control) visit(*s->control);
  }
}
}  // namespace

void wordmodel_for_each_content_control(const BlockList& blocks,
                                        const std::function<void(const ContentControl&)>& visit) {
  visit_controls(blocks, 0, visit);
}

}  // namespace loom::wordmodel
