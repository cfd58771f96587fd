// Sections, columns, headers and footers, vertical alignment and line numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "page_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

// A paragraph that ends a section with these properties.
doc::Paragraph section_end(doc::Paragraph p, doc::SectionProps s) {
  p.section = std::move(s);
  return p;
}

doc::SectionProps with_start(doc::SectionStart start) {
  doc::SectionProps s;
  s.start = start;
  return s;
}

TEST(LayoutPageSections, StartKindsAndPageGeometry) {
  // The section of the first paragraph is A4 landscape; the second Letter portrait.
  doc::SectionProps a4;
  a4.pageW = 841.9f;
  a4.pageH = 595.3f;
  a4.marginLeft = 50;
  doc::Document d = doc_of({section_end(lines_para(1), a4), lines_para(1)});
  LaidOutDocument laid = lay(d);
  ASSERT_EQ(laid.pages.size(), 2u);
  EXPECT_FLOAT_EQ(laid.pages[0].width, 841.9f);
  EXPECT_FLOAT_EQ(laid.pages[0].height, 595.3f);
  EXPECT_FLOAT_EQ(laid.pages[0].body_x, 50);
  EXPECT_FLOAT_EQ(laid.pages[1].width, 612);
  EXPECT_EQ(laid.pages[1].section, 1u);

  struct Case {
    doc::SectionStart start;
    int first_lines;
    std::optional<uint32_t> restart;
    std::vector<uint32_t> numbers;  // page numbers shown
  } cases[] = {
      {doc::SectionStart::continuous, 1, std::nullopt, {1}},
      {doc::SectionStart::nextPage, 1, std::nullopt, {1, 2}},
      {doc::SectionStart::nextColumn, 1, std::nullopt, {1, 2}},
      {doc::SectionStart::oddPage, 1, std::nullopt, {1, 2, 3}},   // a blank page 2 comes first
      {doc::SectionStart::evenPage, 1, std::nullopt, {1, 2}},
      {doc::SectionStart::oddPage, 40, std::nullopt, {1, 2, 3}},  // already odd: no blank page
      {doc::SectionStart::oddPage, 1, 4, {1, 5}},                 // an even start moves up to odd
      {doc::SectionStart::nextPage, 1, 10, {1, 10}},
  };
  for (const Case& c : cases) {
    doc::SectionProps second = with_start(c.start);
    second.pageNumStart = c.restart;
    doc::Document doc = doc_of({section_end(lines_para(c.first_lines), doc::SectionProps{}), lines_para(1)});
    doc.lastSection = second;
    laid = lay(doc);
    std::vector<uint32_t> numbers;
    for (const LaidOutPage& p : laid.pages) numbers.push_back(p.number);
    EXPECT_EQ(numbers, c.numbers) << static_cast<int>(c.start) << " " << c.first_lines;
  }
}

TEST(LayoutPageSections, BlankPageCarriesThePreviousSectionsHeader) {
  doc::Document d = doc_of({});
  const uint32_t h1 = d.add_part_or_log(doc::PartKind::header, doc::Blocks{doc::share(lines_para(1))});
  const uint32_t h2 = d.add_part_or_log(doc::PartKind::header, doc::Blocks{doc::share(lines_para(1))});
  doc::SectionProps first;
  first.headers.default_ = h1;
  doc::SectionProps second = with_start(doc::SectionStart::oddPage);
  second.headers.default_ = h2;
  d.body.push_back(doc::share(section_end(lines_para(1), first)));
  d.body.push_back(doc::share(lines_para(1)));
  d.lastSection = second;
  const LaidOutDocument laid = lay(d);
  ASSERT_EQ(laid.pages.size(), 3u);
  EXPECT_EQ(laid.pages[1].header_part, h1);
  EXPECT_TRUE(laid.pages[1].items.empty());
  EXPECT_EQ(laid.pages[2].header_part, h2);
}

TEST(LayoutPageSections, ColumnsAndBalancing) {
  doc::SectionProps two;
  two.columns.count = 2;
  two.columns.space = 36;
  // 40 lines in two columns of 32: 32 in the first, 8 in the second, on one page.
  doc::Document d = doc_of({lines_para(40)});
  d.lastSection = two;
  LaidOutDocument laid = lay(d);
  ASSERT_EQ(laid.pages.size(), 1u);
  ASSERT_EQ(pieces(laid, 0).size(), 2u);
  const auto* left = laid.pages[0].items[0].get<item::Paragraph>();
  const auto* right = laid.pages[0].items[1].get<item::Paragraph>();
  EXPECT_EQ(left->end_line, 32u);
  EXPECT_FLOAT_EQ(right->x, 72 + 216 + 36);
  EXPECT_FLOAT_EQ(right->y, 72);

  // Followed by a continuous section, the columns are balanced: 20 and 20.
  doc::Document b = doc_of({section_end(lines_para(40), two), lines_para(1)});
  b.lastSection = with_start(doc::SectionStart::continuous);
  laid = lay(b);
  ASSERT_EQ(laid.pages.size(), 1u);
  EXPECT_EQ(pieces(laid, 0), (std::vector<Piece>{{0, 0, 20}, {0, 20, 40}}));
  // The next section starts below the balanced columns.
  const auto* after = laid.pages[0].items[laid.block_index.at(StoryPathKey{doc::StoryRef::body(), {1}})[0].second]
                          .get<item::Paragraph>();
  EXPECT_FLOAT_EQ(after->y, 72 + 20 * 20);

  // Balancing switched off, or a vertical alignment other than top: no balancing.
  two.balanceColumns = false;
  doc::Document off = doc_of({section_end(lines_para(40), two), lines_para(1)});
  off.lastSection = with_start(doc::SectionStart::continuous);
  EXPECT_EQ(pieces(lay(off), 0), (std::vector<Piece>{{0, 0, 32}, {0, 32, 40}}));
  two.balanceColumns.reset();
  two.valign = doc::PageVAlign::center;
  doc::Document centered = doc_of({section_end(lines_para(40), two), lines_para(1)});
  centered.lastSection = with_start(doc::SectionStart::continuous);
  EXPECT_EQ(pieces(lay(centered), 0), (std::vector<Piece>{{0, 0, 32}, {0, 32, 40}}));
  // The last section balances only when asked to.
  two.valign = doc::PageVAlign::top;
  two.balanceColumns = true;
  doc::Document last = doc_of({lines_para(40)});
  last.lastSection = two;
  EXPECT_EQ(pieces(lay(last), 0), (std::vector<Piece>{{0, 0, 20}, {0, 20, 40}}));
}

TEST(LayoutPageSections, HeadersAndFooters) {
  doc::Document d = doc_of({lines_para(70)});
  // A header of 5 lines of 20 points at 36 from the top pushes the body to 36 + 100 = 136.
  const uint32_t tall = d.add_part_or_log(doc::PartKind::header, doc::Blocks{doc::share(lines_para(5))});
  const uint32_t first = d.add_part_or_log(doc::PartKind::header, doc::Blocks{doc::share(lines_para(1))});
  const uint32_t even = d.add_part_or_log(doc::PartKind::header, doc::Blocks{doc::share(lines_para(1))});
  const uint32_t foot = d.add_part_or_log(doc::PartKind::footer, doc::Blocks{doc::share(lines_para(1))});
  d.lastSection.headers.default_ = tall;
  d.lastSection.headers.first = first;
  d.lastSection.headers.even = even;
  d.lastSection.footers.default_ = foot;
  d.lastSection.titlePage = true;
  d.settings.evenOddHeaders = true;
  const LaidOutDocument laid = lay(d);
  ASSERT_GE(laid.pages.size(), 3u);
  EXPECT_EQ(laid.pages[0].header_part, first);
  EXPECT_EQ(laid.pages[1].header_part, even);
  EXPECT_EQ(laid.pages[2].header_part, tall);
  EXPECT_FLOAT_EQ(laid.pages[0].body_y, 72);   // the one-line first-page header fits the margin
  EXPECT_FLOAT_EQ(laid.pages[2].body_y, 136);  // the tall one does not
  EXPECT_EQ(laid.pages[2].footer_part, foot);
  ASSERT_EQ(laid.pages[2].footer_items.size(), 1u);
  const auto* f = laid.pages[2].footer_items[0].get<item::Paragraph>();
  EXPECT_FLOAT_EQ(f->y, 792 - 36 - 20);
  // A negative top margin fixes the body top whatever the header holds.
  d.lastSection.marginTop = -50;
  EXPECT_FLOAT_EQ(lay(d).pages[2].body_y, 50);
}

TEST(LayoutPageSections, VerticalAlignment) {
  struct Case {
    doc::PageVAlign align;
    std::vector<float> ys;
  } cases[] = {
      {doc::PageVAlign::top, {72, 92, 112}},
      {doc::PageVAlign::bottom, {72 + 588, 92 + 588, 112 + 588}},
      {doc::PageVAlign::center, {72 + 294, 92 + 294, 112 + 294}},
      {doc::PageVAlign::justify, {72, 92 + 294, 112 + 588}},
  };
  for (const Case& c : cases) {
    doc::Document d = doc_of({lines_para(1), lines_para(1), lines_para(1)});
    d.lastSection.valign = c.align;
    const LaidOutDocument laid = lay(d);
    std::vector<float> ys;
    for (const PageItem& it : laid.pages[0].items) ys.push_back(it.get<item::Paragraph>()->y);
    EXPECT_EQ(ys, c.ys) << static_cast<int>(c.align);
  }
}

TEST(LayoutPageSections, LineNumbers) {
  struct Case {
    doc::LineNumberRestart restart;
    uint32_t count_by;
    std::vector<std::string> page2_first;  // numbers shown on page 2, first three
  } cases[] = {
      {doc::LineNumberRestart::page, 1, {"1", "2", "3"}},
      {doc::LineNumberRestart::continuous, 1, {"33", "34", "35"}},
      {doc::LineNumberRestart::continuous, 5, {"35", "40", "45"}},
  };
  for (const Case& c : cases) {
    doc::Document d = doc_of({lines_para(50)});
    d.lastSection.lineNumbers = doc::LineNumbering{c.count_by, 1, 0, c.restart};
    const LaidOutDocument laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 2u);
    std::vector<std::string> shown;
    for (const PageItem& it : laid.pages[1].items)
      if (const auto* p = it.get<item::Paragraph>(); p && p->story.is_part() && shown.size() < 3) {
        shown.push_back(p->layout->text);
        EXPECT_LT(p->x + p->layout->lines[0].right, 72 - 17.9f);  // 18 points left of the text
      }
    EXPECT_EQ(shown, c.page2_first) << static_cast<int>(c.restart) << " by " << c.count_by;
  }
  // A paragraph that suppresses line numbers neither shows one nor counts.
  doc::Paragraph quiet = lines_para(2);
  quiet.props.suppressLineNumbers = true;
  doc::Document d = doc_of({std::move(quiet), lines_para(1)});
  d.lastSection.lineNumbers = doc::LineNumbering{};
  const LaidOutDocument laid = lay(d);
  std::vector<std::string> shown;
  for (const PageItem& it : laid.pages[0].items)
    if (const auto* p = it.get<item::Paragraph>(); p && p->story.is_part()) shown.push_back(p->layout->text);
  EXPECT_EQ(shown, (std::vector<std::string>{"1"}));
}

TEST(LayoutPageSections, ContinuousViewsAreOnePage) {
  LayoutOptions web;
  web.view = static_cast<uint8_t>(ViewKind::web);
  web.page_width = 100;
  const LaidOutDocument laid = lay(doc_of({lines_para(70)}), web);
  ASSERT_EQ(laid.pages.size(), 1u);
  EXPECT_FLOAT_EQ(laid.pages[0].width, 144);
  EXPECT_FLOAT_EQ(laid.pages[0].height, 18 + 70 * 20 + 36);
  web.page_width = 50000;
  EXPECT_FLOAT_EQ(lay(doc_of({}), web).pages[0].width, 20000);
  web.page_width = NAN;
  EXPECT_FLOAT_EQ(lay(doc_of({}), web).pages[0].height, 36);
  EXPECT_FLOAT_EQ(lay(doc_of({}), web).pages[0].width, 300);
  LayoutOptions reading;
  reading.view = static_cast<uint8_t>(ViewKind::reading);
  reading.page_height = 0;
  EXPECT_FLOAT_EQ(lay(doc_of({lines_para(3)}), reading).pages[0].height, 144);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutPageSections, InheritedHeadersAndMirroredMargins) {
  // Section 1 sets a default header A; section 2 only a first-page header B with a title page.
  doc::Document d = doc_of({});
  const uint32_t a = d.add_part_or_log(doc::PartKind::header, doc::Blocks{doc::share(lines_para(1))});
  const uint32_t b = d.add_part_or_log(doc::PartKind::header, doc::Blocks{doc::share(lines_para(1))});
  doc::SectionProps first;
  first.headers.default_ = a;
  doc::Paragraph end = lines_para(1);
  end.section = first;
  d.body.push_back(doc::share(std::move(end)));
  d.body.push_back(doc::share(lines_para(40)));
  d.lastSection.headers.first = b;
  d.lastSection.titlePage = true;
  d.settings.evenOddHeaders = true;  // no even header anywhere: even pages take the default
  LaidOutDocument laid = lay(d);
  ASSERT_EQ(laid.pages.size(), 3u);
  EXPECT_EQ(laid.pages[0].header_part, a);
  EXPECT_EQ(laid.pages[1].header_part, b);
  EXPECT_EQ(laid.pages[2].header_part, a);

  // Mirror margins: left 90, right 72, gutter 18 move page 2 by -36 and leave page 3.
  doc::Document m = doc_of({lines_para(70)});
  m.lastSection.marginLeft = 90;
  m.lastSection.marginRight = 72;
  m.lastSection.gutter = 18;
  m.settings.mirrorMargins = true;
  laid = lay(m);
  ASSERT_EQ(laid.pages.size(), 3u);
  EXPECT_FLOAT_EQ(laid.pages[0].body_x, 108);
  EXPECT_FLOAT_EQ(laid.pages[1].body_x, 72);
  EXPECT_FLOAT_EQ(laid.pages[1].items[0].get<item::Paragraph>()->x, 72);
  EXPECT_FLOAT_EQ(laid.pages[2].body_x, 108);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

// Section geometry that makes no sense still lays out, in bounded work, without crashing.
TEST(LayoutPageSections, HostileGeometry) {
  struct Case {
    const char* what;
    void (*edit)(doc::SectionProps&);
  } cases[] = {
      {"not-a-number page", [](doc::SectionProps& s) { s.pageW = s.pageH = std::nanf(""); }},
      {"zero page", [](doc::SectionProps& s) { s.pageW = s.pageH = 0; }},
      {"infinite page", [](doc::SectionProps& s) { s.pageH = std::numeric_limits<float>::infinity(); }},
      {"margins past the page", [](doc::SectionProps& s) { s.marginTop = s.marginBottom = s.marginLeft = 5000; }},
      {"negative margins", [](doc::SectionProps& s) { s.marginTop = s.marginBottom = -1e30f; }},
      {"thousand columns", [](doc::SectionProps& s) { s.columns.count = 1000; }},
      {"gaps not a number", [](doc::SectionProps& s) { s.headerGap = s.footerGap = std::nanf(""); s.header = std::nanf(""); }},
      {"line numbers every billion", [](doc::SectionProps& s) { s.lineNumbers = doc::LineNumbering{1000000000u, 4294967295u, -5, doc::LineNumberRestart::continuous}; }},
  };
  for (const Case& c : cases) {
    doc::Document d = doc_of({lines_para(40), lines_para(3)});
    d.lastSection.headers.default_ = d.add_part_or_log(doc::PartKind::header, doc::Blocks{doc::share(lines_para(2))});
    c.edit(d.lastSection);
    const LaidOutDocument laid = lay(d);
    EXPECT_GE(laid.pages.size(), 1u) << c.what;
    EXPECT_LE(laid.pages.size(), 200u) << c.what;
    for (const LaidOutPage& p : laid.pages) {
      EXPECT_TRUE(std::isfinite(p.body_x) && std::isfinite(p.body_y) && std::isfinite(p.body_w) && std::isfinite(p.body_h))
          << c.what;
    }
  }
}

}  // namespace
}  // namespace penloom::layout
