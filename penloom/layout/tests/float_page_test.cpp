// Floating objects in the page pass: where they land, how the text wraps around them, and how
// they travel with their anchors.

#include <gtest/gtest.h>

#include "loom/base/log.hpp"
#include "page_fixture.hpp"
#include "penloom/layout/float_geometry.hpp"
#include "penloom/layout/query_position.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

doc::InlineObject picture(doc::WrapKind wrap, float w, float h, float x = 0, float y = 0) {
  doc::object::Image im;
  im.w = w, im.h = h;
  im.float_.wrap = wrap;
  im.float_.hRel = doc::RelativeFrom::column;
  im.float_.vRel = doc::RelativeFrom::paragraph;
  im.float_.x = x, im.float_.y = y;
  return im;
}

// A paragraph of `lines` lines with the object anchored at its start.
doc::Paragraph anchored(int lines, doc::InlineObject o) {
  doc::Paragraph p = lines_para(lines);
  (void)p.insert_object(0, std::move(o), doc::CharProps{});
  return p;
}

std::vector<const item::Object*> objects(const LaidOutPage& page) {
  std::vector<const item::Object*> out;
  for (const PageItem& it : page.items)
    if (const auto* o = it.get<item::Object>()) out.push_back(o);
  return out;
}

const item::Paragraph* paragraph(const LaidOutPage& page, uint32_t block) {
  for (const PageItem& it : page.items)
    if (const auto* p = it.get<item::Paragraph>(); p && p->path == doc::BlockPath{block}) return p;
  return nullptr;
}

TEST(LayoutFloatPage, TextWrapsByKind) {
  struct Case {
    doc::WrapKind wrap;
    float left0, top0;  // the first line's left end and top, from the paragraph
    float left3;        // the fourth line (60 points down), below a 50-point float
  };
  using W = doc::WrapKind;
  const Case cases[] = {
      {W::square, 100, 0, 0},       {W::tight, 100, 0, 0},         {W::through, 100, 0, 0},
      {W::topAndBottom, 0, 50, 0},  {W::behindText, 0, 0, 0},      {W::inFrontOfText, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const LaidOutDocument laid = lay(doc_of({anchored(5, picture(c.wrap, 100, 50))}));
    const auto what = std::string(loom::enum_name(c.wrap));
    ASSERT_EQ(laid.pages.size(), 1u) << what;
    const auto objs = objects(laid.pages[0]);
    ASSERT_EQ(objs.size(), 1u) << what;
    EXPECT_EQ((LayoutRect{objs[0]->x, objs[0]->y, objs[0]->w, objs[0]->h}), (LayoutRect{72, 72, 100, 50})) << what;
    const item::Paragraph* p = paragraph(laid.pages[0], 0);
    ASSERT_NE(p, nullptr) << what;
    const auto& lines = p->layout->lines;
    ASSERT_GE(lines.size(), 4u) << what;
    EXPECT_FLOAT_EQ(lines[0].left, c.left0) << what;
    EXPECT_FLOAT_EQ(lines[0].top, c.top0) << what;
    EXPECT_FLOAT_EQ(lines[3].left, c.left3) << what;
  }
}

TEST(LayoutFloatPage, BehindTextIsPaintedBeforeItsText) {
  const LaidOutDocument laid = lay(doc_of({anchored(2, picture(doc::WrapKind::behindText, 50, 50)),
                                           anchored(2, picture(doc::WrapKind::inFrontOfText, 50, 50))}));
  const auto& items = laid.pages[0].items;
  auto index_of = [&](auto pred) {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (pred(items[i])) return i;
    return items.size();
  };
  const std::size_t behind = index_of([](const PageItem& it) {
    const auto* o = it.get<item::Object>();
    return o && o->wrap == doc::WrapKind::behindText;
  });
  const std::size_t front = index_of([](const PageItem& it) {
    const auto* o = it.get<item::Object>();
    return o && o->wrap == doc::WrapKind::inFrontOfText;
  });
  const std::size_t text0 = index_of([](const PageItem& it) {
    const auto* p = it.get<item::Paragraph>();
    return p && p->path == doc::BlockPath{0};
  });
  const std::size_t text1 = index_of([](const PageItem& it) {
    const auto* p = it.get<item::Paragraph>();
    return p && p->path == doc::BlockPath{1};
  });
  ASSERT_LT(front, items.size());
  EXPECT_LT(behind, text0);
  EXPECT_GT(front, text1);
}

TEST(LayoutFloatPage, LaterParagraphsWrapAroundEarlierFloats) {
  // A square float 200 points tall anchored in a one-line paragraph: the next paragraph's lines
  // beside it start after it; those below it start at the margin again.
  const LaidOutDocument laid = lay(doc_of({anchored(1, picture(doc::WrapKind::square, 120, 200)), lines_para(15)}));
  const item::Paragraph* p = paragraph(laid.pages[0], 1);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->y, 92);
  const auto& lines = p->layout->lines;
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_FLOAT_EQ(lines[0].left, 120);
  EXPECT_FLOAT_EQ(lines[8].left, 120);   // 92 + 160 .. 180 still beside the float (72 .. 272)
  EXPECT_FLOAT_EQ(lines[10].left, 0);    // 92 + 200 is below it
}

TEST(LayoutFloatPage, AnchorsPlaceFloatsOnTheirPage) {
  struct Case {
    const char* name;
    doc::RelativeFrom h, v;
    float x, y;
    float want_x, want_y;
  };
  using R = doc::RelativeFrom;
  // The anchor paragraph starts 100 points down the body (five lines of filler).
  const Case cases[] = {
      {"column and paragraph", R::column, R::paragraph, 10, 5, 82, 177},
      {"margin", R::margin, R::margin, 10, 5, 82, 77},
      {"page", R::page, R::page, 10, 5, 10, 5},
      {"character and line", R::character, R::line, 10, 5, 82, 177},
  };
  for (const Case& c : cases) {
    doc::InlineObject o = picture(doc::WrapKind::square, 40, 40);
    auto* im = o.get<doc::object::Image>();
    im->float_.hRel = c.h, im->float_.vRel = c.v, im->float_.x = c.x, im->float_.y = c.y;
    const LaidOutDocument laid = lay(doc_of({lines_para(5), anchored(3, std::move(o))}));
    const auto objs = objects(laid.pages[0]);
    ASSERT_EQ(objs.size(), 1u) << c.name;
    EXPECT_FLOAT_EQ(objs[0]->x, c.want_x) << c.name;
    EXPECT_FLOAT_EQ(objs[0]->y, c.want_y) << c.name;
  }
}

TEST(LayoutFloatPage, FloatPushesItsAnchorToTheNextPage) {
  // 30 lines of filler leave 48 points; a top-and-bottom float of 100 points above the anchor's
  // first line does not fit there, so float and paragraph go to the next page together.
  const LaidOutDocument laid =
      lay(doc_of({lines_para(30), anchored(2, picture(doc::WrapKind::topAndBottom, 100, 100))}));
  ASSERT_EQ(laid.pages.size(), 2u);
  EXPECT_TRUE(objects(laid.pages[0]).empty());
  const auto objs = objects(laid.pages[1]);
  ASSERT_EQ(objs.size(), 1u);
  EXPECT_FLOAT_EQ(objs[0]->y, 72);
  EXPECT_EQ(pieces(laid, 1), (std::vector<Piece>{{1, 0, 2}}));
  const item::Paragraph* p = paragraph(laid.pages[1], 1);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->y, 172);
}

TEST(LayoutFloatPage, HostileFloatsEnd) {
  // Taller than any page: the anchor's text runs over it instead of leaving every page.
  const LaidOutDocument tall = lay(doc_of({anchored(2, picture(doc::WrapKind::topAndBottom, 100, 5000)), lines_para(2)}));
  ASSERT_EQ(tall.pages.size(), 1u);
  ASSERT_EQ(objects(tall.pages[0]).size(), 1u);
  EXPECT_FLOAT_EQ(objects(tall.pages[0])[0]->h, kMaxFloatExtent);
  EXPECT_EQ(pieces(tall, 0), (std::vector<Piece>{{0, 0, 2}}));
  EXPECT_EQ(pieces(tall, 1), (std::vector<Piece>{{0, 0, 2}}));

  // Ten thousand floats on one paragraph: a bounded number is placed, with a warning.
  loom::log::forget_once_keys();
  doc::Paragraph crowd = lines_para(3);
  for (int i = 0; i < 10000; ++i) (void)crowd.insert_object(0, picture(doc::WrapKind::square, 5, 5, float(i % 400), 0), doc::CharProps{});
  const LaidOutDocument many = lay(doc_of({std::move(crowd)}));
  std::size_t placed = 0;
  for (const LaidOutPage& page : many.pages) placed += objects(page).size();
  EXPECT_EQ(placed, kMaxParagraphFloats);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutFloatPage, PageFloatsWrapTextAboveTheirAnchorAfterAnotherPass) {
  // A float placed at page y 100 by the third paragraph: the first paragraph, laid out before
  // it, wraps around it in the pass that remembers it.
  doc::InlineObject o = picture(doc::WrapKind::square, 150, 60);
  auto* im = o.get<doc::object::Image>();
  im->float_.hRel = doc::RelativeFrom::margin, im->float_.vRel = doc::RelativeFrom::page;
  im->float_.x = 0, im->float_.y = 100;
  const LaidOutDocument laid = lay(doc_of({lines_para(6), lines_para(3), anchored(2, std::move(o))}));
  EXPECT_EQ(laid.report.float_passes, 1u);
  const item::Paragraph* p = paragraph(laid.pages[0], 0);
  ASSERT_NE(p, nullptr);
  const auto& lines = p->layout->lines;
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_FLOAT_EQ(lines[0].left, 0);    // 72 .. 92: above the float
  EXPECT_FLOAT_EQ(lines[2].left, 150);  // 112 .. 132: beside it
  EXPECT_FLOAT_EQ(lines[5].left, 0);    // 172 .. 192: below it
  // Floats that wrap only text after their anchors need no second pass.
  const LaidOutDocument plain = lay(doc_of({anchored(3, picture(doc::WrapKind::square, 100, 50)), lines_para(3)}));
  EXPECT_EQ(plain.report.float_passes, 0u);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutQueryObjects, PlacementsByAnchor) {
  // Two paragraphs with a float each: the second lands on page 2.
  const LaidOutDocument laid = lay(doc_of({anchored(2, picture(doc::WrapKind::square, 40, 40)), lines_para(31),
                                           anchored(2, picture(doc::WrapKind::square, 40, 40))}));
  ASSERT_EQ(laid.pages.size(), 2u);
  doc::Pos first, second, none;
  first.path = {0}, second.path = {2}, none.path = {1};
  const auto a = layout_find_object_any_page(laid, first, 1);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->page, 0u);
  EXPECT_FLOAT_EQ(a->item.y, 72);
  const auto b = layout_find_object_any_page(laid, second, 0);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->page, 1u);
  EXPECT_FALSE(layout_find_object_any_page(laid, none, 0));
  const ObjectIndex index = layout_object_index(laid);
  const ObjectPlacement* p = index.placement(second, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->page, 1u);
  p = index.placement(second, 0);  // not on page 1: its first placement
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->page, 1u);
  EXPECT_EQ(index.placement(none, 0), nullptr);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutFloatPage, TightFloatsWrapTheirStoredPolygon) {
  // The polygon covers the left half of a 100 x 50 picture: text starts at its middle.
  doc::InlineObject o = picture(doc::WrapKind::tight, 100, 50);
  o.get<doc::object::Image>()->float_.wrapPolygon = doc::WrapPolygon{true, {{0, 0}, {10800, 0}, {10800, 21600}, {0, 21600}}};
  const LaidOutDocument laid = lay(doc_of({anchored(4, std::move(o))}));
  const item::Paragraph* p = paragraph(laid.pages[0], 0);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->layout->lines[0].left, 50);
  EXPECT_FLOAT_EQ(p->layout->lines[3].left, 0);

  // A million points: only the first ones are read.
  doc::Float fl;
  fl.wrap = doc::WrapKind::through;
  fl.wrapPolygon = doc::WrapPolygon{};
  fl.wrapPolygon->points.assign(1000000, {21600, 21600});
  fl.wrapPolygon->points[0] = {0, 0};
  const auto outline = layout_stored_wrap_outline(fl, {10, 10, 100, 100});
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->points.size(), kMaxWrapPolygonPoints);
  const auto e = layout_float_wrap_exclusion({10, 10, 100, 100}, fl, outline);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->rect, (LayoutRect{10, 10, 100, 100}));
  fl.wrap = doc::WrapKind::square;
  EXPECT_FALSE(layout_stored_wrap_outline(fl, {10, 10, 100, 100}));
}

}  // namespace
}  // namespace penloom::layout
