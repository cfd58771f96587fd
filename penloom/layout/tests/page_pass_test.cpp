// Page tables of small built documents: pages, breaks, keeps, widows and orphans, sections.

#include <gtest/gtest.h>

#include "page_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutPagePass, EmptyAndSingleParagraph) {
  doc::Document empty = doc_of({});
  const LaidOutDocument e = lay(empty);
  ASSERT_EQ(e.pages.size(), 1u);
  EXPECT_EQ(e.pages[0].number, 1u);
  EXPECT_FLOAT_EQ(e.pages[0].width, 612);
  EXPECT_FLOAT_EQ(e.pages[0].height, 792);

  const LaidOutDocument one = lay(doc_of({lines_para(1)}));
  ASSERT_EQ(one.pages.size(), 1u);
  EXPECT_EQ(pieces(one, 0), (std::vector<Piece>{{0, 0, 1}}));
  const auto* p = one.pages[0].items[0].get<item::Paragraph>();
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->x, 72);
  EXPECT_FLOAT_EQ(p->y, 72);
  EXPECT_EQ(one.report.passes, 1u);
}

TEST(LayoutPagePass, LinesFillPagesInOrder) {
  // 648 points of body hold 32 lines of 20 points.
  const LaidOutDocument laid = lay(doc_of({lines_para(70)}));
  ASSERT_EQ(laid.pages.size(), 3u);
  EXPECT_EQ(pieces(laid, 0), (std::vector<Piece>{{0, 0, 32}, {1, 32, 64}, {2, 64, 70}}));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(laid.pages[i].number, i + 1);
}

// Widow and orphan control: a filler of `filler` lines, then a paragraph of `lines` lines.
TEST(LayoutPagePass, WidowAndOrphanControl) {
  struct Case {
    int filler, lines;
    bool widow_control;
    std::vector<Piece> want;
  } cases[] = {
      {31, 2, true, {{1, 0, 2}}},               // one line would stay alone: the paragraph moves
      {30, 3, true, {{1, 0, 3}}},               // two fit, one would be a widow: all move
      {29, 4, true, {{0, 0, 2}, {1, 2, 4}}},    // three fit: one more line moves along
      {29, 4, false, {{0, 0, 3}, {1, 3, 4}}},   // without control the lines fill the page
      {31, 5, true, {{1, 0, 5}}},               // orphan
      {28, 5, true, {{0, 0, 3}, {1, 3, 5}}},    // four fit, widow pulls one
      {27, 5, true, {{0, 0, 5}}},               // fits
  };
  for (const Case& c : cases) {
    doc::Paragraph p = lines_para(c.lines);
    p.props.widowControl = c.widow_control;
    const LaidOutDocument laid = lay(doc_of({lines_para(c.filler), std::move(p)}));
    EXPECT_EQ(pieces(laid, 1), c.want) << c.filler << " + " << c.lines << (c.widow_control ? " widow" : "");
  }
}

TEST(LayoutPagePass, KeepRules) {
  // Keep with next: the heading fits but the next paragraph's first two lines do not.
  doc::Paragraph heading = lines_para(1);
  heading.props.keepNext = true;
  LaidOutDocument laid = lay(doc_of({lines_para(30), std::move(heading), lines_para(5)}));
  EXPECT_EQ(pieces(laid, 1), (std::vector<Piece>{{1, 0, 1}}));
  EXPECT_EQ(pieces(laid, 2), (std::vector<Piece>{{1, 0, 5}}));

  // Without the keep it stays.
  laid = lay(doc_of({lines_para(30), lines_para(1), lines_para(5)}));
  EXPECT_EQ(pieces(laid, 1), (std::vector<Piece>{{0, 0, 1}}));

  // Keep lines together moves a paragraph that would split.
  doc::Paragraph kept = lines_para(6);
  kept.props.keepLines = true;
  laid = lay(doc_of({lines_para(29), std::move(kept)}));
  EXPECT_EQ(pieces(laid, 1), (std::vector<Piece>{{1, 0, 6}}));

  // A kept paragraph taller than a page still flows.
  doc::Paragraph tall = lines_para(40);
  tall.props.keepLines = true;
  laid = lay(doc_of({lines_para(1), std::move(tall)}));
  EXPECT_EQ(laid.pages.size(), 2u);
}

TEST(LayoutPagePass, PageBreaks) {
  doc::Paragraph before = lines_para(1);
  before.props.pageBreakBefore = true;
  LaidOutDocument laid = lay(doc_of({lines_para(3), std::move(before)}));
  EXPECT_EQ(pieces(laid, 1), (std::vector<Piece>{{1, 0, 1}}));

  // At the top of the page a page break before starts no new page.
  doc::Paragraph first = lines_para(1);
  first.props.pageBreakBefore = true;
  laid = lay(doc_of({std::move(first)}));
  EXPECT_EQ(laid.pages.size(), 1u);

  // A page break character in the middle of a paragraph.
  doc::Paragraph mid = doc::Paragraph::from_text("one\ftwo", doc::CharProps{});
  laid = lay(doc_of({std::move(mid)}));
  ASSERT_EQ(laid.pages.size(), 2u);
  EXPECT_EQ(pieces(laid, 0), (std::vector<Piece>{{0, 0, 1}, {1, 1, 2}}));
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutPagePass, EmptyHiddenParagraphsAndBreakPages) {
  struct Case {
    const char* what;
    std::optional<doc::InlineObject> object;
    bool hidden_mark;
    bool left_out;
  } cases[] = {
      {"plain empty paragraph", std::nullopt, false, false},
      {"hidden mark", std::nullopt, true, true},
      {"bookmark only", doc::InlineObject(doc::object::BookmarkStart{"b"}), true, true},
      {"note reference", doc::InlineObject(doc::object::NoteRef{doc::NoteKind::footnote, 99, ""}), true, false},
      {"inline picture", doc::InlineObject(doc::object::Image{}), true, false},
  };
  for (const Case& c : cases) {
    doc::Paragraph p = doc::Paragraph::from_text("", doc::CharProps{});
    if (c.object) add_object(p, *c.object);
    if (c.hidden_mark) {
      doc::CharProps mark;
      mark.hidden = true;
      p.mark = mark;
    }
    const LaidOutDocument laid = lay(doc_of({lines_para(1), std::move(p), lines_para(1)}));
    EXPECT_EQ(pieces(laid, 1).empty(), c.left_out) << c.what;
  }
  // A page that a page break opened and that stays empty before a new page section is dropped.
  doc::Paragraph broken = doc::Paragraph::from_text("text\f", doc::CharProps{});
  broken.section = doc::SectionProps{};
  doc::Document d = doc_of({std::move(broken), lines_para(1)});
  const LaidOutDocument laid = lay(d);
  ASSERT_EQ(laid.pages.size(), 2u);
  EXPECT_EQ(laid.pages[1].number, 2u);
  EXPECT_EQ(pieces(laid, 1), (std::vector<Piece>{{1, 0, 1}}));
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutPagePass, ClippingItemsAtALimit) {
  // Five lines of 12 points from y 0: a limit of 30 keeps two (bottoms 12 and 24).
  const LaidOutDocument laid = lay(doc_of({lines_para(5, 12), lines_para(1, 12)}));
  std::vector<PageItem> items;
  for (const PageItem& it : laid.pages[0].items) {
    PageItem moved = it;
    layout_item_translate(moved, 0, -72);
    items.push_back(moved);
  }
  items.push_back(PageItem{item::Rect{0, 20, 10, 50}});
  items.push_back(PageItem{item::Rect{0, 40, 10, 5}});
  items.push_back(PageItem{item::Line{0.5f, 0, 10, 0, 90}});
  const std::vector<PageItem> kept = layout_items_clip_at(items, 30);
  // The second paragraph (from 60) and the fill from 40 lie below the limit and are dropped.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].get<item::Paragraph>()->end_line, 2u);
  EXPECT_FLOAT_EQ(kept[1].get<item::Rect>()->h, 10.5f);
  EXPECT_FLOAT_EQ(kept[2].get<item::Line>()->y2, 30.5f);
  // The first paragraph keeps its first line even when it ends below the limit.
  const std::vector<PageItem> first = layout_items_clip_at({items[0]}, 5);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].get<item::Paragraph>()->end_line, 1u);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

doc::Paragraph boxed(int lines, float indent = 0) {
  doc::Paragraph p = lines_para(lines);
  doc::Border b;
  b.style = doc::BorderStyle::single;
  b.width = 1;
  b.space = 4;
  p.props.borders = doc::Borders{b, b, b, b, std::nullopt, std::nullopt};
  p.props.indentLeft = indent;
  return p;
}

TEST(LayoutPagePass, BorderBoxesAndShading) {
  // One boxed paragraph: its text starts 5 points lower (width 1 + space 4), and the next
  // paragraph 5 points below its last line.
  LaidOutDocument laid = lay(doc_of({boxed(2), lines_para(1)}));
  const auto y_of = [&](uint32_t block) {
    const auto& [page, index] = laid.block_index.at(StoryPathKey{doc::StoryRef::body(), {block}})[0];
    return laid.pages[page].items[index].get<item::Paragraph>()->y;
  };
  EXPECT_FLOAT_EQ(y_of(0), 72 + 5);
  EXPECT_FLOAT_EQ(y_of(1), 72 + 5 + 40 + 5);
  int rules = 0;
  for (const PageItem& it : laid.pages[0].items) rules += it.get<item::Line>() != nullptr;
  EXPECT_EQ(rules, 4);

  // Two paragraphs with equal borders share one box: no rule between them.
  laid = lay(doc_of({boxed(1), boxed(1)}));
  EXPECT_FLOAT_EQ(y_of(1), 72 + 5 + 20);
  rules = 0;
  for (const PageItem& it : laid.pages[0].items)
    if (const auto* l = it.get<item::Line>(); l && l->y1 == l->y2) ++rules;
  EXPECT_EQ(rules, 2);  // the top of the first and the bottom of the second
  // Different indents: two boxes.
  laid = lay(doc_of({boxed(1), boxed(1, 10)}));
  EXPECT_FLOAT_EQ(y_of(1), 72 + 5 + 20 + 5 + 5);

  // Shading without borders covers the text between the indents.
  doc::Paragraph shaded = lines_para(2);
  shaded.props.shading = doc::Rgb{255, 0, 0};
  shaded.props.indentLeft = 36;
  laid = lay(doc_of({std::move(shaded)}));
  const auto* fill = laid.pages[0].items[0].get<item::Rect>();
  ASSERT_NE(fill, nullptr);
  EXPECT_FLOAT_EQ(fill->x, 72 + 36);
  EXPECT_FLOAT_EQ(fill->w, 468 - 36);
  EXPECT_FLOAT_EQ(fill->h, 40);
  EXPECT_EQ(fill->fill, 0xFF0000u);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutPagePass, ListLabelsCountInPlacementOrder) {
  doc::Document d = doc_of({});
  doc::Level level;
  level.format = doc::NumFormat::Decimal;
  level.text = "%1.";
  const uint32_t list = d.numbering_mut().add_list_with_levels(std::nullopt, {level}).value();
  for (int i = 0; i < 3; ++i) {
    doc::Paragraph p = lines_para(1);
    p.props.numbering = doc::NumRef{list, 0};
    d.body.push_back(doc::share(std::move(p)));
  }
  const LaidOutDocument laid = lay(d);
  std::vector<std::string> labels;
  for (uint32_t b = 0; b < 3; ++b) {
    const auto& [page, index] = laid.block_index.at(StoryPathKey{doc::StoryRef::body(), {b}})[0];
    const ParaLines& l = *laid.pages[page].items[index].get<item::Paragraph>()->layout;
    ASSERT_TRUE(l.layout && (*l.layout)->label) << b;
    labels.push_back((*l.layout)->label->label.text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"1.", "2.", "3."}));
  // A second layout with the same context numbers the same way (the counters belong to a pass).
  LayoutContext ctx = layout_context_new();
  layout_document(d, ctx, {});
  const LaidOutDocument again = layout_document(d, ctx, {});
  const auto& [page, index] = again.block_index.at(StoryPathKey{doc::StoryRef::body(), {2}})[0];
  EXPECT_EQ((*again.pages[page].items[index].get<item::Paragraph>()->layout->layout)->label->label.text, "3.");
}

}  // namespace
}  // namespace penloom::layout
