#include <gtest/gtest.h>

#include "loom/wordmodel/document.hpp"

namespace wm = loom::wordmodel;
using wm::Block;
using wm::BlockList;
using wm::Paragraph;
using wm::WordDocument;

namespace {

wm::BlockRef para(std::string text) { return wm::make_block(Paragraph::from_text(text, {})); }

// A table whose first cell ends with a nested table.
wm::Table nested_table() {
  wm::Table inner = wm::Table::create(1, 1, 100);
  wm::Table outer = wm::Table::create(2, 2, 200);
  outer.rows[0].cells[0].blocks.push_back(wm::make_block(std::move(inner)));
  return outer;
}

TEST(WordmodelWordDocument, NewDocument) {
  WordDocument d;
  ASSERT_EQ(d.body.size(), 1u);
  ASSERT_NE(d.body[0]->para(), nullptr);
  EXPECT_TRUE(d.body[0]->para()->text.empty());
  auto secs = d.sections();
  ASSERT_EQ(secs.size(), 1u);
  EXPECT_EQ(secs[0].first, 0u);
  const wm::SectionProps& s = *secs[0].second;
  EXPECT_EQ(s.pageW, 612);
  EXPECT_EQ(s.pageH, 792);
  EXPECT_EQ(s.marginTop, 72);
  EXPECT_EQ(s.marginLeft, 72);
  EXPECT_EQ(s.header, 36);
  EXPECT_EQ(s.columns.count, 1u);
  EXPECT_EQ(s.columns.space, 36);
  EXPECT_EQ(d.styles->styles.size(), 54u);
  EXPECT_EQ(d.settings, wm::Settings{});
  EXPECT_EQ(d.settings.defaultTab, 36);
  EXPECT_EQ(d.settings.themeColors.size(), 12u);
  EXPECT_TRUE(d.numbering->abstracts.empty());
  EXPECT_TRUE(d.parts.empty());
}

TEST(WordmodelWordDocument, AddPartIds) {
  WordDocument d;
  EXPECT_EQ(*d.add_part(wm::PartKind::Header, {}), 1u);
  ASSERT_EQ(d.parts.at(1).blocks.size(), 1u);  // an empty list gets a paragraph

  WordDocument e;
  e.parts[3] = wm::Part{};
  e.parts[7] = wm::Part{};
  EXPECT_EQ(*e.add_part(wm::PartKind::Footer, {}), 8u);

  WordDocument f;
  f.parts[1] = wm::Part{};
  f.parts[2] = wm::Part{};
  f.parts[4294967295u] = wm::Part{};
  EXPECT_EQ(*f.add_part(wm::PartKind::Footnote, {}), 3u);
  EXPECT_EQ(f.add_part_id(wm::PartKind::Footnote, {}), 4u);
}

TEST(WordmodelWordDocument, SectionsList) {
  WordDocument d;
  d.body = {para("a"), para("b"), para("c")};
  Paragraph& p = *d.body.make_mut(1).para();
  p.section = wm::SectionProps{};
  p.section->landscape = true;
  auto secs = d.sections();
  ASSERT_EQ(secs.size(), 2u);
  EXPECT_EQ(secs[0].first, 1u);
  EXPECT_TRUE(secs[0].second->landscape);
  EXPECT_EQ(secs[1].first, 2u);
  EXPECT_EQ(secs[1].second, &d.last_section);
}

TEST(WordmodelWordDocument, EnsureTrailingParagraphs) {
  struct Case {
    const char* name;
    BlockList body;
    std::size_t body_after;
  };
  std::vector<Case> cases;
  cases.push_back({"empty body", {}, 1});
  cases.push_back({"only a table", {wm::make_block(wm::Table::create(1, 1, 100))}, 2});
  cases.push_back({"ends with paragraph", {para("x")}, 1});
  for (auto& c : cases) {
    WordDocument d;
    d.body = c.body;
    d.ensure_trailing_paragraphs();
    EXPECT_EQ(d.body.size(), c.body_after) << c.name;
    EXPECT_NE(d.body.back()->para(), nullptr) << c.name;
  }

  // A cell ending with a nested table gets a paragraph; the nested table's cells do not change.
  WordDocument d;
  d.body = {wm::make_block(nested_table()), para("end")};
  d.ensure_trailing_paragraphs();
  const wm::Table& t = *d.body[0]->table();
  const BlockList& cell = t.rows[0].cells[0].blocks;
  ASSERT_EQ(cell.size(), 3u);
  EXPECT_NE(cell[2]->para(), nullptr);
  EXPECT_EQ(cell[1]->table()->rows[0].cells[0].blocks.size(), 1u);
  EXPECT_EQ(t.rows[1].cells[1].blocks.size(), 1u);

  // Parts: empty gets one paragraph, ending with a table stays as it is.
  WordDocument e;
  e.parts[1] = wm::Part{wm::PartKind::Header, {}, {}};
  e.parts[2] = wm::Part{wm::PartKind::Footer, {wm::make_block(wm::Table::create(1, 1, 10))}, {}};
  e.ensure_trailing_paragraphs();
  EXPECT_EQ(e.parts[1].blocks.size(), 1u);
  EXPECT_EQ(e.parts[2].blocks.size(), 1u);
}

TEST(WordmodelWordDocument, EnsureTrailingParagraphsLeavesCompleteSharedTablesShared) {
  WordDocument d;
  d.body = {wm::make_block(wm::Table::create(2, 2, 100)), para("x")};
  WordDocument copy = d;
  d.ensure_trailing_paragraphs();
  EXPECT_TRUE(ptr_eq(d.body[0], copy.body[0]));
}

TEST(WordmodelCopyOnWrite, CloneSharesEveryBlock) {
  WordDocument d;
  d.body = {para("a"), wm::make_block(nested_table()), para("b")};
  WordDocument c = d;
  ASSERT_EQ(c.body.size(), d.body.size());
  for (std::size_t i = 0; i < d.body.size(); ++i) EXPECT_TRUE(ptr_eq(c.body[i], d.body[i]));
  EXPECT_TRUE(ptr_eq(c.styles, d.styles));
  EXPECT_TRUE(ptr_eq(c.numbering, d.numbering));
}

TEST(WordmodelCopyOnWrite, EditCopiesOnlyThePath) {
  WordDocument d;
  d.body = {para("a"), wm::make_block(nested_table()), para("b")};
  WordDocument c = d;
  // Edit the paragraph inside the nested table of cell (0,0), through make_mut at each level.
  wm::Table& outer = *c.body.make_mut(1).table();
  wm::BlockRef& inner_ref = outer.rows[0].cells[0].blocks.slot_mut(1);
  wm::Table& inner = *Block::make_mut(inner_ref).table();
  Paragraph& p = *inner.rows[0].cells[0].blocks.make_mut(0).para();
  ASSERT_TRUE(p.insert_text(0, "changed", {}));

  // The other holder sees nothing change.
  const wm::Table& d_outer = *d.body[1]->table();
  const wm::Table& d_inner = *d_outer.rows[0].cells[0].blocks[1]->table();
  EXPECT_TRUE(d_inner.rows[0].cells[0].blocks[0]->para()->text.empty());
  // Blocks off the path stay shared.
  EXPECT_TRUE(ptr_eq(c.body[0], d.body[0]));
  EXPECT_TRUE(ptr_eq(c.body[2], d.body[2]));
  EXPECT_FALSE(ptr_eq(c.body[1], d.body[1]));
  EXPECT_TRUE(ptr_eq(outer.rows[0].cells[0].blocks[0], d_outer.rows[0].cells[0].blocks[0]));
  EXPECT_TRUE(ptr_eq(outer.rows[1].cells[1].blocks[0], d_outer.rows[1].cells[1].blocks[0]));
  EXPECT_FALSE(ptr_eq(inner_ref, d_outer.rows[0].cells[0].blocks[1]));
}

TEST(WordmodelCopyOnWrite, SoleHolderEditsInPlace) {
  WordDocument d;
  const Block* before = d.body[0].get();
  ASSERT_TRUE(d.body.make_mut(0).para()->insert_text(0, "x", {}));
  EXPECT_EQ(d.body[0].get(), before);
}

TEST(WordmodelCopyOnWrite, WeakHoldersSeeNothingAfterEdit) {
  WordDocument d;
  d.body = {para("a")};
  loom::Weak<Block> weak = d.body[0].downgrade();
  ASSERT_TRUE(weak.upgrade().has_value());
  ASSERT_TRUE(d.body.make_mut(0).para()->insert_text(1, "b", {}));
  EXPECT_FALSE(weak.upgrade().has_value());
  EXPECT_EQ(d.body[0]->para()->text, "ab");
}

TEST(WordmodelCopyOnWrite, WeakHoldersInsideNestedTables) {
  WordDocument d;
  d.body = {wm::make_block(nested_table())};
  const wm::BlockRef& inner_ref = d.body[0]->table()->rows[0].cells[0].blocks[1];
  loom::Weak<Block> weak_inner = inner_ref.downgrade();
  WordDocument clone = d;
  // Shared with a clone: the edit copies, and the weak holder still sees the original.
  wm::Table& outer = *clone.body.make_mut(0).table();
  ASSERT_TRUE(outer.rows[0].cells[0].blocks.make_mut(1).table()->rows[0].cells[0].blocks.make_mut(0).para()->insert_text(0, "c", {}));
  auto still = weak_inner.upgrade();
  ASSERT_TRUE(still.has_value());
  EXPECT_TRUE((*still)->table()->rows[0].cells[0].blocks[0]->para()->text.empty());
  still.reset();
  // Sole holder: the edit moves the block away from its weak holders.
  clone = WordDocument();
  wm::Table& own = *d.body.make_mut(0).table();
  ASSERT_TRUE(own.rows[0].cells[0].blocks.make_mut(1).table()->rows[0].cells[0].blocks.make_mut(0).para()->insert_text(0, "d", {}));
  EXPECT_FALSE(weak_inner.upgrade().has_value());
  EXPECT_EQ(d.body[0]->table()->rows[0].cells[0].blocks[1]->table()->rows[0].cells[0].blocks[0]->para()->text, "d");
}

TEST(WordmodelCopyOnWrite, StylesMutLeavesCloneUnchanged) {
  WordDocument d;
  WordDocument c = d;
  c.styles_mut().styles.clear();
  EXPECT_EQ(d.styles->styles.size(), 54u);
  EXPECT_TRUE(c.styles->styles.empty());
  c.numbering_mut().nums.push_back(wm::Num{1, 1, {}});
  EXPECT_TRUE(d.numbering->nums.empty());
}

TEST(WordmodelWalks, ParagraphOrderThroughNestedTables) {
  wm::Table t = wm::Table::create(2, 2, 100);
  auto set = [](wm::Cell& c, const char* s) { c.blocks = {para(s)}; };
  set(t.rows[0].cells[0], "r1c1");
  set(t.rows[0].cells[1], "r1c2");
  set(t.rows[1].cells[0], "r2c1");
  set(t.rows[1].cells[1], "r2c2");
  wm::Table inner = wm::Table::create(1, 2, 10);
  inner.rows[0].cells[0].blocks = {para("n1")};
  inner.rows[0].cells[1].blocks = {para("n2")};
  t.rows[0].cells[1].blocks.insert(0, wm::make_block(std::move(inner)));
  Block root(std::move(t));
  std::vector<std::string> seen;
  wm::for_each_paragraph(root, [&](const Paragraph& p) { seen.push_back(p.text); });
  EXPECT_EQ(seen, (std::vector<std::string>{"r1c1", "n1", "n2", "r1c2", "r2c1", "r2c2"}));
}

TEST(WordmodelWalks, MutableWalkCopiesSharedBlocksOnly) {
  WordDocument d;
  d.body = {wm::make_block(nested_table())};
  WordDocument c = d;
  Block& root = c.body.make_mut(0);  // private root
  uint64_t stamp = 0;
  const Paragraph* original = d.body[0]->table()->rows[0].cells[0].blocks[0]->para();
  wm::for_each_paragraph_mut(root, [&](Paragraph& p) {
    if (stamp == 0) stamp = p.stamp;
    p.text = "x";
  });
  EXPECT_EQ(stamp, original->stamp);  // copies keep their stamps
  std::size_t empty = 0;
  wm::for_each_paragraph(*d.body[0], [&](const Paragraph& p) { empty += p.text.empty(); });
  EXPECT_EQ(empty, 5u);  // 4 outer cells + 1 nested cell, unchanged in the original

  // Nobody else holds them now: a second walk copies nothing.
  const Block* inner = c.body[0]->table()->rows[0].cells[0].blocks[1].get();
  wm::for_each_paragraph_mut(c.body.make_mut(0), [](Paragraph&) {});
  EXPECT_EQ(c.body[0]->table()->rows[0].cells[0].blocks[1].get(), inner);
}

TEST(WordmodelTables, NewTableBounds) {
  auto t = wm::Table::create(0, 0, 500);
  ASSERT_EQ(t.rows.size(), 1u);
  ASSERT_EQ(t.grid.size(), 1u);
  EXPECT_EQ(t.grid[0], 500);
  EXPECT_EQ(t.props.style, "TableGrid");
  EXPECT_TRUE(t.props.look.headerRow);
  EXPECT_TRUE(t.props.look.bandedRows);
  EXPECT_TRUE(t.props.look.firstColumn);
  EXPECT_FALSE(t.props.look.lastColumn);
  EXPECT_EQ(wm::Table::create(1, 3, 12).grid[0], 6);
  EXPECT_EQ(wm::Table::create(1, 100, 1000).grid.size(), 63u);
  EXPECT_EQ(wm::Table::create(40000, 1, 10).rows.size(), 32767u);
  auto c = wm::Cell::create();
  ASSERT_EQ(c.blocks.size(), 1u);
  EXPECT_EQ(c.props.span, 1u);
  EXPECT_TRUE(c.controls.is_empty());
}

TEST(WordmodelUtilities, MarkerOffsetsAndSeparators) {
  EXPECT_EQ(wm::text_object_marker_offsets("a\xEF\xBF\xBC" "b\xEF\xBF\xBC"), (std::vector<std::size_t>{1, 5}));
  auto sep = wm::note_separator(true);
  ASSERT_NE(sep.get_if<wm::ObjOpaque>(), nullptr);
  EXPECT_EQ(sep.get_if<wm::ObjOpaque>()->xml, "<w:r><w:continuationSeparator/></w:r>");
  EXPECT_TRUE(sep.get_if<wm::ObjOpaque>()->text.empty());
}

}  // namespace
