#pragma once
// `In`: the value a reader is about to read, from any of the sources, and the reading primitives
// that every codec uses. The source fixes the flavour of the rules:
//
//   text      the pull reader over JSON text: positions " at line L column C"; surplus array
//             elements give "trailing characters"; a unit enumeration that is neither a string
//             nor an object gives "expected value"; floats converted once at 32 bits;
//   buffered  a `Value` read whole (inside tagged and untagged variants): surplus elements give
//             "invalid length N, expected M elements in sequence"; unit enumerations accept
//             `{"name":{}}` and refuse other shapes with "string or map" / "map with a single
//             key"; variant tags may be given by index; floats pass through 64 bits;
//   tree      a sorted `Tree` (command parameters): surplus elements give "invalid length N,
//             expected fewer elements in array"; no positions;
//   strict    a tree read by the path-aware property reader: every key is tested before any
//             value and unknown keys are refused; every error names the key path of the deepest
//             failing value once ("`chr.size`: ..."); elements past a record's last field are
//             ignored; a unit enumeration of another shape gives "expected enum E"; variant tags
//             may be given by index; the content of an internally tagged value is read as
//             buffered content (no key refused there), its failures named by the value's path.
// A tree read may also put each member's key in front of an error inside it ("`chr`: `size`:
// ...", `TreeOptions::member_prefix`). The record engine and the codecs are written once
// against `In`; only these primitives and the engine's few flavour tests look at the source.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loom/json/error.hpp"

namespace loom::json {

class Reader;
class Value;
class Tree;

enum class Flavour : uint8_t { text, buffered, tree, strict };

class In {
 public:
  enum class Src : uint8_t { text, buffered, tree };

  static In text(Reader& r);
  static In buffered(const Value& v, Error& err, bool strict = false);
  static In tree(const Tree& t, Error& err, bool strict);

  Src src() const { return src_; }
  Flavour flavour() const {
    return src_ == Src::text ? Flavour::text
         : src_ == Src::buffered ? Flavour::buffered
         : strict_ ? Flavour::strict : Flavour::tree;
  }
  bool strict() const { return strict_; }
  // Over text: the read stands in for a read from a buffered value (the content of an internally
  // tagged value whose tag came first, streamed instead of buffered). Any failure then makes the
  // tagged reader start again from the buffered form, so results and messages stay those of the
  // buffered flavour; on success the flag only changes how 32-bit floats are converted (through
  // 64 bits) and that skipped values count against the nesting budget.
  bool emulating() const { return emulate_; }
  void set_emulating(bool on) { emulate_ = on; }
  // Tree reads of command parameters member by member: an error inside a member's value gets
  // "`key`: " in front (unless it already names a place inside that key).
  bool member_prefix() const { return prefix_; }
  void set_member_prefix(bool on) { prefix_ = on; }
  Reader* reader() const { return rd_; }
  const Value* value() const { return bv_; }
  const Tree* tree_node() const { return tv_; }

  // Fails the read with a composed message (positioned here over text). Always false.
  bool fail(std::string text);
  Error& error();

 private:
  friend struct InAccess;
  Src src_ = Src::text;
  bool strict_ = false;
  bool emulate_ = false;
  bool prefix_ = false;
  Reader* rd_ = nullptr;
  const Value* bv_ = nullptr;
  const Tree* tv_ = nullptr;
  Error* err_ = nullptr;
};

// While alive, reads from `in` have a nesting budget of their own, wherever the value stands: a
// value whose depth its own rules bound (an equation's tree) reads the same at any depth. Only
// text is parsed as it is read; buffered values and trees were parsed whole already.
class FreshNestingBudget {
 public:
  explicit FreshNestingBudget(In& in);
  ~FreshNestingBudget();
  FreshNestingBudget(const FreshNestingBudget&) = delete;
  FreshNestingBudget& operator=(const FreshNestingBudget&) = delete;

 private:
  Reader* text_ = nullptr;
  uint32_t outer_ = 0;
};

// The kind of the value `in` stands before, without reading it (over text numbers are not told
// apart): lets a value form that takes several shapes choose how to read.
enum class Peek : uint8_t { null, boolean, number, string, array, object, end };
Peek peek_kind(In& in);
// The value a read from a buffered value stands on, held whole; null over the streaming sources
// (text, tree). Value forms that try several shapes on one value (untagged forms) use it as it is
// instead of reading a copy.
const Value* buffered_value(const In& in);

// ---- Primitives (each reads exactly one value) ----
bool read_bool(In& in, bool& out);
bool read_uint(In& in, uint64_t& out, uint64_t max, std::string_view expected);
bool read_sint(In& in, int64_t& out, int64_t min, int64_t max, std::string_view expected);
bool read_f32(In& in, float& out);
bool read_f64(In& in, double& out);
bool read_string(In& in, std::string& out);
// The value is null: true and consumed. Not null: false, nothing consumed. Error: `ok` false.
bool read_null(In& in, bool& ok);
// The value whole, as a buffered value / tree.
bool read_value(In& in, Value& out);
bool read_tree(In& in, Tree& out);
// Skips the value (over text: checked for well-formedness).
bool skip_value(In& in);
// Fails with the invalid-type error for the value found.
bool fail_invalid_type(In& in, std::string_view expected);

// ---- Arrays ----
struct SeqCursor {
  In in;
  std::size_t index = 0;   // elements handed out so far
  std::size_t length = 0;  // in-memory sources: the array's length
  bool ended = false;      // the array has no more elements (text: at ']')
};
// Starts an array; a value of another kind fails with the invalid-type error for `expected`.
bool seq_begin(In& in, SeqCursor& c, std::string_view expected);
// The next element into `elem`: `has` false at the end of the array.
bool seq_next(SeqCursor& c, In& elem, bool& has);
// Closes the array after the caller's last element; surplus elements fail by the flavour's
// rule, with `fields` as the expected count of the buffered message.
bool seq_end(SeqCursor& c, std::size_t fields);
// Completes an error raised inside element `c.index - 1` (its key path in strict reads).
bool seq_fail(SeqCursor& c);

// ---- Objects ----
struct MapCursor {
  In in;
  std::size_t index = 0;
  std::size_t length = 0;
  bool first = true;
  bool int_keys = false;   // set by maps keyed by integers: text keys are read as numbers
  std::string_view key;    // the current key, valid until the value is read
  uint64_t key_u = 0;      // int_keys: the key's number
  int64_t key_i = 0;
  uint8_t key_kind = 0;    // 0 unsigned, 1 negative, 2 float
  double key_f = 0;
};
bool map_begin(In& in, MapCursor& c, std::string_view expected);
// The next member: its key in `c.key` and its value in `val`; `has` false at the end.
bool map_next(MapCursor& c, In& val, bool& has);
bool map_end(MapCursor& c);
bool map_fail(MapCursor& c);  // as seq_fail, with the member's key
// A key of a map keyed by integers, by the key rules (number in quotes, range, no float).
bool map_int_key(MapCursor& c, int64_t& out, int64_t min, int64_t max, std::string_view expected);
bool map_uint_key(MapCursor& c, uint64_t& out, uint64_t max, std::string_view expected);

}  // namespace loom::json
