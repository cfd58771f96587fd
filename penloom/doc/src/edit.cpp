// Edits at positions: inserting text, objects and blocks, splitting paragraphs, and the range
// walks and property updates.

#include <algorithm>

#include "penloom/doc/control_locks.hpp"
#include "penloom/doc/document.hpp"
#include "loom/wordmodel/nesting.hpp"

namespace penloom::doc {

DocResult<Pos> Document::insert_text(const Pos& pos, std::string_view text, const Shared<CharProps>& props) {
  if (auto locked = check_control_locks(*this, pos, pos); !locked) return loom::fail(locked.error());
  auto p = paragraph_mut(pos.story, pos.path);
  if (!p) return loom::fail(p.error());
  auto n = (*p)->insert_text(pos.off, text, props);
  if (!n) return loom::fail(n.error());
  return Pos{pos.story, pos.path, pos.off + *n};
}

DocResult<Pos> Document::insert_object(const Pos& pos, InlineObject object, const Shared<CharProps>& props) {
  if (auto locked = check_control_locks(*this, pos, pos); !locked) return loom::fail(locked.error());
  auto p = paragraph_mut(pos.story, pos.path);
  if (!p) return loom::fail(p.error());
  if (auto r = (*p)->insert_object(pos.off, std::move(object), props); !r) return loom::fail(r.error());
  return Pos{pos.story, pos.path, pos.off + 3};
}

DocResult<Pos> Document::split_paragraph(const Pos& pos) {
  if (auto locked = check_control_locks(*this, pos, pos); !locked) return loom::fail(locked.error());
  uint32_t b = pos.path.empty() ? 1 : pos.path.back() + 1;
  auto p = paragraph_mut(pos.story, pos.path);
  if (!p) return loom::fail(p.error());
  auto tail = (*p)->split_off(pos.off);
  if (!tail) return loom::fail(tail.error());
  if (pos.off != 0) {
    // The drop cap stays with the text it starts.
    tail->props.dropCap.reset();
    tail->props.dropCapMargin.reset();
    tail->props.dropCapDistance.reset();
    tail->props.dropCapFont.reset();
  }
  auto list = blocks_mut(pos.story, pos.path);
  if (!list) return loom::fail(list.error());
  Blocks& l = **list;
  l.insert(l.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(b, l.size())), share(std::move(*tail)));
  BlockPath path = pos.path.empty() ? BlockPath{0} : pos.path;
  path.back() = b;
  return Pos{pos.story, std::move(path), 0};
}

// Editing must not build tables deeper than the readers keep, or a saved document would not read back.
static_assert(kMaxTableNesting == loom::wordmodel::kMaxTableNesting);

DocResult<void> Document::insert_block(const StoryRef& story, const BlockPath& path, Block block) {
  if (const Table* t = block.table()) {
    if (t->depth() + path_depth(path) > kMaxTableNesting)
      return loom::fail(DocError::other("tables can't nest more than " + std::to_string(kMaxTableNesting) + " deep"));
  }
  uint32_t i = path.empty() ? 0 : path.back();
  auto list = blocks_mut(story, path);
  if (!list) return loom::fail(list.error());
  Blocks& l = **list;
  if (i > l.size()) return loom::fail(DocError::no_paragraph(fmt_block_path(path)));
  l.insert(l.begin() + i, share(std::move(block)));
  return {};
}

DocResult<Block> Document::remove_block(const StoryRef& story, const BlockPath& path) {
  uint32_t i = path.empty() ? 0 : path.back();
  auto list = blocks_mut(story, path);
  if (!list) return loom::fail(list.error());
  Blocks& l = **list;
  if (i >= l.size()) return loom::fail(DocError::no_paragraph(fmt_block_path(path)));
  SharedBlock removed = std::move(l[i]);
  l.erase(l.begin() + i);
  if (l.empty() || l.back()->is_table()) l.push_back(share(Paragraph{}));
  // Moved out when this list was the only holder, a copy otherwise.
  return std::move(removed.make_mut());
}

DocResult<void> Document::set_story_blocks(const StoryRef& story, Blocks blocks) {
  Blocks* l = story_blocks_mut(story);
  if (!l) return loom::fail(DocError::no_story(story));
  *l = std::move(blocks);
  if (l->empty()) l->push_back(share(Paragraph{}));
  return {};
}

namespace {

// Compares two paths over the indices both have.
int cmp_common(const BlockPath& a, const BlockPath& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

void walk_range(const Blocks& list, BlockPath& prefix, const BlockPath& s, const BlockPath& e,
                std::vector<BlockPath>& out, uint32_t depth) {
  if (depth > kMaxWalkDepth) return;
  // Blocks before the start's own block (when the walk is on the start's road) lie before it.
  uint32_t first = 0;
  if (prefix.size() < s.size() && std::equal(prefix.begin(), prefix.end(), s.begin())) first = s[prefix.size()];
  for (uint32_t i = first; i < list.size(); ++i) {
    prefix.push_back(i);
    int cs = cmp_common(prefix, s), ce = cmp_common(prefix, e);
    if (ce > 0) {
      prefix.pop_back();
      return;  // every later block lies after the end too
    }
    if (cs >= 0) {
      if (list[i]->is_para()) {
        out.push_back(prefix);
      } else {
        const Table& t = *list[i]->table();
        for (uint32_t r = 0; r < t.rows.size(); ++r)
          for (uint32_t c = 0; c < t.rows[r].cells.size(); ++c) {
            prefix.push_back(r);
            prefix.push_back(c);
            walk_range(t.rows[r].cells[c].blocks, prefix, s, e, out, depth + 1);
            prefix.resize(prefix.size() - 2);
          }
      }
    }
    prefix.pop_back();
  }
}

bool same_story(const StoryRef& a, const StoryRef& b) { return a == b; }

}  // namespace

std::vector<BlockPath> Document::paragraphs_in_range(const Pos& a, const Pos& b) const {
  const Pos& s = std::min(a, b);
  const Pos& e = std::max(a, b);
  std::vector<BlockPath> out;
  if (!same_story(s.story, e.story)) return out;
  const Blocks* list = story_blocks(s.story);
  if (!list) return out;
  BlockPath prefix;
  walk_range(*list, prefix, s.path, e.path, out, 0);
  return out;
}

std::vector<BlockPath> Document::selected_paragraphs(const Pos& a, const Pos& b) const {
  const Pos& s = std::min(a, b);
  const Pos& e = std::max(a, b);
  auto out = paragraphs_in_range(a, b);
  if (e.off == 0 && s.path != e.path && out.size() > 1 && out.back() == e.path) out.pop_back();
  return out;
}

DocResult<void> Document::update_paragraphs_in_range(const Pos& a, const Pos& b, const ParaPropsEdit& edit) {
  for (const BlockPath& path : selected_paragraphs(a, b)) {
    auto p = paragraph_mut(a.story, path);
    if (!p) return loom::fail(p.error());
    edit((*p)->props);
    (*p)->renew_stamp();
  }
  return {};
}

DocResult<void> Document::update_runs_in_range(const Pos& a, const Pos& b, const CharPropsEdit& edit) {
  const Pos s = std::min(a, b);
  const Pos e = std::max(a, b);
  FormatEditor editor(edit);  // the runs of every paragraph share the edited formats
  for (const BlockPath& path : paragraphs_in_range(s, e)) {
    auto p = paragraph_mut(s.story, path);
    if (!p) return loom::fail(p.error());
    Paragraph& para = **p;
    std::size_t from = path == s.path ? s.off : 0;
    std::size_t to = path == e.path ? e.off : para.text.size();
    if (auto r = para.update_runs_in_range(from, to, editor); !r) return r;
    if (from == 0 && to == para.text.size()) {
      // A paragraph mark never carries a hyperlink.
      std::optional<std::string> style = para.mark->style;
      CharProps mark = *para.mark;
      edit(mark);
      if (mark.link) {
        mark.link.reset();
        mark.style = (style && *style == "Hyperlink") ? std::nullopt : style;
      }
      if (!(mark == *para.mark)) para.mark = std::move(mark);
      para.renew_stamp();
    }
  }
  return {};
}

}  // namespace penloom::doc
