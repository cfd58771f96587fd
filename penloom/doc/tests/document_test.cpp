// The document record: defaults, parts, positions, resolution, copy-on-write and sections.

#include "penloom/doc/document.hpp"

#include <gtest/gtest.h>

#include "test_util.hpp"

namespace penloom::doc {
namespace {

using test::para;

// Body: paragraph "p0", a 1×2 table, paragraph "p2".
Document sample() {
  Document d;
  d.body.clear();
  d.body.push_back(share(para("p0")));
  d.body.push_back(share(test::grid(1, 2)));
  d.body.push_back(share(para("p2")));
  return d;
}

TEST(DocDocument, NewDocumentDefaults) {
  Document d;
  ASSERT_EQ(d.body.size(), 1u);
  ASSERT_TRUE(d.body[0]->is_para());
  EXPECT_TRUE(d.body[0]->para()->text.empty());
  EXPECT_TRUE(d.parts.empty());
  EXPECT_EQ(d.lastSection.pageW, 612);
  EXPECT_EQ(d.lastSection.pageH, 792);
  EXPECT_EQ(d.lastSection.marginLeft, 72);
  EXPECT_EQ(d.lastSection.header, 36);
  EXPECT_EQ(d.lastSection.columns.count, 1u);
  EXPECT_EQ(d.lastSection.columns.space, 36);
  EXPECT_FALSE(d.lastSection.headers.default_);
  EXPECT_EQ(d.settings.minorFont, "Aptos");
  EXPECT_EQ(d.settings.majorFont, "Aptos Display");
  EXPECT_EQ(d.settings.themeColors.size(), 12u);
  EXPECT_EQ(d.settings.endnoteFormat, NumFormat::LowerRoman);
  EXPECT_TRUE(d.styles->find("Normal"));
  EXPECT_TRUE(d.numbering->nums.empty());
  EXPECT_TRUE(d.footnoteSeparators.all_absent());
  EXPECT_FALSE(d.fitState);
  EXPECT_TRUE(d.is_normal());
}

TEST(DocDocument, PartIds) {
  Document d;
  EXPECT_EQ(*d.add_part(PartKind::header, {}), 1u);
  d.parts.clear();
  for (uint32_t id : {1u, 2u, 7u}) d.parts[id] = Part{};
  EXPECT_EQ(*d.add_part(PartKind::footer, {}), 8u);
  d.parts.erase(8);
  EXPECT_EQ(*d.add_part(PartKind::footer, {}), 8u);
  ASSERT_EQ(d.parts[8].blocks.size(), 1u);  // never empty
  EXPECT_TRUE(d.parts[8].blocks[0]->is_para());

  EXPECT_EQ(next_free_id({3, UINT32_MAX}, 1), 1u);
  EXPECT_EQ(next_free_id({1, 2, UINT32_MAX}, 1), 3u);
  EXPECT_EQ(next_free_id({}, 5), 5u);
  EXPECT_FALSE(next_free_id({UINT32_MAX}, UINT32_MAX));  // every id from the start value is taken
}

TEST(DocDocument, ErrorTexts) {
  EXPECT_EQ(DocError::no_story(StoryRef::part(7)).message(), "no story Part(7)");
  EXPECT_EQ(DocError::no_story(StoryRef::body()).message(), "no story Body");
  EXPECT_EQ(DocError::no_paragraph("4/0/1/2").message(), "no paragraph at 4/0/1/2");
  EXPECT_EQ(DocError::bad_offset(5).message(), "offset 5 is not a character boundary in the paragraph");
  EXPECT_EQ(DocError::other("no free part id").message(), "no free part id");
  EXPECT_EQ(fmt_block_path({4, 0, 1, 2}), "4/0/1/2");
  EXPECT_EQ(fmt_block_path({}), "");
}

TEST(DocDocument, PositionsOrderByStoryPathOffset) {
  std::vector<Pos> sorted = {
      {StoryRef::body(), {0}, 5},      {StoryRef::body(), {1}, 0},        {StoryRef::body(), {1, 0, 0, 0}, 0},
      {StoryRef::body(), {1, 0, 0, 0}, 2}, {StoryRef::body(), {1, 0, 1, 0}, 0}, {StoryRef::body(), {2}, 0},
      {StoryRef::part(1), {0}, 0},     {StoryRef::part(3), {0}, 0},
  };
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    EXPECT_LT(sorted[i], sorted[i + 1]) << i;
    EXPECT_FALSE(sorted[i + 1] < sorted[i]) << i;
  }
  EXPECT_EQ((Pos{StoryRef::part(2), {1}, 3}), (Pos{StoryRef::part(2), {1}, 3}));
}

TEST(DocDocument, ResolutionThroughNestedTables) {
  Document d = sample();
  // Nest a table inside cell (0,1) of the body table.
  Table& outer = *make_unique(d.body[1]).table();
  outer.rows[0].cells[1].blocks.push_back(share(test::grid(2, 1)));
  const StoryRef b = StoryRef::body();
  EXPECT_EQ(d.paragraph_at(b, {})->text, "p0");  // the empty path is block 0
  EXPECT_EQ(d.paragraph_at(b, {1, 0, 1, 1, 1, 0, 0})->text, "r1c0");
  EXPECT_TRUE(d.table_at(b, {1, 0, 1, 1}));
  EXPECT_FALSE(d.paragraph_at(b, {1, 0, 1, 1}));
  for (BlockPath bad : {BlockPath{0, 0}, BlockPath{1, 0, 0}, BlockPath{1, 0, 0, 0, 0}, BlockPath{0, 0, 0, 0},
                        BlockPath{1, 5, 0, 0}, BlockPath{9}}) {
    EXPECT_FALSE(d.block_at(b, bad)) << fmt_block_path(bad);
    EXPECT_FALSE(d.blocks_at(b, bad) && bad.size() % 3 != 1 && !bad.empty());
  }
  EXPECT_FALSE(d.blocks_at(b, {0, 0, 0, 0}));  // steps into a paragraph
  EXPECT_FALSE(d.paragraph_at(StoryRef::part(4), {0}));
}

TEST(DocDocument, ParagraphPathsAndNeighbours) {
  Document d = sample();
  auto paths = d.paragraph_paths(StoryRef::body());
  EXPECT_EQ(paths, (std::vector<BlockPath>{{0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {2}}));
  EXPECT_EQ(d.next_paragraph_path(StoryRef::body(), {1, 0, 0, 0}), (BlockPath{1, 0, 1, 0}));
  EXPECT_FALSE(d.prev_paragraph_path(StoryRef::body(), {0}));
  EXPECT_FALSE(d.next_paragraph_path(StoryRef::body(), {2}));
  EXPECT_EQ(Document::paragraph_count(d.body), 4u);
  EXPECT_EQ(d.story_start(StoryRef::body()), (Pos{StoryRef::body(), {0}, 0}));
  EXPECT_EQ(d.story_end(StoryRef::body()), (Pos{StoryRef::body(), {2}, 2}));
  EXPECT_EQ(d.story_end(StoryRef::part(9)), (Pos{StoryRef::part(9), {0}, 0}));
}

TEST(DocDocument, ClampPos) {
  Document d = sample();
  make_unique(d.body[2]).para()->text = "a\xC3\xA9z";  // é at 1..3
  make_unique(d.body[2]).para()->normalize_runs();
  const StoryRef b = StoryRef::body();
  EXPECT_EQ(d.clamp_pos({b, {0}, 10}).off, 2u);
  EXPECT_EQ(d.clamp_pos({b, {2}, 2}).off, 1u);
  EXPECT_EQ(d.clamp_pos({b, {5}, 1}), (Pos{b, {2}, 1}));
  EXPECT_EQ(d.clamp_pos({StoryRef::part(3), {0}, 1}), (Pos{b, {0}, 1}));
  EXPECT_EQ(d.clamp_pos({b, {1, 0, 1, 3}, 9}), (Pos{b, {1, 0, 1, 0}, 4}));
}

TEST(DocDocument, StoryText) {
  Document d = sample();
  EXPECT_EQ(d.story_text(StoryRef::body()), "p0\nr0c0\tr0c1\np2");
  make_unique(d.body[2]).para()->text = "p2\n";
  make_unique(d.body[2]).para()->normalize_runs();
  EXPECT_EQ(d.story_text(StoryRef::body()), "p0\nr0c0\tr0c1\np2\n");  // one of two line feeds kept
  EXPECT_EQ(d.story_text(StoryRef::part(5)), "");
}

TEST(DocDocument, CopyOnWriteUnsharesOnlyThePath) {
  Document d = sample();
  Document undo = d;
  auto p = d.paragraph_mut(StoryRef::body(), {1, 0, 1, 0});
  ASSERT_TRUE(p);
  ASSERT_TRUE((*p)->insert_text(0, "x", CharProps{}));
  EXPECT_TRUE(ptr_eq(d.body[0], undo.body[0]));
  EXPECT_TRUE(ptr_eq(d.body[2], undo.body[2]));
  EXPECT_FALSE(ptr_eq(d.body[1], undo.body[1]));
  const Cell& cell0 = d.body[1]->table()->rows[0].cells[0];
  const Cell& old0 = undo.body[1]->table()->rows[0].cells[0];
  EXPECT_TRUE(ptr_eq(cell0.blocks[0], old0.blocks[0]));  // sibling cell's paragraph still shared
  EXPECT_EQ(undo.paragraph_at(StoryRef::body(), {1, 0, 1, 0})->text, "r0c1");
  EXPECT_EQ(d.paragraph_at(StoryRef::body(), {1, 0, 1, 0})->text, "xr0c1");
}

TEST(DocDocument, MutableResolutionErrors) {
  Document d = sample();
  auto t = d.paragraph_mut(StoryRef::body(), {1});
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().message(), "no paragraph at 1");
  auto s = d.paragraph_mut(StoryRef::part(9), {0});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "no story Part(9)");
  EXPECT_FALSE(d.blocks_mut(StoryRef::body(), {1, 0}));
  EXPECT_TRUE(d.table_mut(StoryRef::body(), {1}));
}

TEST(DocDocument, Sections) {
  Document d = sample();
  EXPECT_EQ(d.section_ends().size(), 1u);
  EXPECT_EQ(d.section_ends()[0].first, 2u);
  SectionProps s1;
  s1.headers.default_ = 5;
  s1.pageW = 500;
  make_unique(d.body[0]).para()->section = s1;
  auto ends = d.section_ends();
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].first, 0u);
  EXPECT_EQ(d.section_for_block_mut(0).pageW, 500);
  EXPECT_EQ(&d.section_for_block_mut(2), &d.lastSection);
  EXPECT_EQ(d.section_index_of_block(1), 1u);
  Document undo = d;
  EXPECT_TRUE(d.remove_section_break(0));
  EXPECT_EQ(d.lastSection.headers.default_, 5u);
  EXPECT_FALSE(d.remove_section_break(0));
  EXPECT_TRUE(undo.body[0]->para()->section);  // the undo copy keeps it

  Document empty;
  empty.body.clear();
  EXPECT_EQ(empty.section_ends()[0].first, 0u);
}

TEST(DocDocument, NoteProps) {
  Document d;
  NoteProps f = d.note_props(d.lastSection, false);
  EXPECT_EQ(f.pos, NotePos::pageBottom);
  EXPECT_EQ(f.numStart, 1u);
  EXPECT_EQ(f.numFmt, NumFormat::Decimal);
  NoteProps e = d.note_props(d.lastSection, true);
  EXPECT_EQ(e.pos, NotePos::docEnd);
  EXPECT_EQ(e.numFmt, NumFormat::LowerRoman);
  SectionProps s;
  s.footnotePr.numStart = 0;
  s.footnotePr.pos = NotePos::docEnd;
  EXPECT_EQ(d.note_props(s, false).numStart, 1u);
  EXPECT_EQ(d.note_props(s, false).pos, NotePos::pageBottom);
  s.footnotePr.numStart = 40000;
  EXPECT_EQ(d.note_props(s, false).numStart, 32767u);
}

TEST(DocDocument, ContentEqualityIgnoresStampsAndFitState) {
  Document a = sample();
  Document b = a;
  b.fitState = FitState{2};
  auto p = b.paragraph_mut(StoryRef::body(), {0});
  ASSERT_TRUE((*p)->insert_text(2, "x", CharProps{}));
  EXPECT_FALSE(a.content_eq(b));
  ASSERT_TRUE((*p)->delete_range(2, 3));
  EXPECT_TRUE(a.content_eq(b));
}

}  // namespace
}  // namespace penloom::doc
