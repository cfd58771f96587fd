#include <gtest/gtest.h>

#include <cmath>

#include "penloom/doc/block_paths.hpp"
#include "penloom/doc/watermark_size.hpp"

namespace penloom::doc {
namespace {

TEST(DocBlockPaths, PathOperations) {
  EXPECT_EQ(block_path_top(7), (BlockPath{7}));
  EXPECT_EQ(block_path_sibling(block_path_top(7), 9), (BlockPath{9}));
  EXPECT_EQ(block_path_sibling({3, 0, 1, 2}, 5), (BlockPath{3, 0, 1, 5}));
  EXPECT_EQ(block_path_sibling({}, 5), BlockPath{});
  EXPECT_EQ(block_path_enclosing_cell({3, 0, 1, 2}), (EnclosingCell{{3}, 0, 1}));
  EXPECT_EQ(block_path_enclosing_cell({3, 0, 1, 2, 4, 5, 6}), (EnclosingCell{{3, 0, 1, 2}, 4, 5}));
  EXPECT_EQ(block_path_enclosing_cell({3}), std::nullopt);
}

Block paragraph(std::string_view text) { return Block(Paragraph::from_text(text, {})); }

// A table of one row whose cells hold the given blocks.
Block table_of(std::vector<std::vector<Block>> cells) {
  Table t;
  Row row;
  for (auto& blocks : cells) {
    Cell c = Cell::create();
    c.blocks = Blocks();
    for (Block& b : blocks) c.blocks.push_back(share(std::move(b)));
    row.cells.push_back(std::move(c));
  }
  t.rows.push_back(std::move(row));
  return Block(std::move(t));
}

// A paragraph `levels` tables down, each table one row of one cell.
Block nested(int levels) {
  Block b = paragraph("deep");
  for (int i = 0; i < levels; ++i) {
    std::vector<std::vector<Block>> cells(1);
    cells[0].push_back(std::move(b));
    b = table_of(std::move(cells));
  }
  return b;
}

TEST(DocBlockPaths, FindsFirstAndLastParagraph) {
  std::vector<std::vector<Block>> cells(2);
  cells[0].push_back(table_of({{}}));  // an empty nested table first: nothing to find there
  cells[0].push_back(paragraph("a"));
  cells[1].push_back(paragraph("b"));
  cells[1].push_back(paragraph("c"));
  Block t = table_of(std::move(cells));
  ParagraphSearch fwd{{4}, 0, SearchDirection::forward};
  EXPECT_EQ(block_find_paragraph_path(t, fwd), (BlockPath{4, 0, 0, 1}));
  EXPECT_EQ(fwd.path, BlockPath{4});
  ParagraphSearch back{{4}, 0, SearchDirection::backward};
  EXPECT_EQ(block_find_paragraph_path(t, back), (BlockPath{4, 0, 1, 1}));
  ParagraphSearch para{{2}, 0, SearchDirection::forward};
  EXPECT_EQ(block_find_paragraph_path(paragraph("x"), para), BlockPath{2});

  // A paragraph 16 tables down is found from depth 0; one 17 down is not.
  ParagraphSearch s16{{0}, 0, SearchDirection::forward};
  auto found = block_find_paragraph_path(nested(16), s16);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 1u + 3 * 16);
  ParagraphSearch s17{{0}, 0, SearchDirection::forward};
  EXPECT_EQ(block_find_paragraph_path(nested(17), s17), std::nullopt);
}

TEST(DocWatermarkSize, StoredOrComputed) {
  Watermark w;
  w.text = "CONFIDENTIAL";  // 12 characters
  w.diagonal = false;
  auto straight = watermark_text_size(w, 612, 792);
  EXPECT_FLOAT_EQ(straight[0], 306);
  EXPECT_NEAR(straight[1], 306 / 6.6, 0.01);
  w.diagonal = true;
  auto diagonal = watermark_text_size(w, 612, 792);
  EXPECT_NEAR(diagonal[0], 500.45, 0.01);
  EXPECT_NEAR(diagonal[1], 75.83, 0.01);

  w.size = std::array<float, 2>{5000, 300};
  EXPECT_EQ(watermark_text_size(w, 612, 792), (std::array<float, 2>{4000, 300}));
  w.size = std::array<float, 2>{0, 300};
  EXPECT_EQ(watermark_text_size(w, 612, 792), diagonal);
  w.size = std::array<float, 2>{NAN, 300};
  EXPECT_EQ(watermark_text_size(w, 612, 792), diagonal);

  w.size.reset();
  w.diagonal = false;
  w.text = std::string(300, 'x');
  EXPECT_NEAR(watermark_text_size(w, 4000, 792)[1], 2000 / (200 * 0.55), 0.01);
  EXPECT_EQ(watermark_text_size(w, 612, 792)[1], 12);
  w.text = "X";
  EXPECT_EQ(watermark_text_size(w, 4000, 792)[1], 400);
  w.text = "";
  EXPECT_EQ(watermark_text_size(w, 612, 792)[1], 400);
  w.text = "AB";
  EXPECT_EQ(watermark_text_size(w, NAN, 792)[0], 36);
}

}  // namespace
}  // namespace penloom::doc
