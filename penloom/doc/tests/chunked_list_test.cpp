// The chunked list behaves like a vector across chunk splits and merges.

#include "penloom/doc/chunked_list.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace penloom::doc {
namespace {

TEST(DocChunkedList, MatchesAVector) {
  std::mt19937 rng(7);
  ChunkedList<int> list;
  std::vector<int> model;
  for (int step = 0; step < 20000; ++step) {
    std::size_t n = model.size();
    int op = static_cast<int>(rng() % 10);
    if (op < 5 || n == 0) {
      std::size_t at = rng() % (n + 1);
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), step);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), step);
    } else if (op < 7) {
      list.push_back(step);
      model.push_back(step);
    } else {
      std::size_t at = rng() % n;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  ASSERT_EQ(list.size(), model.size());
  ASSERT_GT(model.size(), 2 * ChunkedList<int>::kMaxChunk);  // several chunks were exercised
  EXPECT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end()));
  EXPECT_TRUE(std::equal(list.rbegin(), list.rend(), model.rbegin(), model.rend()));
  for (std::size_t i = 0; i < model.size(); i += 97) EXPECT_EQ(list[i], model[i]);
  EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(model.size()));
  list.erase(list.begin() + 10, list.begin() + 3000);
  model.erase(model.begin() + 10, model.begin() + 3000);
  EXPECT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end()));
}

}  // namespace
}  // namespace penloom::doc
