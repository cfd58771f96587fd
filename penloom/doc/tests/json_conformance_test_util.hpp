#pragma once
// The conformance tables' runner: one input read as a record of the product model, from JSON
// text (direct) and from a buffered value, each giving "ok <compact text>" or "err <message>".

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "loom/json/record.hpp"
#include "loom/json/value.hpp"

namespace penloom::doc::conformance {

enum class From { text, buffered };

template <class T> std::string run(From from, std::string_view input) {
  loom::json::Result<T> r = loom::fail(loom::json::Error{});
  if (from == From::text) {
    r = loom::json::from_text<T>(input);
  } else {
    auto v = loom::json::parse_value(input);
    if (!v) return "parse: " + v.error().message();
    r = loom::json::from_value<T>(*v);
  }
  if (!r) return "err " + r.error().message();
  return "ok " + loom::json::to_compact(*r);
}

using Runner = std::function<std::string(From, std::string_view)>;

struct Case {
  const char* type;
  std::string input;
  // The result read from text; a successful read shows the record written back compactly.
  std::string text;
  // The result read from a buffered value: "=" is the text result without its position
  // (" at line L column C"), which only direct reads carry.
  std::string buffered = "=";
};

inline std::string without_position(std::string s) {
  auto at = s.rfind(" at line ");
  if (at != std::string::npos && s.find(" column ", at) != std::string::npos) s.resize(at);
  return s;
}

// With PENLOOM_WRITE_SEEDS set to a folder, each case's input is also written there as a fuzz
// seed (named by a hash of its text).
inline void write_seed(const std::string& input) {
  const char* dir = std::getenv("PENLOOM_WRITE_SEEDS");
  if (!dir) return;
  const std::string path = std::string(dir) + "/case-" + std::to_string(std::hash<std::string>{}(input) % 1000000007) + ".json";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
  }
}

inline void check_table(const std::map<std::string, Runner>& runners, const Case* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    write_seed(c.input);
    auto it = runners.find(c.type);
    ASSERT_NE(it, runners.end()) << c.type;
    EXPECT_EQ(it->second(From::text, c.input), c.text) << c.type << " from text: " << c.input;
    std::string want = c.buffered == "=" ? without_position(c.text) : c.buffered;
    EXPECT_EQ(it->second(From::buffered, c.input), want) << c.type << " from a buffered value: " << c.input;
  }
}

}  // namespace penloom::doc::conformance
