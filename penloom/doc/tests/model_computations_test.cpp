// Small model computations: notes, stories, soft bands, table rows, lines, symbols, borders.

#include <gtest/gtest.h>

#include "penloom/doc/model_computations.hpp"

namespace penloom::doc {
namespace {

std::map<uint32_t, Part> some_parts() {
  std::map<uint32_t, Part> parts;
  for (auto [id, kind] : std::initializer_list<std::pair<uint32_t, PartKind>>{
           {2, PartKind::footnote}, {5, PartKind::header}, {7, PartKind::endnote}, {9, PartKind::footnote}})
    parts[id].kind = kind;
  return parts;
}

TEST(DocModelComputations, NotesAndStories) {
  auto parts = some_parts();
  std::set<uint32_t> ids{100};
  note_part_ids(parts, true, false, ids);
  EXPECT_EQ(ids, (std::set<uint32_t>{2, 9, 100}));
  note_part_ids(parts, false, true, ids);
  EXPECT_EQ(ids, (std::set<uint32_t>{2, 7, 9, 100}));

  std::vector<std::pair<uint32_t, uint32_t>> out;
  const uint32_t five[] = {4, 8, 15, 16, 23};
  number_note_parts(five, 1, 3, out);
  EXPECT_EQ(out, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 1}, {8, 2}, {15, 3}}));
  out.clear();
  number_note_parts(std::span(five, 2), 1, 9, out);
  EXPECT_EQ(out, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 1}, {8, 2}}));
  out.clear();
  number_note_parts(five, UINT32_MAX, UINT32_MAX, out);  // the last number does not wrap around
  EXPECT_EQ(out, (std::vector<std::pair<uint32_t, uint32_t>>{{4, UINT32_MAX}}));

  EXPECT_EQ(story_list(StoryRef::body(), parts),
            (std::vector<StoryRef>{StoryRef::body(), StoryRef::part(2), StoryRef::part(5), StoryRef::part(7),
                                   StoryRef::part(9)}));
  EXPECT_EQ(story_list(std::nullopt, {}), std::vector<StoryRef>{});
}

TEST(DocModelComputations, SoftBandLayersRampLinearly) {
  auto layers = soft_band_layers(10, 6, 3, 1, 1, 4);
  ASSERT_EQ(layers.size(), 3u);
  const float pos[] = {9, 7, 5}, op[] = {1.0f / 3, 0.5f, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(layers[i].first, pos[i]);
    EXPECT_FLOAT_EQ(layers[i].second, op[i]);
  }
  // Together the first i layers reach c·i/n.
  auto half = soft_band_layers(0, 1, 4, 0.5f, 1, 5);
  float clear = 1;
  for (int i = 0; i < 4; ++i) {
    clear *= 1 - half[i].second;
    EXPECT_NEAR(1 - clear, 0.5 * (i + 1) / 4, 1e-6);
  }
  // A divisor of 0 or below gives 1; opacities stay within [0, 1].
  EXPECT_EQ(soft_band_layers(0, 1, 2, 2, 2, 3)[0].second, 1);
  for (auto [p, o] : soft_band_layers(0, 1, 3, -1, 0, 4)) EXPECT_TRUE(o >= 0 && o <= 1);
  EXPECT_TRUE(soft_band_layers(0, 1, 0, 1, 1, 4).empty());
}

TEST(DocModelComputations, TableRows) {
  auto rows = new_table_rows(3, 5, 4, 72);
  ASSERT_EQ(rows.size(), 2u);
  for (const Row& r : rows) {
    EXPECT_EQ(r.props, RowProps{});
    ASSERT_EQ(r.cells.size(), 4u);
    for (const Cell& c : r.cells) {
      EXPECT_EQ(c.props.width, 72);
      ASSERT_EQ(c.blocks.size(), 1u);
      EXPECT_TRUE(c.blocks[0]->para()->text.empty());
    }
  }
  EXPECT_TRUE(new_table_rows(5, 5, 4, 72).empty());

  std::vector<Row> grid(2);
  grid[0].props.gridBefore = 1;
  for (uint32_t span : {2u, 0u, 70u, 1u}) {
    Cell c = Cell::create();
    c.props.span = span;
    grid[0].cells.push_back(c);
  }
  grid[1].props.gridBefore = 100;
  grid[1].cells.push_back(Cell::create());
  EXPECT_EQ(row_cell_start_columns(grid, 0, 2), (std::vector<std::vector<uint32_t>>{{1, 3, 4, 67}, {63}}));
  EXPECT_EQ(row_cell_start_columns(grid, 1, 9).size(), 1u);
}

// `levels` tables nested one in the other's single cell, the innermost holding `inner`.
Block nested_tables(Block inner, int levels) {
  Block b = std::move(inner);
  for (int i = 0; i < levels; ++i) {
    Table t = Table::new_grid(1, 1, 100);
    t.rows[0].cells[0].blocks.clear();
    t.rows[0].cells[0].blocks.push_back(share(std::move(b)));
    b = Block(std::move(t));
  }
  return b;
}

TEST(DocModelComputations, StyleUseWalk) {
  CharProps emphasis;
  emphasis.style = "Emph";
  Paragraph by_run = Paragraph::from_text("ab", CharProps{});
  by_run.runs.push_back(doc::Run{1, CharProps{}});
  by_run.runs[0].len = 1;
  by_run.runs[1].props = emphasis;
  Paragraph by_mark;
  by_mark.mark = emphasis;
  Paragraph by_para;
  by_para.props.style = "Emph";
  Paragraph plain = Paragraph::from_text("ab", CharProps{});
  plain.props.style = "Emphasis";  // a longer id is another style
  struct Case {
    const char* what;
    Block block;
    bool uses;
  };
  const Case cases[] = {
      {"run style", Block(by_run), true},
      {"mark style", Block(by_mark), true},
      {"paragraph style", Block(by_para), true},
      {"other style", Block(plain), false},
      {"paragraph in a table", nested_tables(Block(by_para), 1), true},
      {"paragraph at depth 16", nested_tables(Block(by_mark), 16), true},
      {"inside a table at depth 16", nested_tables(Block(by_mark), 17), false},
  };
  for (const Case& c : cases) EXPECT_EQ(block_uses_style(c.block, "Emph", 0), c.uses) << c.what;

  // The table's own style is not a use; the walk answers for the rows it is given.
  Table t = Table::new_grid(2, 2, 200);
  t.props.style = "Emph";
  EXPECT_FALSE(block_uses_style(Block(t), "Emph", 0));
  t.rows[1].cells[1].blocks.push_back(share(by_run));
  EXPECT_TRUE(table_uses_style_walk(t.rows, "Emph", 0));
  EXPECT_FALSE(table_uses_style_walk(std::span<const Row>(t.rows).first(1), "Emph", 0));
  // A nested table in the rows is searched only while it stands above the walk depth.
  Table outer = Table::new_grid(1, 1, 100);
  outer.rows[0].cells[0].blocks.push_back(share(nested_tables(Block(by_para), 1)));
  EXPECT_TRUE(table_uses_style_walk(outer.rows, "Emph", 14));
  EXPECT_FALSE(table_uses_style_walk(outer.rows, "Emph", 15));
}

TEST(DocModelComputations, LinesAndControlCharacters) {
  const std::string lines[] = {"one\r\r", "two\rthree", "", "\r"};
  auto paras = text_lines_to_paragraphs(lines);
  ASSERT_EQ(paras.size(), 4u);
  EXPECT_EQ(paras[0].text, "one");
  EXPECT_NE(paras[1].text.find('\r'), std::string::npos);  // only trailing returns go
  EXPECT_EQ(paras[2].text, "");
  EXPECT_EQ(paras[3].text, "");

  const char32_t chars[] = {U'a', 0x00, 0x09, 0x1F, U' ', 0x7F, 0x85, 0x9F, 0xA0, U'é', 0x1F600};
  EXPECT_EQ(blank_control_characters(chars), "a       \u00A0\u00E9\U0001F600");
}

TEST(DocModelComputations, SymbolFontsAndBorderNames) {
  // Symbol: 0x61 is alpha, U+F061 the same code in the private-use range.
  EXPECT_EQ(symbol_font_to_unicode("a\uF061", "Symbol"), "\u03B1\u03B1");
  EXPECT_EQ(symbol_font_to_unicode("a\u00AD", "Symbol"), "\u03B1\u00AD");  // the soft hyphen stays
  EXPECT_EQ(symbol_font_to_unicode("a\uF061\u00AD", "Arial"), "a\uF061\u00AD");
  EXPECT_EQ(symbol_font_to_unicode("\u4E00x", "Symbol").substr(0, 3), "\u4E00");

  struct Case {
    const char* name;
    BorderStyle want;
  };
  using B = BorderStyle;
  for (const Case& c : {Case{"nil", B::none}, Case{"none", B::none}, Case{"double", B::double_},
                        Case{"Double", B::single}, Case{"", B::single}, Case{"single", B::single},
                        Case{"dashSmallGap", B::dashed}, Case{"dotDotDash", B::dotDash}, Case{"doubleWave", B::wave},
                        Case{"thick", B::thick}, Case{"thinThickThinLargeGap", B::thinThickThinLargeGap},
                        Case{"thickThinMediumGap", B::thickThinMediumGap}, Case{"dotted", B::dotted},
                        Case{"triple", B::triple}, Case{"outset", B::single}})
    EXPECT_EQ(border_style_from_name(c.name), c.want) << c.name;
}

}  // namespace
}  // namespace penloom::doc
