// Inserting one document into another: ids renumbered so nothing collides, styles and lists
// taken in, media stored once, and the result pasted and checked as edits are.

#include <gtest/gtest.h>

#include "penloom/doc/document_json.hpp"
#include "penloom/doc/fragment.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

using test::para;
using test::show;

const StoryRef B = StoryRef::body();

MediaBytes bytes(std::vector<uint8_t> v) { return MediaBytes::make(std::move(v)); }

TEST(DocImport, ListsStylesRevisionsAndMedia) {
  Document d;
  d.numbering_mut().abstracts = {AbstractNum{0}, AbstractNum{1}, AbstractNum{2}};
  d.numbering_mut().nums = {Num{1, 0}, Num{5, 1}};
  d.revisions.resize(5);
  d.media.insert_or_assign("a.png", bytes({1}));
  Style quote;
  quote.id = "Quote";
  quote.chr.font = "Mine";
  d.styles_mut().set_style(quote);

  Document in;
  in.numbering_mut().abstracts = {AbstractNum{0}, AbstractNum{1}};
  in.numbering_mut().nums = {Num{1, 0}, Num{2, 1}};
  in.revisions.resize(3);
  in.media.insert_or_assign("same.jpg", bytes({1}));
  in.media.insert_or_assign("noext", bytes({2}));
  Style theirs = quote;
  theirs.chr.font = "Theirs";
  in.styles_mut().set_style(theirs);
  in.styles_mut().defaultPara = ParaProps{};  // no spacing of its own
  Style root;
  root.id = "Fresh";
  in.styles_mut().set_style(root);
  Style chr;
  chr.id = "FreshChar";
  chr.kind = StyleKind::character;
  in.styles_mut().set_style(chr);
  Paragraph p = para("x");
  p.props.numbering = NumRef{2, 0};
  p.runs[0].props.edit().ins = 2;
  Paragraph dangling = para("y");
  dangling.runs[0].props.edit().ins = 9;
  object::Image img;
  img.media = "noext";
  in.body.clear();
  in.body.push_back(share(std::move(p)));
  in.body.push_back(share(test::para_with("@", {InlineObject{img}})));
  in.body.push_back(share(std::move(dangling)));

  const Document before = d;
  Fragment f = d.import_as_fragment(std::move(in));
  const Numbering& n = *d.numbering;
  ASSERT_EQ(n.abstracts.size(), 5u);
  EXPECT_EQ(n.abstracts[3].id, 3u);
  EXPECT_EQ(n.abstracts[4].id, 4u);
  ASSERT_EQ(n.nums.size(), 4u);
  EXPECT_EQ(n.nums[2].id, 6u);
  EXPECT_EQ(n.nums[3].id, 7u);
  EXPECT_EQ(n.nums[3].abstractId, 4u);
  EXPECT_EQ(f.blocks[0].para()->props.numbering->num, 7u);
  EXPECT_EQ(f.blocks[0].para()->runs[0].props->ins, 7u);
  EXPECT_FALSE(f.blocks[2].para()->runs[0].props->ins);  // dangling: mark gone, text kept
  EXPECT_EQ(f.blocks[2].para()->text, "y");
  EXPECT_EQ(d.revisions.size(), 8u);
  EXPECT_EQ(d.styles->get("Quote")->chr.font, "Mine");
  const Style* fresh = d.styles->get("Fresh");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->para.spaceBefore, 0);
  EXPECT_EQ(fresh->para.spaceAfter, 0);
  ASSERT_TRUE(fresh->para.lineSpacing);
  EXPECT_EQ(fresh->para.lineSpacing->value, 1.0f);
  EXPECT_FALSE(d.styles->get("FreshChar")->para.spaceBefore);
  EXPECT_EQ(d.media.size(), 2u);  // identical bytes reuse "a.png"
  std::string renamed = f.blocks[1].para()->objects[0].get<object::Image>()->media;
  EXPECT_TRUE(renamed.ends_with(".png"));
  EXPECT_TRUE(d.media.contains(renamed));
  EXPECT_EQ(f.media.size(), d.media.size());
  // The undo copy saw none of it.
  EXPECT_EQ(before.numbering->nums.size(), 2u);
  EXPECT_EQ(before.revisions.size(), 5u);
  EXPECT_FALSE(before.styles->get("Fresh"));
}

TEST(DocImport, NotesCommentsPermissionsAndPaste) {
  Document d;
  d.body.clear();
  d.body.push_back(share(test::para_with("a@@b", {InlineObject{object::PermStart{0}}, InlineObject{object::PermEnd{1}}})));
  d.body.push_back(share(para("z")));
  d.comments[4] = Comment{};

  Document in;
  uint32_t note = *in.add_part(PartKind::footnote, Blocks{share(para("note text"))});
  uint32_t ctext = *in.add_part(PartKind::comment, Blocks{share(para("remark"))});
  (void)in.add_part(PartKind::header, Blocks{share(para("their header"))});
  Comment c;
  c.part = ctext;
  in.comments[0] = c;
  Comment reply = c;
  reply.parent = 7;  // not carried
  reply.part = 999;  // its text is missing: not carried
  in.comments[1] = reply;
  object::NoteRef ref;
  ref.id = note;
  in.body.clear();
  in.body.push_back(share(test::para_with("@q@@@", {InlineObject{ref}, InlineObject{object::CommentStart{0}},
                                                     InlineObject{object::CommentEnd{1}}, InlineObject{object::PermStart{0}}})));
  const Document before = d;
  const std::string before_json = write_document_json(before);
  Fragment f = d.import_as_fragment(std::move(in));
  const Paragraph& p = *f.blocks[0].para();
  uint32_t new_note = p.objects[0].get<object::NoteRef>()->id;
  ASSERT_TRUE(d.parts.contains(new_note));
  EXPECT_EQ(d.story_text(StoryRef::part(new_note)), "note text");
  EXPECT_EQ(p.objects[1].get<object::CommentStart>()->id, 5u);
  EXPECT_EQ(p.objects[2].get<object::CommentEnd>()->id, UINT32_MAX);
  EXPECT_EQ(p.objects[3].get<object::PermStart>()->id, 2u);
  ASSERT_TRUE(d.comments.contains(5));
  EXPECT_EQ(d.story_text(StoryRef::part(d.comments.at(5).part)), "remark");
  EXPECT_EQ(d.comments.size(), 2u);
  for (const auto& [id, part] : d.parts) EXPECT_NE(part.kind, PartKind::header);

  auto r = d.paste(Pos{B, {0}, 1}, f);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(d.body[0]->para()->text.substr(0, 1), "a");
  EXPECT_TRUE(d.is_normal());
  EXPECT_TRUE(ptr_eq(before.body[1], d.body[1]));
  EXPECT_EQ(write_document_json(before), before_json);
  auto back = read_document_json(write_document_json(d));
  ASSERT_TRUE(back) << back.error();
  EXPECT_TRUE(back->content_eq(d));
}

// A large document with its own lists and media goes in with nothing colliding.
TEST(DocImport, ThousandParagraphs) {
  Document d;
  ASSERT_TRUE(d.numbering_mut().add_list(*ListKind::parse("bullet")));
  Document in;
  ASSERT_TRUE(in.numbering_mut().add_list(*ListKind::parse("numbered")));
  in.media.insert_or_assign("p.png", bytes({7, 7}));
  in.body.clear();
  object::Image img;
  img.media = "p.png";
  for (int i = 0; i < 1000; ++i) {
    Paragraph p = i % 10 ? para("text " + std::to_string(i)) : test::para_with("@", {InlineObject{img}});
    p.props.numbering = NumRef{1, 0};
    in.body.push_back(share(std::move(p)));
  }
  Fragment f = d.import_as_fragment(std::move(in));
  ASSERT_EQ(f.blocks.size(), 1000u);
  for (const Block& b : f.blocks) EXPECT_EQ(b.para()->props.numbering->num, 2u);
  EXPECT_EQ(d.media.size(), 1u);
  ASSERT_TRUE(d.paste(Pos{B, {0}, 0}, f));
  EXPECT_EQ(d.media.size(), 1u);  // stored once
  EXPECT_EQ(Document::paragraph_count(d.body), 1000u);
  EXPECT_TRUE(d.is_normal());
}

}  // namespace
}  // namespace penloom::doc
