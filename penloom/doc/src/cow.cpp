// Copy-on-write access to blocks, and the body's sections.

#include <algorithm>

#include "penloom/doc/document.hpp"

namespace penloom::doc {

DocResult<Blocks*> Document::blocks_mut(const StoryRef& story, const BlockPath& path) {
  if (path.size() >= 2 && (path.size() - 1) % 3 != 0) return loom::fail(DocError::no_paragraph(fmt_block_path(path)));
  Blocks* list = story_blocks_mut(story);
  if (!list) return loom::fail(DocError::no_story(story));
  for (std::size_t i = 0; i + 3 < path.size(); i += 3) {
    if (path[i] >= list->size()) return loom::fail(DocError::no_paragraph(fmt_block_path(path)));
    Table* t = make_unique((*list)[path[i]]).table();
    if (!t || path[i + 1] >= t->rows.size() || path[i + 2] >= t->rows[path[i + 1]].cells.size())
      return loom::fail(DocError::no_paragraph(fmt_block_path(path)));
    list = &t->rows[path[i + 1]].cells[path[i + 2]].blocks;
  }
  return list;
}

DocResult<Paragraph*> Document::paragraph_mut(const StoryRef& story, const BlockPath& path) {
  uint32_t last = path.empty() ? 0 : path.back();
  auto list = blocks_mut(story, path);
  if (!list) return loom::fail(list.error());
  if (last < (*list)->size())
    if (Paragraph* p = make_unique((**list)[last]).para()) return p;
  return loom::fail(DocError::no_paragraph(fmt_block_path(path)));
}

DocResult<Table*> Document::table_mut(const StoryRef& story, const BlockPath& path) {
  uint32_t last = path.empty() ? 0 : path.back();
  auto list = blocks_mut(story, path);
  if (!list) return loom::fail(list.error());
  if (last < (*list)->size())
    if (Table* t = make_unique((**list)[last]).table()) return t;
  return loom::fail(DocError::no_paragraph(fmt_block_path(path)));
}

std::vector<std::pair<std::size_t, SectionProps>> Document::section_ends() const {
  std::vector<std::pair<std::size_t, SectionProps>> out;
  for (std::size_t i = 0; i < body.size(); ++i)
    if (const Paragraph* p = body[i]->para(); p && p->section) out.emplace_back(i, *p->section);
  out.emplace_back(body.empty() ? 0 : body.size() - 1, lastSection);
  return out;
}

namespace {
// Block indices of the section ends, without copying the section records.
std::vector<std::size_t> section_end_indices(const Blocks& body) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < body.size(); ++i)
    if (const Paragraph* p = body[i]->para(); p && p->section) out.push_back(i);
  out.push_back(body.empty() ? 0 : body.size() - 1);
  return out;
}
}  // namespace

SectionProps& Document::section_for_block_mut(std::size_t block) {
  auto ends = section_end_indices(body);
  auto it = std::lower_bound(ends.begin(), ends.end(), block);
  if (it == ends.end() || it + 1 == ends.end()) return lastSection;
  Paragraph* p = make_unique(body[*it]).para();
  if (!p || !p->section) return lastSection;
  return *p->section;
}

std::size_t Document::section_index_of_block(std::size_t block) const {
  auto ends = section_end_indices(body);
  auto it = std::lower_bound(ends.begin(), ends.end(), block);
  return it == ends.end() ? 0 : static_cast<std::size_t>(it - ends.begin());
}

bool Document::remove_section_break(std::size_t block) {
  if (block >= body.size()) return false;
  const Paragraph* p = body[block]->para();
  if (!p || !p->section) return false;
  Paragraph* mp = make_unique(body[block]).para();
  Owned<SectionProps> removed = std::move(mp->section);
  mp->section.reset();
  mp->renew_stamp();
  section_for_block_mut(block).fill_headers_from(*removed);
  return true;
}

NoteProps Document::note_props(const SectionProps& s, bool endnotes) const {
  const NoteProps& sp = endnotes ? s.endnotePr : s.footnotePr;
  const NoteProps& dp = endnotes ? settings.endnotePr : settings.footnotePr;
  NoteProps r;
  NotePos pos = sp.pos ? *sp.pos : dp.pos.value_or(endnotes ? NotePos::docEnd : NotePos::pageBottom);
  if (endnotes)
    r.pos = (pos == NotePos::sectEnd || pos == NotePos::docEnd) ? pos : NotePos::docEnd;
  else
    r.pos = (pos == NotePos::pageBottom || pos == NotePos::beneathText) ? pos : NotePos::pageBottom;
  uint32_t start = sp.numStart ? *sp.numStart : dp.numStart.value_or(1);
  r.numStart = std::clamp<uint32_t>(start, 1, 32767);
  r.numFmt = sp.numFmt ? *sp.numFmt : (endnotes ? settings.endnoteFormat : settings.footnoteFormat);
  r.numRestart = sp.numRestart ? *sp.numRestart : dp.numRestart.value_or(NoteRestart::continuous);
  return r;
}

}  // namespace penloom::doc
