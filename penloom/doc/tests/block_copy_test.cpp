// Copies of blocks share what they may, copy-on-write unshares only the block changed, and
// comparisons look at content.

#include <gtest/gtest.h>

#include <limits>

#include "penloom/doc/document.hpp"

namespace penloom::doc {
namespace {

Paragraph para(std::string_view text) { return Paragraph::from_text(text, CharProps{}); }

TEST(DocBlockCopy, CopiedTableSharesCellBlocksUntilOneChanges) {
  Table t = Table::new_grid(2, 2, 200);
  Blocks source;
  source.push_back(share(t));
  Blocks copy = source;
  ASSERT_TRUE(ptr_eq(copy[0], source[0]));

  // Unsharing the table copies it; its cells still share their blocks with the source's.
  Table& mine = *make_unique(copy[0]).table();
  ASSERT_FALSE(ptr_eq(copy[0], source[0]));
  const Table& theirs = *source[0]->table();
  for (std::size_t r = 0; r < 2; ++r)
    for (std::size_t c = 0; c < 2; ++c)
      EXPECT_TRUE(ptr_eq(mine.rows[r].cells[c].blocks[0], theirs.rows[r].cells[c].blocks[0]));

  Paragraph& p = *make_unique(mine.rows[1].cells[0].blocks[0]).para();
  p.text = "changed";
  EXPECT_TRUE(theirs.rows[1].cells[0].blocks[0]->para()->text.empty());
  EXPECT_FALSE(ptr_eq(mine.rows[1].cells[0].blocks[0], theirs.rows[1].cells[0].blocks[0]));
  EXPECT_TRUE(ptr_eq(mine.rows[0].cells[1].blocks[0], theirs.rows[0].cells[1].blocks[0]));

  // A block held by one list only changes in place.
  const Block* before = copy[0].get();
  make_unique(copy[0]);
  EXPECT_EQ(copy[0].get(), before);
}

TEST(DocBlockCopy, ObjectCopiesOwnTheirControlsAndShareTheirPayloads) {
  Paragraph p = para("");
  ContentControl control = ContentControl::create(control_kind::RichText{});
  control.tag = "first";
  ASSERT_TRUE(p.insert_object(0, object::ControlStart{control}, CharProps{}));
  object::Shape shape;
  shape.story = 12;
  ASSERT_TRUE(p.insert_object(0, shape, CharProps{}));
  ASSERT_TRUE(p.insert_object(0, object::Graphic{}, CharProps{}));

  Paragraph copy = p;
  EXPECT_EQ(copy.stamp, p.stamp);
  EXPECT_EQ(copy, p);
  copy.objects[2].get<object::ControlStart>()->control->tag = "second";
  EXPECT_EQ(p.objects[2].get<object::ControlStart>()->control->tag, "first");
  EXPECT_EQ(copy.objects[1].get<object::Shape>()->story, 12u);  // the same text-box story
  EXPECT_TRUE(ptr_eq(copy.objects[0].get<object::Graphic>()->graphic, p.objects[0].get<object::Graphic>()->graphic));

  // Paragraphs that differ only in their stamps are equal.
  Paragraph restamped = p;
  restamped.renew_stamp();
  EXPECT_NE(restamped.stamp, p.stamp);
  EXPECT_EQ(restamped, p);
}

TEST(DocBlockCopy, ListsCompareByContent) {
  auto list = [](std::vector<Block> blocks) {
    Blocks out;
    for (Block& b : blocks) out.push_back(share(std::move(b)));
    return out;
  };
  const Table grid = Table::new_grid(1, 1, 100);
  EXPECT_TRUE(blocks_eq(list({para("a"), grid}), list({para("a"), grid})));  // separate allocations
  EXPECT_FALSE(blocks_eq(list({para("a")}), list({para("a"), para("a")})));
  EXPECT_FALSE(blocks_eq(list({para("a"), grid}), list({para("a"), para("")})));
  EXPECT_FALSE(blocks_eq(list({para("a")}), list({para("b")})));

  // A NaN width makes a table differ from every table, a copy of itself included; the same
  // shared block is the same block, so a list compared with an untouched copy stays equal.
  Table odd = grid;
  odd.grid[0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(Block(odd) == Block(odd));
  EXPECT_FALSE(blocks_eq(list({odd}), list({odd})));
  Blocks held = list({odd});
  EXPECT_TRUE(blocks_eq(held, Blocks(held)));

  NoteSeparators absent, empty;
  empty.separator = Blocks{};
  EXPECT_FALSE(absent == empty);
  EXPECT_TRUE(empty == empty);
}

}  // namespace
}  // namespace penloom::doc
