// Copying content into fragments, adopting their media and text boxes, and pasting them.

#include "penloom/doc/fragment.hpp"

#include <algorithm>
#include <functional>
#include <set>

#include "loom/base/utf8.hpp"
#include "penloom/doc/control_locks.hpp"

namespace penloom::doc {

namespace {

bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Calls f on every paragraph of the block, tables included, unsharing cell blocks on the way.
void for_each_paragraph_mut(Block& b, const std::function<void(Paragraph&)>& f, uint32_t depth = 0) {
  if (Paragraph* p = b.para()) {
    f(*p);
    return;
  }
  if (depth > kMaxWalkDepth) return;
  for (Row& r : b.table()->rows)
    for (Cell& c : r.cells)
      for (std::size_t i = 0; i < c.blocks.size(); ++i) for_each_paragraph_mut(make_unique(c.blocks[i]), f, depth + 1);
}

void for_each_paragraph(const Blocks& blocks, const std::function<void(const Paragraph&)>& f) {
  for (const SharedBlock& b : blocks) b->for_each_paragraph(f);
}

void media_names(const InlineObject& o, std::set<std::string>& out, int depth) {
  if (auto* i = o.get<object::Image>()) {
    if (!i->media.empty()) out.insert(i->media);
  } else if (auto* gr = o.get<object::Graphic>()) {
    for (const auto& item : gr->graphic->items)
      if (const auto* im = std::get_if<loom::wordmodel::ItemImage>(&item); im && !im->media.empty()) out.insert(im->media);
  } else if (auto* g = o.get<object::Group>()) {
    if (depth >= 8) return;
    for (const auto& c : g->children) media_names(c.obj, out, depth + 1);
  }
}

void rename_object_media(InlineObject& o, const std::map<std::string, std::string>& renames, int depth) {
  if (auto* i = o.get<object::Image>()) {
    if (auto it = renames.find(i->media); it != renames.end()) i->media = it->second;
  } else if (auto* gr = o.get<object::Graphic>()) {
    const auto renamed = [&](const auto& item) {
      const auto* im = std::get_if<loom::wordmodel::ItemImage>(&item);
      return im && renames.contains(im->media);
    };
    // The graphic is shared with its source: unshared only when one of its items is renamed.
    if (std::none_of(gr->graphic->items.begin(), gr->graphic->items.end(), renamed)) return;
    for (auto& item : gr->graphic.make_mut().items)
      if (auto* im = std::get_if<loom::wordmodel::ItemImage>(&item))
        if (auto it = renames.find(im->media); it != renames.end()) im->media = it->second;
  } else if (auto* g = o.get<object::Group>()) {
    if (depth >= 8) return;
    for (auto& c : g->children) rename_object_media(c.obj, renames, depth + 1);
  }
}

void rename_in_paragraph(Paragraph& p, const std::map<std::string, std::string>& renames) {
  for (InlineObject& o : p.objects) rename_object_media(o, renames, 0);
}

Paragraph slice(const Paragraph& p, std::size_t from, std::size_t to) {
  return p.excerpt(from, to, to < p.text.size());
}

std::size_t path_level(const BlockPath& path) { return path.empty() ? 0 : (path.size() - 1) / 3; }

}  // namespace

Fragment Fragment::from_plain_text(std::string_view text) {
  Fragment f;
  std::size_t i = 0;
  while (true) {
    std::size_t j = text.find('\n', i);
    std::string_view line = text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f.blocks.emplace_back(Paragraph::from_text(line, CharProps{}));
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return f;
}

Document Fragment::to_document() const {
  Document d;
  d.body.clear();
  for (const Block& b : blocks) d.body.push_back(share(b));
  for (const auto& [id, part] : text_boxes) d.parts.emplace(id, part);
  d.media = media;
  return d;
}

std::vector<uint32_t> Fragment::text_box_ids() const {
  std::vector<uint32_t> out;
  for (const Block& b : blocks)
    b.for_each_paragraph([&](const Paragraph& p) {
      for (const InlineObject& o : p.objects)
        for (uint32_t id : o.story_ids())
          if (auto it = text_boxes.find(id); it != text_boxes.end() && it->second.kind == PartKind::textBox) out.push_back(id);
    });
  if (out.empty())
    for (const auto& [id, part] : text_boxes)
      if (part.kind == PartKind::textBox) out.push_back(id);
  return out;
}

std::string Fragment::plain_text(int mode) const {
  Document d = to_document();
  std::string body = d.story_text(StoryRef::body(), mode);
  if (!body.empty() && body.back() == '\n') body.pop_back();
  std::size_t i = 0;
  bool only_space = true;
  while (i < body.size() && only_space) {
    char32_t c = loom::utf8::decode(body, i);
    if (!is_space(c) && c != 0xFFFC) only_space = false;
  }
  if (!only_space || text_boxes.empty()) return body;
  std::string joined;
  bool any = false;
  for (uint32_t id : text_box_ids()) {
    std::string t = d.story_text(StoryRef::part(id), mode);
    if (!t.empty() && t.back() == '\n') t.pop_back();
    if (t.empty()) continue;
    if (any) joined += '\n';
    joined += t;
    any = true;
  }
  return any ? joined : body;
}

void Fragment::append(Fragment b) {
  if (b.blocks.empty()) return;
  const Paragraph* last = b.blocks.back().para();
  if (b.blocks.size() == 1 || !last || !last->text.empty()) {
    Paragraph fresh;
    if (last) fresh.props = last->props;
    b.blocks.emplace_back(std::move(fresh));
  }
  std::map<uint32_t, uint32_t> renumber;
  uint32_t next = text_boxes.empty() ? 1 : (text_boxes.rbegin()->first == UINT32_MAX ? UINT32_MAX : text_boxes.rbegin()->first + 1);
  for (const auto& [id, part] : b.text_boxes) {
    renumber[id] = next;
    if (next < UINT32_MAX) ++next;
  }
  auto fix = [&](Paragraph& p) {
    bool changed = false;
    for (InlineObject& o : p.objects)
      for (auto* slot : o.story_id_slots())
        if (*slot)
          if (auto it = renumber.find(**slot); it != renumber.end()) {
            *slot = it->second;
            changed = true;
          }
    if (changed) p.renew_stamp();
  };
  for (Block& blk : b.blocks) for_each_paragraph_mut(blk, fix);
  for (auto& [id, part] : b.text_boxes) {
    for (std::size_t i = 0; i < part.blocks.size(); ++i) for_each_paragraph_mut(make_unique(part.blocks[i]), fix);
    text_boxes.insert_or_assign(renumber[id], std::move(part));
  }
  if (blocks.size() >= 2)
    if (const Paragraph* p = blocks.back().para(); p && p->text.empty()) blocks.pop_back();
  for (Block& blk : b.blocks) blocks.push_back(std::move(blk));
}

// ---- copying

std::map<uint32_t, Part> collect_text_boxes(const Document& d, const std::vector<Block>& blocks) {
  std::vector<uint32_t> stack;
  auto push_ids = [&](const Paragraph& p) {
    for (const InlineObject& o : p.objects)
      for (uint32_t id : o.story_ids()) stack.push_back(id);
  };
  for (const Block& b : blocks) b.for_each_paragraph(push_ids);
  std::map<uint32_t, Part> out;
  while (!stack.empty()) {
    uint32_t id = stack.back();
    stack.pop_back();
    if (out.contains(id)) continue;
    auto it = d.parts.find(id);
    if (it == d.parts.end() || it->second.kind != PartKind::textBox) continue;
    for_each_paragraph(it->second.blocks, push_ids);
    out.emplace(id, it->second);
  }
  return out;
}

std::map<std::string, MediaBytes> collect_media(const Document& d, const std::vector<Block>& blocks) {
  std::set<std::string> names;
  auto visit = [&](const Paragraph& p) {
    for (const InlineObject& o : p.objects) media_names(o, names, 0);
  };
  for (const Block& b : blocks) b.for_each_paragraph(visit);
  for (const auto& [id, part] : collect_text_boxes(d, blocks)) for_each_paragraph(part.blocks, visit);
  std::map<std::string, MediaBytes> out;
  for (const std::string& n : names)
    if (auto it = d.media.find(n); it != d.media.end()) out.emplace(n, it->second);
  return out;
}

namespace {
Fragment finish(const Document& d, std::vector<Block> blocks) {
  Fragment f;
  // Control markers whose partner was not copied are dropped by the document's marker repair.
  Document scratch;
  scratch.body.clear();
  for (Block& b : blocks) scratch.body.push_back(share(std::move(b)));
  scratch.repair();
  for (const SharedBlock& b : scratch.body) f.blocks.push_back(*b);
  f.text_boxes = collect_text_boxes(d, f.blocks);
  f.media = collect_media(d, f.blocks);
  return f;
}
}  // namespace

std::vector<Block> Document::copy_paragraphs(const Pos& a, const Pos& b) const {
  const Pos& s = a < b ? a : b;
  const Pos& e = a < b ? b : a;
  std::vector<Block> out;
  for (const BlockPath& path : paragraphs_in_range(s, e)) {
    const Paragraph* p = paragraph_at(s.story, path);
    if (!p) continue;
    std::size_t from = path == s.path ? s.off : 0;
    std::size_t to = path == e.path ? std::min(e.off, p->text.size()) : p->text.size();
    out.emplace_back(slice(*p, from, to));
  }
  return out;
}

Fragment Document::copy_range(const Pos& a, const Pos& b) const {
  const Pos& s = a < b ? a : b;
  const Pos& e = a < b ? b : a;
  if (!(s.story == e.story) || s.path.empty() || e.path.empty()) return finish(*this, {});
  BlockPath sl(s.path.begin(), s.path.end() - 1), el(e.path.begin(), e.path.end() - 1);
  std::vector<Block> out;
  if (sl == el) {
    const Blocks* list = blocks_at(s.story, s.path);
    if (!list) return finish(*this, {});
    for (std::size_t i = s.path.back(); i <= e.path.back() && i < list->size(); ++i) {
      const Block& blk = *(*list)[i];
      if (const Paragraph* p = blk.para()) {
        std::size_t from = i == s.path.back() ? s.off : 0;
        std::size_t to = i == e.path.back() ? std::min(e.off, p->text.size()) : p->text.size();
        out.emplace_back(slice(*p, from, to));
      } else {
        out.push_back(blk);
      }
    }
    return finish(*this, std::move(out));
  }
  // A range that covers a table exactly copies the table.
  if (auto table = covering_table(s, e))
    if (const Block* b = block_at(s.story, *table)) return finish(*this, {*b});
  // Ends in different block lists: whole blocks of the common list between them, the ends'
  // paragraphs as sliced paragraphs.
  std::size_t common = 0;
  while (common < sl.size() && common < el.size() && sl[common] == el[common]) ++common;
  common -= common % 3;
  if (common >= s.path.size() || common >= e.path.size() || s.path[common] >= e.path[common])
    return finish(*this, copy_paragraphs(s, e));
  BlockPath prefix(s.path.begin(), s.path.begin() + static_cast<std::ptrdiff_t>(common) + 1);
  const Blocks* list = blocks_at(s.story, prefix);
  if (!list) return finish(*this, copy_paragraphs(s, e));
  uint32_t g = s.path[common], h = e.path[common];
  auto first_last = [&](uint32_t idx) {
    BlockPath p = prefix;
    p.back() = idx;
    std::vector<BlockPath> inside;
    for (const BlockPath& q : paragraph_paths(s.story))
      if (q.size() > p.size() && std::equal(p.begin(), p.end(), q.begin())) inside.push_back(q);
    return inside;
  };
  // First block.
  bool direct_s = s.path.size() == common + 1, direct_e = e.path.size() == common + 1;
  if (direct_s) {
    const Paragraph* p = (*list)[g]->para();
    if (s.off == 0 || !p)
      out.push_back(*(*list)[g]);
    else
      out.emplace_back(slice(*p, s.off, p->text.size()));
  } else {
    auto inside = first_last(g);
    if (s.off == 0 && !inside.empty() && inside.front() == s.path && !(*list)[g]->holds_too_deep(static_cast<uint32_t>(common / 3)))
      out.push_back(*(*list)[g]);
    else if (!inside.empty()) {
      const Paragraph* lp = paragraph_at(s.story, inside.back());
      for (Block& blk : copy_paragraphs(s, Pos{s.story, inside.back(), lp ? lp->text.size() : 0})) out.push_back(std::move(blk));
    }
  }
  for (uint32_t i = g + 1; i < h && i < list->size(); ++i) out.push_back(*(*list)[i]);
  if (h < list->size()) {
    if (direct_e) {
      const Paragraph* p = (*list)[h]->para();
      if (!p || e.off >= p->text.size())
        out.push_back(*(*list)[h]);
      else
        out.emplace_back(slice(*p, 0, e.off));
    } else {
      auto inside = first_last(h);
      const Paragraph* ep = paragraph_at(e.story, e.path);
      if (!inside.empty() && inside.back() == e.path && ep && e.off >= ep->text.size() &&
          !(*list)[h]->holds_too_deep(static_cast<uint32_t>(common / 3)))
        out.push_back(*(*list)[h]);
      else if (!inside.empty())
        for (Block& blk : copy_paragraphs(Pos{e.story, inside.front(), 0}, e)) out.push_back(std::move(blk));
    }
  }
  return finish(*this, std::move(out));
}

std::optional<Fragment> Document::copy_block(const StoryRef& story, const BlockPath& path) const {
  const Block* b = block_at(story, path);
  if (!b) return std::nullopt;
  return finish(*this, {*b});
}

std::optional<Fragment> Document::copy_cells(const StoryRef& story, const BlockPath& path, std::size_t first_row,
                                             std::size_t last_row, uint32_t first_column, uint32_t last_column) const {
  const Table* t = table_at(story, path);
  if (!t) return std::nullopt;
  Table copy = t->copy_rect(first_row, last_row, first_column, last_column);
  if (copy.rows.empty()) return std::nullopt;
  return finish(*this, {Block(std::move(copy))});
}

std::optional<BlockPath> Document::covering_table(const Pos& a, const Pos& b) const {
  const Pos& s = a < b ? a : b;
  const Pos& e = a < b ? b : a;
  if (!(s.story == e.story) || s.off != 0 || s.path.empty() || e.path.empty()) return std::nullopt;
  if (std::equal(s.path.begin(), s.path.end() - 1, e.path.begin(), e.path.end() - 1)) return std::nullopt;
  std::optional<std::vector<BlockPath>> paths;
  for (std::size_t len = 1; len < s.path.size(); len += 3) {
    const BlockPath prefix(s.path.begin(), s.path.begin() + static_cast<std::ptrdiff_t>(len));
    if (e.path.size() < len || !std::equal(prefix.begin(), prefix.end(), e.path.begin())) return std::nullopt;
    if (!table_at(s.story, prefix)) continue;
    if (!paths) paths = paragraph_paths(s.story);
    const BlockPath* first = nullptr;
    const BlockPath* last = nullptr;
    for (const BlockPath& q : *paths) {
      if (q.size() <= len || !std::equal(prefix.begin(), prefix.end(), q.begin())) continue;
      if (!first) first = &q;
      last = &q;
    }
    if (!first || *first != s.path || *last != e.path) continue;
    const Paragraph* lp = paragraph_at(s.story, *last);
    if (!lp || e.off >= lp->text.size()) return prefix;
  }
  return std::nullopt;
}

Fragment Document::copy_body() const {
  Fragment f;
  for (const SharedBlock& b : body) f.blocks.push_back(*b);
  f.text_boxes = collect_text_boxes(*this, f.blocks);
  f.media = collect_media(*this, f.blocks);
  return f;
}

// ---- adoption

std::map<std::string, std::string> Document::merge_media(const std::map<std::string, MediaBytes>& incoming) {
  std::map<std::string, std::string> renames;
  for (const auto& [name, bytes] : incoming) {
    auto it = media.find(name);
    if (it == media.end()) {
      media.emplace(name, bytes);
      continue;
    }
    if (ptr_eq(it->second, bytes) || *it->second == *bytes) continue;
    std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "png" : name.substr(dot + 1);
    renames.emplace(name, add_media(bytes, ext));
  }
  return renames;
}

void rename_media(std::vector<Block>& blocks, const std::map<std::string, std::string>& renames) {
  if (renames.empty()) return;
  for (Block& b : blocks) for_each_paragraph_mut(b, [&](Paragraph& p) { rename_in_paragraph(p, renames); });
}

void limit_nesting(std::vector<Block>& blocks, uint32_t allowed) {
  std::vector<Block> out;
  for (Block& b : blocks) {
    Table* t = b.table();
    if (!t) {
      out.push_back(std::move(b));
      continue;
    }
    if (allowed == 0) {
      b.for_each_paragraph([&](const Paragraph& p) { out.emplace_back(p); });
      continue;
    }
    for (Row& r : t->rows)
      for (Cell& c : r.cells) {
        bool nested = false;
        for (const SharedBlock& cb : std::as_const(c.blocks)) nested |= cb->is_table();
        if (!nested) continue;
        std::vector<Block> inner;
        for (const SharedBlock& cb : std::as_const(c.blocks)) inner.push_back(*cb);
        limit_nesting(inner, allowed - 1);
        c.blocks.clear();
        for (Block& ib : inner) c.blocks.push_back(share(std::move(ib)));
      }
    out.push_back(std::move(b));
  }
  blocks = std::move(out);
}

namespace {
// Copies each text box a reference names into a new part of the document, depth first, within
// the budget; references past the budget or depth, to boxes on the path, or to missing boxes
// are dropped.
struct Adopter {
  Document& d;
  const std::map<uint32_t, Part>& source;
  AdoptionReport report;
  std::vector<uint32_t> path;

  void paragraph(Paragraph& p) {
    bool changed = false;
    for (InlineObject& o : p.objects)
      for (auto* slot : o.story_id_slots()) {
        if (!*slot) continue;
        *slot = adopt(**slot);
        changed = true;
      }
    if (changed) p.renew_stamp();
  }

  std::optional<uint32_t> adopt(uint32_t id) {
    const Part* src = nullptr;
    if (auto it = source.find(id); it != source.end()) src = &it->second;
    if (!src || src->kind != PartKind::textBox || path.size() >= kMaxTextBoxDepth ||
        std::find(path.begin(), path.end(), id) != path.end() || report.copied >= kMaxAdoptedStories) {
      ++report.left_empty;
      return std::nullopt;
    }
    Part copy = *src;
    path.push_back(id);
    for (std::size_t i = 0; i < copy.blocks.size(); ++i)
      for_each_paragraph_mut(make_unique(copy.blocks[i]), [&](Paragraph& p) { paragraph(p); });
    path.pop_back();
    auto nid = d.add_part(PartKind::textBox, copy.blocks);
    if (!nid) {
      ++report.left_empty;
      return std::nullopt;
    }
    d.parts[*nid].body = copy.body;
    ++report.copied;
    return *nid;
  }
};

bool has_text_box_refs(const std::vector<Block>& blocks) {
  bool any = false;
  for (const Block& b : blocks)
    b.for_each_paragraph([&](const Paragraph& p) {
      for (const InlineObject& o : p.objects) any |= !o.story_ids().empty();
    });
  return any;
}

AdoptionReport adopt_text_boxes(Document& d, std::vector<Block>& blocks, const std::map<uint32_t, Part>& source) {
  if (!has_text_box_refs(blocks)) return {};
  Adopter a{d, source, {}, {}};
  for (Block& b : blocks) for_each_paragraph_mut(b, [&](Paragraph& p) { a.paragraph(p); });
  return a.report;
}

// The fragment's text boxes with media renamed (when any name clashed).
std::map<uint32_t, Part> renamed_boxes(const Fragment& f, const std::map<std::string, std::string>& renames) {
  std::map<uint32_t, Part> boxes = f.text_boxes;
  if (renames.empty()) return boxes;
  for (auto& [id, part] : boxes)
    for (std::size_t i = 0; i < part.blocks.size(); ++i)
      for_each_paragraph_mut(make_unique(part.blocks[i]), [&](Paragraph& p) { rename_in_paragraph(p, renames); });
  return boxes;
}
}  // namespace

std::vector<Block> Document::adopt_fragment(const Fragment& f, AdoptionReport* report) {
  auto renames = merge_media(f.media);
  std::vector<Block> blocks = f.blocks;
  rename_media(blocks, renames);
  auto boxes = renamed_boxes(f, renames);
  AdoptionReport r = adopt_text_boxes(*this, blocks, boxes);
  if (report) *report = r;
  return blocks;
}

// ---- pasting

DocResult<Pos> Document::paste(const Pos& pos, const Fragment& f) {
  if (auto locked = check_control_locks(*this, pos, pos); !locked) return loom::fail(locked.error());
  auto renames = merge_media(f.media);
  std::vector<Block> work = f.blocks;
  std::size_t level = path_level(pos.path);
  limit_nesting(work, level > kMaxTableNesting ? 0 : static_cast<uint32_t>(kMaxTableNesting - level));
  if (work.empty()) return pos;
  if (!paragraph_at(pos.story, pos.path)) return loom::fail(DocError::no_paragraph(fmt_block_path(pos.path)));
  rename_media(work, renames);
  auto boxes = renamed_boxes(f, renames);
  (void)adopt_text_boxes(*this, work, boxes);

  if (work.size() == 1 && work[0].is_para()) {
    Paragraph pasted = std::move(*work[0].para());
    auto target = paragraph_mut(pos.story, pos.path);
    if (!target) return loom::fail(target.error());
    Paragraph& t = **target;
    auto tail = t.split_off(pos.off);
    if (!tail) return loom::fail(tail.error());
    ParaProps keep = t.props;
    Owned<SectionProps> tail_section = std::move(tail->section);
    tail->section.reset();
    pasted.section.reset();
    std::size_t len = pasted.text.size();
    t.append(std::move(pasted));
    t.append(std::move(*tail));
    t.props = std::move(keep);
    t.section = std::move(tail_section);
    t.renew_stamp();
    return Pos{pos.story, pos.path, pos.off + len};
  }

  auto split = split_paragraph(pos);
  if (!split) return loom::fail(split.error());
  uint32_t y = pos.path.back();
  BlockPath at = pos.path;
  std::size_t first = 0;
  uint32_t d = y + 1;
  if (Paragraph* p = work[0].para()) {
    auto head = paragraph_mut(pos.story, pos.path);
    if (!head) return loom::fail(head.error());
    Paragraph& h = **head;
    bool was_default = h.props == ParaProps{};
    ParaProps pasted_props = p->props;
    p->section.reset();
    h.append(std::move(*p));
    if (was_default) h.props = std::move(pasted_props);
    h.renew_stamp();
    first = 1;
  }
  // Every further block but a last paragraph goes in as one run of blocks.
  std::size_t last_para = (work.size() >= 2 && work.back().is_para()) ? work.size() - 1 : work.size();
  if (first < last_para) {
    for (std::size_t i = first; i < last_para; ++i)
      if (const Table* t = work[i].table(); t && t->depth() + level > kMaxTableNesting)
        return loom::fail(DocError::other("tables can't nest more than " + std::to_string(kMaxTableNesting) + " deep"));
    auto list = blocks_mut(pos.story, pos.path);
    if (!list) return loom::fail(list.error());
    std::vector<SharedBlock> shared;
    shared.reserve(last_para - first);
    for (std::size_t i = first; i < last_para; ++i) shared.push_back(share(std::move(work[i])));
    Blocks& l = **list;
    l.insert(l.cbegin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(d, l.size())), shared.begin(), shared.end());
    d += static_cast<uint32_t>(shared.size());
  }
  at.back() = d;
  if (last_para == work.size()) return Pos{pos.story, at, 0};
  // The last pasted paragraph takes the tail's place, the tail's content after it.
  auto tail = paragraph_mut(pos.story, at);
  if (!tail) return loom::fail(tail.error());
  Paragraph& t = **tail;
  Paragraph merged = std::move(*work.back().para());
  std::size_t len = merged.text.size();
  Owned<SectionProps> tail_section = std::move(t.section);
  t.section.reset();
  merged.section.reset();
  merged.append(std::move(t));
  merged.section = std::move(tail_section);
  merged.renew_stamp();
  t = std::move(merged);
  return Pos{pos.story, at, len};
}

}  // namespace penloom::doc
