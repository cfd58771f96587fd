// Inserting another document: its document-wide records are taken in under free ids and its
// body comes back as a fragment whose references follow the renumbering.

#include <algorithm>
#include <functional>
#include <set>

#include "penloom/doc/fragment.hpp"

namespace penloom::doc {

namespace {

uint32_t sat_add(uint32_t a, uint64_t b) { return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{a} + b, UINT32_MAX)); }
uint32_t sat_count(std::size_t n) { return static_cast<uint32_t>(std::min<std::size_t>(n, UINT32_MAX)); }

struct InsertMaps {
  std::map<std::string, std::string> media;
  std::map<uint32_t, uint32_t> nums;
  std::map<uint32_t, uint32_t> parts;
  std::map<uint32_t, uint32_t> comments;
  std::set<uint32_t> text_boxes;
  uint32_t rev_offset = 0;
  uint32_t rev_count = 0;
  uint32_t perm_offset = 0;

  // A revision index of the inserted content: shifted, or none when dangling or overflowing.
  std::optional<uint32_t> rev(uint32_t r) const {
    if (r >= rev_count || uint64_t{r} + rev_offset > UINT32_MAX) return std::nullopt;
    return r + rev_offset;
  }
  template <class Rec> void change(Owned<Rec>& c) const {
    if (!c) return;
    if (auto r = rev(c->rev))
      c->rev = *r;
    else
      c.reset();
  }
  void chr(CharProps& p) const {
    if (p.ins) p.ins = rev(*p.ins);
    if (p.del) p.del = rev(*p.del);
    change(p.fmtChange);
  }
  void chr(Shared<CharProps>& p) const {
    if (p->ins || p->del || p->fmtChange) chr(p.edit());  // only formats with revisions change
  }
  void numbering(std::optional<NumRef>& n) const {
    if (!n || n->num == 0) return;
    auto it = nums.find(n->num);
    n->num = it == nums.end() ? 0 : it->second;
  }
  void object(InlineObject& o, int depth) const {
    if (auto* i = o.get<object::Image>()) {
      if (auto it = media.find(i->media); it != media.end()) i->media = it->second;
    } else if (auto* g = o.get<object::Group>()) {
      if (depth < 8)
        for (auto& c : g->children) object(c.obj, depth + 1);
    } else if (auto* n = o.get<object::NoteRef>()) {
      auto it = parts.find(n->id);
      n->id = it == parts.end() ? UINT32_MAX : it->second;
    } else if (auto* c = o.get<object::CommentStart>()) {
      auto it = comments.find(c->id);
      c->id = it == comments.end() ? UINT32_MAX : it->second;
    } else if (auto* c = o.get<object::CommentEnd>()) {
      auto it = comments.find(c->id);
      c->id = it == comments.end() ? UINT32_MAX : it->second;
    } else if (auto* p = o.get<object::PermStart>()) {
      p->id = sat_add(p->id, perm_offset);
    } else if (auto* p = o.get<object::PermEnd>()) {
      p->id = sat_add(p->id, perm_offset);
    }
    if (depth == 0)
      for (auto* slot : o.story_id_slots())
        if (*slot && !text_boxes.contains(**slot)) slot->reset();
  }
  void paragraph(Paragraph& p) const {
    numbering(p.props.numbering);
    for (Run& r : p.runs) chr(r.props);
    chr(p.mark);
    change(p.props.numChange);
    change(p.props.fmtChange);
    if (p.props.fmtChange) numbering(p.props.fmtChange->old.numbering);
    if (p.section) change(p.section->fmtChange);
    for (InlineObject& o : p.objects) object(o, 0);
    p.normalize_runs();
    p.renew_stamp();
  }
  void block(Block& b, uint32_t depth = 0) const {
    if (Paragraph* p = b.para()) {
      paragraph(*p);
      return;
    }
    Table& t = *b.table();
    change(t.props.fmtChange);
    if (depth > kMaxWalkDepth) return;
    for (Row& r : t.rows) {
      change(r.props.fmtChange);
      for (Cell& c : r.cells) {
        change(c.props.fmtChange);
        change(c.props.mergeChange);
        for (std::size_t i = 0; i < c.blocks.size(); ++i) block(make_unique(c.blocks[i]), depth + 1);
      }
    }
  }
};

}  // namespace

uint32_t Document::next_perm_id() const {
  std::optional<uint32_t> largest;
  auto visit = [&](const Paragraph& p) {
    for (const InlineObject& o : p.objects) {
      if (auto* s = o.get<object::PermStart>()) largest = std::max(largest.value_or(0), s->id);
      if (auto* e = o.get<object::PermEnd>()) largest = std::max(largest.value_or(0), e->id);
    }
  };
  for (const SharedBlock& b : body) b->for_each_paragraph(visit);
  for (const auto& [id, part] : parts)
    for (const SharedBlock& b : part.blocks) b->for_each_paragraph(visit);
  return largest ? sat_add(*largest, 1) : 0;
}

Fragment Document::import_as_fragment(Document in) {
  InsertMaps m;
  // Media: every entry, under the name identical bytes have here or a fresh one.
  for (const auto& [name, bytes] : in.media) {
    std::size_t dot = name.rfind('.');
    m.media.emplace(name, add_media(bytes, dot == std::string::npos ? "png" : name.substr(dot + 1)));
  }
  // Lists.
  const Numbering& inum = *in.numbering;
  if (!inum.abstracts.empty() || !inum.nums.empty()) {
    Numbering& num = numbering_mut();
    std::map<uint32_t, uint32_t> lists;
    uint32_t next = 0;
    for (const AbstractNum& a : num.abstracts) next = std::max(next, sat_add(a.id, 1));
    uint64_t k = 0;
    for (const AbstractNum& a : inum.abstracts) {
      AbstractNum copy = a;
      copy.id = sat_add(next, k++);
      lists[a.id] = copy.id;
      num.abstracts.push_back(std::move(copy));
    }
    next = 1;
    for (const Num& n : num.nums) next = std::max(next, sat_add(n.id, 1));
    k = 0;
    for (const Num& n : inum.nums) {
      Num copy = n;
      copy.id = sat_add(next, k++);
      m.nums[n.id] = copy.id;
      if (auto it = lists.find(n.abstractId); it != lists.end()) copy.abstractId = it->second;
      num.nums.push_back(std::move(copy));
    }
  }
  // Styles the document lacks, root styles completed with the inserted defaults.
  const StyleSheet& isheet = *in.styles;
  ParaProps defaults = isheet.defaultPara;
  if (!defaults.spaceBefore) defaults.spaceBefore = 0;
  if (!defaults.spaceAfter) defaults.spaceAfter = 0;
  if (!defaults.lineSpacing) defaults.lineSpacing = LineSpacing{LineRule::multiple, 1.0f};
  for (const Style& s : isheet.styles) {
    if (styles->get(s.id)) continue;  // the document's definition wins
    Style copy = s;
    copy.default_ = false;
    if (!copy.basedOn && copy.kind != StyleKind::character) {
      CharProps chr = isheet.defaultChr;
      chr.apply(copy.chr);
      copy.chr = std::move(chr);
      ParaProps para = defaults;
      para.apply(copy.para);
      copy.para = std::move(para);
    }
    m.numbering(copy.para.numbering);
    styles_mut().set_style(std::move(copy));
  }
  // Revisions.
  m.rev_offset = sat_count(revisions.size());
  m.rev_count = sat_count(in.revisions.size());
  for (Revision& r : in.revisions) revisions.push_back(std::move(r));
  // Note stories, then comment stories and ids.
  for (const auto& [id, part] : in.parts)
    if (part.kind == PartKind::footnote || part.kind == PartKind::endnote) m.parts[id] = add_part_or_log(part.kind, {});
  uint32_t next_comment = comments.empty() ? 0 : sat_add(comments.rbegin()->first, 1);
  for (const auto& [id, c] : in.comments) {
    auto it = in.parts.find(c.part);
    if (it == in.parts.end() || it->second.kind != PartKind::comment) continue;
    m.parts[c.part] = add_part_or_log(PartKind::comment, {});
    m.comments[id] = next_comment;
    next_comment = sat_add(next_comment, 1);
  }
  for (const auto& [id, part] : in.parts)
    if (part.kind == PartKind::textBox) m.text_boxes.insert(id);
  m.perm_offset = next_perm_id();

  Fragment f;
  for (uint32_t id : m.text_boxes) {
    Part copy = in.parts.at(id);
    for (std::size_t i = 0; i < copy.blocks.size(); ++i) m.block(make_unique(copy.blocks[i]));
    f.text_boxes.emplace(id, std::move(copy));
  }
  // Note and comment content; the text boxes they show become parts here.
  for (const auto& [old_id, new_id] : m.parts) {
    auto it = in.parts.find(old_id);
    if (it == in.parts.end()) continue;
    std::vector<Block> blocks;
    for (const SharedBlock& b : it->second.blocks) {
      blocks.push_back(*b);
      m.block(blocks.back());
    }
    std::map<uint32_t, Part> sources = f.text_boxes;
    for (const auto& [pid, part] : parts)
      if (part.kind == PartKind::textBox) sources.try_emplace(pid, part);
    Fragment carrier;
    carrier.blocks = std::move(blocks);
    carrier.text_boxes = std::move(sources);
    std::vector<Block> adopted = adopt_fragment(carrier);
    if (new_id == 0 || !parts.contains(new_id)) continue;
    Blocks list;
    for (Block& b : adopted) list.push_back(share(std::move(b)));
    if (list.empty()) list.push_back(share(Paragraph{}));
    parts[new_id].blocks = std::move(list);
  }
  for (const auto& [id, c] : in.comments) {
    auto cid = m.comments.find(id);
    auto pid = m.parts.find(c.part);
    if (cid == m.comments.end() || pid == m.parts.end()) continue;
    Comment copy = c;
    copy.part = pid->second;
    if (copy.parent) {
      auto p = m.comments.find(*copy.parent);
      copy.parent = p == m.comments.end() ? std::nullopt : std::optional<uint32_t>(p->second);
    }
    comments.insert_or_assign(cid->second, std::move(copy));
  }
  for (const SharedBlock& b : in.body) {
    f.blocks.push_back(*b);
    m.block(f.blocks.back());
  }
  f.media = media;
  return f;
}

}  // namespace penloom::doc
