// Document queries and the orphan field-mark clean-up for writers.

#include "loom/wordmodel/queries.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "loom/wordmodel/field_ranges.hpp"
#include "loom/wordmodel/fingerprint.hpp"

namespace loom::wordmodel {

namespace {

constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();
constexpr std::size_t kMaxChain = 256;

std::vector<std::pair<StoryRef, const BlockList*>> stories(const WordDocument& doc) {
  std::vector<std::pair<StoryRef, const BlockList*>> out{{StoryRef::body(), &doc.body}};
  for (const auto& [id, p] : doc.parts) out.emplace_back(StoryRef::of_part(id), &p.blocks);
  return out;
}

void each_paragraph(const BlockList& list, const std::function<void(const Paragraph&)>& visit) {
  for (const auto& b : list) for_each_paragraph(*b, visit);
}

const Float* float_of(const InlineObject& o) {
  if (auto* i = o.get_if<ObjImage>()) return &i->float_;
  if (auto* g = o.get_if<ObjGraphic>()) return &g->float_;
  if (auto* s = o.get_if<ObjShape>()) return &s->float_;
  if (auto* g = o.get_if<ObjGroup>()) return &g->float_;
  return nullptr;
}

}  // namespace

void note_radio_control(bool& found, const ContentControl& control) {
  if (std::holds_alternative<CtlCheckBox>(control.kind) && control.radio) found = true;
}

bool wordmodel_has_radio_groups(const WordDocument& doc) {
  bool found = false;
  for (auto& [ref, list] : stories(doc)) {
    wordmodel_for_each_content_control(*list, [&](const ContentControl& c) { note_radio_control(found, c); });
    if (found) return true;
  }
  return false;
}

bool any_story_has_unmatched_field_mark(const WordDocument& doc, const std::vector<StoryRef>& refs) {
  for (const StoryRef& ref : refs) {
    const BlockList* list = nullptr;
    if (!ref.part) {
      list = &doc.body;
    } else if (auto it = doc.parts.find(*ref.part); it != doc.parts.end()) {
      list = &it->second.blocks;
    }
    if (list && !collect_field_marks(ref, *list).orphans.empty()) return true;
  }
  return false;
}

bool any_part_changed(const WordDocument& doc, const PartFingerprints& snapshot, const std::vector<uint32_t>& ids) {
  for (uint32_t id : ids) {
    auto it = snapshot.find(id);
    if (it == snapshot.end()) return true;
    if (story_fingerprint(doc, id) != it->second) return true;
  }
  return false;
}

bool wordmodel_has_orphan_field_marks(const WordDocument& doc) {
  std::vector<StoryRef> refs{StoryRef::body()};
  for (const auto& [id, p] : doc.parts) refs.push_back(StoryRef::of_part(id));
  return any_story_has_unmatched_field_mark(doc, refs);
}

std::size_t wordmodel_remove_orphan_field_marks(WordDocument& doc) {
  std::size_t removed = 0;
  for (const StoryRef& ref : doc.story_refs()) {
    const BlockList* list = doc.story(ref);
    if (!list) continue;
    auto orphans = wordmodel_field_spans(ref, *list).orphans;
    std::sort(orphans.begin(), orphans.end());
    for (auto it = orphans.rbegin(); it != orphans.rend(); ++it) {
      const auto& [path, offset] = *it;
      // Resolve the block list that holds the paragraph, making each table on the way private.
      BlockList* blocks = doc.story_mut(ref);
      std::size_t i = 0;
      for (; blocks && i + 1 < path.size(); i += 3) {
        if (path[i] >= blocks->size()) {
          blocks = nullptr;
          break;
        }
        Table* t = blocks->make_mut(path[i]).table();
        if (!t || path[i + 1] >= t->rows.size() || path[i + 2] >= t->rows[path[i + 1]].cells.size()) {
          blocks = nullptr;
          break;
        }
        blocks = &t->rows[path[i + 1]].cells[path[i + 2]].blocks;
      }
      if (!blocks || path.empty() || path.back() >= blocks->size() || !(*blocks)[path.back()]->para()) continue;
      if (blocks->make_mut(path.back()).para()->delete_range(offset, offset + 3)) ++removed;
    }
  }
  return removed;
}

uint32_t wordmodel_next_shape_story_id(const WordDocument& doc) {
  uint32_t top = 0;
  bool any = false;
  auto see = [&](const ObjShape& s) {
    any = true;
    top = std::max(top, s.story.value_or(0));
  };
  for (auto& [ref, list] : stories(doc))
    each_paragraph(*list, [&](const Paragraph& p) {
      for (const auto& o : p.objects) {
        if (auto* s = o.get_if<ObjShape>()) see(*s);
        if (auto* g = o.get_if<ObjGroup>())
          for (const auto& c : g->children)
            if (auto* s = c.obj.get_if<ObjShape>()) see(*s);
      }
    });
  if (!any) return 1;
  return top == kMax32 ? top : top + 1;
}

ZCensus wordmodel_floating_z_census(const WordDocument& doc) {
  ZCensus z;
  std::vector<const BlockList*> lists{&doc.body};
  for (const auto& [id, p] : doc.parts) lists.push_back(&p.blocks);
  for (const NoteSeparators* s : {&doc.footnote_separators, &doc.endnote_separators})
    for (const auto* l : {&s->separator, &s->continuationSeparator, &s->continuationNotice})
      if (*l) lists.push_back(&**l);
  for (const auto& g : doc.glossary) lists.push_back(&g.blocks);
  for (const BlockList* l : lists)
    each_paragraph(*l, [&](const Paragraph& p) {
      for (const auto& o : p.objects)
        if (const Float* f = float_of(o); f && f->wrap != WrapKind::Inline) {
          if (f->z != 0)
            z.used.insert(f->z);
          else if (z.unassigned != std::numeric_limits<uint64_t>::max())
            ++z.unassigned;
        }
    });
  return z;
}

std::vector<std::vector<uint32_t>> wordmodel_text_box_chains(const WordDocument& doc) {
  std::map<uint32_t, uint32_t> pred;
  auto is_box = [&](uint32_t id) {
    auto it = doc.parts.find(id);
    return it != doc.parts.end() && it->second.kind == PartKind::TextBox;
  };
  for (const auto& [id, p] : doc.parts)
    if (p.kind == PartKind::TextBox && p.body.next && *p.body.next != id && is_box(*p.body.next))
      pred[*p.body.next] = id;
  std::vector<std::vector<uint32_t>> chains;
  for (const auto& [id, p] : doc.parts) {
    if (p.kind != PartKind::TextBox || pred.contains(id) || !p.body.next) continue;
    auto pn = pred.find(*p.body.next);
    if (pn == pred.end() || pn->second != id) continue;
    std::vector<uint32_t> chain{id};
    while (chain.size() < kMaxChain) {
      auto c = doc.parts.find(chain.back());
      if (c == doc.parts.end() || !c->second.body.next) break;
      uint32_t m = *c->second.body.next;
      auto pm = pred.find(m);
      if (pm == pred.end() || pm->second != chain.back()) break;
      if (std::find(chain.begin(), chain.end(), m) != chain.end()) break;
      chain.push_back(m);
    }
    chains.push_back(std::move(chain));
  }
  return chains;
}

NoteNumbering wordmodel_note_numbering(const WordDocument& doc, const SectionProps& section, bool endnotes) {
  const NoteProps& s = endnotes ? section.endnotePr : section.footnotePr;
  const NoteProps& d = endnotes ? doc.settings.endnotePr : doc.settings.footnotePr;
  NoteNumbering n;
  NotePos pos = s.pos ? *s.pos : d.pos ? *d.pos : (endnotes ? NotePos::DocEnd : NotePos::PageBottom);
  if (endnotes)
    n.pos = pos == NotePos::SectEnd || pos == NotePos::DocEnd ? pos : NotePos::DocEnd;
  else
    n.pos = pos == NotePos::PageBottom || pos == NotePos::BeneathText ? pos : NotePos::PageBottom;
  uint32_t start = s.numStart ? *s.numStart : d.numStart ? *d.numStart : 1;
  n.numStart = std::clamp<uint32_t>(start, 1, 32767);
  n.numFmt = s.numFmt ? *s.numFmt : (endnotes ? doc.settings.endnoteFormat : doc.settings.footnoteFormat);
  n.numRestart = s.numRestart ? *s.numRestart : d.numRestart ? *d.numRestart : NoteRestart::Continuous;
  return n;
}

}  // namespace loom::wordmodel
