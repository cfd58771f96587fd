#include "loom/base/arc.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using loom::Arc;

// Counts live instances, so the tests can see that nothing leaks or is destroyed twice.
struct Tracked {
  static inline int live = 0;
  std::string text;
  explicit Tracked(std::string t) : text(std::move(t)) { ++live; }
  Tracked(const Tracked& o) : text(o.text) { ++live; }
  Tracked(Tracked&& o) noexcept : text(std::move(o.text)) { ++live; }
  ~Tracked() { --live; }
};

TEST(Arc, SoleHolderChangesInPlace) {
  auto a = Arc<Tracked>::make("one");
  const Tracked* before = a.get();
  a.make_mut().text = "two";
  EXPECT_EQ(a.get(), before);
  EXPECT_EQ(a->text, "two");
}

TEST(Arc, SharedValueIsClonedAndOtherHolderSeesNoChange) {
  auto a = Arc<Tracked>::make("one");
  Arc<Tracked> b = a;
  EXPECT_EQ(a.strong_count(), 2u);
  a.make_mut().text = "two";
  EXPECT_FALSE(ptr_eq(a, b));
  EXPECT_EQ(a->text, "two");
  EXPECT_EQ(b->text, "one");
  EXPECT_EQ(a.strong_count(), 1u);
  EXPECT_EQ(b.strong_count(), 1u);
}

TEST(Arc, SoleHolderWithWeakHoldersMovesAwayAndWeakSeesNothing) {
  auto a = Arc<Tracked>::make("one");
  auto w = a.downgrade();
  const Tracked* before = a.get();
  EXPECT_EQ(a.weak_count(), 1u);
  a.make_mut().text = "two";
  EXPECT_NE(a.get(), before);
  EXPECT_EQ(a->text, "two");
  EXPECT_TRUE(w.expired());
  EXPECT_FALSE(w.upgrade().has_value());
  EXPECT_EQ(a.weak_count(), 0u);
  EXPECT_EQ(Tracked::live, 1);
}

TEST(Arc, SharedWithWeakHoldersClonesAndWeakStillSeesOriginal) {
  auto a = Arc<Tracked>::make("one");
  Arc<Tracked> b = a;
  auto w = a.downgrade();
  a.make_mut().text = "two";
  auto seen = w.upgrade();
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(ptr_eq(*seen, b));
  EXPECT_EQ((*seen)->text, "one");
}

TEST(Arc, WeakUpgradeFailsAfterLastStrongHolderGoes) {
  loom::Weak<Tracked> w;
  {
    auto a = Arc<Tracked>::make("x");
    w = a.downgrade();
    EXPECT_TRUE(w.upgrade().has_value());
  }
  EXPECT_TRUE(w.expired());
  EXPECT_FALSE(w.upgrade().has_value());
  EXPECT_EQ(Tracked::live, 0);
}

TEST(Arc, NothingLeaksThroughAnyPath) {
  {
    auto a = Arc<Tracked>::make("a");
    Arc<Tracked> b = a, c = a;
    auto w = b.downgrade();
    b.make_mut();
    c = std::move(b);
    a.make_mut();
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(Arc, CountsStayExactUnderConcurrentCopies) {
  auto a = Arc<int>::make(7);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&a] {
      for (int i = 0; i < 10000; ++i) {
        Arc<int> copy = a;
        auto w = copy.downgrade();
        auto up = w.upgrade();
        ASSERT_TRUE(up.has_value());
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(a.strong_count(), 1u);
  EXPECT_EQ(a.weak_count(), 0u);
  int before = *a;
  a.make_mut() = before + 1;
  EXPECT_EQ(*a, 8);
}

}  // namespace
