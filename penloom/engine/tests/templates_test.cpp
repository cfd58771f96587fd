// The built-in documents of file.new and the choice of template.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "../src/templates.hpp"
#include "engine_fixture.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

TEST(EngineTemplates, LetterDateIsLongLocalDate) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(letter_date_text(1797422400), "December 16, 2026");  // 2026-12-16T12:00:00Z
  EXPECT_EQ(letter_date_text(1772539200), "March 3, 2026");
}

TEST(EngineTemplates, LetterAndReportShapes) {
  doc::Document letter = template_letter(1797422400);
  auto t = texts_of(letter);
  ASSERT_EQ(t.size(), 15u);
  EXPECT_EQ(t[1].size(), 52u);
  EXPECT_EQ(letter.paragraph_at(doc::StoryRef::body(), {0})->props.style, "Title");
  EXPECT_EQ(t[9], "Dear Recipient,");
  EXPECT_EQ(t.back(), "Your Name");
  auto r = texts_of(template_report());
  ASSERT_EQ(r.size(), 11u);
  EXPECT_EQ(r[7], "First finding");
}

TEST(EngineTemplates, ResumeEntriesEndWithItalicDateExceptSkills) {
  doc::Document d = template_resume();
  auto t = texts_of(d);
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t[1].size(), 56u);
  EXPECT_EQ(t[3], "Lead Illustrator, Paper Kite Co\t2021 \u2013 present");
  for (uint32_t i : {3u, 4u, 6u}) {
    const doc::Paragraph* p = d.paragraph_at(doc::StoryRef::body(), {i});
    ASSERT_EQ(p->runs.size(), 2u) << i;
    EXPECT_EQ(p->runs[1].props->italic, true);
    EXPECT_EQ(p->text[p->runs[0].len], '\t');
    ASSERT_TRUE(p->props.tabs);
    EXPECT_EQ(p->props.tabs->front().pos, 468.0f);
    EXPECT_EQ(p->props.tabs->front().align, doc::TabAlign::right);
  }
  const doc::Paragraph* skills = d.paragraph_at(doc::StoryRef::body(), {8});
  EXPECT_EQ(skills->text.find('\t'), std::string::npos);
  EXPECT_EQ(skills->runs.size(), 1u);
}

TEST(EngineTemplates, HandbookTableListsHeaderAndFooter) {
  doc::Document d = template_handbook();
  EXPECT_EQ(d.core.title, "The Open Studio Handbook");
  EXPECT_TRUE(d.is_normal());
  const doc::Table* t = d.table_at(doc::StoryRef::body(), {13});
  ASSERT_TRUE(t);
  ASSERT_EQ(t->rows.size(), 5u);
  for (std::size_t r = 0; r < 5; ++r) {
    ASSERT_EQ(t->rows[r].cells.size(), 4u);
    EXPECT_EQ(t->rows[r].props.header, r == 0);
    for (const auto& c : t->rows[r].cells) EXPECT_EQ(c.blocks.size(), 1u);
  }
  EXPECT_EQ(t->props.style, "GridTable4AccentBlue");
  const doc::Paragraph* item = d.paragraph_at(doc::StoryRef::body(), {7});
  ASSERT_TRUE(item && item->props.numbering);
  EXPECT_EQ(item->runs.size(), 2u);
  EXPECT_EQ(item->runs[0].props->bold, true);
  const doc::Paragraph* step = d.paragraph_at(doc::StoryRef::body(), {15});
  ASSERT_TRUE(step && step->props.numbering);
  EXPECT_NE(step->props.numbering->num, item->props.numbering->num);

  ASSERT_TRUE(d.lastSection.headers.default_ && d.lastSection.footers.default_);
  const doc::Paragraph* h = d.paragraph_at(doc::StoryRef::part(*d.lastSection.headers.default_), {0});
  ASSERT_TRUE(h);
  EXPECT_EQ(std::count(h->text.begin(), h->text.end(), '\t'), 2);
  EXPECT_TRUE(h->objects.empty());
  const doc::Paragraph* f = d.paragraph_at(doc::StoryRef::part(*d.lastSection.footers.default_), {0});
  ASSERT_TRUE(f);
  ASSERT_EQ(f->objects.size(), 1u);
  EXPECT_EQ(std::get<doc::object::Field>(f->objects[0].value).instr, "PAGE");
  EXPECT_EQ(f->props.align, doc::Align::center);
}

TEST(EngineTemplates, OnlyExactIdsChooseATemplate) {
  struct Case {
    const char* params;
    std::size_t paragraphs;
  };
  for (Case c : {Case{"{\"template\": \"letter\"}", 15}, Case{"{\"template\": \"report\"}", 11},
                 Case{"{\"template\": \"resume\"}", 9}, Case{"{\"template\": \"Letter\"}", 1},
                 Case{"{\"template\": \"sample\"}", 41 /* 21 body paragraphs and 20 cells */}, Case{"{\"template\": \"Sample\"}", 1},
                 Case{"{\"template\": \"blank\"}", 1}, Case{"{\"template\": \"memo\"}", 1},
                 Case{"{\"template\": 3}", 1}, Case{"{}", 1}}) {
    Session s = Session::create(doc_of({"x"}));
    auto r = s.execute("file.new", params(c.params));
    ASSERT_TRUE(r) << c.params << r.error().display();
    EXPECT_EQ(texts_of(s.cur.doc).size(), c.paragraphs) << c.params;
    EXPECT_EQ(s.document_count(), 2u);
  }
}

}  // namespace
}  // namespace penloom::engine
