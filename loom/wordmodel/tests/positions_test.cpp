#include "loom/wordmodel/positions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wm = loom::wordmodel;

namespace {

loom::Shared<wm::CharProps> plain() { return loom::Shared<wm::CharProps>(wm::CharProps{}); }
wm::BlockRef para(std::string text) { return wm::make_block(wm::Paragraph::from_text(text, plain())); }
wm::BlockRef table_of(std::vector<std::vector<wm::BlockList>> cells) {
  wm::Table t = wm::Table::create(static_cast<uint32_t>(cells.size()), static_cast<uint32_t>(cells[0].size()), 100);
  for (std::size_t r = 0; r < cells.size(); ++r)
    for (std::size_t c = 0; c < cells[r].size(); ++c) t.rows[r].cells[c].blocks = cells[r][c];
  return wm::make_block(std::move(t));
}
// `levels` tables, each holding the next in its only cell, the innermost holding one paragraph.
wm::BlockList nested(uint32_t levels, const std::string& text) {
  wm::BlockList inner{para(text)};
  for (uint32_t i = 0; i < levels; ++i) inner = wm::BlockList{table_of({{inner}})};
  return inner;
}

TEST(WordmodelPositions, OrderOfPositions) {
  wm::Pos body9{wm::StoryRef::body(), {9}, 100}, part1{wm::StoryRef::of_part(1), {0}, 0};
  EXPECT_EQ(wm::wordmodel_order_positions(part1, body9), std::make_pair(body9, part1));
  EXPECT_EQ(wm::wordmodel_order_positions(body9, part1), std::make_pair(body9, part1));
  wm::Pos p3{wm::StoryRef::body(), {3}, 7}, cell{wm::StoryRef::body(), {3, 0, 0, 0}, 0};
  EXPECT_EQ(wm::wordmodel_order_positions(cell, p3), std::make_pair(p3, cell));
  wm::Pos part2{wm::StoryRef::of_part(2), {0}, 0}, part10{wm::StoryRef::of_part(10), {0}, 0};
  EXPECT_EQ(wm::wordmodel_order_positions(part10, part2).first, part2);
  wm::Pos a{wm::StoryRef::body(), {1}, 4};
  EXPECT_EQ(wm::wordmodel_order_positions(a, a), std::make_pair(a, a));
}

TEST(WordmodelPositions, ParagraphPathsAndRanges) {
  // 0..4 paragraphs, 5 a 1x2 table with two paragraphs in cell 1, 6 a paragraph.
  wm::BlockList blocks{para("a"), para("b"), para("c"), para("d"), para("e"),
                       table_of({{wm::BlockList{para("x")}, wm::BlockList{para("y"), para("z")}}}), para("f")};
  std::vector<wm::BlockPath> all;
  wm::BlockPath work;
  wm::wordmodel_paragraph_paths(blocks, work, all, 0);
  EXPECT_TRUE(work.empty());
  EXPECT_EQ(all, (std::vector<wm::BlockPath>{{0}, {1}, {2}, {3}, {4}, {5, 0, 0, 0}, {5, 0, 1, 0}, {5, 0, 1, 1}, {6}}));

  std::vector<wm::BlockPath> range;
  wm::wordmodel_paragraph_paths_in_range(blocks, work, range, 0, {2}, {5, 0, 1, 0});
  EXPECT_TRUE(work.empty());
  EXPECT_EQ(range, (std::vector<wm::BlockPath>{{2}, {3}, {4}, {5, 0, 0, 0}, {5, 0, 1, 0}}));
  range.clear();
  wm::wordmodel_paragraph_paths_in_range(blocks, work, range, 0, {5, 0, 1, 1}, {6});
  EXPECT_EQ(range, (std::vector<wm::BlockPath>{{5, 0, 1, 1}, {6}}));
  range.clear();
  wm::wordmodel_paragraph_paths_in_range(blocks, work, range, 0, {4}, {2});
  EXPECT_TRUE(range.empty());

  // A working prefix is kept in the paths and restored afterwards.
  std::vector<wm::BlockPath> prefixed;
  wm::BlockPath pre{7, 1, 2};
  wm::wordmodel_paragraph_paths(wm::BlockList{para("q")}, pre, prefixed, 1);
  EXPECT_EQ(pre, (wm::BlockPath{7, 1, 2}));
  EXPECT_EQ(prefixed, (std::vector<wm::BlockPath>{{7, 1, 2, 0}}));
}

TEST(WordmodelPositions, NestingLimit) {
  std::vector<wm::BlockPath> paths;
  wm::BlockPath work;
  wm::wordmodel_paragraph_paths(nested(16, "deep word"), work, paths, 0);
  EXPECT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].size(), 1u + 3 * 16);
  paths.clear();
  wm::wordmodel_paragraph_paths(nested(17, "deep word"), work, paths, 0);
  EXPECT_TRUE(paths.empty());
  wm::Numbering none;
  wm::StyleSheet sheet = wm::default_style_sheet();
  wm::ListCounterState st;
  EXPECT_EQ(wm::wordmodel_count_words_in_blocks(nested(16, "deep word"), none, sheet, st, 0), 2u);
  EXPECT_EQ(wm::wordmodel_count_words_in_blocks(nested(17, "deep word"), none, sheet, st, 0), 0u);
}

TEST(WordmodelPositions, WordsOfText) {
  const std::pair<const char*, uint64_t> cases[] = {
      {"", 0},
      {"   ", 0},
      {"\u2014, .", 0},
      {"Hello, world", 2},
      {"3.14", 1},
      {"\u65E5\u672C\u8A9E", 3},
      {"abc\u65E5\u672C" "def", 4},
      {"\u30A2\u30FB\u30A4", 2},
      {"\uFF76\uFF9E", 1},
      {"one\uFFFCtwo", 2},
      {"a\u3000b\u00A0c\td\ne", 5},
      {"caf\u00E9 na\u00EFve \u0645\u0631\u062D\u0628\u0627", 3},
      {"\uFF9E", 0},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(wm::wordmodel_count_words(text), words) << text;
}

TEST(WordmodelPositions, WordsOfBlocksWithListLabels) {
  wm::Numbering n;
  wm::AbstractNum numbered;
  numbered.id = 1;
  numbered.levels.resize(1);
  wm::AbstractNum bullets;
  bullets.id = 2;
  bullets.levels.resize(1);
  bullets.levels[0].format = wm::NumFormat::Bullet;
  bullets.levels[0].text = "\u2022";
  n.abstracts = {numbered, bullets};
  n.nums.push_back(wm::Num{1, 1, {}, {}});
  n.nums.push_back(wm::Num{2, 2, {}, {}});
  auto item = [](uint32_t num) {
    wm::Paragraph p = wm::Paragraph::from_text("Intro", loom::Shared<wm::CharProps>(wm::CharProps{}));
    p.props.numbering = wm::NumRef{num, 0};
    return wm::make_block(std::move(p));
  };
  wm::StyleSheet sheet = wm::default_style_sheet();
  wm::ListCounterState st;
  EXPECT_EQ(wm::wordmodel_count_words_in_blocks(wm::BlockList{item(1)}, n, sheet, st, 0), 2u);  // "1." Intro
  wm::ListCounterState st2;
  EXPECT_EQ(wm::wordmodel_count_words_in_blocks(wm::BlockList{item(2)}, n, sheet, st2, 0), 1u);
  wm::ListCounterState st3;
  EXPECT_EQ(wm::wordmodel_count_words_in_blocks(wm::BlockList{item(0), item(9)}, n, sheet, st3, 0), 2u);
  // The story's counters run on through a table's cells.
  wm::ListCounterState st4;
  wm::BlockList story{item(1), table_of({{wm::BlockList{item(1)}}}), para("two words")};
  EXPECT_EQ(wm::wordmodel_count_words_in_blocks(story, n, sheet, st4, 0), 6u);
  EXPECT_EQ(st4.counters.at(1)[0], 2u);
}

}  // namespace
