#include <gtest/gtest.h>

#include <random>

#include "loom/wordmodel/table.hpp"

namespace wm = loom::wordmodel;

namespace {

wm::BlockRef para(int n) { return wm::make_block(wm::Paragraph::from_text(std::to_string(n), {})); }
std::string text(const wm::BlockRef& b) { return b->para()->text; }

void expect_same(const wm::BlockList& list, const std::vector<wm::BlockRef>& ref) {
  ASSERT_EQ(list.size(), ref.size());
  std::size_t i = 0;
  for (const auto& b : list) {
    ASSERT_LT(i, ref.size());
    EXPECT_TRUE(ptr_eq(b, ref[i])) << i;
    ++i;
  }
  EXPECT_EQ(i, ref.size());
  for (std::size_t k = 0; k < ref.size(); k += 7) EXPECT_TRUE(ptr_eq(list[k], ref[k])) << k;
}

// One random insert (with the given chance in ten) or erase, in the list and in a plain vector.
void random_edit(wm::BlockList& list, std::vector<wm::BlockRef>& ref, std::mt19937& rng, int step,
                 unsigned grow_in_ten) {
  if (ref.empty() || rng() % 10 < grow_in_ten) {
    std::size_t at = rng() % (ref.size() + 1);
    auto b = para(step);
    list.insert(at, b);
    ref.insert(ref.begin() + static_cast<std::ptrdiff_t>(at), b);
  } else {
    std::size_t at = rng() % ref.size();
    list.erase(at);
    ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

// Random inserts and erases agree with a plain vector, through splits and root changes.
TEST(WordmodelBlockList, BehavesLikeAVector) {
  std::mt19937 rng(7);
  wm::BlockList list;
  std::vector<wm::BlockRef> ref;
  for (int step = 0; step < 6000; ++step) {
    random_edit(list, ref, rng, step, 7);
    if (step % 500 == 0) expect_same(list, ref);
  }
  expect_same(list, ref);
  while (!ref.empty()) {
    list.erase(0);
    ref.erase(ref.begin());
  }
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.begin() == list.end());
}

// A list built whole (as the JSON reader builds it) at sizes around node and level boundaries
// holds the blocks in order and stays a correct list under later inserts and erases.
TEST(WordmodelBlockList, BuiltWholeAtEverySizeBoundary) {
  for (std::size_t n : {0u, 1u, 63u, 64u, 65u, 128u, 129u, 4095u, 4096u, 4097u, 262145u}) {
    std::vector<wm::BlockRef> ref;
    for (std::size_t i = 0; i < n; ++i) ref.push_back(para(static_cast<int>(i)));
    std::vector<wm::BlockRef> moved = ref;  // assign moves out of its span
    wm::BlockList list;
    list.push_back(para(-1));  // replaced whole
    list.assign(moved);
    expect_same(list, ref);
    std::mt19937 rng(static_cast<unsigned>(n));
    for (int step = 0; step < 200; ++step) random_edit(list, ref, rng, step, 5);
    expect_same(list, ref);
  }
}

TEST(WordmodelBlockList, CopiesShareAndEditsStayPrivate) {
  wm::BlockList a;
  for (int i = 0; i < 10000; ++i) a.push_back(para(i));
  wm::BlockList b = a;
  EXPECT_TRUE(same_tree(a, b));
  ASSERT_TRUE(b.make_mut(5000).para()->insert_text(0, "x", {}));
  EXPECT_FALSE(same_tree(a, b));
  EXPECT_EQ(text(a[5000]), "5000");
  EXPECT_EQ(text(b[5000]), "x5000");
  // Only the edited block is new; every other block is still shared.
  std::size_t shared = 0;
  for (std::size_t i = 0; i < a.size(); ++i) shared += ptr_eq(a[i], b[i]);
  EXPECT_EQ(shared, a.size() - 1);
  b.erase(0);
  EXPECT_EQ(a.size(), 10000u);
  EXPECT_EQ(text(b[0]), "1");
}

}  // namespace
