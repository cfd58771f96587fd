#include <gtest/gtest.h>

#include "loom/wordmodel/merge.hpp"

namespace wm = loom::wordmodel;

namespace {

wm::Paragraph para(std::string text, std::optional<std::string> style = std::nullopt) {
  wm::Paragraph p = wm::Paragraph::from_text(text, loom::Shared<wm::CharProps>(wm::CharProps{}));
  p.props.style = std::move(style);
  return p;
}
wm::Paragraph with_objects(std::vector<wm::InlineObject> objs) {
  wm::Paragraph p;
  for (auto& o : objs) (void)p.insert_object(p.text.size(), std::move(o), loom::Shared<wm::CharProps>(wm::CharProps{}));
  return p;
}
wm::InlineObject perm_start(uint32_t id) {
  wm::ObjPermStart s;
  s.id = id;
  return s;
}
wm::InlineObject image(const char* media) {
  wm::ObjImage img;
  img.media = media;
  return img;
}
const wm::Paragraph& body_para(const std::vector<wm::BlockRef>& blocks, std::size_t i) { return *blocks[i]->para(); }

wm::Numbering lists(std::initializer_list<uint32_t> abs, std::initializer_list<uint32_t> nums) {
  wm::Numbering n;
  for (uint32_t a : abs) {
    wm::AbstractNum an;
    an.id = a;
    an.levels = {wm::numbering_level_default()};
    n.abstracts.push_back(an);
  }
  uint32_t first = abs.size() ? *abs.begin() : 0;
  for (uint32_t id : nums) n.nums.push_back(wm::Num{id, first, {}, {}});
  return n;
}

TEST(WordmodelMerge, RenumbersListsRevisionsNotesCommentsAndPermissions) {
  wm::WordDocument into;
  into.numbering = loom::Arc<wm::Numbering>::make(lists({0, 1}, {1, 2, 3}));
  into.revisions.resize(3);
  into.comments[4] = wm::Comment{};
  into.comments[4].part = into.add_part_id(wm::PartKind::Comment, {});
  into.media.insert_or_assign("image1.png", wm::SharedBytes::make(std::vector<uint8_t>{1, 2, 3}));

  wm::WordDocument nested;
  nested.numbering = loom::Arc<wm::Numbering>::make(lists({0, 1}, {5, 9}));
  nested.revisions.resize(2);
  nested.media.insert_or_assign("pic.jpeg", wm::SharedBytes::make(std::vector<uint8_t>{1, 2, 3}));
  nested.media.insert_or_assign("raw", wm::SharedBytes::make(std::vector<uint8_t>{7}));
  uint32_t note = nested.add_part_id(wm::PartKind::Footnote, wm::BlockList{wm::make_block(para("note"))});
  uint32_t c_root_part = nested.add_part_id(wm::PartKind::Comment, wm::BlockList{wm::make_block(para("root"))});
  uint32_t c_reply_part = nested.add_part_id(wm::PartKind::Comment, wm::BlockList{wm::make_block(para("reply"))});
  nested.comments[0] = wm::Comment{};
  nested.comments[0].part = c_root_part;
  nested.comments[1] = wm::Comment{};
  nested.comments[1].part = c_reply_part;
  nested.comments[1].parent = 0;
  nested.comments[2] = wm::Comment{};
  nested.comments[2].part = 999;  // no story: not moved
  nested.comments[2].parent = 1;

  wm::Paragraph p1 = para("listed");
  p1.props.numbering = wm::NumRef{9, 0};
  wm::CharProps inserted;
  inserted.ins = 0;
  inserted.del = 5;
  (void)p1.insert_text(0, "new ", loom::Shared<wm::CharProps>(inserted));
  wm::Paragraph p2 = para("dangling");
  p2.props.numbering = wm::NumRef{7, 0};
  p2.props.numChange = wm::NumChange{1, "1."};
  wm::Paragraph p3 = with_objects({wm::ObjNoteRef{wm::NoteKind::Footnote, note, ""}, wm::ObjNoteRef{wm::NoteKind::Footnote, 77, ""},
                                   wm::ObjCommentStart{0}, wm::ObjCommentEnd{1}, wm::ObjCommentStart{2},
                                   perm_start(0), wm::ObjPermEnd{1}, image("pic.jpeg"),
                                   image("raw")});
  uint64_t old_stamp = p3.stamp;
  nested.body = wm::BlockList{wm::make_block(p1), wm::make_block(p2), wm::make_block(p3)};

  uint32_t perms = 0;
  auto blocks = wm::merge_nested_document(into, nested, false, perms);
  ASSERT_EQ(blocks.size(), 3u);
  // Lists 5 and 9 become 4 and 5; abstracts 0 and 1 become 2 and 3; an undefined list becomes 0.
  ASSERT_EQ(into.numbering->nums.size(), 5u);
  EXPECT_EQ(into.numbering->nums[3].id, 4u);
  EXPECT_EQ(into.numbering->nums[4].id, 5u);
  EXPECT_EQ(into.numbering->nums[4].abstractId, 2u);
  EXPECT_EQ(into.numbering->abstracts[3].id, 3u);
  EXPECT_EQ(body_para(blocks, 0).props.numbering->num, 5u);
  EXPECT_EQ(body_para(blocks, 1).props.numbering->num, 0u);
  // Revision 0 of the chunk is the receiving document's fourth; revision 5 refers to nothing.
  EXPECT_EQ(into.revisions.size(), 5u);
  const auto& run_props = *body_para(blocks, 0).runs[0].props;
  EXPECT_EQ(run_props.ins, 3u);
  EXPECT_FALSE(run_props.del);
  EXPECT_EQ(body_para(blocks, 1).props.numChange->rev, 4u);
  // Notes, comments, permissions and pictures.
  const auto& objs = body_para(blocks, 2).objects;
  uint32_t new_note = objs[0].get_if<wm::ObjNoteRef>()->id;
  ASSERT_TRUE(into.parts.contains(new_note));
  EXPECT_EQ(into.parts.at(new_note).kind, wm::PartKind::Footnote);
  EXPECT_EQ(into.parts.at(new_note).blocks[0]->para()->text, "note");
  EXPECT_EQ(objs[1].get_if<wm::ObjNoteRef>()->id, 4294967295u);
  EXPECT_EQ(objs[2].get_if<wm::ObjCommentStart>()->id, 5u);
  EXPECT_EQ(objs[3].get_if<wm::ObjCommentEnd>()->id, 6u);
  EXPECT_EQ(objs[4].get_if<wm::ObjCommentStart>()->id, 4294967295u);
  ASSERT_TRUE(into.comments.contains(6));
  EXPECT_EQ(into.comments.at(6).parent, 5u);
  EXPECT_EQ(into.parts.at(into.comments.at(6).part).blocks[0]->para()->text, "reply");
  EXPECT_EQ(into.comments.size(), 3u);
  EXPECT_EQ(objs[5].get_if<wm::ObjPermStart>()->id, 0u);
  EXPECT_EQ(objs[6].get_if<wm::ObjPermEnd>()->id, 1u);
  EXPECT_EQ(perms, 2u);
  EXPECT_EQ(objs[7].get_if<wm::ObjImage>()->media, "image1.png");  // identical bytes reuse the name
  EXPECT_EQ(objs[8].get_if<wm::ObjImage>()->media, "image2.png");  // no dot: png
  EXPECT_NE(body_para(blocks, 2).stamp, old_stamp);
  // The nested document's own blocks are unchanged.
  EXPECT_EQ(nested.body[0]->para()->props.numbering->num, 9u);

  // A second chunk of the same read continues the permission ids.
  wm::WordDocument second;
  second.body = wm::BlockList{wm::make_block(with_objects({perm_start(0), wm::ObjPermEnd{1}}))};
  auto more = wm::merge_nested_document(into, second, false, perms);
  EXPECT_EQ(more[0]->para()->objects[0].get_if<wm::ObjPermStart>()->id, 2u);
  EXPECT_EQ(more[0]->para()->objects[1].get_if<wm::ObjPermEnd>()->id, 3u);
  EXPECT_EQ(perms, 4u);
}

TEST(WordmodelMerge, StylesWithAndWithoutMatchingSource) {
  auto chunk = [] {
    wm::WordDocument nested;
    nested.styles = loom::Arc<wm::StyleSheet>::make(wm::wordmodel_style_sheet_empty());
    wm::Style h;
    h.id = h.name = "Heading1";
    wm::Style child;
    child.id = "Sub";
    child.basedOn = "Heading1";
    child.next = "Heading1";
    wm::Style chr;
    chr.id = "Emph";
    chr.kind = wm::StyleKind::Character;
    for (auto* s : {&h, &child, &chr}) wm::wordmodel_style_sheet_upsert(nested.styles_mut(), *s);
    nested.body = wm::BlockList{wm::make_block(para("h", "Heading1")), wm::make_block(para("plain"))};
    return nested;
  };
  wm::WordDocument into;
  wm::Style taken;
  taken.id = "Heading11";
  wm::wordmodel_style_sheet_upsert(into.styles_mut(), taken);
  {
    wm::WordDocument a = into, nested = chunk();
    uint32_t perms = 0;
    auto blocks = wm::merge_nested_document(a, nested, true, perms);
    EXPECT_EQ(blocks[0]->para()->props.style, "Heading12");
    EXPECT_EQ(blocks[1]->para()->props.style, "Normal1");
    const wm::Style* moved = wm::wordmodel_find_style(a.styles->styles, "Heading12");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->para.spaceBefore, 0.0f);
    EXPECT_EQ(moved->para.lineSpacing, (wm::LineSpacing{wm::LineSpacingRule::Multiple, 1.0f}));
    const wm::Style* sub = wm::wordmodel_find_style(a.styles->styles, "Sub");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->basedOn, "Heading12");
    EXPECT_EQ(sub->next, "Heading12");
    EXPECT_FALSE(sub->para.spaceBefore);
    EXPECT_FALSE(wm::wordmodel_find_style(a.styles->styles, "Emph")->para.spaceBefore);
  }
  {
    wm::WordDocument b = into, nested = chunk();
    uint32_t perms = 0;
    std::size_t before = b.styles->styles.size();
    auto blocks = wm::merge_nested_document(b, nested, false, perms);
    EXPECT_EQ(blocks[0]->para()->props.style, "Heading1");
    EXPECT_FALSE(blocks[1]->para()->props.style);
    EXPECT_EQ(b.styles->styles.size(), before + 2);  // Sub and Emph; Heading1 was taken
    EXPECT_FALSE(wm::wordmodel_find_style(into.styles->styles, "Sub"));  // the copy kept its sheet
  }
}

}  // namespace
