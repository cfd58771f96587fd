#pragma once
// Reading one JSON text with each model's reader of a record both declare, for tests that hold
// the two readers to the same texts.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "loom/json/record.hpp"

namespace json_both {

// "ok: " and the compact text read back, or the error's display text.
template <class T> std::string via(std::string_view input) {
  auto r = loom::json::from_text<T>(input);
  if (!r) return r.error().message();
  return "ok: " + loom::json::to_compact(*r);
}

struct Case {
  const char* input;
  const char* want;  // the whole result text, or only its start when it ends in "..."
};

inline void expect_result(const std::string& got, std::string_view want, std::string_view who, std::string_view input) {
  if (want.ends_with("..."))
    EXPECT_TRUE(got.starts_with(want.substr(0, want.size() - 3))) << who << ": " << input << "\n got " << got;
  else
    EXPECT_EQ(got, want) << who << ": " << input;
}

// Each case read by both models' readers, with the same expected text.
template <class Product, class Shared> void run_both(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    expect_result(via<Product>(c.input), c.want, "product", c.input);
    expect_result(via<Shared>(c.input), c.want, "shared", c.input);
  }
}

}  // namespace json_both
