// The shared operations: list labels and markers, text filters, inline editing, walks, notices,
// row spans and column widths, and the small utilities.
#include <gtest/gtest.h>

#include <cmath>

#include "helpers.hpp"
#include "loom/base/log.hpp"
#include "loom/flow/lists.hpp"
#include "loom/flow/utilities.hpp"

namespace {

using namespace flowtest;

TEST(FlowListLabels, AffixesAndLevelTexts) {
  EXPECT_EQ(fl::flow_list_affix("abcdefghij"), "abcdefgh");
  EXPECT_EQ(fl::flow_list_affix("abcdefg\xE2\x80\xA2x"), "abcdefg");
  EXPECT_EQ(fl::flow_list_affix("%1)\t"), "1)");
  struct Case {
    uint8_t format;
    const char* text;
    const char* prefix;
    const char* suffix;
    uint8_t levels;
  };
  const Case cases[] = {{0, "(%1.%2)", "(", ")", 2},      {0, "Chapter 1", "Chapter ", "", 1},
                        {0, "%1.%2.", "", ".", 2},        {0, "%", "", "", 1},
                        {0, "%%%%%%%%%%%%", "", "", 9},   {9, "\t-", "", "", 1},
                        {9, "\xE2\x80\xA2 x", "\xE2\x80\xA2", "", 1}};
  for (const auto& c : cases) {
    fl::FlowListMarker m = fl::flow_list_item_from_level_text(c.format, c.text);
    EXPECT_EQ(m.prefix, c.prefix) << c.text;
    EXPECT_EQ(m.suffix, c.suffix) << c.text;
    EXPECT_EQ(m.display_levels, c.levels) << c.text;
  }
  EXPECT_EQ(fl::flow_list_level_text(fl::flow_list_item_from_level_text(0, "%1.%2."), 1), "%1.%2.");
  EXPECT_EQ(fl::flow_list_level_text(fl::FlowListMarker{0, "", ".", 3, 255}, 2), "%1.%2.%3.");
  EXPECT_EQ(fl::flow_list_level_text(fl::FlowListMarker{0, "", ".", 1, 255}, 2), "%3.");
  EXPECT_EQ(fl::flow_list_level_text(fl::FlowListMarker{0, "<", ">", 9, 255}, 12), "<%1.%2.%3.%4.%5.%6.%7.%8.%9>");
  EXPECT_EQ(fl::flow_list_level_text(fl::FlowListMarker{9, "", "", 1, 255}, 0), "\xE2\x80\xA2");
}

fl::FlowListInfo li(uint8_t level, bool ordered, uint32_t start = 1) {
  fl::FlowListInfo l;
  l.level = level;
  l.ordered = ordered;
  l.start = start;
  return l;
}

TEST(FlowListMarkers, CountersAcrossLevelsAndKinds) {
  fl::FlowListCounters c;
  std::vector<std::string> got;
  for (const auto& x : {li(0, true), li(0, true), li(1, true), li(1, true), li(0, true), li(1, true), li(2, true),
                        li(2, true), li(2, true), li(2, true), li(0, false), li(0, true, 0), li(3, false),
                        li(4, false), li(5, false), li(12, true)})
    got.push_back(fl::flow_list_marker_text(c, x));
  const std::vector<std::string> want = {"1.", "2.", "a.", "b.", "3.", "a.", "i.", "ii.", "iii.", "iv.",
                                         "\u2022", "1.", "\u2022", "\u25E6", "\u25AA", "1."};
  EXPECT_EQ(got, want);
  fl::FlowListCounters r;
  fl::FlowListInfo roman = li(2, true, 1994);
  EXPECT_EQ(fl::flow_list_marker_text(r, roman), "mcmxciv.");
  const std::pair<uint32_t, std::string> letters[] = {{26, "z."}, {27, "aa."}, {52, "zz."}, {53, "aaa."},
                                                      {5000, std::string(30, 'z') + "."}};
  for (const auto& [n, want_text] : letters) {
    fl::FlowListCounters l;
    EXPECT_EQ(fl::flow_list_marker_text(l, li(1, true, n)), want_text) << n;
  }
}

TEST(FlowTextFilters, CleanPrefixAndMarks) {
  EXPECT_EQ(fl::flow_text_clean("a\tb\rc\nd"), "a\tbc\nd");
  EXPECT_EQ(fl::flow_text_clean("\x0C\x0E\x0B\xC2\x85\x7F"), "\x0C\x0E");
  EXPECT_EQ(fl::flow_text_clean("x\xEF\xBF\xBCy\xEF\xBF\xBD"), "xy\xEF\xBF\xBD");
  EXPECT_EQ(fl::flow_text_printable_prefix("\x01" "1234567890AB", 10), "1234567890");
  EXPECT_EQ(fl::flow_text_strip_object_marks("\xEF\xBF\xBC" "a\xEF\xBF\xBB"), "a\xEF\xBF\xBB");
  EXPECT_EQ(fl::flow_text_clean(""), "");
}

fl::FlowRunStyle sized(std::optional<float> s) {
  fl::FlowRunStyle st;
  st.size = s;
  return st;
}

TEST(FlowInlineEditing, PushTrimAndFolds) {
  std::vector<fl::FlowInline> v;
  fl::flow_push_text(v, "a", {});
  fl::flow_push_text(v, "b", {});
  fl::flow_push_text(v, "c", sized(10));
  fl::flow_push_text(v, "d", sized(NAN));
  fl::flow_push_text(v, "e", sized(NAN));
  EXPECT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].get_if<fl::inl::Text>()->text, "ab");

  const std::u32string ws = U" \t\r\n";
  std::vector<fl::FlowInline> t = {fl::inl::Text{{}, " "}, fl::inl::BookmarkStart{"m"}, fl::inl::Text{{}, " x "},
                                   fl::inl::Text{{}, " \n"}};
  fl::flow_trim_inlines(t, ws, ws);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].get_if<fl::inl::Text>()->text, " x");
  std::vector<fl::FlowInline> blank = {fl::inl::Text{{}, " "}, fl::inl::Text{{}, "\t"}};
  fl::flow_trim_inlines(blank, ws, ws);
  EXPECT_TRUE(blank.empty());

  std::vector<fl::FlowInline> r = {fl::inl::Text{{}, "A"}, fl::inl::Ruby{{}, "B", "b"}, fl::inl::Text{{}, "C"}};
  auto folded = fl::flow_fold_ruby(r);
  ASSERT_TRUE(folded);
  ASSERT_EQ(folded->size(), 2u);
  EXPECT_EQ((*folded)[0].get_if<fl::inl::Text>()->text, "AB");
  EXPECT_FALSE(fl::flow_fold_ruby(v));
  std::vector<fl::FlowInline> e = {fl::inl::Text{{}, "x"}, fl::inl::Equation{false, "y^2"}, fl::inl::Text{{}, "z"}};
  auto fe = fl::flow_fold_equations(e);
  ASSERT_EQ(fe->size(), 1u);
  EXPECT_EQ((*fe)[0].get_if<fl::inl::Text>()->text, "xy^2z");
}

fl::FlowParagraph tp(std::vector<fl::FlowInline> il) {
  fl::FlowParagraph p;
  p.inlines = std::move(il);
  return p;
}

TEST(FlowWalks, TextsBookmarksAndParagraphOrder) {
  EXPECT_EQ(fl::flow_inlines_text({fl::inl::Text{{}, "a"}, fl::inl::Ruby{{}, "b", "c"},
                                   fl::inl::Field{false, {}, "SET x", "1"}}),
            "ab1");
  fl::FlowRunStyle sym;
  sym.font = fl::SharedText::make("Symbol");
  EXPECT_EQ(fl::flow_inlines_export_text({fl::inl::Text{sym, "a"}, fl::inl::Field{false, {}, " set  Total 5 ", "5"},
                                          fl::inl::Field{false, {}, "PAGE", "7"}}),
            "\xCE\xB1" "7");
  for (const auto& [instr, hides] : std::vector<std::pair<const char*, bool>>{
           {"set x 1", true}, {" ASK name", true}, {"SETX", false}, {"asked", false}, {"", false}, {"   ", false}})
    EXPECT_EQ(fl::flow_field_hides_result(instr), hides) << instr;

  fl::FlowTable t;
  fl::FlowCell a, b;
  a.blocks = {tp({fl::inl::Text{{}, "a"}})};
  b.blocks = {tp({fl::inl::Text{{}, "b"}})};
  t.rows.push_back(fl::FlowRow{{a, b}});
  fl::FlowBlocks blocks = {tp({fl::inl::Text{{}, "x"}}), t, tp({fl::inl::Text{{}, "y"}})};
  EXPECT_EQ(fl::flow_blocks_text(blocks), "x\na b\ny");
  auto paras = fl::flow_collect_paragraphs(blocks);
  ASSERT_EQ(paras.size(), 4u);
  EXPECT_EQ(fl::flow_inlines_text(paras[2].inlines), "b");

  EXPECT_TRUE(fl::flow_closed_bookmarks({tp({fl::inl::BookmarkEnd{"m"}, fl::inl::BookmarkStart{"m"}})}).empty());
  EXPECT_EQ(fl::flow_closed_bookmarks({tp({fl::inl::BookmarkStart{"m"}, fl::inl::BookmarkEnd{"m"}})}).size(), 1u);
  fl::FlowBlocks deep = {tp({fl::inl::BookmarkStart{"d"}, fl::inl::BookmarkEnd{"d"}})};
  for (int i = 0; i < 9; ++i) {
    fl::FlowTable dt;
    fl::FlowCell c;
    c.blocks = deep;
    dt.rows.push_back(fl::FlowRow{{c}});
    deep = {dt};
  }
  EXPECT_TRUE(fl::flow_closed_bookmarks(deep).empty());
}

TEST(FlowNotices, OncePerKindAndThreadUntilReset) {
  std::vector<std::string> seen;
  auto old_sink = loom::log::set_sink([&](const loom::log::Record& r) { seen.emplace_back(r.message); });
  auto old_level = loom::log::set_max_level(loom::log::LevelFilter::Warn);
  fl::flow_import_warned_flags() = 0;
  EXPECT_FALSE(fl::flow_checked_link(std::string(9000, 'a')));
  EXPECT_FALSE(fl::flow_checked_link(std::string(9000, 'a')));
  EXPECT_TRUE(fl::flow_checked_font_name(std::string(256, 'f')));
  EXPECT_FALSE(fl::flow_checked_font_name(std::string(257, 'f')));
  EXPECT_TRUE(fl::flow_checked_link(""));
  fl::flow_import_warned_flags() = 0;
  EXPECT_FALSE(fl::flow_checked_link(std::string(9000, 'a')));
  loom::log::set_sink(old_sink);
  loom::log::set_max_level(old_level);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "import: links longer than 8192 bytes are dropped; their text is kept");
  EXPECT_EQ(seen[1], "import: font names longer than 256 bytes are dropped; that text keeps the surrounding font");
}

fl::FlowCell fc(uint32_t cols, uint32_t rows = 1, std::optional<float> width = std::nullopt) {
  fl::FlowCell c;
  c.col_span = cols;
  c.row_span = rows;
  c.width = width;
  return c;
}

TEST(FlowTableOps, RowSpanFillAndColumnWidths) {
  fl::FlowTable t;
  t.rows = {fl::FlowRow{{fc(1, 3), fc(1)}}, fl::FlowRow{{fc(1)}}, fl::FlowRow{{fc(1)}}};
  fl::flow_table_fill_row_spans(t);
  ASSERT_EQ(t.rows[1].cells.size(), 2u);
  EXPECT_TRUE(t.rows[1].cells[0].span_filler);
  EXPECT_TRUE(t.rows[2].cells[0].merged_from_above);
  fl::flow_table_fill_row_spans(t);  // a second run adds nothing
  EXPECT_EQ(t.rows[1].cells.size(), 2u);
  fl::FlowTable many;
  many.rows = {fl::FlowRow{{fc(1, 2)}}, fl::FlowRow{std::vector<fl::FlowCell>(64, fc(1))}};
  fl::flow_table_fill_row_spans(many);
  EXPECT_EQ(many.rows[1].cells.size(), 64u);

  fl::FlowTable w;
  w.rows = {fl::FlowRow{{fc(1, 1, 100), fc(1, 1, 200)}}, fl::FlowRow{{fc(1), fc(1, 1, 50)}}};
  fl::flow_table_column_widths(w);
  EXPECT_EQ(w.column_widths, (std::vector<float>{100, 200}));
  w.rows[0].cells[1].width.reset();
  fl::flow_table_column_widths(w);
  EXPECT_EQ(w.column_widths, (std::vector<float>{100, 50}));
  w.rows[1].cells[1].width.reset();
  fl::flow_table_column_widths(w);
  EXPECT_TRUE(w.column_widths.empty());
}

TEST(FlowUtilities, TabStopsGridColumnsRowsIdsAndPlaceholders) {
  std::vector<wm::TabStop> stops = {{2000}, {-5000}, {NAN}, {INFINITY}, {10}};
  auto kept = fl::flow_import_kept_tab_stops(stops, 64);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].pos, 1584);
  EXPECT_EQ(kept[1].pos, -1584);
  std::vector<wm::TabStop> eighty(80, wm::TabStop{1});
  for (int i = 0; i < 10; ++i) eighty[static_cast<std::size_t>(i)].pos = NAN;
  EXPECT_EQ(fl::flow_import_kept_tab_stops(eighty, 64).size(), 64u);

  wm::Row row;
  row.props.gridBefore = 100;
  row.cells = {cell_of({}, 0), cell_of({}, 200), cell_of({})};
  EXPECT_EQ(fl::wordmodel_cell_grid_column(row, 0), 63u);
  EXPECT_EQ(fl::wordmodel_cell_grid_column(row, 1), 64u);
  EXPECT_EQ(fl::wordmodel_cell_grid_column(row, 2), 127u);
  wm::Row first;
  first.cells = {cell_of({}, 2), cell_of({}, 1, wm::VMerge::Continue), cell_of({}, 1, wm::VMerge::Restart),
                 cell_of({}, 1, wm::VMerge::Continue)};
  auto cont = fl::wordmodel_first_row_continue_cells({first}, 0, 10);
  EXPECT_EQ(cont, (std::vector<std::pair<std::size_t, uint32_t>>{{1, 2}, {3, 4}}));
  EXPECT_TRUE(fl::wordmodel_first_row_continue_cells({}, 0, 4).empty());

  std::vector<fl::FlowRow> rows = {fl::FlowRow{{fc(1), fc(1), fc(1)}}, fl::FlowRow{}, fl::FlowRow{{fc(1)}}};
  auto ne = fl::flow_nonempty_rows(rows, 0, 32767);
  ASSERT_EQ(ne.size(), 2u);
  EXPECT_EQ(ne[1].first, 2u);

  std::map<uint32_t, int> ids = {{2, 0}, {5, 0}, {9, 0}};
  EXPECT_EQ(fl::flow_used_ids_from(ids, 5), (std::vector<uint32_t>{5, 9}));
  EXPECT_TRUE(fl::flow_used_ids_from(ids, 10).empty());
  EXPECT_EQ(fl::flow_level_placeholders(2, 2), (std::vector<std::string>{"%2"}));
  EXPECT_TRUE(fl::flow_level_placeholders(3, 1).empty());

  std::map<uint32_t, wm::Comment> comments;
  EXPECT_EQ(fl::flow_next_comment_key(comments, 0), 0u);
  for (uint32_t k : {1u, 2u, 5u}) comments[k];
  EXPECT_EQ(fl::flow_next_comment_key(comments, 0), 6u);
  comments.clear();
  for (uint32_t k : {0u, 1u, 4294967295u}) comments[k];
  EXPECT_EQ(fl::flow_next_comment_key(comments, 0), 2u);
}

TEST(FlowUtilities, RubyObjectSizes) {
  auto r = [](float x) { return *fl::flow_ruby_object("b", "r", x).get_if<wm::ObjRuby>(); };
  EXPECT_EQ(r(12).size, 6);
  EXPECT_FLOAT_EQ(r(12).raise, 10.8f);
  EXPECT_EQ(r(0).base_size, 1);
  EXPECT_EQ(r(0).size, 1);
  EXPECT_EQ(r(NAN).base_size, 10.5f);
  EXPECT_EQ(r(NAN).size, 5);
  EXPECT_EQ(r(5000).size, 792);
}

}  // namespace

namespace {

TEST(FlowDataUri, Base64PercentAndRefusals) {
  auto d = [](std::string_view t) { return loom::flow::flow_decode_data_uri(t); };
  EXPECT_EQ(d(" data:image/png;base64,aGk= "), (std::vector<uint8_t>{'h', 'i'}));
  EXPECT_EQ(d("data:;base64,a G\nk"), (std::vector<uint8_t>{'h', 'i'}));
  EXPECT_EQ(d("data:;base64,-_8="), (std::vector<uint8_t>{0xFB, 0xFF}));
  EXPECT_FALSE(d("data:;base64,a*Gk"));
  EXPECT_EQ(d("data:text/plain,a%20b%zz"), (std::vector<uint8_t>{'a', ' ', 'b', '%', 'z', 'z'}));
  EXPECT_FALSE(d("Data:,x"));
  EXPECT_FALSE(d("data:no-comma"));
  EXPECT_FALSE(loom::flow::flow_decode_data_uri("data:,abcdef", 5));
}

TEST(FlowDataUri, PictureSizes) {
  auto bytes = loom::flow::SharedBytes::make();
  using loom::flow::flow_image_new;
  EXPECT_EQ(flow_image_new(bytes, "png", std::nullopt, std::nullopt, std::nullopt, "").size,
            (loom::flow::FlowSize{72, 72}));
  EXPECT_EQ(flow_image_new(bytes, "png", loom::flow::FlowSize{100, 50}, 200.0f, std::nullopt, "").size,
            (loom::flow::FlowSize{200, 100}));
  EXPECT_EQ(flow_image_new(bytes, "png", loom::flow::FlowSize{936, 100}, std::nullopt, std::nullopt, "").size,
            (loom::flow::FlowSize{468, 50}));
}

}  // namespace
