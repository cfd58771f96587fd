#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <penloom/pdf/glyph_text.hpp>

using namespace penloom::pdf;

namespace {
std::vector<PositionedGlyph> ids(std::initializer_list<uint32_t> g) {
  std::vector<PositionedGlyph> out;
  float x = 0;
  for (uint32_t id : g) out.push_back({id, x++, 0});
  return out;
}
std::vector<GlyphTextRange> same(size_t n, uint64_t s, uint64_t e) { return std::vector<GlyphTextRange>(n, {s, e}); }
using R = std::vector<std::pair<uint64_t, uint64_t>>;
R pairs(const std::vector<GlyphTextRange>& r) {
  R out;
  for (auto& x : r) out.emplace_back(x.start, x.end);
  return out;
}
// Glyph ids of a Thai face: 1 KO KAI, 2 NIKHAHIT, 3 SARA AA, 4 MAI EK; Lao: 5 NIKHAHIT, 6 SARA AA, 7 KO.
const GlyphCharMap thai = {{1, 0x0E01}, {2, 0x0E4D}, {3, 0x0E32}, {4, 0x0E48}, {5, 0x0ECD}, {6, 0x0EB2}, {7, 0x0E81}};
}  // namespace

TEST(PdfGlyphText, ClusterEnds) {
  EXPECT_EQ(cluster_ends({0, 0, 3, 5}, 8), (std::vector<uint64_t>{3, 3, 5, 8}));
  EXPECT_EQ(cluster_ends({5, 3, 0}, 8), (std::vector<uint64_t>{8, 8, 8}));
  EXPECT_TRUE(cluster_ends({}, 8).empty());
}

TEST(PdfGlyphText, SaraAmIsDecomposedInTaggedOutput) {
  const std::string ko_am = "\u0E01\u0E33";  // 6 bytes
  auto m = map_glyph_text(ko_am, ids({1, 2, 3}), same(3, 0, 6), thai, true);
  ASSERT_TRUE(m.text);
  EXPECT_EQ(*m.text, "\u0E01\u0E4D\u0E32");
  EXPECT_EQ(pairs(m.ranges), (R{{0, 3}, {3, 6}, {6, 9}}));
  ASSERT_EQ(m.spans.size(), 1u);
  EXPECT_EQ(m.spans[0], (ActualTextSpan{3, 9, "\u0E33"}));

  // Untagged: the text stays, and 2 characters against 3 glyphs do not split.
  auto plain = map_glyph_text(ko_am, ids({1, 2, 3}), same(3, 0, 6), thai, false);
  EXPECT_FALSE(plain.text);
  EXPECT_EQ(pairs(plain.ranges), (R{{0, 6}, {0, 6}, {0, 6}}));

  // KO KAI, MAI EK, SARA AM drawn as KO KAI, NIKHAHIT, MAI EK, SARA AA.
  const std::string with_tone = "\u0E01\u0E48\u0E33";
  auto t = map_glyph_text(with_tone, ids({1, 2, 4, 3}), same(4, 0, 9), thai, true);
  EXPECT_EQ(*t.text, "\u0E01\u0E48\u0E4D\u0E32");
  EXPECT_EQ(pairs(t.ranges), (R{{0, 3}, {6, 9}, {3, 6}, {9, 12}}));

  // Second glyph no NIKHAHIT: no decomposition, the first glyph its character, the rest shared.
  auto no = map_glyph_text(ko_am, ids({1, 9, 3}), same(3, 0, 6), thai, true);
  EXPECT_EQ(*no.text, ko_am);
  EXPECT_EQ(pairs(no.ranges), (R{{0, 3}, {3, 6}, {3, 6}}));
  EXPECT_TRUE(no.spans.empty());

  // Lao: decomposed even without the NIKHAHIT pairing.
  const std::string lao = "\u0E81\u0EB3";
  auto l = map_glyph_text(lao, ids({7, 9, 6}), same(3, 0, 6), thai, true);
  EXPECT_EQ(*l.text, "\u0E81\u0ECD\u0EB2");
  EXPECT_EQ(pairs(l.ranges), (R{{0, 3}, {3, 6}, {6, 9}}));
  EXPECT_EQ(l.spans[0], (ActualTextSpan{3, 9, "\u0EB3"}));

  // Text no glyph covers survives in place, before and after.
  const std::string around = "a\u0E01\u0E33b";
  auto a = map_glyph_text(around, ids({1, 2, 3}), same(3, 1, 7), thai, true);
  EXPECT_EQ(*a.text, "a\u0E01\u0E4D\u0E32b");
  EXPECT_EQ(pairs(a.ranges), (R{{1, 4}, {4, 7}, {7, 10}}));
}

TEST(PdfGlyphText, RightToLeftClustersSplitWhenGlyphsPairWithCharacters) {
  const std::string lam_alef = "\u0644\u0627";  // 4 bytes
  const GlyphCharMap arabic = {{10, 0x0644}, {11, 0x0627}};
  auto both = map_glyph_text(lam_alef, ids({11, 10}), same(2, 0, 4), arabic, false);
  EXPECT_EQ(pairs(both.ranges), (R{{2, 4}, {0, 2}}));
  auto one_missing = map_glyph_text(lam_alef, ids({11, 99}), same(2, 0, 4), arabic, false);
  EXPECT_EQ(pairs(one_missing.ranges), (R{{2, 4}, {0, 2}}));
  auto two_missing = map_glyph_text(lam_alef, ids({98, 99}), same(2, 0, 4), arabic, false);
  EXPECT_EQ(pairs(two_missing.ranges), (R{{0, 4}, {0, 4}}));
  // Latin clusters are never split.
  auto latin = map_glyph_text("fi", ids({20, 21}), same(2, 0, 2), {{20, U'f'}, {21, U'i'}}, false);
  EXPECT_EQ(pairs(latin.ranges), (R{{0, 2}, {0, 2}}));
  // Which runs need the mapping at all.
  std::vector<PositionedGlyph> backwards = {{1, 10, 0}, {2, 5, 0}};
  EXPECT_TRUE(glyph_text_needs_mapping(lam_alef, backwards, same(2, 0, 4)));
  EXPECT_FALSE(glyph_text_needs_mapping("ab", backwards, same(2, 0, 2)));
  EXPECT_TRUE(glyph_text_needs_mapping("\u0E01\u0E33", ids({1, 2}), same(2, 0, 6)));
}

TEST(PdfGlyphText, SmallListRules) {
  std::string text;
  std::vector<GlyphTextRange> ranges;
  pdf_glyph_run_text(ids({1, 99, 2}), {{1, U'A'}, {2, U'\u00E9'}}, text, ranges);
  EXPECT_EQ(text, "A \u00E9");
  EXPECT_EQ(pairs(ranges), (R{{0, 1}, {1, 2}, {2, 4}}));

  std::vector<bool> claimed;
  auto c = pdf_claim_glyph_chars(ids({1, 1, 1}), {U'a', U'a'}, {{1, U'a'}}, claimed);
  EXPECT_EQ(c, (std::vector<std::pair<bool, size_t>>{{true, 0}, {true, 1}, {false, 0}}));

  auto chars = pdf_char_offsets("a\u00E9\u20AC\U0001F600", 0);
  auto r = pdf_glyph_char_ranges({0, 1, 2, 3}, chars);
  ASSERT_TRUE(r);
  EXPECT_EQ(pairs(*r), (R{{0, 1}, {1, 3}, {3, 6}, {6, 10}}));
  EXPECT_FALSE(pdf_glyph_char_ranges({0, std::nullopt}, chars));
  EXPECT_FALSE(pdf_glyph_char_ranges({4}, chars));

  auto stops = pdf_gradient_stops({{1.5f, {}, std::numeric_limits<float>::quiet_NaN()}, {-0.2f, {}, 0.5f}});
  EXPECT_EQ(stops[0].offset, 1);
  EXPECT_EQ(stops[0].opacity, 1);
  EXPECT_EQ(stops[1].offset, 0);
}

TEST(PdfGlyphText, GroupsBySpan) {
  std::vector<ActualTextSpan> spans = {{0, 4, "A"}, {4, 6, "B"}};
  auto g = [](std::initializer_list<std::pair<uint64_t, uint64_t>> r) {
    std::vector<GlyphTextRange> out;
    for (auto [s, e] : r) out.push_back({s, e});
    return out;
  };
  using G = std::vector<GlyphGroup>;
  EXPECT_EQ(group_glyphs_by_span(g({{0, 1}, {1, 2}, {8, 9}, {2, 3}}), spans),
            (G{{0, 2, "A"}, {2, 4, std::nullopt}}));
  EXPECT_EQ(group_glyphs_by_span(g({{0, 1}, {4, 5}, {1, 2}}), spans), (G{{0, 1, "A"}, {1, 2, "B"}, {2, 3, std::nullopt}}));
  EXPECT_EQ(group_glyphs_by_span(g({{0, 1}, {1, 2}}), {}), (G{{0, 2, std::nullopt}}));
  EXPECT_EQ(group_glyphs_by_span(g({}), spans), (G{{0, 0, std::nullopt}}));
}

TEST(PdfGlyphText, WriteOrderForExtraction) {
  // Hebrew in logical order drawn right to left: visual order.
  const std::string hebrew = "\u05D0\u05D1\u05D2";
  std::vector<PositionedGlyph> rtl = {{1, 30, 0}, {2, 20, 0}, {3, 10, 0}};
  std::vector<GlyphTextRange> r = {{0, 2}, {2, 4}, {4, 6}};
  EXPECT_EQ(pdf_glyph_write_order(hebrew, rtl, r, r), (std::vector<size_t>{2, 1, 0}));
  // Same x: the Hebrew cluster (key -4) before the Latin one (key 2).
  const std::string mixed = "ab\u05D0\u05D1";
  std::vector<PositionedGlyph> same_x = {{1, 5, 0}, {2, 5, 0}, {3, 1, 0}};
  std::vector<GlyphTextRange> mr = {{2, 4}, {4, 6}, {0, 1}};
  EXPECT_EQ(visual_glyph_order(mixed, same_x, mr, mr), (std::vector<size_t>{2, 1, 0}));
  // An Arabic cluster split into its characters comes out latest first; unsplit, in shaping order.
  const std::string arabic = "\u0628\u062A\u062B";
  std::vector<PositionedGlyph> three = {{1, 10, 0}, {2, 5, 0}, {3, 0, 0}};
  std::vector<GlyphTextRange> shared = same(3, 0, 6), split = {{0, 2}, {2, 4}, {4, 6}};
  EXPECT_EQ(visual_glyph_order(arabic, three, shared, split), (std::vector<size_t>{2, 1, 0}));
  EXPECT_EQ(visual_glyph_order(arabic, three, shared, shared), (std::vector<size_t>{0, 1, 2}));
  // Thai by mapped text.
  std::vector<GlyphTextRange> thai_mapped = {{0, 3}, {6, 9}, {3, 6}, {9, 12}};
  EXPECT_EQ(glyph_order_by_text(4, thai_mapped), (std::vector<size_t>{0, 2, 1, 3}));
  // Latin keeps shaping order.
  EXPECT_EQ(pdf_glyph_write_order("ab", rtl, r, r), (std::vector<size_t>{0, 1, 2}));

  auto ys = [](std::initializer_list<float> y) {
    std::vector<PositionedGlyph> g;
    for (float v : y) g.push_back({0, 0, v});
    return g;
  };
  EXPECT_EQ(dominant_baseline(ys({700, 700, 702})), 700);
  EXPECT_EQ(dominant_baseline(ys({702, 700})), 700);
  EXPECT_EQ(dominant_baseline(ys({700})), 700);
  EXPECT_FALSE(dominant_baseline(ys({})));
}

TEST(PdfGlyphText, GlyphsAlignWithCharactersWhenRangesAreMissing) {
  // An "ffi" ligature the map does not know, then x: the ligature takes the characters up to x.
  const GlyphCharMap map = {{1, U'f'}, {2, U'x'}, {3, U'a'}, {4, U'b'}, {5, U'c'}, {6, U'd'}};
  EXPECT_EQ(pairs(pdf_align_glyph_ranges("ffix", ids({9, 2}), map)), (R{{0, 3}, {3, 4}}));
  // Four characters, six glyphs, glyphs 2 and 3 mapping elsewhere: they repeat the previous
  // range while the cursor waits.
  EXPECT_EQ(pairs(pdf_align_glyph_ranges("abcd", ids({3, 4, 1, 1, 5, 6}), map)),
            (R{{0, 1}, {1, 2}, {1, 2}, {1, 2}, {2, 3}, {3, 4}}));
  // More glyphs than characters at the end repeat the last range; the last glyph takes the rest.
  EXPECT_EQ(pairs(pdf_align_glyph_ranges("ab", ids({3, 4, 9}), map)), (R{{0, 1}, {1, 2}, {1, 2}}));
  EXPECT_EQ(pairs(pdf_align_glyph_ranges("abc", ids({3, 4}), map)), (R{{0, 1}, {1, 3}}));
  EXPECT_TRUE(pdf_ranges_usable("ab", 2, std::vector<GlyphTextRange>{{0, 1}, {1, 2}}));
  EXPECT_FALSE(pdf_ranges_usable("ab", 2, std::vector<GlyphTextRange>{{0, 1}, {1, 1}}));
  EXPECT_FALSE(pdf_ranges_usable("é", 1, std::vector<GlyphTextRange>{{0, 1}}));
}
