// Repair of documents read from outside, the normal form every command leaves, and the walks
// over the references between stories.

#include <algorithm>
#include <deque>
#include <set>

#include "penloom/doc/document.hpp"

namespace penloom::doc {

namespace {

void repair_paragraph(Paragraph& p) {
  p.normalize_runs();
  p.drop_orphan_markers();
}

// Repairs every paragraph of a list at any depth, unsharing each block on the way. An explicit
// stack: tables read from files may nest arbitrarily deep.
void repair_blocks(Blocks& list) {
  std::vector<Blocks*> stack{&list};
  while (!stack.empty()) {
    Blocks* l = stack.back();
    stack.pop_back();
    for (SharedBlock& sb : *l) {
      Block& b = make_unique(sb);
      if (Paragraph* p = b.para()) {
        repair_paragraph(*p);
        continue;
      }
      for (Row& r : b.table()->rows)
        for (Cell& c : r.cells) stack.push_back(&c.blocks);
    }
  }
}

bool ends_with_paragraph(const Blocks& l) { return !l.empty() && l.back()->is_para(); }

// Whether a paragraph keeps the paragraph invariants: runs tile the text on character
// boundaries, none empty, neighbours differ, markers and objects agree.
bool paragraph_consistent(const Paragraph& p) {
  if (p.text.empty() && !p.runs.empty()) return false;
  std::size_t s = 0;
  for (std::size_t i = 0; i < p.runs.size(); ++i) {
    if (p.runs[i].len == 0) return false;
    if (i > 0 && p.runs[i].props == p.runs[i - 1].props) return false;
    s += p.runs[i].len;
    if (!p.is_boundary(s)) return false;
  }
  return s == p.text.size() && p.marker_offsets().size() == p.objects.size();
}

bool blocks_consistent(const Blocks& list) {
  std::vector<const Blocks*> stack{&list};
  while (!stack.empty()) {
    const Blocks* l = stack.back();
    stack.pop_back();
    for (const SharedBlock& b : *l) {
      if (const Paragraph* p = b->para()) {
        if (!paragraph_consistent(*p)) return false;
        continue;
      }
      for (const Row& r : b->table()->rows)
        for (const Cell& c : r.cells) stack.push_back(&c.blocks);
    }
  }
  return true;
}

}  // namespace

void Document::repair() {
  repair_blocks(body);
  for (auto& [id, part] : parts) repair_blocks(part.blocks);
  for (NoteSeparators* ns : {&footnoteSeparators, &endnoteSeparators})
    for (std::optional<Blocks>* l : {&ns->separator, &ns->continuationSeparator, &ns->continuationNotice})
      if (*l) repair_blocks(**l);
  for (BuildingBlock& bb : glossary) repair_blocks(bb.blocks);
}

namespace {
bool has_locked_control(const Paragraph& p) {
  for (const InlineObject& o : p.objects)
    if (const auto* cs = o.get<object::ControlStart>(); cs && cs->control->lock != ControlLock::unlocked) return true;
  return false;
}
}  // namespace

uint32_t ChunkFacts<SharedBlock>::of(const SharedBlock& b) {
  auto control_facts = [](const Paragraph& p) -> uint32_t {
    const bool starts = std::any_of(p.objects.begin(), p.objects.end(),
                                    [](const InlineObject& o) { return o.is<object::ControlStart>(); });
    return (starts ? kHasControl : 0) | (has_locked_control(p) ? kHasLockedControl : 0);
  };
  const Table* t = b->table();
  if (!t) return kHasParagraph | control_facts(*b->para());
  uint32_t f = kHasTable;
  for (const Row& r : t->rows)
    for (const Cell& c : r.cells)
      if (!ends_with_paragraph(c.blocks)) f |= kHasOpenCell;
  b->for_each_paragraph([&](const Paragraph& p) { f |= control_facts(p); });
  return f;
}

void Document::ensure_final_paragraphs() {
  // Read through a const view and by chunk facts: a mutable walk would unshare every chunk of a
  // body that an undo copy still holds, and a walk over every block would cost each command the
  // length of the document.
  const Blocks& blocks = body;
  if (!(blocks.facts() & kHasParagraph) || !ends_with_paragraph(blocks)) body.push_back(share(Paragraph{}));
  // The whole list's facts first: they are one cached word per group, while the walk by chunk
  // looks each chunk up.
  const bool open_cells = blocks.facts() & kHasOpenCell;
  for (std::size_t c = 0; open_cells && c < blocks.chunk_count(); ++c) {
    if (!(blocks.chunk_facts(c) & kHasOpenCell)) continue;
    const std::size_t start = blocks.chunk_start(c), end = start + blocks.chunk_size(c);
    for (std::size_t i = start; i < end; ++i) {
      if (!(ChunkFacts<SharedBlock>::of(blocks[i]) & kHasOpenCell)) continue;
      for (Row& r : make_unique(body[i]).table()->rows)
        for (Cell& cell : r.cells)
          if (!ends_with_paragraph(cell.blocks)) cell.blocks.push_back(share(Paragraph{}));
    }
  }
  for (auto& [id, part] : parts)
    if (part.blocks.empty()) part.blocks.push_back(share(Paragraph{}));
}

bool Document::is_normal() const {
  if (!(body.facts() & kHasParagraph) || !ends_with_paragraph(body) || (body.facts() & kHasOpenCell)) return false;
  for (auto& [id, part] : parts)
    if (part.blocks.empty() || !blocks_consistent(part.blocks)) return false;
  return blocks_consistent(body);
}

Document Document::from_plain_text(std::string_view text) {
  Document d;
  d.body.clear();
  while (true) {
    std::size_t j = text.find('\n');
    std::string_view line = text.substr(0, j);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    d.body.push_back(share(Paragraph::from_text(line, CharProps{})));
    if (j == std::string_view::npos) break;
    text.remove_prefix(j + 1);
  }
  d.ensure_final_paragraphs();
  return d;
}

namespace {
// Every inline object of a list's paragraphs at any depth, in document order.
template <class F> void each_object(const Blocks& list, F&& f) {
  for (const SharedBlock& b : list)
    b->for_each_paragraph([&](const Paragraph& p) {
      for (const InlineObject& o : p.objects) f(o);
    });
}
}  // namespace

Document::StoryVisitor Document::text_box_visitor() {
  return [](const InlineObject& o) {
    std::vector<std::pair<uint32_t, std::vector<PartKind>>> out;
    for (uint32_t id : o.story_ids()) out.push_back({id, {PartKind::textBox}});
    return out;
  };
}

Document::StoryVisitor Document::note_and_text_box_visitor() {
  return [](const InlineObject& o) {
    std::vector<std::pair<uint32_t, std::vector<PartKind>>> out;
    if (auto* n = o.get<object::NoteRef>()) {
      out.push_back({n->id, {PartKind::footnote, PartKind::endnote}});
      return out;
    }
    for (uint32_t id : o.story_ids()) out.push_back({id, {PartKind::textBox}});
    return out;
  };
}

std::vector<StoryRef> Document::reachable_stories(std::vector<StoryRef> result, const StoryVisitor& visitor) const {
  std::set<uint32_t> visited_parts;
  bool body_seen = false;
  for (const StoryRef& s : result) (s.is_body() ? (void)(body_seen = true) : (void)visited_parts.insert(s.id));
  for (std::size_t i = 0; i < result.size(); ++i) {
    const Blocks* list = story_blocks(result[i]);
    if (!list) continue;
    std::vector<std::pair<uint32_t, std::vector<PartKind>>> refs;
    each_object(*list, [&](const InlineObject& o) {
      auto r = visitor(o);
      refs.insert(refs.end(), r.begin(), r.end());
    });
    for (auto& [id, kinds] : refs) {
      auto it = parts.find(id);
      if (it == parts.end() || visited_parts.contains(id)) continue;
      if (std::find(kinds.begin(), kinds.end(), it->second.kind) == kinds.end()) continue;
      visited_parts.insert(id);
      result.push_back(StoryRef::part(id));
    }
  }
  (void)body_seen;
  return result;
}

std::size_t Document::remove_orphan_text_boxes() {
  bool any = std::any_of(parts.begin(), parts.end(), [](auto& e) { return e.second.kind == PartKind::textBox; });
  if (!any) return 0;
  auto reach = reachable_stories({StoryRef::body()}, text_box_visitor());
  std::set<uint32_t> keep;
  for (const StoryRef& s : reach)
    if (s.is_part()) keep.insert(s.id);
  std::size_t removed = 0;
  for (auto it = parts.begin(); it != parts.end();) {
    if (it->second.kind == PartKind::textBox && !keep.contains(it->first)) {
      it = parts.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  if (removed)
    for (auto& [id, part] : parts)
      if (part.body.next && !parts.contains(*part.body.next)) part.body.next.reset();
  return removed;
}

void Document::rewrite_objects(const std::function<bool(const InlineObject&)>& test,
                               const std::function<void(InlineObject&)>& edit) {
  auto rewrite_list = [&](Blocks& list) {
    for (SharedBlock& sb : list) {
      bool hit = false;
      sb->for_each_paragraph([&](const Paragraph& p) {
        hit = hit || std::any_of(p.objects.begin(), p.objects.end(), test);
      });
      if (!hit) continue;
      // Derived data follows the block to its new fingerprints instead of being dropped.
      std::optional<BlockView> before;
      if (cache) before = block_view(*sb);
      std::vector<Block*> stack{&make_unique(sb)};
      while (!stack.empty()) {
        Block* b = stack.back();
        stack.pop_back();
        if (Paragraph* p = b->para()) {
          bool changed = false;
          for (InlineObject& o : p->objects)
            if (test(o)) {
              edit(o);
              changed = true;
            }
          if (changed) p->renew_stamp();
          continue;
        }
        for (Row& r : b->table()->rows)
          for (Cell& c : r.cells)
            for (SharedBlock& inner : c.blocks) {
              bool inner_hit = false;
              inner->for_each_paragraph([&](const Paragraph& p) {
                inner_hit = inner_hit || std::any_of(p.objects.begin(), p.objects.end(), test);
              });
              if (inner_hit) stack.push_back(&make_unique(inner));
            }
      }
      if (before) cache_rekey_block(cache->make_mut(), *before, block_view(*sb));
    }
  };
  rewrite_list(body);
  for (auto& [id, part] : parts) rewrite_list(part.blocks);
}

std::vector<std::vector<uint32_t>> Document::text_box_chains() const {
  std::map<uint32_t, uint32_t> pred;
  for (auto& [id, part] : parts) {
    if (part.kind != PartKind::textBox || !part.body.next || *part.body.next == id) continue;
    auto n = parts.find(*part.body.next);
    if (n == parts.end() || n->second.kind != PartKind::textBox) continue;
    pred.try_emplace(n->first, id);
  }
  std::vector<std::vector<uint32_t>> chains;
  for (auto& [id, part] : parts) {
    if (part.kind != PartKind::textBox || pred.contains(id) || !part.body.next) continue;
    auto p = pred.find(*part.body.next);
    if (p == pred.end() || p->second != id) continue;
    std::vector<uint32_t> chain{id};
    while (chain.size() < 256) {
      auto last = parts.find(chain.back());
      if (last == parts.end() || !last->second.body.next) break;
      uint32_t n = *last->second.body.next;
      auto pn = pred.find(n);
      if (pn == pred.end() || pn->second != chain.back()) break;
      if (std::find(chain.begin(), chain.end(), n) != chain.end()) break;
      chain.push_back(n);
    }
    chains.push_back(std::move(chain));
  }
  return chains;
}

}  // namespace penloom::doc
