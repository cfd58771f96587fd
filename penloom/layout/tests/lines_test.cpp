// Line tables of small paragraphs: breaks, widths and glyph positions.

#include <gtest/gtest.h>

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
