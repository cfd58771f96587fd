// Run formats and paragraph marks are shared records: a document read from text keeps one record
// per distinct format, and edits copy only the formats they change.

#include <gtest/gtest.h>

#include <set>

#include "loom/json/record.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/doc/document_json.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

using test::bold;

// The distinct format records (by address) of the runs and marks of the body's paragraphs,
// table cells included.
std::set<const CharProps*> records(const Blocks& blocks) {
  std::set<const CharProps*> out;
  for (const SharedBlock& b : blocks) {
    if (const Paragraph* p = b->para()) {
      out.insert(&*p->mark);
      for (const Run& r : p->runs) out.insert(&*r.props);
    } else if (const Table* t = b->table()) {
      for (const Row& row : t->rows)
        for (const Cell& c : row.cells) out.merge(records(c.blocks));
    }
  }
  return out;
}

TEST(DocFormatSharing, ReadingTextKeepsOneRecordPerDistinctFormat) {
  Document d;
  d.body.clear();
  CharProps large;
  large.size = 14;
  large.font = "Georgia";
  for (int i = 0; i < 40; ++i) {
    Paragraph p;
    (void)p.insert_text(0, "plain ", CharProps{});
    (void)p.insert_text(p.text.size(), "bold ", bold());
    (void)p.insert_text(p.text.size(), "large", large);
    p.mark = bold();
    d.body.push_back(share(std::move(p)));
  }
  Table t = Table::new_grid(2, 2, 400);
  (void)make_unique(t.rows[1].cells[1].blocks[0]).para()->insert_text(0, "cell", large);
  d.body.push_back(share(std::move(t)));
  d.body.push_back(share(Paragraph::from_text("end", CharProps{})));

  const std::string text = write_document_json(d);
  auto back = read_document_json(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(write_document_json(*back), text);
  // The plain format is the default, held without a record; bold and large are one record each.
  const auto formats = records(back->body);
  EXPECT_LE(formats.size(), 3u);
  const Paragraph& first = *back->body[0]->para();
  const Paragraph& last = *back->body[39]->para();
  EXPECT_TRUE(ptr_eq(first.runs[1].props, last.runs[1].props));
  EXPECT_TRUE(ptr_eq(first.runs[1].props, last.mark));
  EXPECT_TRUE(ptr_eq(first.runs[2].props, last.runs[2].props));

  // A buffered value and a tree read one record per run; equal ones are joined all the same.
  auto value = loom::json::parse_value(text);
  ASSERT_TRUE(value);
  auto from_value = loom::json::from_value<Document>(*value);
  ASSERT_TRUE(from_value) << from_value.error().message();
  EXPECT_LE(records(from_value->body).size(), 3u);
  auto from_tree = loom::json::from_tree<Document>(loom::json::to_tree(d));
  ASSERT_TRUE(from_tree) << from_tree.error().message();
  EXPECT_LE(records(from_tree->body).size(), 3u);
  EXPECT_EQ(loom::json::to_compact(*from_tree), loom::json::to_compact(*from_value));
}

// Repeated formats are written from the text of their first writing: every sink still agrees.
TEST(DocFormatSharing, RepeatedFormatsWriteAlikeInEveryForm) {
  Document d;
  d.body.clear();
  CharProps big;
  big.size = 20;
  big.font = "Georgia \"Pro\"";
  const Shared<CharProps> formats[] = {CharProps{}, bold(), big};
  for (int i = 0; i < 30; ++i) {
    Paragraph p;
    for (int k = 0; k < 3; ++k) (void)p.insert_text(p.text.size(), "run " + std::to_string(k) + " ", formats[(i + k) % 3]);
    p.mark = formats[i % 3];
    d.body.push_back(share(std::move(p)));
  }
  // Nine distinct records of equal value besides: each is written in full.
  for (int i = 0; i < 9; ++i) d.body.push_back(share(Paragraph::from_text("copy", big)));
  const std::string compact = loom::json::to_compact(d);
  EXPECT_EQ(loom::json::json_length(d), compact.size());
  auto from_pretty = loom::json::from_text<Document>(loom::json::to_pretty(d));
  ASSERT_TRUE(from_pretty);
  EXPECT_EQ(loom::json::to_compact(*from_pretty), compact);
  EXPECT_NE(compact.find(R"({"len":6,"props":{"font":"Georgia \"Pro\"","size":20.0}})"), std::string::npos);
  auto back = read_document_json(compact);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(write_document_json(*back), write_document_json(d));
}

TEST(DocFormatSharing, EditsCopyOnlyTheFormatsTheyChange) {
  Document d;
  d.body.clear();
  const Shared<CharProps> strong = bold();
  for (int i = 0; i < 3; ++i) d.body.push_back(share(Paragraph::from_text("some words", strong)));
  const Document undo = d;
  const StoryRef body = StoryRef::body();
  auto set_italic = [](CharProps& c) { c.italic = true; };
  // Across three paragraphs of one format: one new record, shared by every changed run.
  ASSERT_TRUE(d.update_runs_in_range(Pos{body, {0}, 5}, Pos{body, {2}, 4}, set_italic));
  const Paragraph& a = *d.body[0]->para();
  const Paragraph& b = *d.body[1]->para();
  const Paragraph& c = *d.body[2]->para();
  ASSERT_EQ(a.runs.size(), 2u);
  ASSERT_EQ(c.runs.size(), 2u);
  EXPECT_EQ(a.runs[1].props->italic, true);
  EXPECT_TRUE(ptr_eq(a.runs[1].props, b.runs[0].props));
  EXPECT_TRUE(ptr_eq(b.runs[0].props, c.runs[0].props));
  // The untouched runs keep the record they had, which the undo copy still holds unchanged.
  const Paragraph& before = *undo.body[0]->para();
  EXPECT_TRUE(ptr_eq(a.runs[0].props, before.runs[0].props));
  EXPECT_EQ(before.runs[0].props->italic, std::nullopt);
  EXPECT_EQ(before.runs.size(), 1u);
  // An edit that changes nothing keeps the record shared.
  ASSERT_TRUE(d.update_runs_in_range(Pos{body, {0}, 0}, Pos{body, {0}, 4}, [](CharProps& x) { x.bold = true; }));
  EXPECT_TRUE(ptr_eq(d.body[0]->para()->runs[0].props, before.runs[0].props));
  // Typing with the format at the caret shares it.
  const Shared<CharProps> at = d.body[1]->para()->props_at(3);
  ASSERT_TRUE(d.insert_text(Pos{body, {1}, 3}, "xyz", at));
  EXPECT_TRUE(ptr_eq(d.body[1]->para()->runs[0].props, b.runs[0].props));
  // Writing through `edit` never reaches another holder.
  Paragraph copy = *d.body[2]->para();
  copy.runs[0].props.edit().size = 30;
  EXPECT_EQ(d.body[2]->para()->runs[0].props->size, std::nullopt);
}

}  // namespace
}  // namespace penloom::doc
