// Line tables of small paragraphs: breaks, widths and glyph positions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <penloom/fonts/resolve.hpp>

#include "layout_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutLines, LatinParagraphBreaksAtSpacesWithFaceAdvances) {
  auto p = make_para("The quick brown fox jumps over the lazy dog");
  float word = face_width("Source Sans 3", 10, "The quick brown fox");
  // Wide enough for "The quick brown fox " but not for "jumps".
  float width = word + face_width("Source Sans 3", 10, " jum");
  auto pl = lay(p, width);
  ASSERT_EQ(pl.lines.size(), 2u);
  EXPECT_EQ(line_text(p, pl, 0), "The quick brown fox ");
  EXPECT_EQ(line_text(p, pl, 1), "jumps over the lazy dog");
  // Item positions are the faces' advances at 10 pt.
  const auto& l0 = pl.lines[0];
  float quick_x = l0.item_xs[4];  // "The " then "q"
  EXPECT_NEAR(quick_x, face_width("Source Sans 3", 10, "The "), 0.01);
  EXPECT_NEAR(l0.item_xs[19], word, 0.01);  // the space after "fox"
  EXPECT_EQ(l0.end_kind, LineEnd::wrapped);
  EXPECT_EQ(pl.lines[1].end_kind, LineEnd::paragraphEnd);
  // Every text item has its glyph; glyph x is relative to the item.
  for (const auto& it : pl.items)
    if (it.kind == LayoutItemKind::text) {
      ASSERT_EQ(it.glyph_end - it.glyph_start, 1u);
      EXPECT_EQ(pl.glyphs[it.glyph_start].x, 0.0f);
    }
  // Lines stack: single spacing uses the face's line metrics.
  auto face = fonts::fontdb_resolve_family(test_db(), "Source Sans 3", false, false).face;
  auto [asc, desc] = fonts::fontdb_face_metrics_cached(test_db(), *face);
  // The built-in Normal style spaces lines at 1.15.
  ASSERT_EQ(pl.props.lineSpacing.rule, doc::LineRule::multiple);
  float h = float((asc + desc) * 10 / face->units_per_em()) * pl.props.lineSpacing.value;
  EXPECT_NEAR(pl.lines[0].height, h, 0.01);
  EXPECT_NEAR(pl.lines[1].top, h, 0.01);
  EXPECT_NEAR(pl.natural_height, 2 * h, 0.02);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

// The glyphs of every text item are real glyphs of the face the database chose.
void expect_drawn(const ParaLayout& pl) {
  for (const auto& it : pl.items)
    if (it.kind == LayoutItemKind::text)
      for (uint32_t g = it.glyph_start; g < it.glyph_end; ++g) EXPECT_NE(pl.glyphs[g].glyph, 0u) << "item at " << it.start;
}

std::string face_of(const ParaLayout& pl, size_t item) { return pl.fonts[pl.items[item].font].face->family(); }

TEST(LayoutLines, MixedDirectionsGetVisualOrderAndFallbackFaces) {
  // Latin, Hebrew and Arabic words in a left-to-right paragraph of a Latin font.
  std::string text = "one \u05E9\u05DC\u05D5\u05DD two \u0633\u0644\u0627\u0645 three";
  auto p = make_para(text);
  auto pl = lay(p, 1000);
  ASSERT_EQ(pl.lines.size(), 1u);
  expect_drawn(pl);
  EXPECT_FALSE(pl.levels.empty());
  const auto& line = pl.lines[0];
  ASSERT_EQ(line.visual.size(), line.end_item - line.first_item);
  // Hebrew letters come from a Hebrew face, Arabic from an Arabic face, Latin from the run's face.
  size_t heb = 0, arb = 0;
  for (size_t i = 0; i < pl.items.size(); ++i) {
    if (pl.items[i].start == text.find("\u05E9")) heb = i;
    if (pl.items[i].start == text.find("\u0633")) arb = i;
  }
  EXPECT_EQ(face_of(pl, 0), "Source Sans 3");
  EXPECT_NE(face_of(pl, heb).find("Hebrew"), std::string::npos);
  EXPECT_NE(face_of(pl, arb).find("Arabic"), std::string::npos);
  // Within the Hebrew word, logical order runs right to left on the line.
  EXPECT_EQ(line.visual[heb].rtl, 1);
  EXPECT_GT(line.visual[heb].x, line.visual[heb + 1].x);
  EXPECT_GT(line.visual[heb + 1].x, line.visual[heb + 3].x);
  // Latin words stay in order, left of and right of the right-to-left words.
  EXPECT_LT(line.visual[0].x, line.visual[heb + 3].x);
  size_t three = pl.items.size() - 5;
  EXPECT_GT(line.visual[three].x, line.visual[arb].x);
  // The visual entries tile the line without overlap.
  std::vector<std::pair<float, float>> spans;
  for (const auto& e : line.visual) spans.push_back({e.x, e.x + e.width});
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_NEAR(spans[i].first, spans[i - 1].second, 0.01);
}

TEST(LayoutLines, RightToLeftParagraphStartsAtTheRight) {
  doc::CharProps f = run_format("Noto Sans Hebrew", 12);
  auto p = make_para("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", f);
  p.props.bidi = true;
  auto pl = lay(p, 300);
  ASSERT_EQ(pl.lines.size(), 1u);
  const auto& line = pl.lines[0];
  // The first letter stands at the right end; right alignment of a right-to-left paragraph.
  float right_end = line.visual[0].x + line.visual[0].width;
  EXPECT_NEAR(right_end, 300, 0.01);
  auto caret = pl.caret_x_on_line(0, 0);
  ASSERT_TRUE(caret);
  EXPECT_NEAR(*caret, right_end, 0.01);
}

TEST(LayoutLines, ThaiWithoutSpacesBreaksBetweenWords) {
  doc::CharProps f = run_format("Noto Sans Thai", 12);
  // "Thai language" twice, with no spaces; the dictionary gives word breaks.
  std::string text = "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22";
  auto p = make_para(text, f);
  auto whole = lay(p, 1000);
  ASSERT_EQ(whole.lines.size(), 1u);
  expect_drawn(whole);
  // Half the width: the line breaks at a word boundary, never inside a cluster.
  float w = whole.max_line_width;
  auto pl = lay(p, w * 0.6f);
  ASSERT_GE(pl.lines.size(), 2u);
  uint32_t cut = pl.lines[0].end_offset;
  EXPECT_EQ(cut, text.find("\u0E44\u0E17\u0E22") + 9);  // after the first "ไทย"
  for (uint64_t c : pl.continuation_offsets) EXPECT_NE(c, cut);
}

TEST(LayoutLines, ChineseWrapsBetweenIdeographsButNotBeforeClosingPunctuation) {
  doc::CharProps f = run_format("Noto Sans CJK SC", 10);
  // Ten ideographs then U+3002 (full stop), then more.
  std::string text;
  for (int i = 0; i < 10; ++i) text += "\u4E2D";
  text += "\u3002\u6587\u5B57";
  auto p = make_para(text, f);
  auto whole = lay(p, 1000);
  expect_drawn(whole);
  float ideograph = whole.items[0].width;
  EXPECT_NEAR(ideograph, 10, 0.01);  // full-width: one em
  // Room for exactly ten ideographs: the full stop may not start a line, so the tenth moves down.
  auto pl = lay(p, 10 * ideograph + 0.005f);
  ASSERT_GE(pl.lines.size(), 2u);
  EXPECT_EQ(pl.lines[0].end_offset, 27u);
  EXPECT_EQ(p.text.substr(pl.lines[1].start_offset, 3), "\u4E2D");
}

TEST(LayoutLines, JapaneseKinsokuOffBreaksAnywhereBetweenIdeographs) {
  doc::CharProps f = run_format("BIZ UDPGothic", 10);
  std::string text = "\u65E5\u672C\u8A9E\u3067\u3059\u3002";
  auto p = make_para(text, f);
  p.props.kinsoku = false;
  auto pl = lay(p, 1000);
  expect_drawn(pl);
  for (size_t i = 0; i + 2 < pl.items.size(); ++i) EXPECT_TRUE(pl.items[i].break_after) << i;
}

TEST(LayoutLines, ListLabelWithTabAndHangingIndent) {
  auto p = make_para("Item text");
  ListLabel label;
  label.text = "1.";
  label.props = doc::CharFormat::from_props(run_format());
  label.indent = 36;
  label.hanging = 18;
  label.suffix = 0;
  auto pl = lay(p, 400, nullptr, label);
  ASSERT_TRUE(pl.label);
  EXPECT_FLOAT_EQ(pl.props.indentLeft, 36);
  EXPECT_FLOAT_EQ(pl.props.indentFirst, -18);
  EXPECT_NEAR(pl.label->x, 18, 0.01);
  EXPECT_NEAR(pl.label->width, face_width("Source Sans 3", 10, "1."), 0.01);
  // The tab after the label goes to the hanging position (the left indent).
  EXPECT_NEAR(pl.lines[0].item_xs[0], 36, 0.01);
  EXPECT_GT(pl.label->glyph_end, pl.label->glyph_start);
}

TEST(LayoutLines, JustifiedLineFillsTheWidthExceptTheLast) {
  auto p = make_para("aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll");
  p.props.align = doc::Align::justify;
  float width = face_width("Source Sans 3", 10, "aaa bbb ccc ddd eee") + 5;
  auto pl = lay(p, width);
  ASSERT_GE(pl.lines.size(), 2u);
  for (size_t l = 0; l + 1 < pl.lines.size(); ++l) {
    const auto& line = pl.lines[l];
    size_t last = line.end_item - 1;
    while (pl.items[last].kind == LayoutItemKind::space) --last;
    float end = line.item_xs[last - line.first_item] + pl.items[last].width;
    EXPECT_NEAR(end, width, 0.01) << "line " << l << " of " << pl.lines.size() << ": " << line_text(p, pl, l);
  }
  // The last line keeps its natural widths.
  const auto& lastline = pl.lines.back();
  float natural = 0;
  for (uint32_t i = lastline.first_item; i < lastline.end_item; ++i) natural += pl.items[i].width;
  EXPECT_NEAR(lastline.item_xs.back(), natural, 0.01);
}

TEST(LayoutLines, CentredAndRightAlignedLines) {
  for (auto [align, factor] : {std::pair{doc::Align::center, 0.5f}, std::pair{doc::Align::right, 1.0f}}) {
    auto p = make_para("short");
    p.props.align = align;
    auto pl = lay(p, 200);
    float w = face_width("Source Sans 3", 10, "short");
    EXPECT_NEAR(pl.lines[0].item_xs[0], (200 - w) * factor, 0.01);
  }
}

TEST(LayoutLines, SoftHyphenBreaksWithAHyphen) {
  std::string text = "co\u00ADop";
  auto p = make_para(text);
  float w = face_width("Source Sans 3", 10, "co-");
  auto pl = lay(p, w + 1);
  ASSERT_EQ(pl.lines.size(), 2u);
  EXPECT_EQ(pl.lines[0].end_offset, 4u);
  ASSERT_TRUE(pl.lines[0].hyphen);
  EXPECT_NEAR(pl.lines[0].hyphen->advance, face_width("Source Sans 3", 10, "-"), 0.01);
  EXPECT_NE(pl.lines[0].hyphen->glyph, 0u);
  // The soft hyphen item draws nothing and takes no width.
  EXPECT_EQ(pl.items[2].kind, LayoutItemKind::ignored);
  EXPECT_EQ(pl.items[2].width, 0);
  // Laid out wide, no hyphen shows.
  auto wide = lay(p, 1000);
  EXPECT_FALSE(wide.lines[0].hyphen);
}

TEST(LayoutLines, WebAddressBreaksOnlyWhereAllowed) {
  std::string url = "http://example.org/path/to/page?query=value";
  auto p = make_para("see " + url);
  auto pl = lay(p, face_width("Source Sans 3", 10, "see http://exa"));
  // The address is one unbreakable stretch after the space: it starts the second line.
  ASSERT_GE(pl.lines.size(), 2u);
  EXPECT_EQ(pl.lines[0].end_offset, 4u);
}

TEST(LayoutLines, LongWordBreaksAtTheWidthWhenNothingElseFits) {
  std::string word(50000, 'x');
  auto p = make_para(word);
  float xw = face_width("Source Sans 3", 10, "x");
  auto pl = lay(p, 100 * xw + 0.005f);
  ASSERT_EQ(pl.lines.size(), 500u);
  for (const auto& line : pl.lines) EXPECT_EQ(line.end_item - line.first_item, 100u);
  EXPECT_TRUE(pl.continuation_offsets.empty());
}

TEST(LayoutLines, TabsAndBreakItems) {
  auto p = make_para("a\tb\nc");
  auto d = make_doc({});
  auto pl = lay(p, 400, &d);
  ASSERT_EQ(pl.lines.size(), 2u);
  EXPECT_EQ(pl.items[1].kind, LayoutItemKind::tab);
  EXPECT_EQ(pl.items[3].kind, LayoutItemKind::lineBreak);
  EXPECT_EQ(pl.lines[0].end_kind, LineEnd::lineBreak);
  // The built-in default tab interval is 36 points.
  EXPECT_NEAR(pl.lines[0].item_xs[2], 36, 0.01);
  // A paragraph ending in a break gets one more empty line.
  auto q = make_para("a\n");
  auto ql = lay(q, 400);
  ASSERT_EQ(ql.lines.size(), 2u);
  EXPECT_EQ(ql.lines[1].first_item, ql.lines[1].end_item);
}

TEST(LayoutLines, SymbolFontDrawsItsOwnCharacters) {
  // "a" in the Symbol font is a Greek alpha; the database finds a face that draws it.
  doc::CharProps f = run_format("Symbol", 10);
  auto p = make_para("abg", f);
  auto pl = lay(p, 400);
  ASSERT_EQ(pl.items.size(), 3u);
  expect_drawn(pl);
  auto alpha_face = pl.fonts[pl.items[0].font].face;
  EXPECT_EQ(pl.glyphs[pl.items[0].glyph_start].glyph, alpha_face->glyph_index(0x3B1));
}

TEST(LayoutLines, RubyWidensItsBaseAndRaisesTheLine) {
  auto p = make_para("A");
  doc::object::Ruby ruby;
  ruby.base = "\u6F22";
  ruby.ruby = "\u304B\u3093";
  ruby.align = doc::RubyAlign::center;
  ruby.props.font = "Noto Sans CJK SC";
  doc::CharProps f = run_format("Noto Sans CJK SC", 10);
  ASSERT_TRUE(p.insert_object(1, doc::InlineObject(ruby), doc::Shared<doc::CharProps>(f)).has_value());
  auto pl = lay(p, 400);
  ASSERT_EQ(pl.rubies.size(), 1u);
  const auto& rec = pl.rubies[0];
  const auto& base = pl.items[rec.base_first];
  // Ruby at half size: two kana of 5 pt under a 10 pt ideograph: the base keeps its width.
  EXPECT_NEAR(base.width, 10, 0.01);
  EXPECT_NEAR(rec.ruby_width, 10, 0.01);
  EXPECT_NEAR(rec.raise, 10, 0.01);
  EXPECT_GT(base.ascent, 10);
  EXPECT_GE(pl.lines[0].ascent, base.ascent);
  EXPECT_EQ(rec.glyph_end - rec.glyph_start, 2u);
}

TEST(LayoutLines, EmptyParagraphHasOneLineFromItsMark) {
  auto p = make_para("");
  auto pl = lay(p, 400);
  EXPECT_TRUE(pl.items.empty());
  ASSERT_EQ(pl.lines.size(), 1u);
  EXPECT_GT(pl.lines[0].height, 0);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutGrid, SectionGridResolution) {
  auto d = make_doc({});
  doc::Style normal = *d.styles->get("Normal");
  normal.chr.size = 10.5f;
  d.styles_mut().set_style(normal);
  struct Case {
    doc::DocGridType type;
    float pitch;
    int32_t space;
    bool char_grid;
    float line_pitch;
    float char_pitch;
  };
  const Case cases[] = {
      {doc::DocGridType::lines, 0, 0, false, 1, 0},
      {doc::DocGridType::lines, std::numeric_limits<float>::infinity(), 0, false, 18, 0},
      {doc::DocGridType::linesAndChars, 18, 4096, true, 18, 11.5f},
      {doc::DocGridType::snapToChars, 18, 1000000000, true, 18, 1584},
  };
  for (const auto& c : cases) {
    doc::SectionProps s;
    s.docGrid = doc::DocGrid{c.type, c.pitch, c.space};
    auto g = layout_doc_grid(d, s);
    EXPECT_TRUE(g.on);
    EXPECT_EQ(g.char_grid, c.char_grid);
    EXPECT_FLOAT_EQ(g.line_pitch, c.line_pitch);
    EXPECT_FLOAT_EQ(g.base_font_size, 10.5f);
    if (c.char_grid) EXPECT_FLOAT_EQ(g.char_pitch, c.char_pitch);
    EXPECT_EQ(g.snap_chars, c.type == doc::DocGridType::snapToChars);
  }
  EXPECT_FALSE(layout_doc_grid(d, doc::SectionProps{}).on);
}

ParaLayout lay_grid(const doc::Paragraph& p, const DocGrid& grid) {
  LineBuildParams params;
  params.width = 400;
  params.grid = grid;
  return layout_para_lines(p, params, test_db());
}

TEST(LayoutGrid, EastAsianItemsTakeWholeCellsAndLinesSnapToThePitch) {
  DocGrid grid;
  grid.type = 2;
  grid.on = true;
  grid.line_pitch = 18;
  grid.char_grid = true;
  grid.char_pitch = 10.5f;
  grid.base_font_size = 10.5f;
  for (auto [size, cells] : {std::pair{10.5f, 1}, std::pair{21.0f, 2}, std::pair{12.0f, 1}}) {
    auto p = make_para("\u4E2D", run_format("Noto Sans CJK SC", size));
    auto pl = lay_grid(p, grid);
    EXPECT_NEAR(pl.items[0].width, 10.5f * cells, 0.001) << size;
    // The glyph sits centred in its cells.
    EXPECT_NEAR(pl.glyphs[pl.items[0].glyph_start].x, (10.5f * cells - size) / 2, 0.01) << size;
  }
  // Latin letters: whole cells only when the grid snaps to characters.
  auto latin = make_para("w", run_format("Source Sans 3", 30));
  float natural = lay(latin, 400).items[0].width;
  EXPECT_NEAR(lay_grid(latin, grid).items[0].width, natural, 0.001);
  grid.snap_chars = true;
  grid.type = 3;
  EXPECT_NEAR(lay_grid(latin, grid).items[0].width, 10.5f * std::ceil(natural / 10.5f - 0.01f), 0.001);
  // Type 3 snaps line heights to the line pitch; type 2 does not.
  auto tall = lay_grid(make_para("x", run_format("Source Sans 3", 20)), grid);
  // Two pitches (the natural height is above one), times the Normal style's 1.15.
  EXPECT_NEAR(tall.lines[0].height, 36 * tall.props.lineSpacing.value, 0.001);
  grid.type = 2;
  auto free_height = lay_grid(make_para("x", run_format("Source Sans 3", 20)), grid);
  EXPECT_GT(std::abs(free_height.lines[0].height - 36 * tall.props.lineSpacing.value), 0.5);
}

TEST(LayoutGrid, AutomaticSpacingBetweenEastAsianAndLatin) {
  doc::CharProps f = run_format("Noto Sans CJK SC", 10);
  struct Case {
    std::string text;
    bool de, dn;
    size_t widened;  // item index, or SIZE_MAX for none
  };
  const Case cases[] = {
      {"\u4E2D\u6587abc", true, true, 1},
      {"\u4E2D\u6587abc", false, false, SIZE_MAX},
      {"abc\u4E2D\u6587", true, false, 2},
      {"\u4E2D3", false, true, 0},
      {"\u4E2D3", true, false, SIZE_MAX},
      {"\u4E2D\u00ADa", true, false, 0},   // a zero-width ignored item does not stop it
      {"\u4E2D\ta", true, false, SIZE_MAX},  // a tab does
  };
  for (const auto& c : cases) {
    auto p = make_para(c.text, f);
    p.props.autoSpaceDE = c.de;
    p.props.autoSpaceDN = c.dn;
    auto pl = lay(p, 400);
    if (c.widened == SIZE_MAX) {
      EXPECT_TRUE(pl.auto_space.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(pl.auto_space.size(), 1u) << c.text;
    EXPECT_EQ(pl.auto_space[0].first, c.widened) << c.text;
    const auto& font = pl.fonts[pl.items[c.widened].font];
    bool to_latin = c.text.rfind("abc", 0) != 0;
    double r = std::min(font.face->average_width(), font.face->units_per_em()) / font.face->units_per_em();
    float expected = to_latin ? 0.25f * font.size : float(0.5 * r * font.size);
    EXPECT_NEAR(pl.auto_space[0].second, expected, 0.001) << c.text;
  }
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutRunStyles, DrawingSizesAndBaselineShifts) {
  struct Case {
    float size;
    doc::VertAlign valign;
    bool small_caps;
    std::string text;
    float drawing;  // size of the first item's font
    float shift;
  };
  const Case cases[] = {
      {12, doc::VertAlign::superscript, false, "x", 8, 3.96f},
      {12, doc::VertAlign::baseline, true, "a", 9.5f, 0},
      {12, doc::VertAlign::baseline, true, "A", 12, 0},
      {10, doc::VertAlign::subscript, true, "a", 5, -1.4f},
  };
  for (const auto& c : cases) {
    auto f = run_format("Source Sans 3", c.size);
    f.vertAlign = c.valign;
    f.smallCaps = c.small_caps;
    auto pl = lay(make_para(c.text, f), 400);
    const auto& font = pl.fonts[pl.items[0].font];
    EXPECT_FLOAT_EQ(font.size, c.drawing) << c.size << c.text;
    EXPECT_NEAR(font.baseline_shift, c.shift, 0.001) << c.size << c.text;
    EXPECT_EQ(font.lowered, c.small_caps && c.text == "a");
  }
  // A superscript keeps its run's line height and raises the line's ascent by its shift.
  auto plain = lay(make_para("x", run_format("Source Sans 3", 12)), 400);
  auto sup_f = run_format("Source Sans 3", 12);
  sup_f.vertAlign = doc::VertAlign::superscript;
  auto sup = lay(make_para("x", sup_f), 400);
  EXPECT_NEAR(sup.lines[0].ascent, plain.lines[0].ascent + 3.96f, 0.01);
  EXPECT_NEAR(sup.lines[0].descent, plain.lines[0].descent, 0.01);
}

TEST(LayoutRunStyles, SmallCapitalsDrawLowercaseAsCapitals) {
  auto f = run_format("Source Sans 3", 12);
  f.smallCaps = true;
  auto pl = lay(make_para("aB", f), 400);
  auto caps = lay(make_para("AB", run_format("Source Sans 3", 12)), 400);
  ASSERT_EQ(pl.items.size(), 2u);
  EXPECT_EQ(pl.glyphs[pl.items[0].glyph_start].glyph, caps.glyphs[caps.items[0].glyph_start].glyph);
  EXPECT_NE(pl.items[0].font, pl.items[1].font);
  EXPECT_NEAR(pl.items[0].width, caps.items[0].width * 9.5f / 12, 0.01);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

ListLabel bullet_label(std::string text, std::string font, std::optional<uint8_t> level) {
  ListLabel l;
  l.text = std::move(text);
  l.props = doc::CharFormat::from_props(run_format(std::move(font), 10));
  l.bullet = true;
  l.level = level;
  l.indent = 36;
  l.hanging = 18;
  return l;
}

TEST(LayoutLabels, BulletsNoFaceDrawsBecomePlainBulletsByLevel) {
  auto p = make_para("item");
  struct Case {
    std::string text, font;
    std::optional<uint8_t> level;
    std::string drawn;
  };
  const std::vector<Case> cases = {
      // A symbol font whose table maps slot 0xB7: kept.
      {"\uF0B7", "Symbol", 0, "\uF0B7"},
      // A private-use bullet in a font that is not installed and has no table: by level.
      {"\uF0A7", "No Such Dingbats", 0, "\u2022"},
      {"\uF0A7", "No Such Dingbats", 1, "\u25CB"},
      {"\uF0A7", "No Such Dingbats", 2, "\u25AA"},
      {"\uF0A7", "No Such Dingbats", 3, "\u2022"},
      {"\uF0A7", "No Such Dingbats", std::nullopt, "\u2022"},
      // Ordinary bullets are never replaced.
      {"\u2013", "No Such Dingbats", 1, "\u2013"},
  };
  for (const auto& c : cases) {
    auto pl = lay(p, 400, nullptr, bullet_label(c.text, c.font, c.level));
    ASSERT_TRUE(pl.label);
    EXPECT_EQ(pl.label->text, c.drawn) << c.font;
    EXPECT_GT(pl.label->width, 0);
  }
}

TEST(LayoutLabels, LabelRunsFollowFontsAndAddUpToItsWidth) {
  auto p = make_para("item");
  ListLabel l;
  l.text = "1.\u4E2D";  // a Latin part and an ideograph from a fallback face
  l.props = doc::CharFormat::from_props(run_format("Source Sans 3", 10));
  auto pl = lay(p, 400, nullptr, l);
  ASSERT_TRUE(pl.label);
  ASSERT_EQ(pl.label->runs.size(), 2u);
  EXPECT_EQ(pl.label->runs[0].text, "1.");
  EXPECT_EQ(pl.label->runs[1].text, "\u4E2D");
  EXPECT_NEAR(pl.label->width, face_width("Source Sans 3", 10, "1.") + 10, 0.01);
  EXPECT_EQ(pl.label->glyph_end - pl.label->glyph_start, 3u);
  // A page break alone gets no label; with text it does.
  EXPECT_FALSE(lay(make_para("\f"), 400, nullptr, l).label);
  EXPECT_TRUE(lay(make_para("a\f"), 400, nullptr, l).label);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutLines, RightCentreAndDecimalTabStops) {
  auto d = make_doc({});
  struct Case {
    doc::TabAlign align;
    std::string after;
    float expected_start;  // x where the text after the tab starts
  };
  float w12 = face_width("Source Sans 3", 10, "12");
  float w125 = face_width("Source Sans 3", 10, "12.5");
  const Case cases[] = {
      {doc::TabAlign::right, "12.5", 200 - w125},
      {doc::TabAlign::center, "12.5", 200 - w125 / 2},
      {doc::TabAlign::decimal, "12.5", 200 - w12},
      {doc::TabAlign::decimal, "125", 200 - face_width("Source Sans 3", 10, "125")},
  };
  for (const auto& c : cases) {
    auto p = make_para("a\t" + c.after);
    p.props.tabs = std::vector<doc::TabStop>{{200, c.align, doc::TabLeader::none}};
    auto pl = lay(p, 400, &d);
    EXPECT_NEAR(pl.lines[0].item_xs[2], c.expected_start, 0.02) << int(c.align) << " " << c.after;
  }
}

TEST(LayoutLines, FieldsShowTheirResultOrTheirCode) {
  auto p = make_para("Page ");
  doc::object::Field field;
  field.instr = " PAGE  ";
  field.result = "12";
  ASSERT_TRUE(p.insert_object(5, doc::InlineObject(field), p.runs[0].props).has_value());
  auto pl = lay(p, 400);
  ASSERT_EQ(pl.items.size(), 6u);
  const auto& item = pl.items.back();
  EXPECT_EQ(item.kind, LayoutItemKind::text);
  EXPECT_EQ(item.start, 5u);
  EXPECT_EQ(item.end, 8u);
  EXPECT_NEAR(item.width, face_width("Source Sans 3", 10, "12"), 0.01);
  EXPECT_TRUE(pl.page_dependent_fields);
  EXPECT_TRUE(para_has_page_field(p));
  EXPECT_FALSE(para_has_page_count_field(p));
  LineBuildParams params;
  params.width = 400;
  params.options.show_field_codes = true;
  auto codes = layout_para_lines(p, params, test_db());
  EXPECT_NEAR(codes.items.back().width, face_width("Source Sans 3", 10, "{ PAGE }"), 0.01);
  const auto& shaded = *codes.run_styles[codes.fonts[codes.items.back().font].run_style];
  ASSERT_TRUE(shaded.shading);
  EXPECT_EQ(*shaded.shading, (doc::Rgb{0xD9, 0xD9, 0xD9}));
  // An empty result is an ignored item at the field's place.
  p.objects[0].get<doc::object::Field>()->result.clear();
  auto empty = lay(p, 400);
  EXPECT_EQ(empty.items.back().kind, LayoutItemKind::ignored);
  EXPECT_EQ(empty.items.back().width, 0);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutLines, DropCapSpansItsLinesAndReservesItsWidth) {
  auto p = make_para("Once upon a time there was a paragraph long enough to wrap over several lines of text.",
                     run_format("Source Sans 3", 12));
  p.props.dropCap = 3;
  p.props.dropCapDistance = 4;
  auto pl = lay(p, 150);
  ASSERT_TRUE(pl.drop_cap.present);
  EXPECT_EQ(pl.drop_cap.items, 1u);
  EXPECT_EQ(pl.drop_cap.lines, 3);
  const auto& font = pl.fonts[pl.items[0].font];
  EXPECT_NEAR(font.size, (14.4f * 2 + 8.4f) / 0.7f, 0.01);  // 53.14 pt
  EXPECT_EQ(pl.items[0].width, 0);
  EXPECT_NEAR(pl.drop_cap.reserved, pl.drop_cap_width + 4, 0.001);
  ASSERT_GE(pl.lines.size(), 4u);
  for (size_t l = 0; l < 3; ++l) EXPECT_NEAR(pl.lines[l].left, pl.drop_cap.reserved, 0.001) << l;
  EXPECT_NEAR(pl.lines[3].left, 0, 0.001);
  // No drop cap for a paragraph of one character or one starting with a space.
  auto one = make_para("O");
  one.props.dropCap = 3;
  EXPECT_FALSE(lay(one, 150).drop_cap.present);
  auto space = make_para(" Once");
  space.props.dropCap = 3;
  EXPECT_FALSE(lay(space, 150).drop_cap.present);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutLines, IndentsAndWrapExclusions) {
  auto p = make_para("word word word word word word word word word word word word");
  p.props.indentLeft = 20;
  p.props.indentFirst = 15;
  p.props.indentRight = 10;
  auto pl = lay(p, 200);
  ASSERT_GE(pl.lines.size(), 2u);
  EXPECT_NEAR(pl.lines[0].left, 35, 0.001);
  EXPECT_NEAR(pl.lines[0].item_xs[0], 35, 0.001);
  EXPECT_NEAR(pl.lines[1].left, 20, 0.001);
  EXPECT_NEAR(pl.lines[1].right, 190, 0.001);
  // A square-wrapped float at the left of the first lines: they start right of it; a
  // top-and-bottom float pushes the line below it.
  LineBuildParams params;
  params.width = 300;
  params.exclusions.push_back(WrapArea{0, 100, 0, 30, false, 0, 0, false});
  auto wrapped = layout_para_lines(make_para("word word word word word word word word word word"), params, test_db());
  EXPECT_NEAR(wrapped.lines[0].left, 100, 0.001);
  params.exclusions = {WrapArea{0, 300, 0, 50, true, 0, 0, false}};
  auto below = layout_para_lines(make_para("word"), params, test_db());
  EXPECT_NEAR(below.lines[0].top, 50, 0.001);
  // A gap narrower than 18 points carries no text: the line moves below the float.
  params.exclusions = {WrapArea{10, 300, 0, 40, false, 0, 0, false}};
  auto narrow = layout_para_lines(make_para("word"), params, test_db());
  EXPECT_NEAR(narrow.lines[0].top, 40, 0.001);
}

}  // namespace
}  // namespace penloom::layout

#include <penloom/doc/form_fields.hpp>
#include <penloom/layout/equation_object.hpp>

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutLines, EquationsSitInLinesAsBoxes) {
  auto p = make_para("x ");
  doc::object::Equation eq;
  eq.linear = "a/b";
  ASSERT_TRUE(p.insert_object(2, doc::InlineObject(eq), p.runs[0].props).has_value());
  auto pl = lay(p, 400);
  ASSERT_EQ(pl.equations.size(), 1u);
  const auto& item = pl.items.back();
  EXPECT_EQ(item.kind, LayoutItemKind::object);
  EXPECT_NEAR(item.width, pl.equations[0].box->width, 0.001);
  EXPECT_GT(item.width, 0);
  // A fraction stands taller than the text: the line grows to hold it.
  EXPECT_GE(pl.lines[0].ascent, pl.equations[0].box->ascent - 0.001);
  EXPECT_GE(item.ascent, pl.fonts[item.font].ascent);
  EXPECT_TRUE(pl.display_equations.empty());
  // The same box comes from the equation entry with the run's style and the line's width.
  EquationRunStyle style;
  style.fontFamily = "Source Sans 3";
  style.fontSize = 10;
  uint32_t counter = 0;
  auto direct = layout_equation_object(test_db(), eq, style, 400, loom::math::MathProps{}, counter);
  EXPECT_NEAR(direct.width, item.width, 0.001);
}

TEST(LayoutLines, NumberedEquationRowsAdvanceTheRunningNumberAndTheKey) {
  auto p = make_para("");
  doc::object::Equation eq;
  eq.display = true;
  loom::math::MEqArr arr;
  for (const char* row : {"a=b#", "c=d#", "e=f#"}) {
    loom::math::MRun run;
    run.text = row;
    arr.rows.push_back({loom::math::MNode(run)});
  }
  eq.math.nodes = {loom::math::MNode(arr)};
  ASSERT_TRUE(p.insert_object(0, doc::InlineObject(eq), doc::Shared<doc::CharProps>(run_format())).has_value());
  LineBuildParams params;
  params.width = 400;
  params.equation_number = 4;
  auto pl = layout_para_lines(p, params, test_db());
  EXPECT_EQ(pl.equation_number_end, 7u);
  ASSERT_EQ(pl.display_equations.size(), 1u);
  // The running number is part of the key of a paragraph with equations, and only of those.
  auto k4 = layout_para_cache_key(p, params);
  params.equation_number = 5;
  EXPECT_NE(layout_para_cache_key(p, params), k4);
  auto plain = make_para("no equations");
  auto a = layout_para_cache_key(plain, params);
  params.equation_number = 9;
  EXPECT_EQ(layout_para_cache_key(plain, params), a);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutLines, FormFieldsAndLinkedReferences) {
  auto p = make_para("box ");
  doc::object::Field check;
  check.instr = "FORMCHECKBOX";
  check.form = "<w:ffData><w:checkBox><w:size w:val=\"24\"/><w:default w:val=\"1\"/></w:checkBox></w:ffData>";
  ASSERT_TRUE(p.insert_object(4, doc::InlineObject(check), p.runs[0].props).has_value());
  auto pl = lay(p, 400);
  ASSERT_EQ(pl.check_boxes.size(), 1u);
  const auto& box = pl.items.back();
  EXPECT_EQ(box.kind, LayoutItemKind::object);
  if (auto form = doc::parse_legacy_form_field(check.form); form && std::get<doc::form::CheckBox>(*form).size) {
    float k = *std::get<doc::form::CheckBox>(*form).size / 10;
    const auto& f = pl.fonts[box.font];
    EXPECT_NEAR(box.width, k * (f.ascent + f.descent), 0.01);
  }
  struct Case {
    std::string instr;
    std::optional<std::string> target;
  };
  const std::vector<Case> cases = {
      {"PAGEREF Intro \\h", "#Intro"}, {"ref  Intro \\h \\p", "#Intro"}, {"PAGEREF Intro", std::nullopt},
      {"HYPERLINK Intro \\h", std::nullopt}, {"REF", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(field_ref_link_target(c.instr), c.target) << c.instr;
  auto plain = loom::Arc<EffectiveCharProps>::make(doc::CharFormat::from_props(run_format()));
  EXPECT_TRUE(ptr_eq(layout_field_link_style(plain, "PAGEREF B"), plain));
  auto linked = layout_field_link_style(plain, "PAGEREF B \\h");
  EXPECT_FALSE(ptr_eq(linked, plain));
  EXPECT_EQ(linked->link, "#B");
  EXPECT_FALSE(plain->link);
  auto with_link = doc::CharFormat::from_props(run_format());
  with_link.link = "https://example.org";
  auto kept = loom::Arc<EffectiveCharProps>::make(with_link);
  EXPECT_TRUE(ptr_eq(layout_field_link_style(kept, "PAGEREF B \\h"), kept));
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutLines, HyphenationPointsFromSoftHyphensAndTheHyphenator) {
  // A stand-in hyphenator: every word may split after its second character.
  std::vector<std::u32string> asked;
  Hyphenator after_two = [&](std::u32string_view word, const HyphenationOptions& o, const std::optional<std::string>&) {
    asked.emplace_back(word);
    EXPECT_EQ(o.min_word, 5u);
    return std::vector<uint32_t>{2};
  };
  auto points_of = [&](std::string text, bool on, bool caps, bool suppress = false) {
    asked.clear();
    auto p = make_para(text);
    p.props.suppressHyphens = suppress;
    LineBuildParams params;
    params.width = 400;
    params.auto_hyphenation = on;
    params.hyphenate_caps = caps;
    params.hyphenator = after_two;
    auto pl = layout_para_lines(p, params, test_db());
    std::vector<uint32_t> ends;
    for (uint32_t k : pl.hyphen_points) ends.push_back(pl.items[k].end);
    return ends;
  };
  // Soft hyphens count whether or not hyphenation is on.
  EXPECT_EQ(points_of("co\u00ADoperate", false, true), (std::vector<uint32_t>{4}));
  EXPECT_TRUE(asked.empty());
  // Words of five or more characters go to the hyphenator; "don't" is one word; "Cat" is not asked.
  EXPECT_EQ(points_of("Cat Hyphenation don't", true, true), (std::vector<uint32_t>{6, 18}));
  EXPECT_EQ(asked, (std::vector<std::u32string>{U"Hyphenation", U"don't"}));
  // Capitals only when the document allows them; never with hyphens suppressed; never Hebrew.
  EXPECT_TRUE(points_of("NATIONAL", true, false).empty());
  EXPECT_EQ(points_of("NATIONAL", true, true), (std::vector<uint32_t>{2}));
  EXPECT_TRUE(points_of("national", true, true, true).empty());
  EXPECT_TRUE(points_of("\u05E9\u05DC\u05D5\u05DD\u05D9\u05DD", true, true).empty());
  EXPECT_TRUE(word_is_all_capitals(U"ABBA-1"));
  EXPECT_FALSE(word_is_all_capitals(U"Abba"));
  // A hyphenated break shows a hyphen and keeps the line within its width.
  auto p = make_para("Hyphenation");
  LineBuildParams params;
  params.width = face_width("Source Sans 3", 10, "Hy-") + 1;
  params.auto_hyphenation = true;
  params.hyphenator = after_two;
  auto pl = layout_para_lines(p, params, test_db());
  ASSERT_GE(pl.lines.size(), 2u);
  EXPECT_EQ(pl.lines[0].end_offset, 2u);
  EXPECT_TRUE(pl.lines[0].hyphen);
}

}  // namespace
}  // namespace penloom::layout
