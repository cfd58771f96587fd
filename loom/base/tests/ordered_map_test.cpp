#include "loom/base/ordered_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> keys(const loom::OrderedMap<std::string, int>& m) {
  std::vector<std::string> out;
  for (auto& [k, v] : m) out.push_back(k);
  return out;
}

TEST(OrderedMap, KeepsInsertionOrderAndReplacesInPlace) {
  loom::OrderedMap<std::string, int> m;
  EXPECT_TRUE(m.insert_or_assign("b", 1));
  EXPECT_TRUE(m.insert_or_assign("a", 2));
  EXPECT_TRUE(m.insert_or_assign("c", 3));
  EXPECT_FALSE(m.insert_or_assign("a", 20));
  EXPECT_EQ(keys(m), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(*m.find("a"), 20);
  EXPECT_EQ(m.find(std::string_view("zz")), nullptr);
  EXPECT_EQ(m.index_of("c"), 2u);
}

TEST(OrderedMap, EraseKeepsOrderAndIndexStaysConsistent) {
  loom::OrderedMap<std::string, int> m{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
  EXPECT_TRUE(m.erase("b"));
  EXPECT_FALSE(m.erase("b"));
  EXPECT_EQ(keys(m), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(*m.find("d"), 4);
  EXPECT_EQ(m.index_of("d"), 2u);
  m["e"] = 5;
  EXPECT_EQ(m.index_of("e"), 3u);
  EXPECT_EQ(m.size(), 4u);
}

TEST(OrderedMap, EqualityFollowsOrder) {
  loom::OrderedMap<std::string, int> a{{"x", 1}, {"y", 2}};
  loom::OrderedMap<std::string, int> b{{"y", 2}, {"x", 1}};
  EXPECT_NE(a, b);
  b.erase("y");
  b["y"] = 2;
  EXPECT_EQ(a, b);
}

}  // namespace
