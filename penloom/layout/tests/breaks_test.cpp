// Break opportunities, glued widths, tab stops and bidi order: tables of cases.

#include <gtest/gtest.h>

#include <penloom/layout/lines.hpp>
#include <penloom/layout/text_rules.hpp>

namespace penloom::layout {
namespace {

bool has(const std::vector<uint64_t>& v, uint64_t x) { return std::binary_search(v.begin(), v.end(), x); }

TEST(LayoutBreaks, CorrectionsOnTopOfTheLineBreakingAlgorithm) {
  struct Case {
    std::string text;
    std::vector<uint64_t> present;
    std::vector<uint64_t> absent;
    bool kinsoku = true;
    bool word_wrap = true;
  };
  const std::vector<Case> cases = {
      {"and/or", {}, {4}},
      {"see /usr/bin", {4}, {5, 8}},
      {"http://x.org/a/b?q=1", {}, {7, 13, 15, 17}},
      {"2020-2021", {5}, {}},
      {"a--b", {2}, {}},
      {"re-enter", {3}, {}},
      {"a (b)", {2}, {}},
      {"end.(x)", {}, {4}},
      {"abc", {1, 2}, {}, true, false},
      {"\u65E5\u672C", {}, {}, true, false},
      // Kinsoku: no line starts with U+3001, none ends with U+300C.
      {"\u65E5\u3001\u672C", {6}, {3}},
      {"\u65E5\u300C\u672C\u300D", {}, {6}},
      // Kinsoku off: every pair of ideographs may break.
      {"\u65E5\u672C\u8A9E", {3, 6}, {}, false},
      {"line\n", {}, {5}},
  };
  for (const auto& c : cases) {
    auto b = break_opportunities(c.text, {}, c.kinsoku, c.word_wrap);
    EXPECT_TRUE(std::is_sorted(b.begin(), b.end()));
    for (uint64_t p : c.present) EXPECT_TRUE(has(b, p)) << c.text << " should break at " << p;
    for (uint64_t p : c.absent) EXPECT_FALSE(has(b, p)) << c.text << " should not break at " << p;
  }
}

TEST(LayoutBreaks, HiddenTextIsLeftOutAndMappedBack) {
  // "one" + hidden "XX" + " two": the break after the space maps to the paragraph offset 6.
  std::string text = "oneXX two";
  std::vector<std::pair<uint32_t, uint32_t>> hidden = {{3, 5}};
  auto b = break_opportunities(text, hidden, true, true);
  EXPECT_TRUE(has(b, 6));
  for (uint64_t p : b) EXPECT_FALSE(p == 4);
}

TEST(LayoutBreaks, KinsokuBreakAllowed) {
  std::string t = "\u65E5\u3001\u672C\u300C";
  EXPECT_TRUE(kinsoku_break_allowed(t, 0));
  EXPECT_FALSE(kinsoku_break_allowed(t, 3));   // U+3001 would start the line
  EXPECT_TRUE(kinsoku_break_allowed(t, 6));
  EXPECT_FALSE(kinsoku_break_allowed(t, 12));  // U+300C would end the line
}

TEST(LayoutBreaks, GluedRunWidths) {
  auto item = [](LayoutItemKind k, float w, uint8_t br) {
    LayoutItem i;
    i.kind = k;
    i.width = w;
    i.break_after = br;
    return i;
  };
  using K = LayoutItemKind;
  struct Case {
    std::vector<LayoutItem> items;
    std::vector<uint32_t> hyphens;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {{}, {}, {0}},
      {{item(K::text, 10, 0), item(K::text, 5, 1), item(K::text, 7, 1)}, {}, {15, 5, 7, 0}},
      {{item(K::text, 10, 0), item(K::text, 5, 1), item(K::text, 7, 1)}, {1}, {22, 12, 7, 0}},
      {{item(K::text, 10, 0), item(K::space, 3, 0), item(K::text, 7, 1)}, {}, {17, 7, 7, 0}},
      {{item(K::text, 4, 0)}, {}, {4, 0}},
      {{item(K::text, 1, 1), item(K::text, 2, 1), item(K::text, 3, 0)}, {0, 1}, {6, 5, 3, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(layout_glued_run_widths(c.items, c.hyphens), c.expected);
}

TEST(LayoutBreaks, NextTabStop) {
  std::vector<doc::TabStop> stops = {{72, doc::TabAlign::left, doc::TabLeader::none},
                                     {144, doc::TabAlign::right, doc::TabLeader::dot}};
  struct Case {
    float x;
    bool with_stops;
    float interval;
    bool hanging;
    float hanging_pos;
    float expected;
  };
  const Case cases[] = {
      {100, true, 36, false, 0, 144},
      {100, false, 0, false, 0, 108},       // interval 0 counts as 36
      {143.995f, true, 36, false, 0, 180},  // 0.005 before a stop skips it
      {10, true, 36, true, 36, 36},         // the hanging indent comes first
      {2e6f, false, 36, false, 0, 1e6f},    // never beyond 1,000,000
  };
  for (const auto& c : cases) {
    std::span<const doc::TabStop> s = c.with_stops ? std::span<const doc::TabStop>(stops) : std::span<const doc::TabStop>();
    EXPECT_FLOAT_EQ(next_tab_stop(c.x, s, c.interval, c.hanging, c.hanging_pos, 0).pos, c.expected) << c.x;
  }
  EXPECT_EQ(next_tab_stop(100, stops, 36, false, 0, 0).leader, doc::TabLeader::dot);
}

TEST(LayoutBidi, VisualOrderAndLevels) {
  struct Case {
    std::vector<uint8_t> levels;
    std::vector<uint32_t> order;
  };
  const std::vector<Case> cases = {
      {{0, 0, 1, 1, 0}, {0, 1, 3, 2, 4}},
      {{1, 2, 2, 1}, {3, 1, 2, 0}},
      {{0, 2, 2}, {0, 1, 2}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(visual_order(c.levels), c.order);
  EXPECT_TRUE(paragraph_bidi_levels("plain Latin text", false).empty());
  auto rtl = paragraph_bidi_levels("Latin", true);
  EXPECT_EQ(rtl, std::vector<uint8_t>(5, 2));  // left-to-right text inside a right-to-left paragraph
}

TEST(LayoutBidi, LatinPhraseInsideHebrewKeepsOneLevel) {
  // Hebrew word, a Latin phrase ending in a digit and a full stop, a Hebrew word.
  std::string text = "\u05D0\u05D1 abc def 12. \u05D2\u05D3";
  auto lv = paragraph_bidi_levels(text, true);
  ASSERT_EQ(lv.size(), text.size());
  size_t a = text.find("abc"), digit_end = text.find("12") + 2;
  for (size_t i = a; i < digit_end; ++i) EXPECT_EQ(lv[i], lv[a]) << i;
  EXPECT_EQ(lv[a] % 2, 0);
  EXPECT_EQ(lv[digit_end], 1);      // the full stop
  EXPECT_EQ(lv[a - 1], 1);          // the space before the phrase
  EXPECT_EQ(lv[0], 1);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

TEST(LayoutBreaks, SqueezingTheSpacesOfALineTooLong) {
  auto item = [](LayoutItemKind k, float w) {
    LayoutItem i;
    i.kind = k;
    i.width = w;
    return i;
  };
  using K = LayoutItemKind;
  struct Case {
    float space;    // width of each of the two spaces
    float delta;
    float end;      // the line's end after squeezing (from 50 + 2 spaces)
  };
  // Text 10, space, text 20, space, text 20: end at 50 + 2 × space.
  const Case cases[] = {
      {10, -2, 68},     // 20 pt of spaces, 2 pt too long: 10 % each
      {2, -2, 53},      // 4 pt of spaces: at most 25 %, 1 pt in all
      {10, 0, 70},      // nothing to do
      {10, 3, 70},
  };
  for (const auto& c : cases) {
    std::vector<LayoutItem> items = {item(K::text, 10), item(K::space, c.space), item(K::text, 20),
                                     item(K::space, c.space), item(K::text, 20)};
    std::vector<float> xs;
    float x = 0;
    for (const auto& it : items) {
      xs.push_back(x);
      x += it.width;
    }
    xs.push_back(x);
    line_squeeze_spaces(items, xs, 0, 0, items.size(), 1000, c.delta);
    EXPECT_NEAR(xs.back(), c.end, 0.001) << c.space << " " << c.delta;
    EXPECT_NEAR(xs[2], 10 + c.space - (c.end < 50 + 2 * c.space ? (50 + 2 * c.space - c.end) / 2 : 0), 0.001);
  }
}

}  // namespace
}  // namespace penloom::layout
