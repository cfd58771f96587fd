#pragma once
// Errors of the JSON text layer and the record engine, and the builders of their exact texts.
//
// An error is its message text plus, for errors found in JSON text, the line and column where
// the reader stood (line 0: no position). `message()` is the display text:
//   "invalid type: integer `1`, expected a boolean at line 1 column 9"
// Errors of the path-aware readers also carry a key path, shown as "`chr.size`: " in front.

#include <cstdint>
#include <string>
#include <string_view>

#include "loom/base/result.hpp"

namespace loom::json {

struct Error {
  std::string text;     // the message without position or path
  std::string path;     // key path of the path-aware readers ("chr.fill.stops[0]"), or empty
  uint32_t line = 0;    // 1-based; 0 when the error has no position
  uint32_t column = 0;  // bytes from the start of the line, as the reader counts them

  bool positioned() const { return line != 0; }
  // The display text: path prefix, message, then " at line L column C" when positioned.
  std::string message() const;
};

template <class T> using Result = loom::Result<T, Error>;

// A value as the messages describe it ("integer `3`", "string \"x\"", "map").
struct Found {
  enum class Kind : uint8_t { null, boolean, unsigned_, signed_, floating, string, sequence, map,
                              unit_variant, newtype_variant };
  Kind kind = Kind::null;
  bool b = false;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0;
  std::string_view s;

  static Found null() { return {}; }
  static Found boolean(bool v) { Found x; x.kind = Kind::boolean; x.b = v; return x; }
  static Found unsigned_int(uint64_t v) { Found x; x.kind = Kind::unsigned_; x.u = v; return x; }
  static Found signed_int(int64_t v) { Found x; x.kind = Kind::signed_; x.i = v; return x; }
  static Found floating(double v) { Found x; x.kind = Kind::floating; x.f = v; return x; }
  static Found string(std::string_view v) { Found x; x.kind = Kind::string; x.s = v; return x; }
  static Found sequence() { Found x; x.kind = Kind::sequence; return x; }
  static Found map() { Found x; x.kind = Kind::map; return x; }

  std::string describe() const;
};

// Message builders; each returns the bare message text.
std::string invalid_type(const Found& found, std::string_view expected);
std::string invalid_value(const Found& found, std::string_view expected);
std::string invalid_length(uint64_t count, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string unknown_field(std::string_view key, const std::string_view* names, std::size_t count);
// "unknown variant `x`, expected `a`" / "`a` or `b`" / "one of `a`, `b`, `c`" /
// ", there are no variants"; invalid UTF-8 in `name` is shown as U+FFFD.
std::string unknown_variant(std::string_view name, const std::string_view* names, std::size_t count);
// "expected `a`", "expected `a` or `b`", "expected one of `a`, `b`, `c`", "there are no fields".
std::string expected_names_text(const std::string_view* names, std::size_t count);
std::string untagged_mismatch(std::string_view enum_name);
// "struct X with N elements" (" element" for one).
std::string struct_with_elements(std::string_view prefix, std::string_view name, std::size_t n);

// Puts a key path in front of an error, unless its text already names a place inside `path`
// ("`path." / "`path[" / "`path`" at its start).
Error error_with_path(std::string_view path, Error error);

}  // namespace loom::json
