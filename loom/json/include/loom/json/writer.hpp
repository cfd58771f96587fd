#pragma once
// The writers: one token interface, four sinks.
//
//   compact  appends `{"a":1,"b":[true,null]}` to a byte buffer: no spaces, no line breaks;
//   pretty   two-space indentation and ": " after keys; nothing before the first byte and no
//            line feed after the last; `{}` and `[]` for empty containers;
//   count    writes nothing and adds up the exact length the compact form would have,
//            saturating at 2^64-1;
//   tree     builds a sorted `Tree` (members then sorted by key, last one wins).
// A record writer runs the same code against every sink, so the count always equals the
// length of the compact text. Writing cannot fail.
//
// Numbers: integers in decimal; floats as the shortest text that reads back at the value's
// own width (32 or 64 bits), ".0" on whole numbers, exponent form without "+" outside the plain
// range (32-bit: 1e-6 .. <1e13, 64-bit: 1e-5 .. <1e16); NaN and the infinities as `null`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "loom/json/value.hpp"

namespace loom::json {

// The writing of floats, shared with the messages. Returns the length written into `buf`
// (at most 32 bytes); "null" for a value that is not finite.
std::size_t format_f32(float v, char* buf);
std::size_t format_f64(double v, char* buf);
std::string f32_text(float v);
std::string f64_text(double v);
// Appends `s` as a JSON string (quotes included) / its length in that form.
void append_escaped(std::string& out, std::string_view s);
uint64_t escaped_length(std::string_view s);

class Writer {
 public:
  enum class Mode : uint8_t { compact, pretty, count, tree };

  // Text writers append to `out`, which the caller owns.
  static Writer compact(std::string& out) { return Writer(Mode::compact, &out); }
  static Writer pretty(std::string& out) { return Writer(Mode::pretty, &out); }
  static Writer counter(uint64_t start = 0) {
    Writer w(Mode::count, nullptr);
    w.count_ = start;
    return w;
  }
  static Writer tree_builder() { return Writer(Mode::tree, nullptr); }

  Mode mode() const { return mode_; }
  // The count of a counting writer.
  uint64_t count() const { return count_; }
  // The tree built by a tree writer (valid once the top-level value is complete).
  Tree take_tree();

  void null();
  void boolean(bool b);
  void unsigned_int(uint64_t n);
  void signed_int(int64_t n);
  void f32(float f);
  void f64(double f);
  void string(std::string_view s);
  void begin_object() { open('{'); }
  // A member key; the member's value is the next value written.
  void key(std::string_view k);
  // A key that needs no escape (the keys of a record's table, checked when it is compiled).
  void plain_key(std::string_view k);
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // Whether the sink takes a value as its compact text (the compact text and the counter).
  bool takes_compact_text() const { return mode_ == Mode::compact || mode_ == Mode::count; }
  // A whole value given as its compact text; only where `takes_compact_text()`.
  void compact_value(std::string_view text) {
    before_value();
    raw(text);
  }
  // A whole buffered value / tree, written in its own member order.
  void value(const Value& v);
  void tree(const Tree& t);

 private:
  Writer(Mode m, std::string* out) : mode_(m), out_(out) {}
  void before_value();  // separator and indentation before a value
  void add(uint64_t n) { count_ = (count_ + n < count_) ? UINT64_MAX : count_ + n; }
  void raw(std::string_view s) {
    if (mode_ == Mode::count) add(s.size()); else out_->append(s);
  }
  void newline_indent();
  // Brackets: the compact text inline (they come with every record and list), the other sinks
  // out of line.
  void open(char bracket) {
    if (mode_ != Mode::compact) return open_slow(bracket);
    if (after_key_) {
      after_key_ = false;
    } else if (level_ > 0 && !first_) {
      out_->push_back(',');
    }
    out_->push_back(bracket);
    ++level_;
    first_ = true;
  }
  void close(char bracket) {
    if (mode_ != Mode::compact) return close_slow(bracket);
    --level_;
    out_->push_back(bracket);
    first_ = false;
  }
  void open_slow(char bracket);
  void close_slow(char bracket);
  void tree_put(Tree t);
  void tree_open(Tree t);
  void tree_close();

  Mode mode_;
  std::string* out_;
  bool first_ = true;      // no member written yet in the open container
  bool after_key_ = false; // a key was written; its value comes next
  uint32_t level_ = 0;
  uint64_t count_ = 0;
  // Tree mode: the open containers and the keys waiting for their values.
  std::vector<Tree> tstack_;
  std::vector<std::string> tkeys_;
  Tree troot_;
};

}  // namespace loom::json
