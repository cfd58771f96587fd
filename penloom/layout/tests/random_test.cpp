// Random paragraphs of mixed scripts, controls, marks, formats and settings keep the invariants
// every later pass relies on: lines tile the items, positions and heights are finite, items stay
// inside the text and their glyph ranges inside the glyphs, and every caret query answers.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "layout_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutRandom, ParagraphsKeepTheLineInvariants) {
  std::mt19937 rng(3);
  const char* tokens[] = {"\u05D0\u05D1", "\u0628\u0633", "\u4E2D\u6587", "\t", "\n", "\u00AD", "\u0301", "\u3001", "9", "-",
                          "/", "\U0001F600", "\u200F", "\u202E", "\u202C", " ", "word", "\u0E20\u0E32", "\u3002", "\u300C",
                          "\f", "\x0E", "\u00A0", "\u2066", "\u2069", "ß", "\uF0B7", "\r\n", ".", "(", "http://a.b/c?d"};
  const char* fonts[] = {"Source Sans 3", "Symbol", "Times New Roman", "Noto Sans CJK SC", "No Such", "A;B"};
  for (int iter = 0; iter < 1500; ++iter) {
    std::vector<std::pair<std::string, doc::CharProps>> runs;
    int nruns = 1 + rng() % 4;
    for (int r = 0; r < nruns; ++r) {
      std::string t;
      int n = rng() % 12;
      for (int k = 0; k < n; ++k) t += tokens[rng() % std::size(tokens)];
      if (t.empty()) t = "x";
      auto f = run_format(fonts[rng() % std::size(fonts)], float(1 + rng() % 40));
      if (rng() % 5 == 0) f.smallCaps = true;
      if (rng() % 5 == 0) f.caps = true;
      if (rng() % 6 == 0) f.vertAlign = doc::VertAlign::superscript;
      if (rng() % 7 == 0) f.hidden = true;
      if (rng() % 5 == 0) f.rtl = true;
      if (rng() % 6 == 0) f.spacing = float(int(rng() % 10) - 3);
      if (rng() % 6 == 0) f.scale = float(rng() % 300);
      runs.push_back({t, f});
    }
    auto p = make_para_runs(runs);
    p.props.bidi = rng() % 3 == 0;
    p.props.align = doc::Align(rng() % 5);
    p.props.kinsoku = rng() % 2;
    p.props.wordWrap = rng() % 2;
    if (rng() % 5 == 0) p.props.dropCap = uint8_t(rng() % 4);
    if (rng() % 4 == 0) p.props.indentFirst = float(int(rng() % 80) - 40);
    LineBuildParams params;
    params.width = float(rng() % 300) + (rng() % 3 == 0 ? 0.5f : 0);
    if (rng() % 4 == 0) {
      params.grid.on = true;
      params.grid.type = uint8_t(rng() % 4);
      params.grid.char_grid = rng() % 2;
      params.grid.char_pitch = 10.5f;
      params.grid.base_font_size = 10.5f;
      params.grid.snap_chars = rng() % 2;
    }
    if (rng() % 4 == 0) params.exclusions.push_back(WrapArea{float(rng() % 200), float(rng() % 300), 0, float(rng() % 100), bool(rng() % 2), uint8_t(rng() % 4), 0, false});
    if (rng() % 5 == 0) {
      ListLabel l;
      l.text = tokens[rng() % std::size(tokens)];
      l.props = doc::CharFormat::from_props(run_format());
      l.bullet = rng() % 2;
      l.level = uint8_t(rng() % 9);
      params.label = l;
    }
    auto pl = layout_para_lines(p, params, test_db());
    size_t items = 0;
    for (const auto& line : pl.lines) {
      items += line.end_item - line.first_item;
      ASSERT_EQ(line.item_xs.size(), line.end_item - line.first_item + 1);
      for (float x : line.item_xs) ASSERT_TRUE(std::isfinite(x)) << iter;
      ASSERT_TRUE(std::isfinite(line.height) && line.height >= 0) << iter;
    }
    ASSERT_EQ(items, pl.items.size()) << iter;
    for (const auto& it : pl.items) {
      ASSERT_LE(it.glyph_start, it.glyph_end);
      ASSERT_LE(it.glyph_end, pl.glyphs.size());
      ASSERT_LE(it.start, it.end);
      ASSERT_LE(it.end, p.text.size());
    }
    for (uint64_t l = 0; l <= pl.lines.size(); ++l)
      for (uint64_t s : pl.caret_stops(l)) (void)pl.caret_x_on_line(l, s);
  }
}

}  // namespace
}  // namespace penloom::layout
