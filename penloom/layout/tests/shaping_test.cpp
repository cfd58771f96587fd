// The shaping entry: clusters, direction runs, regrouping, the run's character mapping.

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include <loom/base/shared_library.hpp>
#include <loom/testsupport/preloaded.hpp>
#include <penloom/fonts/resolve.hpp>
#include <penloom/fonts/shaping.hpp>
#include <penloom/layout/shaping.hpp>

#include "layout_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

fonts::FaceRef face(std::string_view family) { return fonts::fontdb_resolve_family(test_db(), family, false, false).face; }

std::vector<uint64_t> clusters(const std::vector<ShapedGlyph>& g) {
  std::vector<uint64_t> out;
  for (const auto& x : g) out.push_back(x.cluster);
  return out;
}

TEST(LayoutShaping, ClustersAndDirectionRuns) {
  struct Case {
    std::string family;
    std::string text;
    std::vector<uint64_t> clusters;
  };
  const std::vector<Case> cases = {
      {"Source Sans 3", "", {}},
      {"Source Sans 3", "abc", {0, 1, 2}},
      // Three Hebrew letters: the shaper returns 4, 2, 0; the entry gives logical order.
      {"Noto Sans Hebrew", "\u05D0\u05D1\u05D2", {0, 2, 4}},
      // Latin then Hebrew: the space stays with the Latin run.
      {"Noto Sans Hebrew", "abc \u05D0\u05D1\u05D2", {0, 1, 2, 3, 4, 6, 8}},
      // Digits are weak: one right-to-left run over Hebrew, space and digits.
      {"Noto Sans Hebrew", "\u05D0\u05D1\u05D2 12", {0, 2, 4, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    auto g = shape_text(face(c.family), c.text, {}, {}, {});
    auto got = clusters(g);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.clusters) << c.text;
    EXPECT_EQ(clusters(g), got) << "clusters in ascending order for " << c.text;
  }
}

// The shaper is loaded by the first text shaped, not when a program linking layout starts or
// resolves its fonts; run in a freshly started copy of this program to see its start.
TEST(LayoutShaping, TheShaperIsLoadedByTheFirstTextShaped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int step = 0;
        if (loom::library_loaded("libharfbuzz.so.0") || loom::library_loaded("libglib-2.0.so.0")) step = 1;
        auto f = face("Source Sans 3");
        if (!step && loom::library_loaded("libharfbuzz.so.0")) step = 2;
        // "ffi" is one ligature in this face: fewer glyphs than characters means it was shaped.
        if (!step && shape_text(f, "office", {}, {}, {}).size() >= 6) step = 3;
        if (!step && !loom::library_loaded("libharfbuzz.so.0")) step = 4;
        std::exit(step);
      },
      ::testing::ExitedWithCode(0), "");
}

// Where the shaper library is broken (here a preloaded stand-in with its name and none of its
// functions), text still lays out: every run takes the font's own glyphs and advances, and no
// shaping plan is made.
TEST(LayoutShaping, WithoutAUsableShaperRunsTakeTheFontsOwnGlyphs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  loom::testsupport::Preloaded stand_in(LOOM_HARFBUZZ_STAND_IN);
  EXPECT_EXIT(
      {
        int step = 0;
        auto f = face("Source Sans 3");
        std::string text = "office";
        auto g = shape_text(f, text, {}, {}, {});
        if (g.size() != text.size()) step = 1;
        for (size_t i = 0; !step && i < g.size(); ++i) {
          uint32_t glyph = f->glyph_index(uint8_t(text[i]));
          if (g[i].cluster != i || g[i].glyph != glyph || glyph == 0 || g[i].x_advance <= 0) step = 2;
        }
        if (!step && fonts::shaping_plan_for({f, fonts::TextDirection::LeftToRight, {}, {}, {}})) step = 3;
        std::exit(step);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LayoutShaping, RightToLeftRunComesBackInLogicalOrderWithTheShapersGlyphs) {
  auto f = face("Noto Sans Hebrew");
  std::string text = "\u05D0\u05D1\u05D2";
  auto directed = shape_run_directed(f, text, {}, nullptr, false, true, {}, {});
  auto logical = shape_font_run(f, text, {}, nullptr, false, true, {}, {});
  ASSERT_EQ(directed.size(), 3u);
  EXPECT_EQ(clusters(directed), (std::vector<uint64_t>{4, 2, 0}));
  EXPECT_EQ(clusters(logical), (std::vector<uint64_t>{0, 2, 4}));
  EXPECT_EQ(logical[0].glyph, directed[2].glyph);
  for (const auto& g : logical) EXPECT_NE(g.glyph, 0u);
}

TEST(LayoutShaping, RunMappingOfCapitalsAndNoBreakSpace) {
  struct Case {
    uint32_t in;
    bool upper;
    uint32_t out;
  };
  const Case cases[] = {{0x61, true, 0x41},  {0xFF, true, 0x178}, {0xB5, true, 0x39C}, {0xDF, true, 0x53},
                        {0xF7, true, 0xF7},  {0xA0, false, 0x20}, {0xA0, true, 0x20},  {0x3B1, true, 0x391},
                        {0x61, false, 0x61}, {0xE9, true, 0xC9}};
  for (const auto& c : cases) EXPECT_EQ(shaping_map_char(c.in, nullptr, c.upper), c.out) << std::hex << c.in;
  // The mapped entry shapes U+00A0 as a space; the plain entry leaves it alone.
  auto f = face("Source Sans 3");
  auto space = shape_text(f, " ", {}, {}, {});
  auto mapped = shape_text_mapped(f, "\u00A0", {}, nullptr, false, {}, {});
  ASSERT_EQ(space.size(), 1u);
  ASSERT_EQ(mapped.size(), 1u);
  EXPECT_EQ(mapped[0].glyph, space[0].glyph);
  auto upper = shape_text_mapped(f, "a", {}, nullptr, true, {}, {});
  auto cap = shape_text(f, "A", {}, {}, {});
  EXPECT_EQ(upper[0].glyph, cap[0].glyph);
}

TEST(LayoutShaping, ArabicContextChoosesJoiningFormsWithoutGlyphs) {
  auto f = face("Noto Sans Arabic");
  std::string beh = "\u0628";
  auto alone = shape_font_run(f, beh, {}, nullptr, false, true, {}, {});
  auto joined = shape_font_run(f, beh, {}, nullptr, false, true, "\u0628", {});
  ASSERT_EQ(alone.size(), 1u);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_NE(alone[0].glyph, joined[0].glyph);  // final form after a joining letter
  EXPECT_EQ(joined[0].cluster, 0u);
}

TEST(LayoutShaping, ShaperFontsAreKeptPerFace) {
  auto f = face("Source Serif 4");
  shape_text(f, "warm", {}, {}, {});
  uint64_t built = shaper_fonts_built();
  for (int i = 0; i < 10; ++i) shape_text(f, "again", {}, {}, {});
  EXPECT_EQ(shaper_fonts_built(), built);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

TEST(LayoutShaping, NextCoveringFaceAndPositiveWidths) {
  using namespace testing;
  auto latin = face("Source Sans 3");
  auto hebrew = face("Noto Sans Hebrew");
  // The first candidate is the current face: the second is tried.
  CoveringCandidates c{latin, hebrew};
  auto found = layout_next_covering_face(c, latin, "\u05D0\u05D1");
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)->id(), hebrew->id());
  // A candidate lacking one glyph does not qualify; each is taken once.
  CoveringCandidates d{latin, std::nullopt};
  EXPECT_FALSE(layout_next_covering_face(d, hebrew, "a\u05D0"));
  EXPECT_FALSE(d.first);
  EXPECT_FALSE(layout_positive_widths(std::vector<float>{10, 0, 5}));
  EXPECT_EQ(layout_positive_widths(std::vector<float>{10, 5}), (std::vector<float>{10, 5}));
  EXPECT_EQ(layout_positive_widths(std::vector<float>{}), std::vector<float>{});
  EXPECT_FALSE(layout_positive_widths(std::nullopt));
  EXPECT_FALSE(layout_positive_widths(std::vector<float>{std::numeric_limits<float>::quiet_NaN()}));
}

}  // namespace
}  // namespace penloom::layout
