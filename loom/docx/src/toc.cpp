// Tables of contents: the model's block range, and the reader's passes that bring Word's
// content-control and complex-field form into it.
#include "loom/docx/toc.hpp"

#include "loom/docx/values.hpp"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace loom::docx {

namespace wm = wordmodel;

namespace {

constexpr std::size_t kMarker = 3;  // bytes of U+FFFC


}  // namespace

bool docx_first_word_is_toc(std::string_view instr) {
  std::size_t i = 0;
  while (i < instr.size()) {
    const std::size_t n = docx_white_space_at(instr, i);
    if (n == 0) break;
    i += n;
  }
  std::size_t end = i;
  while (end < instr.size() && docx_white_space_at(instr, end) == 0) ++end;
  if (end - i != 3) return false;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  return lower(instr[i]) == 't' && lower(instr[i + 1]) == 'o' && lower(instr[i + 2]) == 'c';
}

namespace {

const std::string* style_of(const wm::Paragraph& p) { return p.props.style ? &*p.props.style : nullptr; }

bool is_entry(const wm::Block& b) {
  const auto* p = b.para();
  if (!p || p->section) return false;
  const auto* style = style_of(*p);
  return style && style->starts_with("TOC") && *style != "TOCHeading";
}

bool is_heading(const wm::Block& b) {
  const auto* p = b.para();
  const auto* style = p ? style_of(*p) : nullptr;
  return style && *style == "TOCHeading";
}

// Byte offsets of the object markers of a paragraph, in object order.
std::vector<uint64_t> marker_offsets(const wm::Paragraph& p) {
  std::vector<uint64_t> out;
  for (std::size_t at = 0; (at = p.text.find(wm::kObjectMarker, at)) != std::string::npos; at += kMarker) out.push_back(at);
  return out;
}

loom::Shared<wm::CharProps> leading_props(const wm::Paragraph& p) {
  for (const auto& run : p.runs)
    if (run.len != 0) return run.props;
  return p.mark;
}

// Block-level controls that enclose block `i`: those opened at blocks 0..i less those closed at
// blocks 0..i-1.
int64_t controls_enclosing(const wm::BlockList& blocks, std::size_t i) {
  int64_t open = 0;
  for (std::size_t k = 0; k <= i && k < blocks.size(); ++k) {
    const wm::Block& b = *blocks[k];
    if (const auto* p = b.para()) {
      for (const auto& o : p->objects) {
        if (const auto* s = o.get_if<wm::ObjControlStart>(); s && s->control && s->control->block) ++open;
        if (k < i && o.get_if<wm::ObjControlEnd>()) --open;
      }
    } else if (const auto* t = b.table()) {
      open += static_cast<int64_t>(t->controls.open.size());
      if (k < i) open -= t->controls.close;
    }
  }
  return open;
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> find_toc_block_range(const wm::BlockList& blocks) {
  std::size_t i = 0;
  bool found = false;
  for (auto it = blocks.begin(); it != blocks.end() && !found; ++it, ++i) {
    const auto* p = (*it)->para();
    if (!p) continue;
    for (const auto& o : p->objects)
      if (const auto* f = o.get_if<wm::ObjField>(); f && f->result.empty() && docx_first_word_is_toc(f->instr)) {
        found = true;
        break;
      }
    if (found) break;
  }
  if (!found || i + 1 >= blocks.size()) return std::nullopt;
  std::size_t j = 0;
  while (i + 1 + j < blocks.size() && is_entry(*blocks[i + 1 + j])) ++j;
  if (j == 0 || controls_enclosing(blocks, i) >= 1) return std::nullopt;
  return std::pair{i, i + j};
}

void docx_drop_toc_hyperlink_style(wm::WordDocument& doc) {
  std::set<std::string, std::less<>> styles = {"Hyperlink"};
  for (const auto& s : doc.styles->styles) {
    if (s.kind != wm::StyleKind::Character) continue;
    std::string name = s.name;
    for (auto& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (name == "hyperlink") styles.insert(s.id);
  }
  auto needs = [&](const wm::CharProps& props) { return props.link && props.style && styles.contains(*props.style); };
  auto drop = [&](wm::CharProps& props) {
    if (needs(props)) props.style.reset();
  };
  // Complex fields of the body's paragraphs: starts stacked until their ends.
  struct Pos {
    std::size_t block;
    uint64_t offset;
    bool toc;
  };
  std::vector<Pos> open;
  wm::BlockList& body = doc.body;
  auto restyle = [&](std::size_t block, uint64_t a, uint64_t b) {
    const auto* p = body[block]->para();
    if (!p || a >= b) return;
    uint64_t at = 0;
    bool any = false;
    for (const auto& run : p->runs) {
      if (at < b && at + run.len > a && needs(*run.props)) any = true;
      at += run.len;
    }
    if (any) (void)body.make_mut(block).para()->update_runs_in_range(a, b, drop);
  };
  for (std::size_t k = 0; k < body.size(); ++k) {
    const auto* p = body[k]->para();
    if (!p) continue;
    const auto offsets = marker_offsets(*p);
    for (std::size_t n = 0; n < p->objects.size() && n < offsets.size(); ++n) {
      const auto& o = p->objects[n];
      if (const auto* s = o.get_if<wm::ObjFieldStart>()) {
        open.push_back(Pos{k, offsets[n], docx_first_word_is_toc(s->instr)});
      } else if (o.get_if<wm::ObjFieldEnd>() && !open.empty()) {
        const Pos start = open.back();
        open.pop_back();
        if (!start.toc) continue;
        for (std::size_t b = start.block; b <= k; ++b) {
          const auto* q = body[b]->para();
          if (!q) continue;
          restyle(b, b == start.block ? start.offset + kMarker : 0, b == k ? offsets[n] : q->text.size());
        }
      }
    }
  }
}

void docx_move_toc_field_to_heading(wm::BlockList& body, std::size_t i) {
  if (i == 0 || i >= body.size() || !body[i - 1]->para()) return;
  for (const auto& o : body[i - 1]->para()->objects)
    if (const auto* f = o.get_if<wm::ObjField>(); f && docx_first_word_is_toc(f->instr)) return;
  const auto* source = body[i]->para();
  if (!source || source->text.size() < kMarker || !source->text.starts_with(wm::kObjectMarker) || source->objects.empty())
    return;
  const wm::InlineObject& first = source->objects.front();
  wm::ObjField moved;
  std::optional<std::size_t> end_block;
  if (const auto* s = first.get_if<wm::ObjFieldStart>(); s && docx_first_word_is_toc(s->instr)) {
    int64_t depth = 0;
    for (std::size_t b = i; b < body.size() && !end_block; ++b) {
      if (!is_entry(*body[b])) return;
      const auto* p = body[b]->para();
      for (std::size_t n = 0; n < p->objects.size(); ++n) {
        const auto& o = p->objects[n];
        if (o.get_if<wm::ObjFieldStart>()) {
          ++depth;
        } else if (o.get_if<wm::ObjFieldEnd>()) {
          if (depth == 0) return;
          if (depth == 1) {
            // The field must end its paragraph and cover every entry.
            const auto offsets = marker_offsets(*p);
            if (n >= offsets.size() || offsets[n] + kMarker != p->text.size()) return;
            if (b + 1 < body.size() && is_entry(*body[b + 1])) return;
            end_block = b;
            break;
          }
          --depth;
        }
      }
    }
    if (!end_block) return;
    moved.instr = s->instr;
    moved.locked = s->locked;
    moved.dirty = s->dirty;
  } else if (const auto* f = first.get_if<wm::ObjField>(); f && f->result.empty() && docx_first_word_is_toc(f->instr)) {
    moved = *f;
  } else {
    return;
  }
  const auto props = leading_props(*source);
  if (end_block) {
    wm::Paragraph& e = *body.make_mut(*end_block).para();
    (void)e.delete_range(e.text.size() - kMarker, e.text.size());
  }
  (void)body.make_mut(i).para()->delete_range(0, kMarker);
  wm::Paragraph& heading = *body.make_mut(i - 1).para();
  (void)heading.insert_object(heading.text.size(), std::move(moved), props);
}

void docx_toc_fields_to_headings(wm::BlockList& body) {
  for (std::size_t i = 1; i < body.size(); ++i)
    if (is_heading(*body[i - 1])) docx_move_toc_field_to_heading(body, i);
}

void docx_unwrap_toc_control(wm::BlockList& body) {
  // Content-control markers of the body paired by nesting, in the order their ends come.
  struct Marker {
    std::size_t block;
    uint64_t offset;
    const wm::ContentControl* control;  // none for a table's wrap
  };
  std::vector<Marker> stack;
  std::optional<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t k = 0; k < body.size() && !found; ++k) {
    if (const auto* t = body[k]->table()) {
      for (std::size_t n = 0; n < t->controls.open.size(); ++n) stack.push_back(Marker{k, 1, nullptr});
      for (uint32_t n = 0; n < t->controls.close && !stack.empty(); ++n) stack.pop_back();
      continue;
    }
    const auto* p = body[k]->para();
    const auto offsets = marker_offsets(*p);
    for (std::size_t n = 0; n < p->objects.size() && n < offsets.size() && !found; ++n) {
      const auto& o = p->objects[n];
      if (const auto* s = o.get_if<wm::ObjControlStart>()) {
        stack.push_back(Marker{k, offsets[n], s->control ? &*s->control : nullptr});
      } else if (o.get_if<wm::ObjControlEnd>() && !stack.empty()) {
        const Marker start = stack.back();
        stack.pop_back();
        const auto* gallery = start.control ? std::get_if<wm::CtlGallery>(&start.control->kind) : nullptr;
        if (stack.empty() && start.offset == 0 && body[start.block]->para() && gallery && !gallery->list &&
            gallery->gallery == "Table of Contents" && offsets[n] + kMarker == p->text.size())
          found = std::pair{start.block, k};
      }
    }
  }
  if (!found) return;
  const auto [s, e] = *found;
  wm::BlockList first = body;
  {
    wm::Paragraph& end = *first.make_mut(e).para();
    (void)end.delete_range(end.text.size() - kMarker, end.text.size());
    (void)first.make_mut(s).para()->delete_range(0, kMarker);
  }
  docx_toc_fields_to_headings(first);
  if (find_toc_block_range(first) == std::pair{s, e}) {
    body = std::move(first);
    return;
  }
  wm::BlockList second = first;
  std::size_t last = e;
  if (e > 0 && s + 1 < e) {
    const auto* p = second[e]->para();
    if (p && !p->section && p->text.size() == kMarker && !p->objects.empty() && p->objects.front().get_if<wm::ObjFieldEnd>()) {
      const auto props = leading_props(*p);
      second.erase(e);
      last = e - 1;
      if (auto* prev = second.make_mut(last).para())
        (void)prev->insert_object(prev->text.size(), wm::ObjFieldEnd{}, props);
    }
  }
  if (const auto* p = second[s]->para(); p && p->text.empty()) docx_move_toc_field_to_heading(second, s + 1);
  else docx_toc_fields_to_headings(second);
  if (find_toc_block_range(second) == std::pair{s, last}) body = std::move(second);
}

}  // namespace loom::docx
