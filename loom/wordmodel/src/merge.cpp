// The merge of a nested document into the receiving one.

#include "loom/wordmodel/merge.hpp"

#include "loom/wordmodel/story_copy.hpp"

#include <limits>

namespace loom::wordmodel {

namespace {

constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();
uint32_t add_sat32(uint32_t a, uint32_t b) { return a > kMax32 - b ? kMax32 : a + b; }
uint32_t clamp32(std::size_t v) { return v > kMax32 ? kMax32 : static_cast<uint32_t>(v); }

void map_style(const MergeMaps& m, std::optional<std::string>& id) {
  if (!id) return;
  if (auto it = m.style_ids.find(*id); it != m.style_ids.end()) id = it->second;
}
void map_style(const MergeMaps& m, Owned<std::string>& id) {
  if (!id) return;
  if (auto it = m.style_ids.find(*id); it != m.style_ids.end()) id = it->second;
}
uint32_t map_id(const std::map<uint32_t, uint32_t>& m, uint32_t id, uint32_t missing) {
  auto it = m.find(id);
  return it == m.end() ? missing : it->second;
}
// A revision id below the limit moves by the offset; any other refers to nothing transferred.
std::optional<uint32_t> map_rev(const MergeMaps& m, uint32_t rev) {
  if (rev >= m.revision_limit || rev > kMax32 - m.revision_offset) return std::nullopt;
  return rev + m.revision_offset;
}
void map_rev(const MergeMaps& m, std::optional<uint32_t>& rev) {
  if (rev) rev = map_rev(m, *rev);
}
template <class T> bool map_change(const MergeMaps& m, Owned<PropChange<T>>& change) {
  if (!change) return false;
  auto rev = map_rev(m, change->rev);
  if (!rev) {
    change = nullptr;
    return false;
  }
  change->rev = *rev;
  return true;
}
void map_numbering(const MergeMaps& m, ParaProps& p) {
  if (p.numbering && p.numbering->num != 0) p.numbering->num = map_id(m.list_ids, p.numbering->num, 0);
}

void remap_char_props(const MergeMaps& m, CharProps& c) {
  map_style(m, c.style);
  map_rev(m, c.ins);
  map_rev(m, c.del);
  if (map_change(m, c.fmtChange)) map_style(m, c.fmtChange->old.style);
}

void remap_paragraph(const MergeMaps& m, Paragraph& p) {
  map_numbering(m, p.props);
  remap_style_ref(m, p.props.style);
  for (auto& run : p.runs) {
    CharProps c = *run.props;
    remap_char_props(m, c);
    if (!(c == *run.props)) run.props = Shared<CharProps>(std::move(c));
  }
  {
    CharProps c = *p.mark;
    remap_char_props(m, c);
    if (!(c == *p.mark)) p.mark = Shared<CharProps>(std::move(c));
  }
  if (map_change(m, p.props.fmtChange)) {
    remap_style_ref(m, p.props.fmtChange->old.style);
    map_numbering(m, p.props.fmtChange->old);
  }
  if (p.section) map_change(m, p.section->fmtChange);
  if (p.props.numChange) {
    if (auto rev = map_rev(m, p.props.numChange->rev))
      p.props.numChange->rev = *rev;
    else
      p.props.numChange = nullptr;
  }
  for (auto& obj : p.objects) remap_merged_object(m, obj, 0);
  p.stamp = next_paragraph_stamp();
}

void remap_table(const MergeMaps& m, Table& t) {
  map_style(m, t.props.style);
  if (map_change(m, t.props.fmtChange)) map_style(m, t.props.fmtChange->old.style);
  for (auto& row : t.rows) {
    map_change(m, row.props.fmtChange);
    for (auto& cell : row.cells) map_change(m, cell.props.fmtChange);
  }
}

void scan_perm_ids(const BlockList& list, uint32_t& next) {
  for (const auto& b : list)
    for_each_paragraph(*b, [&](const Paragraph& p) {
      for (const auto& o : p.objects) {
        uint32_t id = 0;
        if (auto* s = o.get_if<ObjPermStart>())
          id = s->id;
        else if (auto* e = o.get_if<ObjPermEnd>())
          id = e->id;
        else
          continue;
        next = std::max(next, id == kMax32 ? id : id + 1);
      }
    });
}


// Gives the shapes of moved content copies of the text-box stories they show; content without a
// story reference is left alone (and shared).
bool any_story_refs(const std::vector<const Block*>& blocks) {
  bool found = false;
  for (const Block* b : blocks)
    for_each_paragraph(*b, [&](const Paragraph& p) { found = found || paragraph_has_story_refs(p); });
  return found;
}
void give_story_copies(WordDocument& into, const std::map<uint32_t, Part>& boxes, StoryCopyBudget& budget,
                       std::vector<BlockRef>& blocks) {
  std::vector<const Block*> look;
  for (const BlockRef& b : blocks) look.push_back(b.get());
  if (!any_story_refs(look)) return;
  StoryCopyScope scope{into, boxes, 0, budget};
  for (BlockRef& b : blocks)
    for_each_paragraph_mut(b.make_mut(), [&](Paragraph& p) { copy_text_box_stories(scope, p); });
}
void give_story_copies(WordDocument& into, const std::map<uint32_t, Part>& boxes, StoryCopyBudget& budget,
                       BlockList& blocks) {
  std::vector<BlockRef> list(blocks.begin(), blocks.end());
  std::vector<const Block*> look;
  for (const BlockRef& b : list) look.push_back(b.get());
  if (!any_story_refs(look)) return;
  give_story_copies(into, boxes, budget, list);
  blocks = BlockList(list.begin(), list.end());
}

}  // namespace

std::optional<std::string> style_id_candidate_free(const StyleSheet& into, const StyleSheet& nested,
                                                   const std::set<std::string>& given, const std::string& old_id,
                                                   uint64_t n) {
  std::string cand = old_id + std::to_string(n);
  if (wordmodel_find_style(into.styles, cand) || wordmodel_find_style(nested.styles, cand) || given.contains(cand))
    return std::nullopt;
  return cand;
}

uint32_t next_permission_id(const std::vector<const BlockList*>& lists) {
  uint32_t next = 0;
  for (const auto* l : lists) scan_perm_ids(*l, next);
  return next;
}

void remap_style_ref(const MergeMaps& maps, std::optional<std::string>& id) {
  if (!id) {
    if (maps.default_style) id = maps.default_style;
    return;
  }
  map_style(maps, id);
}

void remap_merged_object(const MergeMaps& m, InlineObject& obj, uint32_t depth) {
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ObjImage>) {
          if (auto it = m.media_names.find(v.media); it != m.media_names.end()) v.media = it->second;
        } else if constexpr (std::is_same_v<T, ObjGraphic>) {
          if (v.graphic)
            for (auto& item : v.graphic->items)
              if (auto* img = std::get_if<ItemImage>(&item))
                if (auto it = m.media_names.find(img->media); it != m.media_names.end()) img->media = it->second;
        } else if constexpr (std::is_same_v<T, ObjGroup>) {
          if (depth <= 8)
            for (auto& child : v.children) remap_merged_object(m, child.obj, depth + 1);
        } else if constexpr (std::is_same_v<T, ObjNoteRef>) {
          v.id = map_id(m.part_ids, v.id, kMax32);
        } else if constexpr (std::is_same_v<T, ObjCommentStart> || std::is_same_v<T, ObjCommentEnd>) {
          v.id = map_id(m.comment_ids, v.id, kMax32);
        } else if constexpr (std::is_same_v<T, ObjPermStart> || std::is_same_v<T, ObjPermEnd>) {
          v.id = add_sat32(v.id, m.perm_offset);
        }
      },
      obj.value);
  // Last, at the top: a story reference that names no merged text box is cleared (the others are
  // given copies of their stories once the content is in place).
  if (depth == 0) {
    std::vector<std::optional<uint32_t>*> slots;
    uint32_t budget = kStoryVisitBudget;
    obj.story_slots(0, budget, slots);
    for (auto* slot : slots)
      if (*slot && !m.text_boxes.contains(**slot)) slot->reset();
  }
}

void remap_merged_block(const MergeMaps& maps, Block& root) {
  std::vector<Block*> stack{&root};
  while (!stack.empty()) {
    Block* b = stack.back();
    stack.pop_back();
    if (Paragraph* p = b->para()) {
      remap_paragraph(maps, *p);
      continue;
    }
    Table* t = b->table();
    remap_table(maps, *t);
    for (auto rit = t->rows.rbegin(); rit != t->rows.rend(); ++rit)
      for (auto cit = rit->cells.rbegin(); cit != rit->cells.rend(); ++cit)
        for (std::size_t i = cit->blocks.size(); i-- > 0;) stack.push_back(&cit->blocks.make_mut(i));
  }
}

std::vector<BlockRef> merge_nested_document(WordDocument& into, WordDocument& nested, bool match_source,
                                            uint32_t& perm_counter) {
  MergeMaps m;
  // 1-2. Styles that collide get new ids when the chunk keeps its own formatting.
  if (match_source) {
    if (!wordmodel_find_style(nested.styles->styles, "Normal")) {
      Style normal;
      normal.id = normal.name = "Normal";
      wordmodel_style_sheet_upsert(nested.styles_mut(), std::move(normal));
    }
    std::set<std::string> given;
    const uint64_t limit = into.styles->styles.size() + 2 * uint64_t{nested.styles->styles.size()} + 1;
    for (const auto& s : nested.styles->styles) {
      if (!wordmodel_find_style(into.styles->styles, s.id)) continue;
      for (uint64_t n = 1; n <= limit; ++n)
        if (auto cand = style_id_candidate_free(*into.styles, *nested.styles, given, s.id, n)) {
          m.style_ids[s.id] = *cand;
          given.insert(*cand);
          break;
        }
    }
    auto it = m.style_ids.find("Normal");
    m.default_style = it != m.style_ids.end() ? it->second : std::string("Normal");
  }
  // 3. Pictures.
  for (const auto& [name, bytes] : nested.media) {
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "png" : name.substr(dot + 1);
    m.media_names[name] = into.intern_media(*bytes, ext);
  }
  // 4. Lists.
  {
    Numbering& num = into.numbering_mut();
    uint32_t next_abs = 0;
    for (const auto& a : num.abstracts) next_abs = std::max(next_abs, add_sat32(a.id, 1));
    uint32_t next_num = 1;
    for (const auto& n : num.nums) next_num = std::max(next_num, add_sat32(n.id, 1));
    std::map<uint32_t, uint32_t> abs_ids;
    for (const auto& a : nested.numbering->abstracts) {
      AbstractNum copy = a;
      copy.id = next_abs;
      abs_ids[a.id] = next_abs;
      next_abs = add_sat32(next_abs, 1);
      for (auto& l : copy.levels) map_style(m, l.style);
      num.abstracts.push_back(std::move(copy));
    }
    for (const auto& n : nested.numbering->nums) {
      Num copy = n;
      copy.id = next_num;
      m.list_ids[n.id] = next_num;
      next_num = add_sat32(next_num, 1);
      copy.abstractId = map_id(abs_ids, n.abstractId, n.abstractId);
      for (auto& [k, l] : copy.levelOverrides) map_style(m, l.style);
      num.nums.push_back(std::move(copy));
    }
  }
  // 5. Styles, with the chunk's defaults made explicit on its root styles.
  {
    ParaProps d = nested.styles->defaultPara;
    if (!d.spaceBefore) d.spaceBefore = 0.0f;
    if (!d.spaceAfter) d.spaceAfter = 0.0f;
    if (!d.lineSpacing) d.lineSpacing = LineSpacing{LineSpacingRule::Multiple, 1.0f};
    for (const auto& s : nested.styles->styles) {
      Style copy = s;
      if (auto it = m.style_ids.find(copy.id); it != m.style_ids.end()) copy.id = it->second;
      map_style(m, copy.basedOn);
      map_style(m, copy.next);
      map_style(m, copy.linked);
      if (!copy.basedOn && copy.kind != StyleKind::Character) {
        CharProps c = nested.styles->defaultChr;
        c.apply(copy.chr);
        copy.chr = std::move(c);
        ParaProps p = d;
        p.apply(copy.para);
        copy.para = std::move(p);
      }
      if (wordmodel_find_style(into.styles->styles, copy.id)) continue;
      map_numbering(m, copy.para);
      wordmodel_style_sheet_upsert(into.styles_mut(), std::move(copy));
    }
  }
  // 6. Revisions.
  m.revision_offset = clamp32(into.revisions.size());
  into.revisions.insert(into.revisions.end(), nested.revisions.begin(), nested.revisions.end());
  m.revision_limit = clamp32(nested.revisions.size());
  // 7. Notes.
  for (const auto& [id, part] : nested.parts)
    if (part.kind == PartKind::Footnote || part.kind == PartKind::Endnote)
      m.part_ids[id] = into.add_part_id(part.kind, {});
  // 8. Comments.
  {
    uint32_t next = into.comments.empty() ? 0 : add_sat32(into.comments.rbegin()->first, 1);
    for (const auto& [id, c] : nested.comments) {
      auto part = nested.parts.find(c.part);
      if (part == nested.parts.end() || part->second.kind != PartKind::Comment) continue;
      m.part_ids[c.part] = into.add_part_id(PartKind::Comment, {});
      m.comment_ids[id] = next;
      next = add_sat32(next, 1);
    }
  }
  // 9. Permission ranges.
  {
    std::vector<const BlockList*> mine{&into.body}, theirs{&nested.body};
    for (const auto& [id, p] : into.parts) mine.push_back(&p.blocks);
    for (const auto& [id, p] : nested.parts) theirs.push_back(&p.blocks);
    m.perm_offset = std::max(perm_counter, next_permission_id(mine));
    perm_counter = add_sat32(m.perm_offset, next_permission_id(theirs));
  }
  // 10. Text boxes: the nested stories under their old ids, rewritten like all moved content;
  // shapes that reference one receive copies of it below.
  m.text_boxes = text_box_parts(nested.parts);
  for (auto& [id, part] : m.text_boxes)
    for (std::size_t i = 0; i < part.blocks.size(); ++i) remap_merged_block(m, part.blocks.make_mut(i));
  auto copy_story = [&](const BlockList& from) {
    std::vector<BlockRef> out;
    for (const auto& b : from) {
      BlockRef r = b;
      remap_merged_block(m, r.make_mut());
      out.push_back(std::move(r));
    }
    return BlockList(out.begin(), out.end());
  };
  // 11. Note and comment content.
  StoryCopyBudget notes_budget;
  for (const auto& [old_id, new_id] : m.part_ids) {
    auto src = nested.parts.find(old_id);
    auto dst = into.parts.find(new_id);
    if (src == nested.parts.end() || new_id == 0 || dst == into.parts.end()) continue;
    BlockList blocks = copy_story(src->second.blocks);
    give_story_copies(into, m.text_boxes, notes_budget, blocks);
    dst->second.blocks = std::move(blocks);
  }
  // 12. Comment records.
  for (const auto& [id, c] : nested.comments) {
    auto pid = m.part_ids.find(c.part);
    auto cid = m.comment_ids.find(id);
    if (pid == m.part_ids.end() || cid == m.comment_ids.end()) continue;
    Comment copy = c;
    copy.part = pid->second;
    if (copy.parent) {
      auto parent = m.comment_ids.find(*copy.parent);
      if (parent == m.comment_ids.end())
        copy.parent.reset();
      else
        copy.parent = parent->second;
    }
    into.comments.insert_or_assign(cid->second, std::move(copy));
  }
  // 13. Body.
  into.carried_texts.insert(into.carried_texts.end(), nested.carried_texts.begin(), nested.carried_texts.end());
  std::vector<BlockRef> out;
  for (const auto& b : nested.body) {
    BlockRef r = b;
    remap_merged_block(m, r.make_mut());
    out.push_back(std::move(r));
  }
  StoryCopyBudget body_budget;
  give_story_copies(into, m.text_boxes, body_budget, out);
  return out;
}

}  // namespace loom::wordmodel
