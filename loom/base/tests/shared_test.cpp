#include "loom/base/shared.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using loom::Shared;

struct Format {
  std::string font;
  int size = 0;
  bool operator==(const Format&) const = default;
};

TEST(Shared, DefaultHoldsTheDefaultValue) {
  Shared<Format> a, b;
  EXPECT_EQ(*a, Format{});
  EXPECT_TRUE(ptr_eq(a, b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, Format{});
  EXPECT_NE(a, (Format{"Arial", 0}));
  a.edit().size = 12;
  EXPECT_EQ(a->size, 12);
  EXPECT_EQ(b->size, 0);
}

TEST(Shared, CopiesShareUntilOneIsEdited) {
  Shared<Format> a = Format{"Arial", 11};
  Shared<Format> b = a;
  EXPECT_TRUE(ptr_eq(a, b));
  const Format* before = &*a;

  b.edit().size = 14;
  EXPECT_FALSE(ptr_eq(a, b));
  EXPECT_EQ(a->size, 11);
  EXPECT_EQ(b->size, 14);
  EXPECT_EQ(&*a, before);

  // A sole holder changes in place.
  const Format* own = &*b;
  b.edit().font = "Times";
  EXPECT_EQ(&*b, own);
  EXPECT_EQ(a->font, "Arial");
}

TEST(Shared, EqualityIsByValue) {
  Shared<Format> a = Format{"Arial", 11};
  Shared<Format> b = Format{"Arial", 11};
  EXPECT_FALSE(ptr_eq(a, b));
  EXPECT_EQ(a, b);
  Shared<Format> empty_but_allocated = Format{};
  EXPECT_EQ(empty_but_allocated, Shared<Format>{});
  const Format& read = a;  // reads pass as the value
  EXPECT_EQ(read.font, "Arial");
}

// A value that can say it is empty is held without an allocation.
struct Props {
  int size = 0;
  bool is_empty() const { return size == 0; }
  bool operator==(const Props&) const = default;
};

TEST(Shared, EmptyValuesAreNotAllocated) {
  Shared<Props> none;
  Shared<Props> given = Props{};
  EXPECT_TRUE(ptr_eq(none, given));
  Shared<Props> set = Props{3};
  EXPECT_FALSE(ptr_eq(none, set));
  set = Props{};
  EXPECT_TRUE(ptr_eq(none, set));
  set.edit().size = 5;
  EXPECT_EQ(set->size, 5);
  EXPECT_EQ(none->size, 0);
}

TEST(Shared, AssignmentReplacesOnlyThisHolder) {
  Shared<Format> a = Format{"Arial", 11};
  Shared<Format> b = a;
  b = Format{"Courier", 9};
  EXPECT_EQ(a->font, "Arial");
  EXPECT_EQ(b->font, "Courier");
  b = a;
  EXPECT_TRUE(ptr_eq(a, b));
}

TEST(Shared, HoldersOnOtherThreadsSeeNoChange) {
  Shared<Format> original = Format{"Arial", 11};
  std::vector<Shared<Format>> copies(8, original);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    threads.emplace_back([&copies, i] {
      for (int k = 0; k < 1000; ++k) {
        Shared<Format> local = copies[i];
        local.edit().size = static_cast<int>(i) * 1000 + k;
        copies[i] = local;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(original->size, 11);
  for (std::size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(copies[i]->size, static_cast<int>(i) * 1000 + 999);
}

}  // namespace
