// Tree operations and colour texts.

#include <gtest/gtest.h>

#include <cmath>

#include "builders.hpp"
#include "loom/math/color.hpp"

namespace {
using namespace mt;

MNode boxes(int n, MNode inner) {
  for (int i = 0; i < n; ++i) inner = MNode(MBoxed{{std::move(inner)}});
  return inner;
}

TEST(MathTree, DepthTest) {
  EXPECT_FALSE(math_depth_exceeds(r("a")));
  EXPECT_TRUE(math_depth_exceeds(boxes(31, r("a"))));
  EXPECT_FALSE(math_depth_exceeds(boxes(30, r("a"))));
}

TEST(MathTree, MergeRuns) {
  MRun brk;
  brk.text = "x";
  brk.brk = 1;
  MRun brk_y;
  brk_y.text = "y";
  brk_y.brk = 0;
  EXPECT_EQ(math_merge_runs(L({r("a"), rp("b"), r("c")})).size(), 3u);
  auto joined = math_merge_runs(L({MNode(brk), r("y")}));
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].get_if<MRun>()->text, "xy");
  EXPECT_EQ(joined[0].get_if<MRun>()->brk, 1);
  EXPECT_EQ(math_merge_runs(L({r("x"), MNode(brk_y)})).size(), 2u);
  auto nested = math_merge_runs(L({frac({r("a"), r("+"), r("b")}, {})}));
  EXPECT_EQ(nested[0].get_if<MFrac>()->num, L({r("a+b")}));
  MRun nan_a, nan_b;
  nan_a.text = "a";
  nan_a.size = NAN;
  nan_b = nan_a;
  EXPECT_EQ(math_merge_runs(L({MNode(nan_a), MNode(nan_b)})).size(), 2u);
}

TEST(MathTree, HeapSizeAndCommonColour) {
  EXPECT_EQ(math_heap_size(of({r("ab")})), 90u);
  Math empty;
  empty.omml = "<m:oMath/>";
  EXPECT_EQ(math_heap_size(empty), 10u);
  MRun red;
  red.text = "a";
  red.color = Rgb{255, 0, 0};
  Math mixed = of({MNode(red), frac({MNode(red)}, {r("b")})});
  Math before = mixed;
  EXPECT_FALSE(mixed.take_common_color());
  EXPECT_EQ(mixed, before);
  Math all = of({MNode(red), frac({MNode(red)}, {MNode(red)})});
  EXPECT_EQ(all.take_common_color(), (Rgb{255, 0, 0}));
  EXPECT_EQ(all, of({r("a"), frac({r("a")}, {r("a")})}));
  EXPECT_FALSE(Math{}.take_common_color());
}

TEST(MathColor, HexAndHsl) {
  EXPECT_EQ(parse_hex_rgb("#000000"), (Rgb{0, 0, 0}));
  EXPECT_EQ(parse_hex_rgb("#000000\n"), (Rgb{0, 0, 0}));
  EXPECT_EQ(parse_hex_rgb("#abcdef"), (Rgb{171, 205, 239}));
  for (auto bad : {"", "red", "auto", "fff", "0xFFFFFF", "##FFFFFF", "FFFFFFF", "FF FFFF"})
    EXPECT_FALSE(parse_hex_rgb(bad)) << bad;
  EXPECT_EQ(format_hex_rgb({10, 11, 12}), "0A0B0C");
  EXPECT_EQ(format_hex_rgb({255, 0, 16}), "FF0010");
  EXPECT_EQ(hsl_to_rgb(0, 1, 0.5), (Rgb{255, 0, 0}));
  EXPECT_EQ(hsl_to_rgb(1.0 / 3, 1, 0.5), (Rgb{0, 255, 0}));
  EXPECT_EQ(hsl_to_rgb(0, 0, 0.5), (Rgb{128, 128, 128}));
  EXPECT_EQ(hsl_to_rgb(1.25, 0.6, 0.4), hsl_to_rgb(0.25, 0.6, 0.4));
}

}  // namespace
