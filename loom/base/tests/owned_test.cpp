#include "loom/base/owned.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using loom::Owned;

// A record that holds an earlier version of itself, the shape that needs `Owned`.
struct Node {
  std::string text;
  Owned<Node> former;
  bool operator==(const Node&) const = default;
};

TEST(Owned, EmptyMeansAbsent) {
  Owned<std::string> a;
  Owned<std::string> b = nullptr;
  EXPECT_FALSE(a);
  EXPECT_FALSE(b.has_value());
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, Owned<std::string>("x"));
}

TEST(Owned, CopiesAreDeepAndIndependent) {
  Node n{"new", Node{"old", Node{"oldest", {}}}};
  Node copy = n;
  ASSERT_TRUE(copy.former);
  EXPECT_NE(copy.former.get(), n.former.get());
  EXPECT_EQ(copy, n);
  copy.former->former->text = "changed";
  EXPECT_EQ(n.former->former->text, "oldest");
  EXPECT_NE(copy, n);

  Owned<Node> empty;
  Owned<Node> full = Node{"x", {}};
  full = empty;  // copying an empty one empties the target
  EXPECT_FALSE(full);
  full = Node{"y", {}};
  const Owned<Node>& alias = full;
  full = alias;  // copying onto itself keeps the value
  ASSERT_TRUE(full);
  EXPECT_EQ(full->text, "y");
}

TEST(Owned, MovesTransferTheAllocation) {
  Owned<std::vector<int>> a = std::vector<int>{1, 2, 3};
  const auto* p = a.get();
  Owned<std::vector<int>> b = std::move(a);
  EXPECT_EQ(b.get(), p);
  Owned<std::vector<int>> c;
  c = std::move(b);
  EXPECT_EQ(c.get(), p);
  EXPECT_EQ(c->size(), 3u);
}

TEST(Owned, AssignEmplaceAndReset) {
  Owned<std::string> s;
  s = std::string("abc");
  EXPECT_EQ(*s, "abc");
  s.emplace(3, 'z');
  EXPECT_EQ(*s, "zzz");
  s = nullptr;
  EXPECT_FALSE(s);
  s.emplace("again");
  s.reset();
  EXPECT_FALSE(s.has_value());
}

}  // namespace

template <class A, class B> concept Comparable = requires(const A& a, const B& b) { a == b; };

// The optional-like reads: fallback, comparison with a plain value, conversion.
TEST(Owned, ReadsLikeAnOptional) {
  Owned<std::string> s;
  EXPECT_EQ(s.value_or("none"), "none");
  EXPECT_FALSE(s == std::string("a"));
  EXPECT_FALSE(s.to_optional().has_value());
  s = std::string("a");
  EXPECT_EQ(s.value_or("none"), "a");
  EXPECT_TRUE(s == "a");
  EXPECT_FALSE(s == "b");
  EXPECT_EQ(s.to_optional(), std::optional<std::string>("a"));
  static_assert(!Comparable<Owned<std::string>, std::optional<std::string>>,
                "an optional compares through to_optional, not as a value");
}
