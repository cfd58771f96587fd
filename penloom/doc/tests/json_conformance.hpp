#pragma once
// The conformance harness of the document's JSON form: each case reads one text as one record
// type, from the text itself and from its buffered value, and states the outcome: "ok " and the
// compact text written back, or "err " and the reader's message. Over text the message carries
// its position; the buffered reader gives the same message without it unless the case says
// otherwise (`buffered`).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "loom/json/record.hpp"
#include "loom/json/value.hpp"

namespace penloom::doc::form_conformance {

using ReadFn = std::string (*)(std::string_view text, bool buffered);

template <class T> std::string read_as(std::string_view text, bool buffered) {
  loom::json::Result<T> r = [&]() -> loom::json::Result<T> {
    if (!buffered) return loom::json::from_text<T>(text);
    auto v = loom::json::parse_value(text);
    if (!v) return loom::fail(std::move(v.error()));
    return loom::json::from_value<T>(*v);
  }();
  if (!r) return "err " + r.error().message();
  return "ok " + loom::json::to_compact(*r);
}

struct Case {
  const char* what;
  ReadFn read;
  std::string text;
  std::string expect;      // "ok <compact>" ("ok =" for the input itself) or "err <message>"
  std::string buffered{};  // when the buffered reader differs: its whole outcome
};

// The outcome without its position (" at line L column C").
inline std::string without_position(std::string_view s) {
  auto at = s.rfind(" at line ");
  return std::string(at == std::string_view::npos ? s : s.substr(0, at));
}

inline void check_cases(const Case* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    std::string want = c.expect;
    if (want == "ok =") want = "ok " + std::string(c.text);
    EXPECT_EQ(c.read(c.text, false), want) << c.what << ": " << c.text;
    std::string want_b = c.buffered.empty() ? without_position(want) : c.buffered;
    EXPECT_EQ(c.read(c.text, true), want_b) << c.what << " (buffered): " << c.text;
  }
}

}  // namespace penloom::doc::form_conformance
