// Document-wide rewrites: replacing the uses of a style id, and converting footnotes to
// endnotes or back. Both visit every story and unshare only the blocks that change, so an undo
// copy taken before keeps sharing everything else.

#include <functional>

#include "penloom/doc/document.hpp"

namespace penloom::doc {

void note_style_swap(std::optional<std::string>& style) {
  if (!style) return;
  static constexpr std::pair<std::string_view, std::string_view> kPairs[] = {
      {"FootnoteText", "EndnoteText"},
      {"EndnoteText", "FootnoteText"},
      {"FootnoteReference", "EndnoteReference"},
      {"EndnoteReference", "FootnoteReference"},
  };
  for (const auto& [from, to] : kPairs)
    if (*style == from) {
      *style = std::string(to);
      return;
    }
}

namespace {

bool refers_to(const Paragraph& p, const std::set<uint32_t>& notes) {
  for (const InlineObject& o : p.objects)
    if (const auto* r = o.get<object::NoteRef>(); r && notes.contains(r->id)) return true;
  return false;
}

// Whether the block holds a paragraph for which `test` holds; tables are searched through their
// cells, down to the walk depth.
bool block_has(const Block& b, const std::function<bool(const Paragraph&)>& test, uint32_t depth = 0) {
  if (const Paragraph* p = b.para()) return test(*p);
  if (depth >= kMaxWalkDepth) return false;
  for (const Row& r : b.table()->rows)
    for (const Cell& c : r.cells)
      for (const SharedBlock& cb : c.blocks)
        if (block_has(*cb, test, depth + 1)) return true;
  return false;
}

// Calls `edit` on every paragraph of the block for which `test` holds, unsharing only the cell
// blocks on the way to them; returns how many `edit` reported as changed.
std::size_t edit_block(Block& b, const std::function<bool(const Paragraph&)>& test,
                       const std::function<bool(Paragraph&)>& edit, uint32_t depth = 0) {
  if (Paragraph* p = b.para()) return test(*p) && edit(*p) ? 1 : 0;
  if (depth >= kMaxWalkDepth) return 0;
  std::size_t n = 0;
  for (Row& r : b.table()->rows)
    for (Cell& c : r.cells)
      for (std::size_t i = 0; i < c.blocks.size(); ++i)
        if (block_has(*std::as_const(c.blocks)[i], test, depth + 1))
          n += edit_block(make_unique(c.blocks[i]), test, edit, depth + 1);
  return n;
}

std::size_t edit_list(Blocks& blocks, const std::function<bool(const Paragraph&)>& test,
                      const std::function<bool(Paragraph&)>& edit) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (block_has(*std::as_const(blocks)[i], test)) n += edit_block(make_unique(blocks[i]), test, edit);
  return n;
}

void note_swap_objects(Paragraph& p, const std::set<uint32_t>& converted, std::vector<std::size_t>& marks_hit) {
  std::vector<std::size_t> marks = p.marker_offsets();
  for (std::size_t k = 0; k < p.objects.size(); ++k) {
    auto* r = p.objects[k].get<object::NoteRef>();
    if (!r || !converted.contains(r->id)) continue;
    r->kind = r->kind == NoteKind::footnote ? NoteKind::endnote : NoteKind::footnote;
    if (k < marks.size()) marks_hit.push_back(marks[k]);
  }
}

}  // namespace

void Paragraph::convert_note_marks(const std::set<uint32_t>& converted, bool note_text) {
  if (!note_text && !refers_to(*this, converted)) return;
  std::vector<std::size_t> hit;
  note_swap_objects(*this, converted, hit);
  uint64_t start = 0;
  for (Run& r : runs) {
    uint64_t end = start + r.len < start ? UINT64_MAX : start + r.len;
    for (std::size_t off : hit)
      if (off >= start && off < end) {
        note_style_swap(r.props.edit().style);
        break;
      }
    start = end;
  }
  if (note_text) {
    note_style_swap(props.style);
    note_style_swap(mark.edit().style);
  }
  renew_stamp();
}

std::size_t Document::replace_style_uses(std::string_view old, const std::optional<std::string>& replacement) {
  auto uses = [&](const Paragraph& p) {
    if (p.props.style == old || p.mark->style == old) return true;
    for (const Run& r : p.runs)
      if (r.props->style == old) return true;
    return false;
  };
  auto rewrite = [&](Paragraph& p) {
    if (p.props.style == old) p.props.style = replacement;
    if (p.mark->style == old) p.mark.edit().style = replacement;
    bool runs_changed = false;
    for (Run& r : p.runs)
      if (r.props->style == old) {
        r.props.edit().style = replacement;
        runs_changed = true;
      }
    if (runs_changed) p.normalize_runs();
    p.renew_stamp();
    return true;
  };
  std::size_t n = edit_list(body, uses, rewrite);
  for (auto& [id, part] : parts) n += edit_list(part.blocks, uses, rewrite);
  return n;
}

std::size_t Document::convert_notes(bool footnotes_to_endnotes, bool endnotes_to_footnotes) {
  std::set<uint32_t> converted;
  for (const auto& [id, part] : parts)
    if ((footnotes_to_endnotes && part.kind == PartKind::footnote) ||
        (endnotes_to_footnotes && part.kind == PartKind::endnote))
      converted.insert(id);
  if (converted.empty()) return 0;
  auto refers = [&](const Paragraph& p) { return refers_to(p, converted); };
  auto as_running_text = [&](Paragraph& p) {
    p.convert_note_marks(converted, false);
    return true;
  };
  edit_list(body, refers, as_running_text);
  for (auto& [id, part] : parts) {
    if (!converted.contains(id)) {
      edit_list(part.blocks, refers, as_running_text);
      continue;
    }
    part.kind = part.kind == PartKind::footnote ? PartKind::endnote : PartKind::footnote;
    edit_list(
        part.blocks, [](const Paragraph&) { return true; },
        [&](Paragraph& p) {
          p.convert_note_marks(converted, true);
          return true;
        });
  }
  return converted.size();
}

}  // namespace penloom::doc
