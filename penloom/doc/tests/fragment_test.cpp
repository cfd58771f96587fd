// Copying fragments and pasting them: each paste is checked as the edit table checks edits
// (result and caret, normal form, an undo copy unchanged and still sharing the untouched
// blocks, a JSON round trip), and the copies and adoption on their own.

#include <gtest/gtest.h>

#include "penloom/doc/document_json.hpp"
#include "penloom/doc/fragment.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

using test::para;
using test::show;

const StoryRef B = StoryRef::body();
Pos at(BlockPath p, std::size_t off) { return Pos{B, std::move(p), off}; }

Document doc_of(std::vector<Block> blocks) {
  Document d;
  d.body.clear();
  for (Block& b : blocks) d.body.push_back(share(std::move(b)));
  return d;
}

Fragment frag(std::vector<Block> blocks) {
  Fragment f;
  f.blocks = std::move(blocks);
  return f;
}

struct PasteCase {
  std::string name;
  std::vector<Block> target;
  Pos pos;
  Fragment fragment;
  std::string want;
  Pos want_pos;
  std::vector<std::pair<std::size_t, std::size_t>> kept;  // (old index, new index) still shared
};

TEST(DocPaste, Table) {
  Paragraph styled = para("A");
  styled.props.style = "Quote";
  Paragraph target_styled = para("xy");
  target_styled.props.keepNext = true;
  std::vector<PasteCase> cases = {
      {"one paragraph splices in", {Block{para("0")}, Block{para("abcd")}, Block{para("9")}}, at({1}, 2),
       frag({Block{para("xyz")}}), "0|abxyzcd|9", at({1}, 5), {{0, 0}, {2, 2}}},
      {"two paragraphs join head and tail", {Block{para("0")}, Block{para("xy")}}, at({1}, 1),
       frag({Block{styled}, Block{para("B")}}), "0|xA|By", at({2}, 1), {{0, 0}}},
      {"three paragraphs put the middle between", {Block{para("xy")}, Block{para("9")}}, at({0}, 2),
       frag({Block{para("A")}, Block{para("M")}, Block{para("B")}}), "xyA|M|B|9", at({2}, 1), {{1, 3}}},
      {"a table splits the paragraph", {Block{para("abcd")}}, at({0}, 2), frag({Block{test::grid(1, 2)}}),
       "ab|{r0c0,r0c1}|cd", at({2}, 0), {}},
      {"paragraph then table", {Block{para("ab")}, Block{para("z")}}, at({0}, 1),
       frag({Block{para("P")}, Block{test::grid(1, 1)}}), "aP|{r0c0}|b|z", at({2}, 0), {{1, 3}}},
      {"empty fragment", {Block{para("ab")}}, at({0}, 1), Fragment{}, "ab", at({0}, 1), {{0, 0}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document d = doc_of(c.target);
    if (c.name == "two paragraphs join head and tail") d.body[1] = share(target_styled);
    const Document before = d;
    const std::string before_json = write_document_json(before);
    auto r = d.paste(c.pos, c.fragment);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(show(d.body), c.want);
    EXPECT_EQ(*r, c.want_pos);
    EXPECT_TRUE(d.is_normal());
    EXPECT_EQ(write_document_json(before), before_json);
    for (auto [o, n] : c.kept) EXPECT_TRUE(ptr_eq(before.body[o], d.body[n])) << o << "->" << n;
    auto back = read_document_json(write_document_json(d));
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(back->content_eq(d));
  }
}

TEST(DocPaste, HeadKeepsItsPropertiesUnlessDefault) {
  Paragraph a = para("A");
  a.props.style = "Quote";
  Document d = doc_of({Block{para("xy")}});
  ASSERT_TRUE(d.paste(at({0}, 1), frag({Block{a}, Block{para("B")}})));
  EXPECT_EQ(d.body[0]->para()->props.style, "Quote");  // the head's were all unset
  Paragraph kept = para("xy");
  kept.props.keepNext = true;
  Document e = doc_of({Block{kept}});
  ASSERT_TRUE(e.paste(at({0}, 1), frag({Block{a}, Block{para("B")}})));
  EXPECT_FALSE(e.body[0]->para()->props.style);
  EXPECT_TRUE(e.body[0]->para()->props.keepNext);
}

TEST(DocPaste, Errors) {
  Document d = doc_of({Block{para("ab")}});
  auto r = d.paste(at({3}, 0), frag({Block{para("x")}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "no paragraph at 3");
  auto bad = d.paste(at({0}, 7), frag({Block{para("x")}}));
  ASSERT_FALSE(bad);
}

// A shape showing a text box whose story holds another shape with a text box; media named twice.
Document boxes_fixture() {
  Document d = doc_of({});
  object::Image img;
  img.media = "pic.png";
  object::Shape inner;
  uint32_t inner_id = *d.add_part(PartKind::textBox, Blocks{share(para("inner"))});
  inner.story = inner_id;
  Paragraph box_para = test::para_with("@@", {InlineObject{inner}, InlineObject{img}});
  uint32_t outer_id = *d.add_part(PartKind::textBox, Blocks{share(std::move(box_para))});
  uint32_t header = *d.add_part(PartKind::header, Blocks{share(para("head"))});
  object::Shape outer;
  outer.story = outer_id;
  object::Shape wrong;
  wrong.story = header;
  d.body.push_back(share(test::para_with("a@b@@", {InlineObject{outer}, InlineObject{img}, InlineObject{wrong}})));
  d.body.push_back(share(para("tail")));
  d.media.insert_or_assign("pic.png", MediaBytes::make(std::vector<uint8_t>{1, 2, 3}));
  d.media.insert_or_assign("unused.png", MediaBytes::make(std::vector<uint8_t>{4}));
  return d;
}

TEST(DocFragment, CopyBringsTextBoxesAndMedia) {
  Document d = boxes_fixture();
  auto f = d.copy_block(B, {0});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->text_boxes.size(), 2u);  // both boxes; the header is not a text box
  for (const auto& [id, part] : f->text_boxes) EXPECT_EQ(part.kind, PartKind::textBox);
  ASSERT_EQ(f->media.size(), 1u);
  EXPECT_TRUE(ptr_eq(f->media.at("pic.png"), d.media.at("pic.png")));
  EXPECT_FALSE(d.copy_block(B, {5}));

  // Pasting into another document: new parts, references follow, clashing media renamed.
  Document other = doc_of({Block{para("xy")}});
  other.media.insert_or_assign("pic.png", MediaBytes::make(std::vector<uint8_t>{9}));
  ASSERT_TRUE(other.paste(at({0}, 1), *f));
  const Paragraph& p = *other.body[0]->para();
  ASSERT_EQ(p.objects.size(), 3u);
  auto outer = p.objects[0].get<object::Shape>()->story;
  ASSERT_TRUE(outer);
  EXPECT_EQ(other.parts.at(*outer).kind, PartKind::textBox);
  EXPECT_FALSE(p.objects[2].get<object::Shape>()->story);  // the header reference is dropped
  std::string renamed = p.objects[1].get<object::Image>()->media;
  EXPECT_NE(renamed, "pic.png");
  EXPECT_EQ(*other.media.at(renamed), (std::vector<uint8_t>{1, 2, 3}));
  const Paragraph& box = *other.parts.at(*outer).blocks[0]->para();
  EXPECT_EQ(box.objects[1].get<object::Image>()->media, renamed);  // renamed inside the box too
  auto inner = box.objects[0].get<object::Shape>()->story;
  ASSERT_TRUE(inner);
  EXPECT_NE(*inner, *outer);
  EXPECT_EQ(other.story_text(StoryRef::part(*inner)), "inner");
  EXPECT_TRUE(other.is_normal());
}

TEST(DocFragment, CopyRange) {
  Paragraph cd = para("cdef");
  SectionProps s;
  cd.section = s;
  Document d = doc_of({Block{para("ab")}, Block{cd}, Block{test::grid(2, 2)}, Block{para("gh")}});
  EXPECT_EQ(show(d.copy_range(at({0}, 1), at({0}, 2)).to_document().body), "b");
  EXPECT_EQ(show(d.copy_range(at({1}, 1), at({0}, 1)).to_document().body), "b|c");
  EXPECT_FALSE(d.copy_range(at({1}, 0), at({1}, 2)).blocks[0].para()->section);  // cut before the end
  EXPECT_TRUE(d.copy_range(at({1}, 2), at({1}, 4)).blocks[0].para()->section);
  // From a body paragraph into a cell: the cell paragraphs come out as paragraphs.
  EXPECT_EQ(show(d.copy_range(at({1}, 2), at({2, 1, 0, 0}, 2)).to_document().body), "ef§|r0c0|r0c1|r1");
  // A whole table and the paragraph after it.
  EXPECT_EQ(show(d.copy_range(at({2, 0, 0, 0}, 0), at({3}, 1)).to_document().body), "{r0c0,r0c1;r1c0,r1c1}|g");
  EXPECT_TRUE(d.copy_range(at({0}, 0), Pos{StoryRef::part(1), {0}, 0}).blocks.empty());
  EXPECT_EQ(show(d.copy_body().to_document().body), show(d.body));
}

// A range from the start of a table's first paragraph to the end of its last, both inside it,
// copies the table; anything less gives its paragraphs.
TEST(DocFragment, CopyCoveredTableAndCells) {
  Document d = doc_of({Block{para("ab")}, Block{test::grid(2, 2)}, Block{para("gh")}});
  const struct {
    const char* name;
    Pos a, b;
    std::string want;
  } cases[] = {
      {"whole table", at({1, 0, 0, 0}, 0), at({1, 1, 1, 0}, 4), "{r0c0,r0c1;r1c0,r1c1}"},
      {"whole table, ends given backwards", at({1, 1, 1, 0}, 4), at({1, 0, 0, 0}, 0), "{r0c0,r0c1;r1c0,r1c1}"},
      {"stops short of the last paragraph's end", at({1, 0, 0, 0}, 0), at({1, 1, 1, 0}, 3), "r0c0|r0c1|r1c0|r1c"},
      {"starts after the first paragraph's start", at({1, 0, 0, 0}, 1), at({1, 1, 1, 0}, 4), "0c0|r0c1|r1c0|r1c1"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(d.copy_range(c.a, c.b).to_document().body), c.want) << c.name;
  EXPECT_EQ(d.covering_table(at({1, 0, 0, 0}, 0), at({1, 1, 1, 0}, 4)), (BlockPath{1}));
  EXPECT_FALSE(d.covering_table(at({1, 0, 0, 0}, 0), at({1, 0, 0, 0}, 4)));  // one block list

  auto cells = d.copy_cells(B, {1}, 0, 0, 1, 1);
  ASSERT_TRUE(cells);
  EXPECT_EQ(show(cells->to_document().body), "{r0c1}");
  EXPECT_FALSE(d.copy_cells(B, {0}, 0, 0, 0, 0));  // a paragraph, not a table
  EXPECT_FALSE(d.copy_cells(B, {1}, 5, 6, 0, 0));  // no such rows
}

// Media that a graphic's items name travel with the fragment and are renamed on paste.
TEST(DocFragment, GraphicItemsBringTheirMedia) {
  Document d = doc_of({});
  object::Graphic g;
  loom::wordmodel::ItemImage item;
  item.media = "fill.png";
  g.graphic.make_mut().items.push_back(item);
  d.body.push_back(share(test::para_with("a@", {InlineObject{g}})));
  d.media.insert_or_assign("fill.png", MediaBytes::make(std::vector<uint8_t>{1, 2}));
  auto f = d.copy_block(B, {0});
  ASSERT_TRUE(f);
  ASSERT_EQ(f->media.size(), 1u);
  EXPECT_TRUE(f->media.contains("fill.png"));

  Document other = doc_of({Block{para("xy")}});
  other.media.insert_or_assign("fill.png", MediaBytes::make(std::vector<uint8_t>{9}));
  ASSERT_TRUE(other.paste(at({0}, 1), *f));
  const auto* pasted = other.body[0]->para()->objects[0].get<object::Graphic>();
  ASSERT_TRUE(pasted);
  const auto& renamed = std::get<loom::wordmodel::ItemImage>(pasted->graphic->items[0]).media;
  EXPECT_NE(renamed, "fill.png");
  EXPECT_EQ(*other.media.at(renamed), (std::vector<uint8_t>{1, 2}));
  // The source keeps its name.
  EXPECT_EQ(std::get<loom::wordmodel::ItemImage>(d.body[0]->para()->objects[0].get<object::Graphic>()->graphic->items[0]).media,
            "fill.png");
}

TEST(DocFragment, PlainTextAndAppend) {
  EXPECT_EQ(frag({Block{para("a")}, Block{para("b")}}).plain_text(), "a\nb");
  EXPECT_EQ(frag({Block{Paragraph{}}}).plain_text(), "");
  Fragment lines = Fragment::from_plain_text("a\r\nb\r\r");
  EXPECT_EQ(show(lines.to_document().body), "a|b");
  EXPECT_EQ(show(Fragment::from_plain_text("a\n").to_document().body), "a|");

  Fragment box;
  object::Shape sh;
  sh.story = 3;
  box.blocks.emplace_back(test::para_with("@", {InlineObject{sh}}));
  box.text_boxes[3] = Part{PartKind::textBox, Blocks{share(para("Note"))}, {}};
  EXPECT_EQ(box.plain_text(), "Note");

  Fragment a = frag({Block{para("y")}, Block{Paragraph{}}});
  a.text_boxes[7] = Part{PartKind::textBox, Blocks{share(para("seven"))}, {}};
  Paragraph x = para("x");
  x.props.keepNext = true;
  Fragment b = frag({Block{x}});
  a.append(std::move(b));
  EXPECT_EQ(show(a.to_document().body), "y|x|");
  EXPECT_TRUE(a.blocks[2].para()->props.keepNext);

  Fragment c = frag({Block{test::para_with("@@", {InlineObject{sh}, InlineObject{sh}})}, Block{Paragraph{}}});
  c.blocks[0].para()->objects[1].get<object::Shape>()->story = 4;
  c.text_boxes[3] = Part{PartKind::textBox, Blocks{share(para("three"))}, {}};
  c.text_boxes[4] = Part{PartKind::textBox, Blocks{share(para("four"))}, {}};
  a.append(std::move(c));
  EXPECT_TRUE(a.text_boxes.contains(8));
  EXPECT_TRUE(a.text_boxes.contains(9));
  const Paragraph* moved = a.blocks[2].para();
  ASSERT_EQ(moved->objects.size(), 2u);
  EXPECT_EQ(moved->objects[0].get<object::Shape>()->story, 8u);
  EXPECT_EQ(moved->objects[1].get<object::Shape>()->story, 9u);
}

TEST(DocFragment, PasteFlattensTooDeepTables) {
  std::vector<Block> blocks{Block{test::grid(1, 1)}};
  limit_nesting(blocks, 0);
  EXPECT_EQ(blocks.size(), 1u);
  EXPECT_TRUE(blocks[0].is_para());
  Table outer = Table::new_grid(1, 1, 100);
  outer.rows[0].cells[0].blocks.push_back(share(test::grid(1, 1)));
  outer.rows[0].cells[0].blocks.push_back(share(Paragraph{}));
  std::vector<Block> two{Block{outer}};
  limit_nesting(two, 1);
  ASSERT_TRUE(two[0].is_table());
  EXPECT_EQ(two[0].table()->depth(), 1u);
}

}  // namespace
}  // namespace penloom::doc
