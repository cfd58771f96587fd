#include <gtest/gtest.h>

#include "loom/wordmodel/field_ranges.hpp"
#include "loom/wordmodel/fingerprint.hpp"
#include "loom/wordmodel/queries.hpp"

namespace wm = loom::wordmodel;

namespace {

loom::Shared<wm::CharProps> plain() { return loom::Shared<wm::CharProps>(wm::CharProps{}); }
wm::BlockRef para(std::string text, std::vector<wm::InlineObject> objs) {
  wm::Paragraph p = wm::Paragraph::from_text(text, plain());
  for (auto& o : objs) (void)p.insert_object(p.text.size(), std::move(o), plain());
  return wm::make_block(std::move(p));
}
wm::InlineObject shape(std::optional<uint32_t> story, wm::WrapKind wrap = wm::WrapKind::Inline, uint32_t z = 0) {
  wm::ObjShape s;
  s.story = story;
  s.float_.wrap = wrap;
  s.float_.z = z;
  return s;
}

TEST(WordmodelQueries, OrphanFieldMarksFoundAndRemoved) {
  wm::WordDocument doc;
  wm::Table t = wm::Table::create(1, 1, 100);
  t.rows[0].cells[0].blocks = wm::BlockList{para("ab", {wm::ObjFieldStart{}})};
  doc.body = wm::BlockList{wm::make_block(std::move(t)), para("cd", {wm::ObjFieldEnd{}}),
                           para("x", {wm::ObjFieldEnd{}, wm::ObjFieldStart{}, wm::ObjFieldEnd{}, wm::ObjFieldEnd{}})};
  wm::WordDocument before = doc;
  EXPECT_TRUE(wm::wordmodel_has_orphan_field_marks(doc));
  EXPECT_EQ(wm::wordmodel_remove_orphan_field_marks(doc), 4u);
  EXPECT_FALSE(wm::wordmodel_has_orphan_field_marks(doc));
  EXPECT_EQ(doc.body[0]->table()->rows[0].cells[0].blocks[0]->para()->text, "ab");
  EXPECT_EQ(doc.body[1]->para()->text, "cd");
  EXPECT_EQ(doc.body[2]->para()->objects.size(), 2u);  // the paired start and end stay
  EXPECT_TRUE(wm::wordmodel_has_orphan_field_marks(before));  // the clone kept its marks
}

TEST(WordmodelQueries, ShapesZOrderAndRadioGroups) {
  wm::WordDocument doc;
  EXPECT_EQ(wm::wordmodel_next_shape_story_id(doc), 1u);
  wm::ObjGroup g;
  g.children.push_back(wm::GroupChild{0, 0, shape(12), std::nullopt});
  wm::ObjImage pic;
  pic.float_.wrap = wm::WrapKind::Square;
  wm::ObjImage inline_pic;
  doc.body = wm::BlockList{para("", {shape(2, wm::WrapKind::Square, 251658240), shape(9, wm::WrapKind::Square, 251658240),
                                     g, pic, inline_pic})};
  EXPECT_EQ(wm::wordmodel_next_shape_story_id(doc), 13u);
  auto z = wm::wordmodel_floating_z_census(doc);
  EXPECT_EQ(z.used, (std::set<uint32_t>{251658240}));
  EXPECT_EQ(z.unassigned, 1u);
  EXPECT_FALSE(wm::wordmodel_has_radio_groups(doc));
  wm::ContentControl radio;
  radio.kind = wm::CtlCheckBox{};
  radio.radio.emplace();
  wm::ObjControlStart cs;
  cs.control = radio;
  doc.add_part_id(wm::PartKind::Footer, wm::BlockList{para("", {cs})});
  EXPECT_TRUE(wm::wordmodel_has_radio_groups(doc));
}

TEST(WordmodelQueries, UnmatchedFieldMarksByStory) {
  wm::WordDocument doc;
  doc.body = wm::BlockList{para("a", {wm::ObjFieldStart{}}), para("b", {wm::ObjFieldEnd{}})};
  // A field that opens in one cell and closes in the next leaves a mark without partner in each.
  wm::Table t = wm::Table::create(1, 2, 100);
  t.rows[0].cells[0].blocks = wm::BlockList{para("x", {wm::ObjFieldStart{}})};
  t.rows[0].cells[1].blocks = wm::BlockList{para("y", {wm::ObjFieldEnd{}})};
  uint32_t split = doc.add_part_id(wm::PartKind::Header, wm::BlockList{wm::make_block(std::move(t))});
  uint32_t closed = doc.add_part_id(wm::PartKind::Footer, wm::BlockList{para("z", {wm::ObjFieldStart{}, wm::ObjFieldEnd{}})});
  using R = wm::StoryRef;
  EXPECT_FALSE(wm::any_story_has_unmatched_field_mark(doc, {}));
  EXPECT_FALSE(wm::any_story_has_unmatched_field_mark(doc, {R::body(), R::of_part(closed), R::of_part(999)}));
  EXPECT_TRUE(wm::any_story_has_unmatched_field_mark(doc, {R::of_part(999), R::of_part(split)}));
  EXPECT_EQ(wm::collect_field_marks(R::of_part(split), doc.parts.at(split).blocks).orphans.size(), 2u);
  EXPECT_TRUE(wm::wordmodel_has_orphan_field_marks(doc));
}

TEST(WordmodelQueries, PartsChangedSinceSnapshot) {
  wm::WordDocument doc;
  uint32_t a = doc.add_part_id(wm::PartKind::Header, wm::BlockList{para("one", {})});
  uint32_t b = doc.add_part_id(wm::PartKind::Footer, wm::BlockList{para("two", {})});
  wm::PartFingerprints snap{{a, wm::story_fingerprint(doc, a)}, {b, wm::story_fingerprint(doc, b)}};
  EXPECT_FALSE(wm::any_part_changed(doc, {}, {}));
  EXPECT_TRUE(wm::any_part_changed(doc, {}, {a}));
  EXPECT_FALSE(wm::any_part_changed(doc, snap, {a, b}));
  EXPECT_TRUE(wm::any_part_changed(doc, snap, {a, b + 7}));  // not in the snapshot
  doc.parts.at(b).blocks = wm::BlockList{para("changed", {})};
  EXPECT_FALSE(wm::any_part_changed(doc, snap, {a}));
  EXPECT_TRUE(wm::any_part_changed(doc, snap, {a, b}));
}

TEST(WordmodelQueries, RadioControlStep) {
  struct Case {
    bool check_box, radio, found;
  };
  const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    wm::ContentControl ctl;
    if (c.check_box) ctl.kind = wm::CtlCheckBox{};
    if (c.radio) ctl.radio.emplace();
    bool found = false;
    wm::note_radio_control(found, ctl);
    EXPECT_EQ(found, c.found) << c.check_box << c.radio;
    found = true;
    wm::note_radio_control(found, ctl);
    EXPECT_TRUE(found);  // once set it stays set
  }
}

TEST(WordmodelQueries, TextBoxChains) {
  wm::WordDocument doc;
  auto box = [&](std::optional<uint32_t> next) {
    uint32_t id = doc.add_part_id(wm::PartKind::TextBox, {});
    doc.parts.at(id).body.next = next;
    return id;
  };
  box(2), box(3), box(std::nullopt);  // 1 -> 2 -> 3
  box(5), box(4);                     // 4 -> 5 -> 4: no head
  box(6);                             // 6 -> 6
  box(std::nullopt);                  // 7 alone
  for (uint32_t i = 8; i < 308; ++i) box(i + 1);
  auto chains = wm::wordmodel_text_box_chains(doc);
  ASSERT_EQ(chains.size(), 2u);
  EXPECT_EQ(chains[0], (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(chains[1].size(), 256u);
  EXPECT_EQ(chains[1].front(), 8u);
}

TEST(WordmodelQueries, NoteNumberingOfASection) {
  wm::WordDocument doc;
  wm::SectionProps s;
  EXPECT_EQ(wm::wordmodel_note_numbering(doc, s, false),
            (wm::NoteNumbering{1, wm::NumFormat::Decimal, wm::NotePos::PageBottom, wm::NoteRestart::Continuous}));
  EXPECT_EQ(wm::wordmodel_note_numbering(doc, s, true),
            (wm::NoteNumbering{1, wm::NumFormat::LowerRoman, wm::NotePos::DocEnd, wm::NoteRestart::Continuous}));
  s.footnotePr.numStart = 0;
  EXPECT_EQ(wm::wordmodel_note_numbering(doc, s, false).numStart, 1u);
  s.footnotePr.numStart = 40000;
  s.footnotePr.pos = wm::NotePos::SectEnd;
  doc.settings.footnotePr.numRestart = wm::NoteRestart::EachPage;
  auto n = wm::wordmodel_note_numbering(doc, s, false);
  EXPECT_EQ(n.numStart, 32767u);
  EXPECT_EQ(n.pos, wm::NotePos::PageBottom);
  EXPECT_EQ(n.numRestart, wm::NoteRestart::EachPage);
}

}  // namespace
