// The chunked list behaves like a vector across chunk splits and merges.

#include "penloom/doc/chunked_list.hpp"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace penloom::doc {

// A test element whose chunk records whether it holds a negative value or an even one.
struct Tagged {
  int v = 0;
  friend bool operator==(const Tagged&, const Tagged&) = default;
};
template <> struct ChunkFacts<Tagged> {
  static uint32_t of(const Tagged& t) { return (t.v < 0 ? 1u : 0u) | (t.v % 2 == 0 ? 2u : 0u); }
};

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
  // Long ranges become groups of their own, and erasing across groups drops them whole.
  std::vector<int> run(5000);
  for (std::size_t k = 0; k < run.size(); ++k) run[k] = -static_cast<int>(k);
  list.insert(list.begin() + 1234, run.begin(), run.end());
  model.insert(model.begin() + 1234, run.begin(), run.end());
  EXPECT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end()));
  list.erase(list.begin() + 700, list.begin() + 5600);
  model.erase(model.begin() + 700, model.begin() + 5600);
  ASSERT_EQ(list.size(), model.size());
  EXPECT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end()));
  EXPECT_TRUE(std::equal(list.rbegin(), list.rend(), model.rbegin(), model.rend()));
  std::size_t counted = 0;
  for (std::size_t c = 0; c < list.chunk_count(); ++c) {
    EXPECT_EQ(list.chunk_start(c), counted);
    ASSERT_GT(list.chunk_size(c), 0u);
    EXPECT_TRUE(std::equal(list.chunk_items(c).begin(), list.chunk_items(c).end(), model.begin() + static_cast<std::ptrdiff_t>(counted)));
    counted += list.chunk_size(c);
  }
  EXPECT_EQ(counted, model.size());
}

// Copies share storage; changing one (single or range insert and erase) never shows in another,
// and a copy keeps sharing the chunks the change did not reach.
TEST(DocChunkedList, CopiesAreIndependent) {
  std::mt19937 rng(11);
  ChunkedList<int> list;
  std::vector<int> model;
  for (int i = 0; i < 5000; ++i) {
    list.push_back(i);
    model.push_back(i);
  }
  std::vector<std::pair<ChunkedList<int>, std::vector<int>>> snaps;
  for (int step = 0; step < 3000; ++step) {
    if (step % 100 == 0) {
      snaps.emplace_back(list, model);
      EXPECT_TRUE(snaps.back().first.same_storage(list));
    }
    std::size_t n = model.size();
    int op = static_cast<int>(rng() % 8);
    if (op < 3 || n < 300) {
      std::size_t at = rng() % (n + 1);
      list.insert(list.cbegin() + static_cast<std::ptrdiff_t>(at), -step);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), -step);
    } else if (op < 5) {
      std::size_t at = rng() % n;
      list.erase(list.cbegin() + static_cast<std::ptrdiff_t>(at));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (op == 5) {
      std::vector<int> add(rng() % 300, step);
      std::size_t at = rng() % (n + 1);
      list.insert(list.cbegin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
    } else if (op == 6) {
      std::size_t a = rng() % n, b = std::min(n, a + rng() % 300);
      list.erase(list.cbegin() + static_cast<std::ptrdiff_t>(a), list.cbegin() + static_cast<std::ptrdiff_t>(b));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(a), model.begin() + static_cast<std::ptrdiff_t>(b));
    } else {
      std::size_t at = rng() % n;
      list[at] = step;
      model[at] = step;
    }
  }
  ASSERT_EQ(list.size(), model.size());
  EXPECT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end()));
  for (auto& [copy, expect] : snaps) {
    ASSERT_EQ(copy.size(), expect.size());
    EXPECT_TRUE(std::equal(std::as_const(copy).begin(), std::as_const(copy).end(), expect.begin(), expect.end()));
  }
  // One change after a copy unshares one chunk only.
  ChunkedList<int> copy = list;
  list[10] = 1;
  std::size_t shared = 0;
  for (std::size_t i = 0; i < list.size(); ++i) shared += list.shares_chunk_at(copy, i);
  EXPECT_GE(shared, list.size() - ChunkedList<int>::kMaxChunk);
  EXPECT_FALSE(list.shares_chunk_at(copy, 10));
  EXPECT_EQ(copy[10], model[10]);
}

// Chunk facts follow every kind of change, and a copy keeps the facts of what it holds; element
// equality agrees with a plain comparison whatever the chunk boundaries.
TEST(DocChunkedList, ChunkFactsFollowChanges) {
  std::mt19937 rng(5);
  ChunkedList<Tagged> list;
  std::vector<Tagged> model;
  for (int i = 0; i < 9000; ++i) {  // several groups of chunks
    list.push_back({2 * i + 1});
    model.push_back({2 * i + 1});
  }
  auto expected = [](const std::vector<Tagged>& m) {
    uint32_t f = 0;
    for (const Tagged& t : m) f |= ChunkFacts<Tagged>::of(t);
    return f;
  };
  std::vector<std::pair<ChunkedList<Tagged>, std::vector<Tagged>>> snaps;
  for (int step = 1; step < 600; ++step) {
    const std::size_t n = model.size();
    const int v = (step % 7 == 0) ? -step : 2 * step + 1 + (step % 11 == 0);
    switch (n < 1000 ? 0u : rng() % 5) {
      case 0: {
        std::size_t at = rng() % (n + 1);
        list.insert(list.cbegin() + static_cast<std::ptrdiff_t>(at), Tagged{v});
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), Tagged{v});
        break;
      }
      case 1: {
        std::size_t at = rng() % n;
        list.erase(list.cbegin() + static_cast<std::ptrdiff_t>(at));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      }
      case 2: {
        std::size_t a = rng() % n, b = std::min(n, a + rng() % 200);
        list.erase(list.cbegin() + static_cast<std::ptrdiff_t>(a), list.cbegin() + static_cast<std::ptrdiff_t>(b));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(a), model.begin() + static_cast<std::ptrdiff_t>(b));
        break;
      }
      default: {
        std::size_t at = rng() % n;
        list[at] = Tagged{v};
        model[at] = Tagged{v};
      }
    }
    ASSERT_EQ(std::as_const(list).facts(), expected(model)) << "step " << step;
    if (step % 50 == 0) snaps.emplace_back(list, model);
  }
  for (auto& [copy, m] : snaps) {
    EXPECT_EQ(copy.facts(), expected(m));
    ChunkedList<Tagged> rebuilt(m.begin(), m.end());  // other chunk boundaries, same elements
    auto eq = [](const Tagged& a, const Tagged& b) { return a == b; };
    EXPECT_TRUE(copy.equal(rebuilt, eq));
    EXPECT_EQ(copy.equal(list, eq), m == model);
  }
  // The chunks' facts tile the list's.
  uint32_t all = 0;
  for (std::size_t c = 0; c < list.chunk_count(); ++c) all |= list.chunk_facts(c);
  EXPECT_EQ(all, expected(model));
}

}  // namespace
}  // namespace penloom::doc
