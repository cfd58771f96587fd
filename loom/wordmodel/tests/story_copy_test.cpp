// Text-box stories of merged content: copies for every reference, and the limits that clear one.

#include <gtest/gtest.h>

#include "loom/wordmodel/merge.hpp"
#include "loom/wordmodel/story_copy.hpp"
#include "loom/wordmodel/table.hpp"

namespace wm = loom::wordmodel;

namespace {

loom::Shared<wm::CharProps> plain() { return loom::Shared<wm::CharProps>(wm::CharProps{}); }
wm::InlineObject shape(std::optional<uint32_t> story) {
  wm::ObjShape s;
  s.kind = wm::ShapeKind::TextBox;
  s.story = story;
  return s;
}
// `levels` groups, each holding the next, the innermost holding `inner`.
wm::InlineObject grouped(uint32_t levels, wm::InlineObject inner) {
  for (uint32_t i = 0; i < levels; ++i) {
    wm::ObjGroup g;
    g.children.push_back(wm::GroupChild{0, 0, std::move(inner), std::nullopt});
    inner = std::move(g);
  }
  return inner;
}
wm::Paragraph with(std::string text, std::vector<wm::InlineObject> objs) {
  wm::Paragraph p = wm::Paragraph::from_text(text, plain());
  for (auto& o : objs) EXPECT_TRUE(p.insert_object(p.text.size(), std::move(o), plain()));
  return p;
}
wm::Part box(std::vector<wm::Paragraph> paras, std::optional<uint32_t> next = std::nullopt) {
  wm::Part part{wm::PartKind::TextBox, {}, {}};
  for (auto& p : paras) part.blocks.push_back(wm::make_block(std::move(p)));
  part.body.anchor = wm::TextAnchor::Bottom;
  part.body.next = next;
  return part;
}
std::vector<std::optional<uint32_t>> stories_of(wm::Paragraph& p) {
  std::vector<std::optional<uint32_t>> out;
  for (auto& o : p.objects) {
    std::vector<std::optional<uint32_t>*> slots;
    uint32_t budget = wm::kStoryVisitBudget;
    o.story_slots(0, budget, slots);
    for (auto* s : slots) out.push_back(*s);
  }
  return out;
}
std::size_t text_boxes(const wm::WordDocument& d) { return wm::text_box_parts(d.parts).size(); }

struct CopyRun {
  wm::WordDocument into;
  std::map<uint32_t, wm::Part> sources;
  wm::StoryCopyBudget budget;
  wm::Paragraph copy(wm::Paragraph p) {
    wm::StoryCopyScope scope{into, sources, 0, budget};
    wm::copy_text_box_stories(scope, p);
    return p;
  }
};

TEST(WordmodelStoryCopy, MergedShapeGetsItsOwnStory) {
  wm::WordDocument into;
  into.add_part_id(wm::PartKind::Header, {});
  wm::WordDocument nested;
  nested.parts[7] = box({with("inside", {})}, 7);
  nested.body = wm::BlockList{wm::make_block(with("a", {shape(7), shape(99)}))};
  uint32_t perm = 0;
  auto out = wm::merge_nested_document(into, nested, false, perm);
  ASSERT_EQ(out.size(), 1u);
  wm::Paragraph p = *out[0]->para();
  auto stories = stories_of(p);
  ASSERT_EQ(stories.size(), 2u);
  ASSERT_TRUE(stories[0]);
  EXPECT_FALSE(stories[1]);  // names no story of the merged document
  const wm::Part& made = into.parts.at(*stories[0]);
  EXPECT_EQ(made.kind, wm::PartKind::TextBox);
  EXPECT_EQ(made.blocks[0]->para()->text, "inside");
  EXPECT_EQ(made.body.anchor, wm::TextAnchor::Bottom);
  EXPECT_FALSE(made.body.next);
  EXPECT_EQ(text_boxes(into), 1u);
}

TEST(WordmodelStoryCopy, SelfReferenceAndRepeatedReferences) {
  CopyRun r;
  r.sources[3] = box({with("self", {shape(3)}), with("plain", {})});
  wm::Paragraph p = r.copy(with("", {shape(3), shape(3)}));
  auto stories = stories_of(p);
  ASSERT_TRUE(stories[0] && stories[1]);
  EXPECT_NE(*stories[0], *stories[1]);  // one copy per reference
  for (auto id : stories) {
    const wm::Part& made = r.into.parts.at(*id);
    wm::Paragraph inner = *made.blocks[0]->para();
    EXPECT_EQ(stories_of(inner), (std::vector<std::optional<uint32_t>>{std::nullopt}));  // no copy of itself
    EXPECT_EQ(made.blocks[1].get(), r.sources[3].blocks[1].get());  // blocks without references are shared
  }
  EXPECT_TRUE(wm::same_content(r.into.parts.at(*stories[0]).blocks, r.into.parts.at(*stories[1]).blocks));
  EXPECT_EQ(r.budget.stories_left, wm::kStoryCopyMaxStories - 2);
  EXPECT_EQ(r.budget.size_cache.size(), 1u);  // estimated once
  EXPECT_TRUE(r.budget.ancestors.empty());
}

TEST(WordmodelStoryCopy, NestingStopsAtEightLevels) {
  CopyRun r;
  for (uint32_t k = 1; k <= 9; ++k) r.sources[k] = box({with("level", {shape(k + 1)})});
  r.sources[10] = box({with("deepest", {})});
  wm::Paragraph p = r.copy(with("", {shape(1)}));
  EXPECT_EQ(text_boxes(r.into), 8u);
  // Follow the copies down: the eighth holds a cleared reference.
  std::optional<uint32_t> id = stories_of(p)[0];
  for (int level = 1; level <= 8; ++level) {
    ASSERT_TRUE(id) << level;
    wm::Paragraph inner = *r.into.parts.at(*id).blocks[0]->para();
    id = stories_of(inner)[0];
  }
  EXPECT_FALSE(id);
}

TEST(WordmodelStoryCopy, BudgetsClearReferences) {
  {
    CopyRun r;
    r.sources[1] = box({with("x", {})});
    r.budget.stories_left = 1;
    wm::Paragraph p = r.copy(with("", {shape(1), shape(1)}));
    auto stories = stories_of(p);
    EXPECT_TRUE(stories[0]);
    EXPECT_FALSE(stories[1]);
  }
  {
    // A story is sized by the blocks that will be copied: those holding a reference.
    CopyRun r;
    r.sources[1] = box({with(std::string(5000, 'a'), {shape(3)})});
    r.sources[2] = box({with("b", {shape(3)})});
    r.sources[3] = box({with("leaf", {})});
    r.budget.bytes_left = 3000;
    wm::Paragraph p = r.copy(with("", {shape(1), shape(2)}));
    auto stories = stories_of(p);
    EXPECT_FALSE(stories[0]);  // too large for what is left
    EXPECT_TRUE(stories[1]);   // a later, smaller one still fits
  }
  {
    CopyRun r;
    r.into.parts[5] = box({with("receiver's own", {})});
    r.into.parts[6] = wm::Part{wm::PartKind::Footnote, {}, {}};
    wm::Paragraph p = r.copy(with("", {shape(5), shape(6), shape(42)}));
    auto stories = stories_of(p);
    EXPECT_TRUE(stories[0]);  // a text box of the receiving document
    EXPECT_FALSE(stories[1]);  // not a text box
    EXPECT_FALSE(stories[2]);  // nowhere
    r.budget.allow_receiver_text_boxes = false;
    wm::Paragraph q = r.copy(with("", {shape(5)}));
    EXPECT_FALSE(stories_of(q)[0]);
  }
}

TEST(WordmodelStoryCopy, ParagraphsWithoutReferencesStayUntouched) {
  CopyRun r;
  r.sources[1] = box({with("x", {})});
  wm::Paragraph p = with("", {shape(std::nullopt), grouped(2, shape(std::nullopt))});
  const uint64_t stamp = p.stamp;
  EXPECT_FALSE(wm::paragraph_has_story_refs(p));
  wm::Paragraph q = r.copy(p);
  EXPECT_EQ(q.stamp, stamp);
  EXPECT_EQ(text_boxes(r.into), 0u);
  wm::Paragraph refers = with("", {shape(1)});
  const uint64_t before = refers.stamp;
  EXPECT_NE(r.copy(refers).stamp, before);  // a rewritten reference is a change
}

TEST(WordmodelStoryCopy, GroupsAreSearchedToDepthNine) {
  CopyRun r;
  r.sources[1] = box({with("x", {})});
  wm::Paragraph p = r.copy(with("", {grouped(9, shape(1)), grouped(10, shape(1))}));
  auto stories = stories_of(p);
  ASSERT_EQ(stories.size(), 1u);  // the shape at depth 10 is not reached
  EXPECT_TRUE(stories[0]);
  EXPECT_EQ(text_boxes(r.into), 1u);
  // The unreached shape keeps its reference untouched.
  const wm::InlineObject* o = &p.objects[1];
  for (int i = 0; i < 10; ++i) o = &o->get_if<wm::ObjGroup>()->children[0].obj;
  EXPECT_EQ(o->get_if<wm::ObjShape>()->story, 1u);
}

TEST(WordmodelStoryCopy, FootprintCountsOwnedData) {
  uint64_t small = 0, large = 0;
  bool refs = false;
  wm::estimate_paragraph_footprint(with("ab", {}), small, refs);
  EXPECT_FALSE(refs);
  wm::ObjField field;
  field.instr = std::string(1000, 'x');
  wm::estimate_paragraph_footprint(with("ab", {field, shape(4)}), large, refs);
  EXPECT_TRUE(refs);
  EXPECT_GE(large, small + 1000);
  uint64_t full = UINT64_MAX - 1;
  wm::estimate_paragraph_footprint(with("ab", {}), full, refs);
  EXPECT_EQ(full, UINT64_MAX);  // saturates
}

}  // namespace
