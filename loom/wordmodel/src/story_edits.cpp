// Story access by block path, range formatting and whole-document object rewrites.

#include <algorithm>

#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/field_ranges.hpp"
#include "loom/wordmodel/positions.hpp"
#include "loom/wordmodel/table.hpp"

namespace loom::wordmodel {

EditError EditError::no_paragraph(const std::vector<uint32_t>& path) {
  std::string text;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i) text += '/';
    text += std::to_string(path[i]);
  }
  return EditError{Kind::NoParagraph, 0, std::move(text), {}};
}

Result<BlockList*, EditError> WordDocument::blocks_mut(const StoryRef& story, const std::vector<uint32_t>& path) {
  const std::size_t steps = path.empty() ? 0 : path.size() - 1;
  if (steps % 3 != 0) return fail(EditError::no_paragraph(path));
  BlockList* list = story_mut(story);
  if (!list) return fail(EditError::no_story(story.part));
  for (std::size_t k = 0; k < steps; k += 3) {
    const uint32_t block = path[k], row = path[k + 1], cell = path[k + 2];
    if (block >= list->size()) return fail(EditError::no_paragraph(path));
    Table* t = list->make_mut(block).table();
    if (!t || row >= t->rows.size() || cell >= t->rows[row].cells.size()) return fail(EditError::no_paragraph(path));
    list = &t->rows[row].cells[cell].blocks;
  }
  return list;
}

Result<Paragraph*, EditError> WordDocument::paragraph_mut(const StoryRef& story, const std::vector<uint32_t>& path) {
  auto list = blocks_mut(story, path);
  if (!list) return fail(std::move(list.error()));
  const uint32_t i = path.empty() ? 0 : path.back();
  if (i < (*list)->size())
    if (Paragraph* p = (*list)->make_mut(i).para()) return p;
  return fail(EditError::no_paragraph(path));
}

std::vector<std::vector<uint32_t>> WordDocument::paragraph_paths(const StoryRef& story) const {
  std::vector<BlockPath> out;
  if (const BlockList* list = this->story(story)) {
    BlockPath work;
    wordmodel_paragraph_paths(*list, work, out, 0);
  }
  return out;
}

std::vector<std::vector<uint32_t>> WordDocument::paragraphs_in_range(const Pos& a, const Pos& b) const {
  auto [first, last] = wordmodel_order_positions(a, b);
  std::vector<BlockPath> out;
  if (!(first.story == last.story)) return out;
  const BlockList* list = story(first.story);
  if (!list) return out;
  BlockPath work;
  wordmodel_paragraph_paths_in_range(*list, work, out, 0, first.path, last.path);
  return out;
}

Result<void, EditError> WordDocument::format_range(const Pos& a, const Pos& b,
                                                   const std::function<void(CharProps&)>& edit) {
  auto [start, end] = wordmodel_order_positions(a, b);
  for (const BlockPath& path : paragraphs_in_range(start, end)) {
    auto para = paragraph_mut(start.story, path);
    if (!para) return fail(std::move(para.error()));
    Paragraph& p = **para;
    const bool at_start = path == start.path;
    const uint64_t from = at_start ? start.offset : 0;
    const uint64_t to = path == end.path ? end.offset : p.text.size();
    if (auto r = p.update_runs_in_range(from, to, edit); !r) return fail(std::move(r.error()));
    // The mark belongs to a paragraph the range takes from its start (or from before it) to its end.
    if (to == p.text.size() && (!at_start || from == 0)) {
      CharProps& mark = p.mark.edit();
      const Owned<std::string> style = mark.style;
      edit(mark);
      if (mark.link) {
        // A paragraph mark never keeps a hyperlink, nor the style that only came with one.
        mark.link.reset();
        mark.style = style && *style == "Hyperlink" ? Owned<std::string>() : style;
      }
    }
  }
  return {};
}

namespace {

bool paragraph_selected(const Paragraph& p, const std::function<bool(const InlineObject&)>& select) {
  return std::any_of(p.objects.begin(), p.objects.end(), [&](const InlineObject& o) { return select(o); });
}

bool block_selected(const Block& block, const std::function<bool(const InlineObject&)>& select) {
  bool found = false;
  for_each_paragraph(block, [&](const Paragraph& p) { found = found || paragraph_selected(p, select); });
  return found;
}

void rewrite_paragraph(Paragraph& p, const std::function<bool(const InlineObject&)>& select,
                       const std::function<void(InlineObject&)>& edit) {
  for (InlineObject& o : p.objects)
    if (select(o)) edit(o);
  p.stamp = next_paragraph_stamp();
}

}  // namespace

void WordDocument::rewrite_objects(const std::function<bool(const InlineObject&)>& select,
                                   const std::function<void(InlineObject&)>& edit) {
  std::vector<BlockList*> lists{&body};
  for (auto& [id, part] : parts) lists.push_back(&part.blocks);
  for (BlockList* list : lists) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (!block_selected(*(*list)[i], select)) continue;  // left shared
      Block& block = list->make_mut(i);
      if (Paragraph* p = block.para()) {
        rewrite_paragraph(*p, select, edit);
        continue;
      }
      // Inside a table, only the blocks on the way to a selected object need to be private; the
      // walk makes every inner block private, which is simpler and rare enough.
      for_each_paragraph_mut(block, [&](Paragraph& q) {
        if (paragraph_selected(q, select)) rewrite_paragraph(q, select, edit);
      });
    }
  }
}

}  // namespace loom::wordmodel
