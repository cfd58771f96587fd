#include <gtest/gtest.h>

#include <cstring>

#include "loom/crypto/secret.hpp"

using namespace loom::crypto;

TEST(CryptoSecret, WipeAndFreeZeroesTheWholeCapacity) {
  std::vector<uint8_t> v;
  v.reserve(16);
  v.assign({1, 2, 3, 4, 5});
  std::memset(v.data() + 5, 0xAB, 11);  // bytes beyond the length that once held data
  wipe_and_free_bytes(v);
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(v.capacity(), 0u);
  std::vector<uint8_t> none;
  wipe_and_free_bytes(none);  // capacity 0: nothing to do
  EXPECT_EQ(none.capacity(), 0u);
}

TEST(CryptoSecret, SecretStringLifecycle) {
  SecretString absent;
  EXPECT_FALSE(absent.present());
  EXPECT_EQ(absent.get(), std::nullopt);
  absent.wipe_secret();  // nothing to do

  SecretString s = secret_string_from_str("hunter2");
  ASSERT_TRUE(s.present());
  EXPECT_EQ(s.view(), "hunter2");
  SecretString empty = secret_string_from_str("");
  EXPECT_TRUE(empty.present());  // present and empty differ from absent
  EXPECT_EQ(empty.get(), std::optional<std::string_view>(""));

  SecretString moved = std::move(s);
  EXPECT_FALSE(s.present());
  EXPECT_EQ(moved.view(), "hunter2");
  SecretString copy = moved.clone();
  moved = secret_string_from_str("other");  // replacing wipes the old buffer
  EXPECT_EQ(moved.view(), "other");
  EXPECT_EQ(copy.view(), "hunter2");
  copy.wipe_secret();
  EXPECT_FALSE(copy.present());
  EXPECT_EQ(copy.capacity(), 0u);
  EXPECT_TRUE(copy.view().empty());
}

TEST(CryptoSecret, SecretBytesGrowsWithoutLosingBytes) {
  SecretBytes b;
  for (int i = 0; i < 100; ++i) {
    uint8_t x = static_cast<uint8_t>(i);
    b.append(std::span<const uint8_t>(&x, 1));
  }
  ASSERT_EQ(b.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(b[i], i);
  b.truncate(10);
  EXPECT_EQ(b.size(), 10u);
  uint8_t* more = b.grow(3);
  EXPECT_EQ(more[0] | more[1] | more[2], 0);
  SecretBytes moved = std::move(b);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(moved.size(), 13u);
}
