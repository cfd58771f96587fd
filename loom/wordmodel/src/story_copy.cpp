// Copying the text-box stories that merged shapes reference.

#include "loom/wordmodel/story_copy.hpp"

#include <algorithm>

#include "loom/math/tree.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/props.hpp"
#include "loom/wordmodel/table.hpp"

namespace loom::wordmodel {

namespace {

// Groups up to this depth are opened; the top-level object has depth 0.
namespace js = loom::json;

constexpr uint32_t kMaxGroupDepth = 8;

void add_sat(uint64_t& total, uint64_t n) { total = total > UINT64_MAX - n ? UINT64_MAX : total + n; }

template <class Obj, class Visit> void search(Obj& obj, uint32_t depth, uint32_t& budget, const Visit& visit) {
  if (auto* shape = obj.template get_if<ObjShape>()) {
    visit(shape->story);
    return;
  }
  auto* group = obj.template get_if<ObjGroup>();
  if (!group || depth > kMaxGroupDepth) return;
  for (auto& child : group->children) {
    if (budget == 0) return;
    --budget;
    search(child.obj, depth + 1, budget, visit);
  }
}

bool block_has_story_refs(const Block& block) {
  bool found = false;
  for_each_paragraph(block, [&](const Paragraph& p) { found = found || paragraph_has_story_refs(p); });
  return found;
}

// The data an inline object owns beyond its record, groups counted child by child.
uint64_t object_footprint(const InlineObject& root) {
  uint64_t size = 0;
  std::vector<const InlineObject*> stack{&root};
  while (!stack.empty()) {
    const InlineObject& obj = *stack.back();
    stack.pop_back();
    add_sat(size, sizeof(InlineObject));
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, ObjImage>) {
            add_sat(size, v.media.size() + v.alt.size());
          } else if constexpr (std::is_same_v<T, ObjGraphic>) {
            add_sat(size, v.alt.size());
          } else if constexpr (std::is_same_v<T, ObjGroup>) {
            for (const GroupChild& child : v.children) {
              add_sat(size, sizeof(GroupChild) + (child.link ? child.link->size() : 0));
              stack.push_back(&child.obj);
            }
          } else if constexpr (std::is_same_v<T, ObjField>) {
            add_sat(size, v.instr.size() + v.result.size() + v.form.size());
          } else if constexpr (std::is_same_v<T, ObjFieldStart>) {
            add_sat(size, v.instr.size());
          } else if constexpr (std::is_same_v<T, ObjControlStart>) {
            add_sat(size, sizeof(ContentControl));
            if (v.control) add_sat(size, js::json_length(*v.control));
          } else if constexpr (std::is_same_v<T, ObjNoteRef>) {
            add_sat(size, v.custom.size());
          } else if constexpr (std::is_same_v<T, ObjBookmarkStart> || std::is_same_v<T, ObjBookmarkEnd>) {
            add_sat(size, v.name.size());
          } else if constexpr (std::is_same_v<T, ObjPermStart>) {
            add_sat(size, v.group.size() + v.editor.size());
          } else if constexpr (std::is_same_v<T, ObjEquation>) {
            add_sat(size, v.linear.size());
            add_sat(size, loom::math::math_heap_size(v.math));
          } else if constexpr (std::is_same_v<T, ObjRuby>) {
            add_sat(size, v.base.size() + v.ruby.size() + v.lang.size() + sizeof(CharProps));
            if (v.props) add_sat(size, js::json_length(*v.props));
          } else if constexpr (std::is_same_v<T, ObjOpaque>) {
            add_sat(size, v.format.size() + v.xml.size() + v.text.size());
          }
        },
        obj.value);
  }
  return size;
}

// The estimated size of the blocks of a story that a copy would copy rather than share.
uint64_t story_size(const BlockList& blocks) {
  uint64_t size = 0;
  for (const BlockRef& b : blocks) {
    if (!block_has_story_refs(*b)) continue;
    add_sat(size, sizeof(Block));
    bool refs = false;
    for_each_paragraph(*b, [&](const Paragraph& p) { estimate_paragraph_footprint(p, size, refs); });
  }
  return size;
}

// The story a reference names: the merged document's, else (when allowed) a text box of the
// receiving document.
const Part* source_story(const StoryCopyScope& scope, uint32_t id) {
  if (auto it = scope.sources.find(id); it != scope.sources.end()) return &it->second;
  if (!scope.budget.allow_receiver_text_boxes) return nullptr;
  auto it = scope.into.parts.find(id);
  return it != scope.into.parts.end() && it->second.kind == PartKind::TextBox ? &it->second : nullptr;
}

// A copy of the story for one reference: its new part id, or nothing (the reference is cleared).
std::optional<uint32_t> copy_story(StoryCopyScope& scope, uint32_t id) {
  StoryCopyBudget& run = scope.budget;
  if (scope.depth >= kStoryCopyMaxDepth) return std::nullopt;
  if (std::find(run.ancestors.begin(), run.ancestors.end(), id) != run.ancestors.end()) return std::nullopt;
  if (run.stories_left == 0) return std::nullopt;
  const Part* source = source_story(scope, id);
  if (!source) return std::nullopt;
  auto cached = run.size_cache.find(id);
  if (cached == run.size_cache.end()) cached = run.size_cache.emplace(id, story_size(source->blocks)).first;
  if (run.bytes_left < cached->second) return std::nullopt;
  run.bytes_left -= cached->second;
  run.stories_left -= 1;

  // The source's blocks and body are taken before any part is added: an added part may be the
  // receiving document's own story map growing.
  const BlockList source_blocks = source->blocks;
  TextBody body = source->body;
  std::vector<BlockRef> blocks;
  run.ancestors.push_back(id);
  StoryCopyScope inner{scope.into, scope.sources, scope.depth + 1, run};
  for (const BlockRef& b : source_blocks) {
    if (!block_has_story_refs(*b)) {
      blocks.push_back(b);  // shared
      continue;
    }
    BlockRef copy = BlockRef::make(Block(*b));
    Block& block = copy.make_mut();
    if (Paragraph* p = block.para())
      copy_text_box_stories(inner, *p);
    else
      for_each_paragraph_mut(block, [&](Paragraph& q) { copy_text_box_stories(inner, q); });
    blocks.push_back(std::move(copy));
  }
  run.ancestors.pop_back();

  auto added = scope.into.add_part(PartKind::TextBox, BlockList(blocks.begin(), blocks.end()));
  if (!added) return std::nullopt;
  body.next.reset();
  scope.into.parts.at(*added).body = std::move(body);
  return *added;
}

}  // namespace

void InlineObject::story_ids(uint32_t depth, uint32_t& budget, std::vector<uint32_t>& out) const {
  search(*this, depth, budget, [&](const std::optional<uint32_t>& story) {
    if (story) out.push_back(*story);
  });
}

void InlineObject::story_slots(uint32_t depth, uint32_t& budget, std::vector<std::optional<uint32_t>*>& out) {
  search(*this, depth, budget, [&](std::optional<uint32_t>& story) { out.push_back(&story); });
}

bool paragraph_has_story_refs(const Paragraph& p) {
  std::vector<uint32_t> ids;
  for (const InlineObject& obj : p.objects) {
    uint32_t budget = kStoryVisitBudget;
    obj.story_ids(0, budget, ids);
    if (!ids.empty()) return true;
  }
  return false;
}

void copy_text_box_stories(StoryCopyScope& scope, Paragraph& p) {
  bool changed = false;
  for (InlineObject& obj : p.objects) {
    std::vector<std::optional<uint32_t>*> slots;
    uint32_t budget = kStoryVisitBudget;
    obj.story_slots(0, budget, slots);
    for (std::optional<uint32_t>* slot : slots) {
      if (!*slot) continue;
      *slot = copy_story(scope, **slot);
      changed = true;
    }
  }
  if (changed) p.stamp = next_paragraph_stamp();
}

void estimate_paragraph_footprint(const Paragraph& p, uint64_t& size, bool& has_refs) {
  add_sat(size, p.text.size());
  for (const Run& r : p.runs) {
    add_sat(size, sizeof(Run));
    if (!r.props->is_empty()) add_sat(size, js::json_length(*r.props));
  }
  for (const InlineObject& obj : p.objects) add_sat(size, object_footprint(obj));
  add_sat(size, js::json_length(p.props));
  add_sat(size, js::json_length(*p.mark));
  if (p.section) add_sat(size, js::json_length(*p.section));
  if (paragraph_has_story_refs(p)) has_refs = true;
}

}  // namespace loom::wordmodel
