#pragma once
// The pull reader over JSON text.
//
// Reads UTF-8 bytes in one forward pass. Every `[` and `{` that a caller enters takes one unit
// of a nesting budget (128 at the start; entering at 1 fails with "recursion limit exceeded",
// so 127 levels can be open); skipping a value keeps its own bracket stack and takes nothing
// from the budget. Numbers follow the JSON grammar and a float is converted once, straight from
// its digits, at the width the caller asks for. Strings without escapes are handed out as views
// into the input; strings with escapes are resolved into a scratch buffer reused for every one.
//
// Every operation returns false on failure and leaves the error in `error()`, positioned
// " at line L column C" by the rules of the text form: a fault at the next byte names that
// byte's column; the end of input names the end; a type or value error names the place just
// after the value read. Nothing allocates from a size that the input claims.
//
// A failure notes only its byte offset; the line and column are counted when `error()` is first
// asked for, from the last position counted, so that readers which tolerate errors (skipping an
// out-of-range number, trying alternatives) do no work proportional to the offset per error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loom/json/error.hpp"

namespace loom::json {

class Value;
class Tree;

// The fixed texts of syntax errors.
enum class Syntax : uint8_t {
  eof_list, eof_object, eof_string, eof_value, expected_colon, expected_list_comma_or_end,
  expected_object_comma_or_end, expected_ident, expected_value, expected_quote, invalid_escape,
  invalid_number, number_out_of_range, invalid_unicode, control_character, key_must_be_string,
  key_not_number, lone_surrogate, trailing_comma, trailing_characters, unexpected_end_of_hex,
  recursion_limit,
};
std::string_view syntax_text(Syntax s);

// A number as read: its kind and, for floats, the value at the asked width.
struct Number {
  enum class Kind : uint8_t { unsigned_, signed_, floating };
  Kind kind = Kind::unsigned_;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0;  // for a 32-bit read, the float value (exactly representable in double)
  Found found() const;
};

class Reader {
 public:
  static constexpr uint32_t kDepthBudget = 128;  // at most 127 open arrays and objects

  explicit Reader(std::string_view text, uint32_t depth_budget = kDepthBudget)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), begin_(p_), end_(p_ + text.size()),
        depth_(depth_budget) {}

  // Skips whitespace; the next byte, or -1 at the end of input.
  int peek() {
    while (p_ < end_) {
      unsigned char c = *p_;
      if (c > ' ' || (c != ' ' && c != '\n' && c != '\t' && c != '\r')) return c;
      ++p_;
    }
    return -1;
  }
  void bump() { ++p_; }
  // The next byte without skipping whitespace, or -1 at the end of input.
  int peek_raw() const { return p_ < end_ ? *p_ : -1; }
  std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
  // The whole input.
  std::string_view text() const {
    return {reinterpret_cast<const char*>(begin_), static_cast<std::size_t>(end_ - begin_)};
  }
  bool at_end() { return peek() < 0; }

  // Nesting budget around a container the caller enters (the bracket is not consumed here).
  bool enter();
  void leave() { ++depth_; }
  uint32_t depth() const { return depth_; }
  // Replaces the nesting budget and returns the one it had: a value whose depth its own rules
  // bound (an equation's tree) is read on a budget of its own, wherever it stands.
  uint32_t exchange_depth(uint32_t budget) {
    const uint32_t had = depth_;
    depth_ = budget;
    return had;
  }
  // Goes back to an earlier offset and budget, clearing the error (to read a value again).
  void rewind(std::size_t offset, uint32_t depth) {
    p_ = begin_ + offset;
    depth_ = depth;
    err_ = Error{};
    err_at_ = kUnplaced;
  }

  // Values. Each expects `peek()` to have been called (whitespace skipped).
  // A string at '"': the decoded text, valid only until the next string read.
  bool string(std::string_view& out);
  // After `string`: the first eight bytes of the text as `key_head` gives them, when known
  // (a text without escapes); lets keys compare as one word.
  bool string_head(uint64_t& head) const {
    head = head_;
    return head_ok_;
  }
  // A number at '-' or a digit; `single` converts floats at 32-bit width.
  bool number(Number& out, bool single);
  // The common case of `number` taken in one step: a plain decimal integer of up to 19 digits
  // not followed by a fraction or an exponent. False, with nothing consumed, for anything else.
  bool plain_uint(uint64_t& out) {
    const unsigned char* q = p_;
    if (q == end_ || *q < '0' || *q > '9') return false;
    uint64_t x = 0;
    int n = 0;
    while (q < end_ && *q >= '0' && *q <= '9' && n < 20) {
      x = x * 10 + (*q++ - '0');
      ++n;
    }
    if (n > 19 || (n > 1 && *p_ == '0')) return false;
    if (q < end_ && (*q == '.' || *q == 'e' || *q == 'E')) return false;
    p_ = q;
    out = x;
    return true;
  }
  // The literal whose first letter is at the current byte (`rest` = the letters after it).
  bool literal(std::string_view rest);
  // Skips one well-formed value of any kind, at any depth; `budgeted` makes its containers count
  // against the nesting budget as a buffered read would.
  bool skip(bool budgeted = false);
  // Reads one value whole (the budget applies) into a buffered value / a sorted tree.
  bool value(Value& out);
  bool tree(Tree& out);
  // Describes the value at the current byte for a type error and consumes it when it is a
  // literal, number or string; false (with the syntax error set) when it is malformed.
  bool found(Found& out, std::string& storage);

  // Container punctuation, shaped like the rules of the text form.
  // Before a member: 1 = a key follows (at '"'), 0 = the object ends (at '}'), false on error.
  bool object_next(bool first, int& state);
  bool colon();
  // Before an element: 1 = an element follows, 0 = the array ends (at ']').
  bool array_next(bool first, int& state);
  // After the last member/element: consumes the closing bracket or fails.
  bool close_object();
  bool close_array();
  // After the whole value: only whitespace may follow.
  bool finish();

  // Errors.
  bool fail_peek(Syntax s);  // at the next byte (its column), or at the end of input
  bool fail_here(Syntax s);  // at the byte just consumed
  bool fail_text(std::string text);  // a composed message, positioned at the current offset
  // Gives an error that has no position the current position (when it leaves a reader).
  void fix_position();
  // The error, its line and column counted on first request.
  Error& error() {
    place_error();
    return err_;
  }
  const Error& error() const {
    place_error();
    return err_;
  }
  void set_error(Error e) {
    err_ = std::move(e);
    err_at_ = kUnplaced;
  }
  // The line and column of byte `index`, counted from the last position counted.
  void position_at(std::size_t index, Error& e) const;

 private:
  bool string_slow(const unsigned char* start, std::string_view& out);
  bool unicode_escape();
  bool hex4(uint32_t& out);
  bool skip_string();
  // A fault at byte `index`: the text now, its line and column when the error is asked for.
  bool fail_at(Syntax s, std::size_t index);
  void place_error() const {
    if (err_at_ != kUnplaced) {
      position_at(err_at_, err_);
      err_at_ = kUnplaced;
    }
  }

  static constexpr std::size_t kUnplaced = ~std::size_t{0};

  const unsigned char* p_;
  const unsigned char* begin_;
  const unsigned char* end_;
  uint32_t depth_;
  std::string scratch_;
  std::string stack_;  // open brackets of the value being skipped
  uint64_t head_ = 0;
  bool head_ok_ = false;
  mutable Error err_;
  mutable std::size_t err_at_ = kUnplaced;  // the offset of an error not yet given its line
  // The last position counted: its offset, line and the offset its line starts at.
  mutable std::size_t mark_index_ = 0;
  mutable std::size_t mark_line_start_ = 0;
  mutable uint32_t mark_line_ = 1;
};

// The punctuation steps run for every member and element; they are inline.
inline bool Reader::object_next(bool first, int& state) {
  int c = peek();
  if (c == '}') {
    state = 0;
    return true;
  }
  if (c == ',' && !first) {
    ++p_;
    c = peek();
    if (c == '"') { state = 1; return true; }
    if (c == '}') return fail_peek(Syntax::trailing_comma);
    if (c < 0) return fail_peek(Syntax::eof_value);
    return fail_peek(Syntax::key_must_be_string);
  }
  if (c < 0) return fail_peek(Syntax::eof_object);
  if (!first) return fail_peek(Syntax::expected_object_comma_or_end);
  if (c == '"') { state = 1; return true; }
  return fail_peek(Syntax::key_must_be_string);
}

inline bool Reader::colon() {
  int c = peek();
  if (c == ':') {
    ++p_;
    return true;
  }
  if (c < 0) return fail_peek(Syntax::eof_object);
  return fail_peek(Syntax::expected_colon);
}

inline bool Reader::array_next(bool first, int& state) {
  int c = peek();
  if (c == ']') {
    state = 0;
    return true;
  }
  if (c == ',' && !first) {
    ++p_;
    c = peek();
    if (c == ']') return fail_peek(Syntax::trailing_comma);
    if (c < 0) return fail_peek(Syntax::eof_value);
    state = 1;
    return true;
  }
  if (c < 0) return fail_peek(Syntax::eof_list);
  if (!first) return fail_peek(Syntax::expected_list_comma_or_end);
  state = 1;
  return true;
}

}  // namespace loom::json
