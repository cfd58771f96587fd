// Footnotes and endnotes, fields that depend on pages, and the bounds of repeated passes.

#include <gtest/gtest.h>

#include "page_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

uint32_t add_note(doc::Document& d, doc::PartKind kind, int lines) {
  return d.add_part_or_log(kind, doc::Blocks{doc::share(lines_para(lines))});
}

doc::Paragraph with_note(doc::Paragraph p, doc::NoteKind kind, uint32_t id) {
  add_object(p, doc::InlineObject(doc::object::NoteRef{kind, id, ""}));
  return p;
}

doc::Paragraph with_field(doc::Paragraph p, std::string instr, std::string stored = "1") {
  doc::object::Field f;
  f.instr = std::move(instr);
  f.result = std::move(stored);
  add_object(p, doc::InlineObject(std::move(f)));
  return p;
}

// The y of every footnote paragraph on a page, with its part.
std::vector<std::pair<uint32_t, float>> note_pieces(const LaidOutPage& page) {
  std::vector<std::pair<uint32_t, float>> out;
  for (const PageItem& it : page.items)
    if (const auto* p = it.get<item::Paragraph>(); p && p->story.is_part()) out.emplace_back(p->story.id, p->y);
  return out;
}

TEST(LayoutPageNotes, FootnotesSitAtTheBodyBottom) {
  doc::Document d = doc_of({});
  const uint32_t note = add_note(d, doc::PartKind::footnote, 2);
  d.body.push_back(doc::share(with_note(lines_para(1), doc::NoteKind::footnote, note)));
  const LaidOutDocument laid = lay(d);
  ASSERT_EQ(laid.pages.size(), 1u);
  // Two 20-point lines end on the body bottom (720); the separator line is 6 below the area top.
  EXPECT_EQ(note_pieces(laid.pages[0]), (std::vector<std::pair<uint32_t, float>>{{note, 720 - 40}}));
  bool separator = false;
  for (const PageItem& it : laid.pages[0].items)
    if (const auto* l = it.get<item::Line>()) separator = l->y1 == 720 - 40 - 12 + 6 && l->x2 - l->x1 == 144;
  EXPECT_TRUE(separator);
  // With "beneathText" they follow the text.
  d.lastSection.footnotePr.pos = doc::NotePos::beneathText;
  EXPECT_EQ(note_pieces(lay(d).pages[0]), (std::vector<std::pair<uint32_t, float>>{{note, 72 + 20 + 12}}));
}

TEST(LayoutPageNotes, SeparatorStoriesDrawTheirMarksAsRules) {
  doc::Document d = doc_of({});
  const uint32_t note = add_note(d, doc::PartKind::footnote, 1);
  d.body.push_back(doc::share(with_note(lines_para(1), doc::NoteKind::footnote, note)));
  doc::Paragraph sep = lines_para(1);
  sep.text.clear();
  sep.runs.clear();
  add_object(sep, doc::InlineObject(doc::object::Opaque{"docx", "<w:r><w:separator/></w:r>", ""}));
  doc::Paragraph other = lines_para(1);
  other.text.clear();
  other.runs.clear();
  add_object(other, doc::InlineObject(doc::object::Opaque{"docx", "<w:r><w:separator />", ""}));
  d.footnoteSeparators.separator = doc::Blocks{doc::share(std::move(sep)), doc::share(std::move(other))};
  const LaidOutDocument laid = lay(d);
  // The story is 40 points high and sits above the note, which ends on the body bottom; its
  // first paragraph's mark becomes a rule at half its line; the altered mark does not.
  std::vector<float> rule_ys;
  for (const PageItem& it : laid.pages[0].items)
    if (const auto* l = it.get<item::Line>()) rule_ys.push_back(l->y1);
  EXPECT_EQ(rule_ys, (std::vector<float>{720 - 20 - 40 + 10}));
}

TEST(LayoutPageNotes, ReferencedLinesMakeRoomForTheirNotes) {
  // A note of 5 lines referenced by line 30: lines 30.. need room for the note (100 + 12).
  doc::Document d = doc_of({lines_para(29)});
  const uint32_t note = add_note(d, doc::PartKind::footnote, 5);
  d.body.push_back(doc::share(with_note(lines_para(1), doc::NoteKind::footnote, note)));
  d.body.push_back(doc::share(lines_para(10)));
  const LaidOutDocument laid = lay(d);
  ASSERT_EQ(laid.pages.size(), 2u);
  EXPECT_EQ(pieces(laid, 1), (std::vector<Piece>{{0, 0, 1}}));
  // Page 1 holds 30 lines of text: the third paragraph starts with at most 0 lines there.
  const float limit = 720 - 112;
  for (const Piece& p : pieces(laid, 2))
    if (p.page == 0) EXPECT_LE(72 + 20 * (30 + static_cast<float>(p.end - p.first)), limit + 0.01f);
  EXPECT_EQ(note_pieces(laid.pages[0]).size(), 1u);
}

TEST(LayoutPageNotes, LongFootnoteContinuesOnTheNextPage) {
  doc::Document d = doc_of({});
  const uint32_t note = add_note(d, doc::PartKind::footnote, 50);  // longer than a page
  d.body.push_back(doc::share(with_note(lines_para(1), doc::NoteKind::footnote, note)));
  const LaidOutDocument laid = lay(d);
  ASSERT_GE(laid.pages.size(), 2u);
  uint64_t lines = 0;
  for (const LaidOutPage& page : laid.pages)
    for (const PageItem& it : page.items)
      if (const auto* p = it.get<item::Paragraph>(); p && p->story.is_part()) {
        lines += p->end_line - p->first_line;
        EXPECT_LE(layout_item_vertical_span(it).second, 720.01f);
      }
  EXPECT_EQ(lines, 50u);  // every line placed once
  // The second page starts with the continuation under a full-width separator.
  bool full_width = false;
  for (const PageItem& it : laid.pages[1].items)
    if (const auto* l = it.get<item::Line>()) full_width |= l->x2 - l->x1 == 468;
  EXPECT_TRUE(full_width);
}

TEST(LayoutPageNotes, Endnotes) {
  doc::Document d = doc_of({});
  const uint32_t e1 = add_note(d, doc::PartKind::endnote, 1);
  const uint32_t e2 = add_note(d, doc::PartKind::endnote, 1);
  d.body.push_back(doc::share(with_note(lines_para(1), doc::NoteKind::endnote, e1)));
  d.body.push_back(doc::share(with_note(lines_para(1), doc::NoteKind::endnote, e2)));
  LaidOutDocument laid = lay(d);
  ASSERT_EQ(laid.pages.size(), 1u);
  // Below the text: 12 points, the separator line, 8 points, then the notes in order.
  EXPECT_EQ(note_pieces(laid.pages[0]),
            (std::vector<std::pair<uint32_t, float>>{{e1, 72 + 40 + 20}, {e2, 72 + 40 + 20 + 20}}));
  // At the end of their section.
  doc::SectionProps first;
  first.endnotePr.pos = doc::NotePos::sectEnd;
  doc::Document s = doc_of({});
  const uint32_t e = add_note(s, doc::PartKind::endnote, 1);
  doc::Paragraph p = with_note(lines_para(1), doc::NoteKind::endnote, e);
  p.section = first;
  s.body.push_back(doc::share(std::move(p)));
  s.body.push_back(doc::share(lines_para(1)));
  laid = lay(s);
  ASSERT_EQ(laid.pages.size(), 2u);
  EXPECT_EQ(note_pieces(laid.pages[0]).size(), 1u);
  EXPECT_TRUE(note_pieces(laid.pages[1]).empty());
}

TEST(LayoutPageNotes, PageFieldsAndPassCounts) {
  // A plain document: one pass.
  EXPECT_EQ(lay(doc_of({lines_para(70)})).report.passes, 1u);
  // A NUMPAGES footer: the first pass assumes 1 page, the second knows 3.
  doc::Document d = doc_of({lines_para(70)});
  const uint32_t foot =
      d.add_part_or_log(doc::PartKind::footer, doc::Blocks{doc::share(with_field(lines_para(1), "NUMPAGES"))});
  d.lastSection.footers.default_ = foot;
  LaidOutDocument laid = lay(d);
  EXPECT_EQ(laid.report.passes, 2u);
  EXPECT_EQ(laid.report.restarts, 1u);
  EXPECT_TRUE(laid.report.limits.empty());
  // A PAGE field in the body shows the page it lands on, in the section's format.
  d = doc_of({lines_para(40), with_field(lines_para(1), "PAGE"), with_field(lines_para(1), "PAGE \\* Arabic")});
  d.lastSection.pageNumFormat = doc::NumFormat::UpperRoman;
  laid = lay(d);
  EXPECT_EQ(laid.report.passes, 1u);
  EXPECT_EQ(laid.pages[1].number_format, doc::NumFormat::UpperRoman);
  const auto* p = laid.pages[1].items[laid.block_index.at(StoryPathKey{doc::StoryRef::body(), {1}})[0].second]
                      .get<item::Paragraph>();
  EXPECT_TRUE(p->layout->page_dependent);
}

TEST(LayoutPageNotes, PageReferences) {
  doc::Paragraph target = lines_para(1);
  add_object(target, doc::InlineObject(doc::object::BookmarkStart{"here"}));
  doc::Document d = doc_of({with_field(lines_para(1), "PAGEREF here"), lines_para(40), std::move(target)});
  LaidOutDocument laid = lay(d);
  // The first pass knows no bookmark pages; the second, given them, finds the same.
  EXPECT_EQ(laid.report.passes, 2u);
  EXPECT_EQ(laid.report.pageref_passes, 1u);
  EXPECT_TRUE(laid.report.limits.empty());
  // Without the page-reference switch: one pass.
  LayoutOptions no_refs;
  no_refs.page_references = false;
  EXPECT_EQ(lay(d, no_refs).report.passes, 1u);
  const BookmarkPageMap map = layout_bookmark_pages(d, laid.pages);
  ASSERT_TRUE(map.contains("here"));
  EXPECT_EQ(map.at("here").number, 2);
  // A locked field alone does not ask for page references.
  doc::object::Field locked;
  locked.instr = "PAGEREF here";
  locked.locked = true;
  doc::Paragraph lp = lines_para(1);
  add_object(lp, doc::InlineObject(locked));
  EXPECT_EQ(lay(doc_of({std::move(lp), lines_para(3)})).report.passes, 1u);
}

TEST(LayoutPageNotes, FootnoteNumbersRestartingOnEachPage) {
  doc::Document d = doc_of({});
  const uint32_t n1 = add_note(d, doc::PartKind::footnote, 1);
  const uint32_t n2 = add_note(d, doc::PartKind::footnote, 1);
  d.body.push_back(doc::share(with_note(lines_para(1), doc::NoteKind::footnote, n1)));
  d.body.push_back(doc::share(lines_para(40)));
  d.body.push_back(doc::share(with_note(lines_para(1), doc::NoteKind::footnote, n2)));
  d.lastSection.footnotePr.numRestart = doc::NoteRestart::eachPage;
  LaidOutDocument laid = lay(d);
  // A second pass learns on which pages the notes landed; the map then holds.
  EXPECT_EQ(laid.report.passes, 2u);
  EXPECT_EQ(laid.report.footnote_passes, 2u);
  const FootnotePageMap map = footnote_page_map(d, laid.pages);
  EXPECT_EQ(map.at(n1), 0u);
  EXPECT_EQ(map.at(n2), 1u);
  // Outside print layout the check is skipped.
  LayoutOptions web;
  web.view = static_cast<uint8_t>(ViewKind::web);
  EXPECT_EQ(lay(d, web).report.passes, 1u);
}

// Page counts written out in words change the text's length, and so the page count: with 2,000
// of them each pass finds another count than it was given. After three restarts the last pages
// stand and the bound is named.
TEST(LayoutPageNotes, RestartsStopAtTheirBound) {
  doc::Paragraph p = doc::Paragraph::from_text("", doc::CharProps{});
  for (int i = 0; i < 2000; ++i) {
    doc::object::Field f;
    f.instr = "NUMPAGES \\* CardText";
    f.result = "x";
    (void)p.insert_object(p.text.size(), doc::InlineObject(f), doc::CharProps{});
    (void)p.insert_text(p.text.size(), " ", doc::CharProps{});
  }
  const LaidOutDocument laid = lay(doc_of({std::move(p)}));
  EXPECT_EQ(laid.report.passes, 4u);
  EXPECT_EQ(laid.report.restarts, 3u);
  EXPECT_TRUE(laid.report.hit("restarts"));
}

// A NUMPAGES field inside a footnote whose length grows with the page count: each pass finds
// another count, and the bound on restarts ends the layout.
TEST(LayoutPageNotes, HostileInputEndsWithinTheBounds) {
  {
    doc::Document d = doc_of({});
    std::string words;
    doc::Paragraph note = with_field(lines_para(1), "NUMPAGES \\* CardText");
    for (int i = 0; i < 30; ++i) note = with_field(std::move(note), "NUMPAGES \\* CardText");
    const uint32_t id = d.add_part_or_log(doc::PartKind::footnote, doc::Blocks{doc::share(std::move(note))});
    d.body.push_back(doc::share(with_note(lines_para(30), doc::NoteKind::footnote, id)));
    const LaidOutDocument laid = lay(d);
    EXPECT_LE(laid.report.passes, 4u);
    EXPECT_GE(laid.pages.size(), 1u);
  }
  {
    // 100,000 sections.
    doc::Document d = doc_of({});
    doc::SectionProps s;
    s.start = doc::SectionStart::continuous;
    for (int i = 0; i < 100000; ++i) {
      doc::Paragraph p = lines_para(1, 1);
      p.section = s;
      d.body.push_back(doc::share(std::move(p)));
    }
    d.body.push_back(doc::share(lines_para(1)));
    const LaidOutDocument laid = lay(d);
    EXPECT_GE(laid.pages.size(), 100u);
  }
  {
    // A header taller than the page.
    doc::Document d = doc_of({lines_para(3)});
    d.lastSection.headers.default_ = d.add_part_or_log(doc::PartKind::header, doc::Blocks{doc::share(lines_para(60))});
    const LaidOutDocument laid = lay(d);
    EXPECT_EQ(laid.pages.size(), 3u);  // one line on each page below the header
    EXPECT_GE(laid.pages[0].body_h, 36);
  }
}

}  // namespace
}  // namespace penloom::layout
