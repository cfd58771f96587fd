// The document record, its stories, and the read-only resolution and walks over them.

#include "penloom/doc/document.hpp"

#include <algorithm>

namespace penloom::doc {

namespace {
// Every new document starts sharing one built-in sheet; the first change copies it.
const loom::Arc<StyleSheet>& builtin_sheet() {
  static const loom::Arc<StyleSheet> sheet = loom::Arc<StyleSheet>::make(StyleSheet::builtin());
  return sheet;
}
}  // namespace

Document::Document()
    : styles(builtin_sheet()),
      numbering(loom::Arc<Numbering>::make()),
      settings(Settings::new_default()) {
  body.push_back(share(Paragraph{}));
}

std::optional<uint32_t> next_free_id(const std::vector<uint32_t>& ids, uint32_t start) {
  if (ids.empty()) return start;
  uint32_t largest = *std::max_element(ids.begin(), ids.end());
  if (largest < UINT32_MAX) return std::max(start, largest + 1);
  std::vector<uint32_t> v;
  for (uint32_t id : ids)
    if (id >= start) v.push_back(id);
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  uint64_t want = start;
  for (uint32_t id : v) {
    if (id != want) break;
    ++want;
  }
  if (want > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(want);
}

DocResult<uint32_t> Document::add_part(PartKind kind, Blocks blocks) {
  std::vector<uint32_t> ids;
  ids.reserve(parts.size());
  for (auto& [id, _] : parts) ids.push_back(id);
  auto id = next_free_id(ids, 1);
  if (!id) return loom::fail(DocError::other("no free part id"));
  if (blocks.empty()) blocks.push_back(share(Paragraph{}));
  parts.emplace(*id, Part{kind, std::move(blocks), TextBody{}});
  return *id;
}

uint32_t Document::add_part_or_log(PartKind kind, Blocks blocks) {
  auto r = add_part(kind, std::move(blocks));
  if (r) return *r;
  // The failure is a diagnostic for the process-wide sink ("penloom_doc::document",
  // "add_part: " + message); no sink exists yet, so it goes nowhere, as with no sink installed.
  return 0;
}

namespace {
bool media_eq(const std::map<std::string, MediaBytes>& a, const std::map<std::string, MediaBytes>& b) {
  if (a.size() != b.size()) return false;
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
    if (x->first != y->first || (!ptr_eq(x->second, y->second) && *x->second != *y->second)) return false;
  return true;
}
}  // namespace

bool Document::content_eq(const Document& o) const {
  auto parts_eq = [&] {
    if (parts.size() != o.parts.size()) return false;
    for (auto a = parts.begin(), b = o.parts.begin(); a != parts.end(); ++a, ++b)
      if (a->first != b->first || !(a->second == b->second)) return false;
    return true;
  };
  return blocks_eq(body, o.body) && parts_eq() && lastSection == o.lastSection &&
         (ptr_eq(styles, o.styles) || *styles == *o.styles) &&
         (ptr_eq(numbering, o.numbering) || *numbering == *o.numbering) && comments == o.comments &&
         revisions == o.revisions && settings == o.settings && core == o.core && sources == o.sources &&
         customProps == o.customProps && footnoteSeparators == o.footnoteSeparators &&
         endnoteSeparators == o.endnoteSeparators && media_eq(media, o.media) && media_eq(passthrough, o.passthrough) &&
         glossary == o.glossary;
}

const Blocks* Document::story_blocks(const StoryRef& story) const {
  if (story.is_body()) return &body;
  auto it = parts.find(story.id);
  return it == parts.end() ? nullptr : &it->second.blocks;
}

Blocks* Document::story_blocks_mut(const StoryRef& story) {
  return const_cast<Blocks*>(std::as_const(*this).story_blocks(story));
}

const Blocks* Document::blocks_at(const StoryRef& story, const BlockPath& path) const {
  const Blocks* list = story_blocks(story);
  if (!list) return nullptr;
  std::size_t n = path.empty() ? 0 : path.size() - 1;
  if (n % 3 != 0) return nullptr;
  for (std::size_t i = 0; i + 3 < path.size(); i += 3) {
    if (path[i] >= list->size()) return nullptr;
    const Table* t = (*list)[path[i]]->table();
    if (!t || path[i + 1] >= t->rows.size()) return nullptr;
    const Row& r = t->rows[path[i + 1]];
    if (path[i + 2] >= r.cells.size()) return nullptr;
    list = &r.cells[path[i + 2]].blocks;
  }
  return list;
}

const Block* Document::block_at(const StoryRef& story, const BlockPath& path) const {
  const Blocks* list = blocks_at(story, path);
  uint32_t last = path.empty() ? 0 : path.back();
  if (!list || last >= list->size()) return nullptr;
  return (*list)[last].get();
}

const Paragraph* Document::paragraph_at(const StoryRef& story, const BlockPath& path) const {
  const Block* b = block_at(story, path);
  return b ? b->para() : nullptr;
}

const Table* Document::table_at(const StoryRef& story, const BlockPath& path) const {
  const Block* b = block_at(story, path);
  return b ? b->table() : nullptr;
}

void collect_paragraph_paths(const Blocks& blocks, BlockPath& prefix, std::vector<BlockPath>& out, uint32_t depth) {
  if (depth > kMaxWalkDepth) return;
  for (uint32_t i = 0; i < blocks.size(); ++i) {
    const Block& b = *blocks[i];
    prefix.push_back(i);
    if (b.is_para()) {
      out.push_back(prefix);
    } else {
      const Table& t = *b.table();
      for (uint32_t r = 0; r < t.rows.size(); ++r)
        for (uint32_t c = 0; c < t.rows[r].cells.size(); ++c) {
          prefix.push_back(r);
          prefix.push_back(c);
          collect_paragraph_paths(t.rows[r].cells[c].blocks, prefix, out, depth + 1);
          prefix.resize(prefix.size() - 2);
        }
    }
    prefix.pop_back();
  }
}

std::vector<BlockPath> Document::paragraph_paths(const StoryRef& story) const {
  std::vector<BlockPath> out;
  if (const Blocks* list = story_blocks(story)) {
    BlockPath prefix;
    collect_paragraph_paths(*list, prefix, out, 0);
  }
  return out;
}

std::optional<BlockPath> Document::next_paragraph_path(const StoryRef& story, const BlockPath& path) const {
  auto paths = paragraph_paths(story);
  auto it = std::lower_bound(paths.begin(), paths.end(), path);
  if (it == paths.end() || *it != path || it + 1 == paths.end()) return std::nullopt;
  return *(it + 1);
}

std::optional<BlockPath> Document::prev_paragraph_path(const StoryRef& story, const BlockPath& path) const {
  auto paths = paragraph_paths(story);
  auto it = std::lower_bound(paths.begin(), paths.end(), path);
  if (it == paths.end() || *it != path || it == paths.begin()) return std::nullopt;
  return *(it - 1);
}

namespace {
// The first or last paragraph path of a list, without listing the others.
std::optional<BlockPath> edge_path(const Blocks& blocks, BlockPath& prefix, bool last, uint32_t depth) {
  if (depth > kMaxWalkDepth) return std::nullopt;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    uint32_t i = static_cast<uint32_t>(last ? blocks.size() - 1 - k : k);
    prefix.push_back(i);
    if (blocks[i]->is_para()) return prefix;
    const Table& t = *blocks[i]->table();
    for (std::size_t rr = 0; rr < t.rows.size(); ++rr) {
      uint32_t r = static_cast<uint32_t>(last ? t.rows.size() - 1 - rr : rr);
      for (std::size_t cc = 0; cc < t.rows[r].cells.size(); ++cc) {
        uint32_t c = static_cast<uint32_t>(last ? t.rows[r].cells.size() - 1 - cc : cc);
        prefix.push_back(r);
        prefix.push_back(c);
        if (auto p = edge_path(t.rows[r].cells[c].blocks, prefix, last, depth + 1)) return p;
        prefix.resize(prefix.size() - 2);
      }
    }
    prefix.pop_back();
  }
  return std::nullopt;
}
}  // namespace

Pos Document::story_start(const StoryRef& story) const {
  BlockPath prefix;
  std::optional<BlockPath> p;
  if (const Blocks* list = story_blocks(story)) p = edge_path(*list, prefix, false, 0);
  return Pos{story, p.value_or(BlockPath{0}), 0};
}

Pos Document::story_end(const StoryRef& story) const {
  BlockPath prefix;
  std::optional<BlockPath> p;
  if (const Blocks* list = story_blocks(story)) p = edge_path(*list, prefix, true, 0);
  Pos pos{story, p.value_or(BlockPath{0}), 0};
  if (const Paragraph* para = paragraph_at(story, pos.path)) pos.off = para->text.size();
  return pos;
}

namespace {
std::size_t clamp_offset(const Paragraph& p, std::size_t off) {
  off = std::min(off, p.text.size());
  while (off > 0 && off < p.text.size() && (static_cast<unsigned char>(p.text[off]) & 0xC0) == 0x80) --off;
  return off;
}
}  // namespace

Pos Document::clamp_pos(const Pos& pos) const {
  if (const Paragraph* p = paragraph_at(pos.story, pos.path)) return Pos{pos.story, pos.path, clamp_offset(*p, pos.off)};
  StoryRef story = pos.story.is_part() && parts.contains(pos.story.id) ? pos.story : StoryRef::body();
  auto paths = paragraph_paths(story);
  BlockPath path{0};
  if (!paths.empty()) {
    auto it = std::upper_bound(paths.begin(), paths.end(), pos.path);
    path = it == paths.begin() ? paths.front() : *(it - 1);
  }
  const Paragraph* p = paragraph_at(story, path);
  return Pos{story, path, p ? clamp_offset(*p, pos.off) : 0};
}

void blocks_text(const Blocks& blocks, std::string& out, uint32_t depth, int mode) {
  if (depth > kMaxWalkDepth) return;
  for (const SharedBlock& b : blocks) {
    if (const Paragraph* p = b->para()) {
      out += mode == 1 ? p->display_text_mapped() : p->display_text();
      out += '\n';
      continue;
    }
    for (const Row& r : b->table()->rows) {
      for (std::size_t c = 0; c < r.cells.size(); ++c) {
        if (c) out += '\t';
        std::string cell;
        blocks_text(r.cells[c].blocks, cell, depth + 1, mode);
        while (!cell.empty() && cell.back() == '\n') cell.pop_back();
        std::replace(cell.begin(), cell.end(), '\n', ' ');
        out += cell;
      }
      out += '\n';
    }
  }
}

std::string Document::story_text(const StoryRef& story, int mode) const {
  std::string out;
  if (const Blocks* list = story_blocks(story)) blocks_text(*list, out, 0, mode);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::size_t Document::paragraph_count(const Blocks& blocks) {
  std::vector<BlockPath> out;
  BlockPath prefix;
  collect_paragraph_paths(blocks, prefix, out, 0);
  return out.size();
}

}  // namespace penloom::doc
