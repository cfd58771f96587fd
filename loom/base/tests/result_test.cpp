#include "loom/base/panic.hpp"
#include "loom/base/result.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseError {
  std::string text;
  std::string message() const { return "bad number: " + text; }
};

loom::Result<int, ParseError> parse_digit(char c) {
  if (c < '0' || c > '9') return loom::fail(ParseError{std::string(1, c)});
  return c - '0';
}

TEST(Result, CarriesValueOrError) {
  auto ok = parse_digit('7');
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, 7);
  auto bad = parse_digit('x');
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "bad number: x");
}

TEST(Panic, ThrowsWithItsMessage) {
  try {
    loom::panic("index out of range");
    FAIL();
  } catch (const loom::Panic& p) {
    EXPECT_EQ(p.message(), "index out of range");
    EXPECT_STREQ(p.what(), "index out of range");
  }
}

}  // namespace
