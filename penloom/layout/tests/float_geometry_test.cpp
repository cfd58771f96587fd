// Float sizes, positions and wrap exclusions.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "penloom/layout/float_geometry.hpp"

namespace penloom::layout {
namespace {

using doc::RelativeFrom;
using doc::RelSizeFrom;

FloatContext letter(float left = 72, float right = 72, float gutter = 0) {
  FloatContext c;
  c.geometry = {612, 792, 72, 72, left, right, gutter};
  c.column_x = left + gutter;
  c.column_w = 612 - left - right - gutter;
  return c;
}

TEST(LayoutFloatGeometry, RelativeSizes) {
  struct Case {
    const char* name;
    FloatContext ctx;
    std::optional<doc::RelSize> w, h;
    float want_w, want_h;
  };
  FloatContext wide = letter();
  wide.geometry.page_width = 8000;
  FloatContext narrow = letter(300, 300);
  FloatContext mirrored = letter(50, 100, 10);
  mirrored.mirror = true;  // page index 0 is even: the margins swap
  const Case cases[] = {
      {"half the margin width", letter(), doc::RelSize{RelSizeFrom::margin, 50000}, {}, 234, 10},
      {"margin width at least 18", narrow, doc::RelSize{RelSizeFrom::margin, 50000}, {}, 9, 10},
      {"capped at 22 inches", wide, doc::RelSize{RelSizeFrom::page, 300000}, {}, 15840, 10},
      {"zero percent leaves the size", letter(), doc::RelSize{RelSizeFrom::page, 0}, {}, 20, 10},
      {"left margin with gutter, mirrored", mirrored, doc::RelSize{RelSizeFrom::leftMargin, 100000}, {}, 100, 10},
      {"right margin, mirrored", mirrored, doc::RelSize{RelSizeFrom::rightMargin, 100000}, {}, 60, 10},
      {"height of the text area", letter(), {}, doc::RelSize{RelSizeFrom::margin, 100000}, 20, 648},
      {"inside margin height", letter(), {}, doc::RelSize{RelSizeFrom::insideMargin, 100000}, 20, 72},
      {"outside margin height", letter(), {}, doc::RelSize{RelSizeFrom::outsideMargin, 100000}, 20, 72},
  };
  for (const Case& c : cases) {
    doc::Float fl;
    fl.relW = c.w;
    fl.relH = c.h;
    auto [w, h] = layout_float_rel_size(c.ctx, fl, 20, 10);
    EXPECT_FLOAT_EQ(w, c.want_w) << c.name;
    EXPECT_FLOAT_EQ(h, c.want_h) << c.name;
  }
}

TEST(LayoutFloatGeometry, PositionsInTheirReferenceAreas) {
  struct Case {
    const char* name;
    RelativeFrom h, v;
    std::optional<doc::PosAlign> ha, va;
    float x, y;
    uint32_t page;
    LayoutRect want;
  };
  using A = doc::PosAlign;
  const Case cases[] = {
      {"offset in column and paragraph", RelativeFrom::column, RelativeFrom::paragraph, {}, {}, 10, 5, 0, {82, 205, 100, 50}},
      {"page corner", RelativeFrom::page, RelativeFrom::page, {}, {}, 0, 0, 0, {0, 0, 100, 50}},
      {"centred on the page", RelativeFrom::page, RelativeFrom::page, A::center, A::center, 0, 0, 0, {256, 371, 100, 50}},
      {"end of the margin box", RelativeFrom::margin, RelativeFrom::margin, A::end, A::end, 0, 0, 0, {440, 670, 100, 50}},
      {"right margin area", RelativeFrom::rightMargin, RelativeFrom::bottomMargin, A::start, A::start, 0, 0, 0, {540, 720, 100, 50}},
      {"inside on a right-hand page", RelativeFrom::page, RelativeFrom::page, A::inside, {}, 0, 0, 0, {0, 0, 100, 50}},
      {"inside on a left-hand page", RelativeFrom::page, RelativeFrom::page, A::inside, {}, 0, 0, 1, {512, 0, 100, 50}},
      {"character and line", RelativeFrom::character, RelativeFrom::line, {}, {}, 3, 4, 0, {303, 254, 100, 50}},
  };
  for (const Case& c : cases) {
    FloatContext ctx = letter();
    ctx.page_index = c.page;
    doc::Float fl;
    fl.wrap = doc::WrapKind::square;
    fl.hRel = c.h, fl.vRel = c.v, fl.hAlign = c.ha, fl.vAlign = c.va, fl.x = c.x, fl.y = c.y;
    const FloatAnchor anchor{200, 250, 14, 300};
    EXPECT_EQ(layout_float_position(ctx, anchor, fl, 100, 50), c.want) << c.name;
  }
}

TEST(LayoutFloatGeometry, HostileValuesStayFinite) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  doc::Float fl;
  fl.wrap = doc::WrapKind::square;
  fl.x = nan, fl.y = inf, fl.dist = inf, fl.distTop = nan, fl.rot = inf;
  FloatContext ctx = letter();
  ctx.geometry.page_width = inf;
  const LayoutRect r = layout_float_position(ctx, {nan, nan, nan, nan}, fl, 1e30f, nan);
  for (float v : {r.x, r.y, r.w, r.h}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_FLOAT_EQ(r.w, 15840);
  auto e = layout_float_wrap_exclusion(r, fl, std::nullopt);
  ASSERT_TRUE(e);
  for (float v : {e->rect.x, e->rect.y, e->rect.w, e->rect.h}) EXPECT_TRUE(std::isfinite(v));
}

TEST(LayoutFloatGeometry, WrapExclusions) {
  doc::Float fl;
  fl.wrap = doc::WrapKind::square;
  fl.rot = 90, fl.dist = 9;
  auto e = layout_float_wrap_exclusion({10, 20, 100, 50}, fl, std::nullopt);
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->rect.x, 26, 1e-3);
  EXPECT_NEAR(e->rect.y, -5, 1e-3);
  EXPECT_NEAR(e->rect.w, 68, 1e-3);
  EXPECT_NEAR(e->rect.h, 100, 1e-3);
  EXPECT_FALSE(e->top_and_bottom);

  fl.rot = 0, fl.dist = 2000, fl.distTop = std::numeric_limits<float>::quiet_NaN(), fl.distBottom = 4;
  fl.wrap = doc::WrapKind::topAndBottom;
  e = layout_float_wrap_exclusion({0, 0, 10, 10}, fl, std::nullopt);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->rect, (LayoutRect{-1584, 0, 3178, 14}));
  EXPECT_TRUE(e->top_and_bottom);

  for (auto none : {doc::WrapKind::inline_, doc::WrapKind::behindText, doc::WrapKind::inFrontOfText}) {
    fl.wrap = none;
    EXPECT_FALSE(layout_float_wrap_exclusion({0, 0, 10, 10}, fl, std::nullopt));
  }

  // A tight float wraps its outline; without one it falls back to its box.
  fl = {};
  fl.wrap = doc::WrapKind::tight;
  WrapOutline outline{{{5, 5}, {15, 2}, {12, 30}}};
  e = layout_float_wrap_exclusion({0, 0, 40, 40}, fl, outline);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->rect, (LayoutRect{5, 2, 10, 28}));
  EXPECT_EQ(e->kind, 1);
  ASSERT_TRUE(e->outline);
  e = layout_float_wrap_exclusion({0, 0, 40, 40}, fl, WrapOutline{});
  ASSERT_TRUE(e);
  EXPECT_EQ(e->rect, (LayoutRect{0, 0, 40, 40}));
  EXPECT_FALSE(e->outline);
}

TEST(LayoutFloatGeometry, RotationNormalised) {
  const std::pair<float, float> cases[] = {
      {-90, 270}, {720, 0}, {std::numeric_limits<float>::infinity(), 0}, {45, 45}, {-360, 0}, {359.5f, 359.5f}};
  for (auto [in, want] : cases) EXPECT_FLOAT_EQ(layout_normalise_rotation(in), want) << in;
}

TEST(LayoutFloatGeometry, ExclusionMatching) {
  auto ex = [](LayoutRect r, bool tb = false, doc::WrapSide side = doc::WrapSide::bothSides) {
    WrapExclusion e;
    e.rect = r, e.top_and_bottom = tb, e.side = side;
    return e;
  };
  WrapExclusion outlined = ex({0, 0, 100, 50});
  outlined.outline = WrapOutline{{{0, 0}, {100, 50}}};
  struct Case {
    const char* name;
    WrapExclusion recorded, fresh;
    bool match;
  };
  const Case cases[] = {
      {"within half a point", ex({0, 0, 100, 50}), ex({0.3f, 0, 99.8f, 50}), true},
      {"sticks out by one point", ex({0, 0, 100, 50}), ex({0, 0, 101, 50}), false},
      {"shrunk well inside", ex({0, 0, 100, 50}), ex({10, 0, 50, 50}), true},
      {"other side", ex({0, 0, 100, 50}), ex({0, 0, 100, 50}, false, doc::WrapSide::left), false},
      {"side ignored after top and bottom", ex({0, 0, 100, 50}, true), ex({0, 0, 100, 50}, true, doc::WrapSide::left), true},
      {"new top and bottom", ex({0, 0, 100, 50}), ex({0, 0, 100, 50}, true), false},
      {"recorded outline, same outline", outlined, outlined, true},
      {"recorded outline, none new", outlined, ex({0, 0, 100, 50}), false},
      {"recorded outline, nudged", outlined, [&] { auto e = outlined; e.rect.x = 0.3f; e.rect.w = 99.6f; return e; }(), true},
      {"recorded outline, shrunk", outlined, [&] { auto e = outlined; e.rect.x = 10; e.rect.w = 50; return e; }(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_exclusion_matches(c.recorded, c.fresh), c.match) << c.name;
}

TEST(LayoutFloatGeometry, PagesSettle) {
  WrapExclusion e;
  e.rect = {0, 0, 100, 50};
  FloatExclusionMap empty, one_empty{{0, {}}}, one{{0, {{1, 2, e}}}};
  EXPECT_TRUE(float_exclusions_unchanged(one_empty, empty));
  EXPECT_FALSE(float_exclusions_unchanged(one, empty));
  EXPECT_TRUE(float_exclusions_unchanged(one, one));
  FloatExclusionMap other_object{{0, {{1, 3, e}}}}, other_page{{1, {{1, 2, e}}}};
  EXPECT_FALSE(float_exclusions_unchanged(other_object, one));
  EXPECT_FALSE(float_exclusions_unchanged(other_page, one));
  FloatExclusionMap moved = one;
  moved[0][0].exclusion.rect.y = 30;
  EXPECT_FALSE(float_exclusions_unchanged(moved, one));
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

TEST(LayoutFloatGeometry, MemoryOnlyWidens) {
  auto ex = [](LayoutRect r, doc::WrapSide side = doc::WrapSide::bothSides, bool outline = false) {
    WrapExclusion e;
    e.rect = r, e.side = side;
    if (outline) e.outline = WrapOutline{{{0, 0}, {1, 1}}};
    return e;
  };
  struct Case {
    const char* name;
    WrapExclusion remembered, reported;
    WrapExclusion want;
  };
  const Case cases[] = {
      {"nudged right", ex({0, 0, 100, 50}), ex({0.3f, 0, 100, 50}), ex({0, 0, 100, 50})},
      {"moved down", ex({0, 0, 100, 50}, doc::WrapSide::bothSides, true), ex({0, 10, 100, 50}),
       ex({0, 0, 100, 60})},
      {"other side", ex({0, 0, 100, 50}, doc::WrapSide::right), ex({0, 0, 100, 50}, doc::WrapSide::left),
       [] {
         WrapExclusion e;
         e.rect = {0, 0, 100, 50}, e.side = doc::WrapSide::left, e.top_and_bottom = true;
         return e;
       }()},
  };
  for (const Case& c : cases) {
    FloatExclusionMap memory{{0, {{1, 2, c.remembered}}}};
    float_memory_merge(memory, FloatExclusionMap{{0, {{1, 2, c.reported}}}});
    ASSERT_EQ(memory[0].size(), 1u) << c.name;
    EXPECT_EQ(memory[0][0].exclusion, c.want) << c.name;
  }
  FloatExclusionMap memory{{0, {{1, 2, ex({0, 0, 10, 10})}}}};
  float_memory_merge(memory, FloatExclusionMap{{3, {{4, 5, ex({1, 1, 1, 1})}}}, {0, {{1, 6, ex({2, 2, 2, 2})}}}});
  EXPECT_EQ(memory[3].size(), 1u);
  EXPECT_EQ(memory[0].size(), 2u);
}

}  // namespace
}  // namespace penloom::layout
