// Flow documents into the shared model, and round trips from the shared model and back.
#include <gtest/gtest.h>

#include <cmath>

#include "helpers.hpp"
#include "loom/flow/lists.hpp"

namespace {

using namespace flowtest;
using fl::FlowParaKind;

fl::FlowParagraph fp(std::string text, FlowParaKind kind = FlowParaKind::Normal) {
  fl::FlowParagraph p;
  p.kind = kind;
  if (!text.empty()) p.inlines.push_back(fl::inl::Text{{}, std::move(text)});
  return p;
}

fl::FlowParagraph item(std::string text, uint32_t list_id, bool ordered, uint8_t level = 0, uint32_t number = 1) {
  fl::FlowParagraph p = fp(std::move(text));
  fl::FlowListInfo li;
  li.num_id = list_id;
  li.ordered = ordered;
  li.level = level;
  li.start = number;
  p.list = li;
  return p;
}

const wm::Paragraph& body_para(const wm::WordDocument& d, std::size_t i) { return *d.body[i]->para(); }

TEST(FlowImportDocument, EmptyFlowGivesOneEmptyParagraphAndTheSection) {
  fl::FlowDocument f;
  f.title = "Title";
  wm::SectionProps s;
  s.pageW = 595;
  wm::WordDocument d = fl::flow_import_blocks(f, s);
  ASSERT_EQ(d.body.size(), 1u);
  EXPECT_TRUE(body_para(d, 0).text.empty());
  EXPECT_EQ(d.last_section.pageW, 595);
  EXPECT_EQ(d.core.title, "Title");
}

TEST(FlowImportParagraphs, KindsBecomeStylesAndTheCodeStyleIsAddedOnlyWhenUsed) {
  fl::FlowDocument f;
  fl::FlowParagraph h = fp("H", FlowParaKind::Heading);
  h.heading_level = 9;
  fl::FlowParagraph h0 = fp("H0", FlowParaKind::Heading);
  f.blocks = {fp("T", FlowParaKind::Title), h, h0, fp("Q", FlowParaKind::Quote), fp("", FlowParaKind::Rule),
              fp("C", FlowParaKind::Code)};
  wm::WordDocument d = fl::flow_to_wordmodel(f);
  const char* want[] = {"Title", "Heading6", "Heading1", "Quote", nullptr, "Code"};
  for (std::size_t i = 0; i < 6; ++i) {
    const auto& st = body_para(d, i).props.style;
    if (want[i])
      EXPECT_EQ(st, std::optional<std::string>(want[i])) << i;
    else
      EXPECT_FALSE(st) << i;
  }
  EXPECT_EQ(body_para(d, 4).props.borders->bottom->width, 0.75f);
  const wm::Style* code = wm::wordmodel_find_style(d.styles->styles, "Code");
  ASSERT_TRUE(code);
  EXPECT_EQ(*code->chr.font, "Courier New");
  EXPECT_FALSE(wm::wordmodel_find_style(fl::flow_to_wordmodel(fl::FlowDocument{}).styles->styles, "Code"));
}

TEST(FlowImportRuns, CharPropsFromRunStyles) {
  fl::FlowRunStyle s;
  s.monospace = true;
  s.font = fl::SharedText::make("Arial");
  s.bold = fl::FlowTri::Off;
  s.size = 2000;
  s.superscript = s.subscript = true;
  s.link = fl::SharedText::make("");
  wm::CharProps p = fl::flow_char_props(s);
  EXPECT_EQ(*p.font, "Courier New");
  EXPECT_EQ(p.bold, false);
  EXPECT_FALSE(p.italic);
  EXPECT_FALSE(p.size);
  EXPECT_EQ(p.vertAlign, wm::VertAlign::Superscript);
  EXPECT_FALSE(p.link);
  // Kept properties are bounded.
  wm::CharProps k;
  k.scale = 1000;
  k.spacing = -2000;
  k.kern = -3;
  k.doubleStrike = true;
  k.lang = std::string(65, 'a');
  k.border = wm::Border{wm::BorderStyle::Single, 20, std::nullopt, 40};
  s.char_props = k;
  s.strike = fl::FlowTri::On;
  p = fl::flow_char_props(s);
  EXPECT_EQ(p.scale, 600);
  EXPECT_EQ(p.spacing, -1584);
  EXPECT_EQ(p.kern, 0);
  EXPECT_FALSE(p.strike);
  EXPECT_EQ(p.doubleStrike, true);
  EXPECT_FALSE(p.lang);
  EXPECT_EQ(p.border->width, 12);
  EXPECT_EQ(p.border->space, 31);
}

TEST(FlowImportRuns, AppendMergesEqualRunsAndDropsObjectMarks) {
  wm::Paragraph p;
  wm::CharProps a, b;
  b.bold = true;
  fl::flow_para_append(p, "ab", a);
  fl::flow_para_append(p, "cd", a);
  fl::flow_para_append(p, "\xEF\xBF\xBC", b);
  fl::flow_para_append(p, "e", b);
  fl::flow_para_append(p, "", b, wm::InlineObject(wm::ObjFieldEnd{}));
  EXPECT_EQ(p.text, "abcde\xEF\xBF\xBC");
  ASSERT_EQ(p.runs.size(), 2u);
  EXPECT_EQ(p.runs[0].len, 4u);
  EXPECT_EQ(p.runs[1].len, 4u);
  EXPECT_EQ(p.objects.size(), 1u);
}

TEST(FlowImportLists, RunsShareNumberingAsTheirListsSay) {
  fl::FlowDocument f;
  f.blocks = {item("b1", 0, false), item("b2", 0, false), item("n1", 0, true), item("n1a", 0, false, 1),
              item("n2", 0, true), fp("plain"), item("x1", 5, true, 0, 3), fp("between"), item("x2", 5, true, 0, 7)};
  wm::WordDocument d = fl::flow_to_wordmodel(f);
  auto num = [&](std::size_t i) { return body_para(d, i).props.numbering->num; };
  EXPECT_EQ(num(0), num(1));
  EXPECT_NE(num(1), num(2));  // bullets then numbers: two instances
  EXPECT_EQ(num(2), num(3));  // a level-1 item does not split the run
  EXPECT_EQ(num(3), num(4));
  EXPECT_FALSE(body_para(d, 5).props.numbering);
  EXPECT_EQ(num(6), num(8));  // a named list resumes its instance
  EXPECT_EQ(body_para(d, 6).props.style, std::optional<std::string>("ListParagraph"));
  const auto& n = *d.numbering;
  const wm::Num& named = *std::find_if(n.nums.begin(), n.nums.end(), [&](const wm::Num& x) { return x.id == num(6); });
  const auto& lv = n.abstracts.at(named.abstractId).levels;
  ASSERT_EQ(lv.size(), 9u);
  EXPECT_EQ(lv[0].start, 3u);
  EXPECT_EQ(lv[0].format, wm::NumFormat::Decimal);
  const wm::Num& first = *std::find_if(n.nums.begin(), n.nums.end(), [&](const wm::Num& x) { return x.id == num(0); });
  EXPECT_EQ(n.abstracts.at(first.abstractId).levels[0].format, wm::NumFormat::Bullet);
}

TEST(FlowImportLists, EachNewListTakesTheNextFreeIdsAfterThoseTheDocumentHolds) {
  // Lists alternate kind so that every item opens an instance of its own.
  fl::FlowBlocks blocks;
  for (int i = 0; i < 6; ++i) {
    blocks.push_back(item("i" + std::to_string(i), 0, i % 2 == 0));
    blocks.push_back(fp("gap"));
  }
  struct Case {
    std::vector<uint32_t> abstracts, nums;  // ids already in the document, out of order
    uint32_t first_abstract, first_num;
  };
  for (const Case& c : {Case{{}, {}, 0, 1}, Case{{4, 1}, {9, 2}, 5, 10}, Case{{0}, {}, 1, 1}}) {
    wm::WordDocument d;
    auto& n = d.numbering_mut();
    for (uint32_t a : c.abstracts) n.abstracts.push_back(wm::AbstractNum{a, {}, {}});
    for (uint32_t x : c.nums) n.nums.push_back(wm::Num{x, 0, {}});
    const auto out = fl::flow_blocks_for_document(d, blocks);
    ASSERT_EQ(out.size(), 12u);
    const auto& after = *d.numbering;
    ASSERT_EQ(after.nums.size(), c.nums.size() + 6);
    for (uint32_t k = 0; k < 6; ++k) {
      const wm::Num& made = after.nums[c.nums.size() + k];
      EXPECT_EQ(made.id, c.first_num + k);
      EXPECT_EQ(made.abstractId, c.first_abstract + k);
      EXPECT_EQ(after.abstracts[c.abstracts.size() + k].id, c.first_abstract + k);
      EXPECT_EQ(out[2 * k]->para()->props.numbering->num, c.first_num + k);
    }
  }
}

TEST(FlowImportLists, LevelBuilderTakesIndentsBulletsAndLabels) {
  fl::FlowListInfo a;
  a.ordered = true;
  a.indent_state = fl::FlowIndentState::Present;
  a.indent = 720;
  a.marker = fl::flow_list_item_from_level_text(0, "(%1)");
  fl::FlowListInfo b;
  b.level = 1;
  b.indent_state = fl::FlowIndentState::Present;
  b.indent = -360;
  b.marker = fl::FlowListMarker{9, "\xE2\x80\xA2", "", 1, 255};
  std::array<uint8_t, 9> kinds;
  kinds.fill(2);
  kinds[0] = 1;
  kinds[1] = 0;
  auto levels = fl::flow_list_levels(kinds, 1, fl::flow_numbered_levels(), fl::flow_bullet_levels(), {},
                                     {&a, &b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  EXPECT_EQ(levels[0].text, "(%1)");
  EXPECT_EQ(levels[0].indent, 36);
  EXPECT_EQ(levels[0].hanging, 0);
  EXPECT_EQ(levels[1].text, "\xE2\x80\xA2");
  EXPECT_EQ(levels[1].indent, -18);
  EXPECT_EQ(levels[2].format, wm::NumFormat::LowerRoman);  // default kind numbered
}

TEST(FlowImportNotesAndComments, StoriesAnchorsAndReplies) {
  fl::FlowDocument f;
  fl::FlowParagraph p = fp("see");
  fl::inl::NoteRef note;
  note.custom = "ABCDEFGHIJKL";
  p.inlines.push_back(note);
  fl::FlowComment root;
  root.author = "A\x01";
  root.blocks = {fp("first")};
  fl::FlowComment reply;
  reply.reply = 1;
  reply.thread = 10;
  p.inlines.push_back(fl::inl::Comment{10, root});
  p.inlines.push_back(fl::inl::Comment{10, root});
  p.inlines.push_back(fl::inl::Comment{11, reply});
  p.inlines.push_back(fl::inl::CommentEnd{10});
  p.inlines.push_back(fl::inl::CommentEnd{99});
  f.blocks = {p};
  wm::WordDocument d = fl::flow_to_wordmodel(f);
  const wm::Paragraph& b = body_para(d, 0);
  int notes = 0, starts = 0, ends = 0;
  uint32_t note_part = 0;
  for (const auto& o : b.objects) {
    if (const auto* n = o.get_if<wm::ObjNoteRef>()) {
      ++notes;
      note_part = n->id;
      EXPECT_EQ(n->custom, "ABCDEFGHIJ");
    }
    starts += o.get_if<wm::ObjCommentStart>() != nullptr;
    ends += o.get_if<wm::ObjCommentEnd>() != nullptr;
  }
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  const wm::Paragraph& n0 = *d.parts.at(note_part).blocks[0]->para();
  EXPECT_EQ(n0.props.style, std::optional<std::string>("FootnoteText"));
  EXPECT_EQ(n0.text, "\xEF\xBF\xBC ");  // the mark and one space
  ASSERT_EQ(d.comments.size(), 2u);
  EXPECT_EQ(d.comments.at(0).author, "A");
  EXPECT_EQ(d.comments.at(1).parent, std::optional<uint32_t>(0));
}

TEST(FlowImportTables, GridSpansAndRepairedMerges) {
  auto cell = [](std::string t, uint32_t span = 1, bool cont = false, uint32_t rows = 1) {
    fl::FlowCell c;
    if (!t.empty()) c.blocks = {fp(std::move(t))};
    c.col_span = span;
    c.merged_from_above = cont;
    c.row_span = rows;
    return c;
  };
  fl::FlowTable t;
  t.rows = {fl::FlowRow{{cell("a", 60), cell("b", 10)}}, fl::FlowRow{},
            fl::FlowRow{{cell("", 60, true), cell("", 3, true)}}, fl::FlowRow{{cell("x", 1, true)}}};
  t.column_widths = {0.5f};
  fl::FlowDocument f;
  f.blocks = {t};
  wm::WordDocument d = fl::flow_to_wordmodel(f);
  const wm::Table& w = *d.body[0]->table();
  EXPECT_EQ(w.grid.size(), 63u);
  ASSERT_EQ(w.rows.size(), 3u);  // the empty row is skipped
  EXPECT_EQ(w.rows[0].cells[1].props.span, 3u);
  EXPECT_EQ(w.rows[0].cells[0].props.vmerge, wm::VMerge::Restart);
  EXPECT_EQ(w.rows[1].cells[0].props.vmerge, wm::VMerge::Continue);
  EXPECT_EQ(w.rows[2].cells[0].props.vmerge, wm::VMerge::None);  // the cell above spans differently
  EXPECT_EQ(w.props.style, std::optional<std::string>("TableGrid"));
  // No rows with cells: no table at all.
  fl::FlowDocument e;
  e.blocks = {fl::FlowTable{}};
  EXPECT_TRUE(fl::flow_to_wordmodel(e).body[0]->para());
}

TEST(FlowImportTables, DeepTablesAreFlattened) {
  fl::FlowBlocks inner = {fp("deep")};
  for (int i = 0; i < 10; ++i) {
    fl::FlowTable t;
    fl::FlowCell c;
    c.blocks = std::move(inner);
    t.rows.push_back(fl::FlowRow{{std::move(c)}});
    inner = {std::move(t)};
  }
  fl::FlowDocument f;
  f.blocks = std::move(inner);
  wm::WordDocument d = fl::flow_to_wordmodel(f);
  int depth = 0;
  const wm::BlockList* level = &d.body;
  while (level->size() >= 1 && (*level)[0]->table()) {
    ++depth;
    level = &(*level)[0]->table()->rows[0].cells[0].blocks;
  }
  EXPECT_EQ(depth, 8);
  EXPECT_EQ((*level)[0]->para()->text, "deep");
}

TEST(FlowImportObjects, PicturesBoundedAndSharedMedia) {
  auto bytes = fl::SharedBytes::make(std::vector<uint8_t>{1, 2, 3});
  fl::inl::Image a;
  a.format = "png";
  a.media = bytes;
  a.size = {INFINITY, 5000};
  a.crop = {0.5f, 0, 0.5f, 0};
  fl::inl::Image b = a;
  b.media = fl::SharedBytes::make(std::vector<uint8_t>{1, 2, 3});
  b.crop = {0.49f, 0, 0.49f, 0};
  fl::FlowParagraph p;
  p.inlines = {a, b};
  fl::FlowDocument f;
  f.blocks = {p};
  wm::WordDocument d = fl::flow_to_wordmodel(f);
  const auto& objs = body_para(d, 0).objects;
  const auto& ia = *objs[0].get_if<wm::ObjImage>();
  const auto& ib = *objs[1].get_if<wm::ObjImage>();
  EXPECT_EQ(ia.media, ib.media);
  EXPECT_EQ(d.media.size(), 1u);
  EXPECT_EQ(ia.w, 72);
  EXPECT_EQ(ia.h, 1584);
  EXPECT_EQ(ia.crop, (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(ib.crop[0], 0.49f);
}

TEST(FlowImportRevisions, StampsAreSharedByKindAuthorDateAndId) {
  fl::FlowRunStyle ins;
  ins.inserted = fl::FlowRevisionMark{"Ann", "d", 0, 0};
  fl::FlowRunStyle ins2 = ins;
  fl::FlowRunStyle del;
  del.deleted = fl::FlowRevisionMark{"Ann", "d", 0, 0};
  fl::FlowParagraph p;
  p.inlines = {fl::inl::Text{ins, "a"}, fl::inl::Text{del, "b"}, fl::inl::Text{ins2, "c"}};
  fl::FlowDocument f;
  f.blocks = {p};
  wm::WordDocument d = fl::flow_to_wordmodel(f);
  EXPECT_EQ(d.revisions.size(), 2u);
  const auto& runs = body_para(d, 0).runs;
  EXPECT_EQ(runs.front().props->ins, runs.back().props->ins);
}

// Shared model -> flow -> shared model keeps what the flow form holds.
TEST(FlowRoundTrip, HeadingsListsTablesNotesAndLinks) {
  wm::WordDocument d = doc_of({});
  const uint32_t num = add_list(d, wm::NumFormat::Decimal);
  const uint32_t note = d.add_part_id(wm::PartKind::Footnote, wm::BlockList{wm::make_block(para("fn"))});
  wm::CharProps link;
  link.link = std::string("https://example.com/");
  link.bold = true;
  wm::Table t;
  t.grid = {100, 100};
  wm::Row row;
  row.cells = {cell_of({wm::make_block(para("c1"))}, 2)};
  t.rows = {row, row};
  set_body(d, {wm::make_block(styled("Head", "Heading2")), wm::make_block(list_para("one", num, 0)),
               wm::make_block(list_para("two", num, 0)),
               wm::make_block(pieces({{"go", link, {}}, {"", {}, wm::ObjNoteRef{wm::NoteKind::Footnote, note, ""}}})),
               wm::make_block(t)});
  fl::FlowDocument f = fl::wordmodel_to_flow(d, {.notes = true});
  wm::WordDocument back = fl::flow_to_wordmodel(f);
  EXPECT_EQ(back.body[0]->para()->props.style, std::optional<std::string>("Heading2"));
  EXPECT_EQ(back.body[0]->para()->text, "Head");
  const auto& n1 = back.body[1]->para()->props.numbering;
  const auto& n2 = back.body[2]->para()->props.numbering;
  ASSERT_TRUE(n1 && n2);
  EXPECT_EQ(n1->num, n2->num);
  const wm::Paragraph& lp = *back.body[3]->para();
  EXPECT_EQ(*lp.runs[0].props->link, "https://example.com/");
  EXPECT_EQ(lp.runs[0].props->bold, true);
  ASSERT_EQ(lp.objects.size(), 1u);
  EXPECT_TRUE(lp.objects[0].get_if<wm::ObjNoteRef>());
  const wm::Table& bt = *back.body[4]->table();
  EXPECT_EQ(bt.rows.size(), 2u);
  EXPECT_EQ(bt.rows[0].cells[0].props.span, 2u);
  EXPECT_EQ(bt.grid, (std::vector<float>{100, 100}));
}

}  // namespace
