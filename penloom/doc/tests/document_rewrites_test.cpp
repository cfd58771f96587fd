// Style replacement and note conversion across the document: the result, normal form, an undo
// copy taken before unchanged and still sharing the blocks left alone, and a JSON round trip.

#include <gtest/gtest.h>

#include "penloom/doc/document_json.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

using test::para;

CharProps styled(std::string s) {
  CharProps p;
  p.style = std::move(s);
  return p;
}

Paragraph styled_para(std::string text, std::optional<std::string> style) {
  Paragraph p = para(std::move(text));
  p.props.style = std::move(style);
  return p;
}

// Round trip, normal form, and the copy taken before is untouched.
void check_after(const Document& d, const Document& before, const Document& before_deep) {
  EXPECT_TRUE(d.is_normal());
  EXPECT_TRUE(before.content_eq(before_deep));
  auto back = read_document_json(write_document_json(d));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(write_document_json(*back), write_document_json(d));
}

TEST(DocStyleUses, ReplaceAndRemove) {
  Document d;
  d.body.clear();
  d.body.push_back(share(styled_para("plain", std::nullopt)));
  d.body.push_back(share(styled_para("heading", "Old")));
  Paragraph runs = para("ab");
  (void)runs.insert_text(2, "cd", styled("Old"));
  runs.mark.edit().style = "Old";
  d.body.push_back(share(std::move(runs)));
  Table t = test::grid(1, 2);
  t.props.style = "Old";  // a table's own style is not a paragraph use
  t.rows[0].cells[1].blocks[0] = share(styled_para("cell", "Old"));
  d.body.push_back(share(std::move(t)));
  Blocks header;
  header.push_back(share(styled_para("h", "Old")));
  uint32_t part = d.add_part_or_log(PartKind::header, header);
  d.ensure_final_paragraphs();

  Document before = d;
  Document before_deep = test::deep_copy(d);
  EXPECT_EQ(d.replace_style_uses("Unused", std::string("X")), 0u);
  for (std::size_t i = 0; i < d.body.size(); ++i) EXPECT_TRUE(ptr_eq(d.body[i], before.body[i]));

  EXPECT_EQ(d.replace_style_uses("Old", std::nullopt), 4u);
  EXPECT_TRUE(ptr_eq(std::as_const(d.body)[0], std::as_const(before.body)[0]));
  EXPECT_EQ(d.body[1]->para()->props.style, std::nullopt);
  const Paragraph& merged = *d.body[2]->para();
  ASSERT_EQ(merged.runs.size(), 1u);  // the run that lost its style merged with its neighbour
  EXPECT_EQ(merged.mark->style, std::nullopt);
  const Table& table = *d.body[3]->table();
  EXPECT_EQ(table.props.style, std::optional<std::string>("Old"));
  EXPECT_TRUE(ptr_eq(std::as_const(table.rows[0].cells[0].blocks)[0],
                     std::as_const(before.body[3]->table()->rows[0].cells[0].blocks)[0]));
  EXPECT_EQ(table.rows[0].cells[1].blocks[0]->para()->props.style, std::nullopt);
  EXPECT_EQ(d.parts.at(part).blocks[0]->para()->props.style, std::nullopt);
  check_after(d, before, before_deep);

  Document renamed = before;
  EXPECT_EQ(renamed.replace_style_uses("Old", std::string("New")), 4u);
  EXPECT_EQ(renamed.body[2]->para()->runs.back().props->style, std::optional<std::string>("New"));
}

InlineObject note(NoteKind k, uint32_t id) { return InlineObject{object::NoteRef{k, id, {}}}; }

TEST(DocNoteMarks, ParagraphConversion) {
  const std::set<uint32_t> converted{5};
  Paragraph p = para("ab");
  (void)p.insert_object(1, note(NoteKind::footnote, 5), styled("FootnoteReference"));
  (void)p.insert_object(5, note(NoteKind::footnote, 6), styled("FootnoteReference"));
  Paragraph q = p;
  p.convert_note_marks(converted, false);
  EXPECT_EQ(p.objects[0].get<object::NoteRef>()->kind, NoteKind::endnote);
  EXPECT_EQ(p.objects[1].get<object::NoteRef>()->kind, NoteKind::footnote);
  ASSERT_EQ(p.runs.size(), 4u);
  EXPECT_EQ(p.runs[1].props->style, std::optional<std::string>("EndnoteReference"));
  EXPECT_EQ(p.runs[3].props->style, std::optional<std::string>("FootnoteReference"));

  Paragraph untouched = para("x");
  untouched.props.style = "FootnoteText";
  uint64_t stamp = untouched.stamp;
  untouched.convert_note_marks(converted, false);
  EXPECT_EQ(untouched.stamp, stamp);
  EXPECT_EQ(untouched.props.style, std::optional<std::string>("FootnoteText"));

  struct Case {
    std::optional<std::string> style, want;
  };
  for (const Case& c : std::vector<Case>{{"FootnoteText", "EndnoteText"},
                                         {"EndnoteText", "FootnoteText"},
                                         {"footnotetext", "footnotetext"},
                                         {"Custom", "Custom"},
                                         {std::nullopt, std::nullopt}}) {
    Paragraph n = para("t");
    n.props.style = c.style;
    n.mark.edit().style = c.style;
    n.convert_note_marks(converted, true);
    EXPECT_EQ(n.props.style, c.want);
    EXPECT_EQ(n.mark->style, c.want);
  }
}

TEST(DocNoteConversion, SwapsKindsReferencesAndStyles) {
  Document d;
  d.body.clear();
  d.body.push_back(share(para("no notes")));
  Paragraph refs = para("x");
  (void)refs.insert_object(1, note(NoteKind::footnote, 0), styled("FootnoteReference"));
  d.body.push_back(share(std::move(refs)));
  auto note_part = [&](PartKind kind, std::string style) {
    Blocks b;
    b.push_back(share(styled_para("text", style)));
    return d.add_part_or_log(kind, b);
  };
  uint32_t foot = note_part(PartKind::footnote, "FootnoteText");
  uint32_t end = note_part(PartKind::endnote, "EndnoteText");
  d.body[1].make_mut().para()->objects[0].get<object::NoteRef>()->id = foot;
  // A comment whose text refers to the footnote.
  Paragraph c = para("see");
  (void)c.insert_object(3, note(NoteKind::footnote, foot), styled("FootnoteReference"));
  Blocks cb;
  cb.push_back(share(std::move(c)));
  cb.push_back(share(para("unrelated")));
  uint32_t comment = d.add_part_or_log(PartKind::comment, cb);

  Document before = d;
  Document before_deep = test::deep_copy(d);
  EXPECT_EQ(d.convert_notes(false, false), 0u);
  EXPECT_EQ(d.convert_notes(true, false), 1u);
  EXPECT_EQ(d.parts.at(foot).kind, PartKind::endnote);
  EXPECT_EQ(d.parts.at(foot).blocks[0]->para()->props.style, std::optional<std::string>("EndnoteText"));
  EXPECT_EQ(d.parts.at(end).kind, PartKind::endnote);
  EXPECT_TRUE(ptr_eq(std::as_const(d.body)[0], std::as_const(before.body)[0]));
  EXPECT_EQ(d.body[1]->para()->objects[0].get<object::NoteRef>()->kind, NoteKind::endnote);
  EXPECT_EQ(d.body[1]->para()->runs.back().props->style, std::optional<std::string>("EndnoteReference"));
  const Part& cp = d.parts.at(comment);
  EXPECT_EQ(cp.blocks[0]->para()->objects[0].get<object::NoteRef>()->kind, NoteKind::endnote);
  EXPECT_TRUE(ptr_eq(std::as_const(cp.blocks)[1], std::as_const(before.parts.at(comment).blocks)[1]));
  check_after(d, before, before_deep);

  // Both ways at once swaps every note.
  Document both = before;
  EXPECT_EQ(both.convert_notes(true, true), 2u);
  EXPECT_EQ(both.parts.at(foot).kind, PartKind::endnote);
  EXPECT_EQ(both.parts.at(end).kind, PartKind::footnote);
  EXPECT_EQ(both.parts.at(end).blocks[0]->para()->props.style, std::optional<std::string>("FootnoteText"));
}

}  // namespace
}  // namespace penloom::doc
