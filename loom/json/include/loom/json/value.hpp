#pragma once
// The two in-memory forms of a JSON value.
//
// `Value`, the buffered value: a value read whole, kept exactly as the text gave it: object
// members in document order with repeated keys kept, numbers in their kind (unsigned 64-bit,
// negative 64-bit, 64-bit float). The record engine reads tagged and untagged variants from it.
//
// `Tree`, the sorted tree: objects hold each key once, in ascending byte order of the keys; a
// key inserted again replaces the earlier value. Command parameters and results use it.
//
// Both are plain values (copyable, movable); an empty container allocates nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "loom/json/error.hpp"

namespace loom::json {

enum class Kind : uint8_t { null, boolean, unsigned_, signed_, floating, string, array, object };

// Both forms hold a kind, a scalar and, for texts and containers, one of three payloads; an
// accessor of another kind's payload gives an empty one.
class Value {
 public:
  using Member = std::pair<std::string, Value>;

  Value() = default;
  static Value boolean(bool b) { Value v; v.kind_ = Kind::boolean; v.n_.b = b; return v; }
  static Value unsigned_int(uint64_t n) { Value v; v.kind_ = Kind::unsigned_; v.n_.u = n; return v; }
  // A negative integer (callers give a value below 0; 0 and above are stored unsigned).
  static Value signed_int(int64_t n);
  static Value floating(double d) { Value v; v.kind_ = Kind::floating; v.n_.f = d; return v; }
  static Value string(std::string s) { Value v; v.kind_ = Kind::string; v.p_ = std::move(s); return v; }
  static Value array(std::vector<Value> items = {});
  static Value object(std::vector<Member> members = {});

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::null; }
  bool as_bool() const { return kind_ == Kind::boolean && n_.b; }
  uint64_t as_unsigned() const { return kind_ == Kind::unsigned_ ? n_.u : 0; }
  int64_t as_signed() const { return kind_ == Kind::signed_ ? n_.i : 0; }
  double as_float() const { return kind_ == Kind::floating ? n_.f : 0; }
  const std::string& as_string() const;
  const std::vector<Value>& items() const;
  std::vector<Value>& items();  // turns a null value into an empty array first
  const std::vector<Member>& members() const;
  std::vector<Member>& members();  // turns a null value into an empty object first

  // The description used in messages ("integer `3`", "map", ...).
  Found found() const;
  bool operator==(const Value& o) const;

 private:
  Kind kind_ = Kind::null;
  union {
    bool b;
    uint64_t u;
    int64_t i;
    double f;
  } n_ = {};
  std::variant<std::monostate, std::string, std::vector<Value>, std::vector<Member>> p_;
};

class Tree {
 public:
  using Member = std::pair<std::string, Tree>;

  Tree() = default;
  static Tree boolean(bool b) { Tree t; t.kind_ = Kind::boolean; t.n_.b = b; return t; }
  static Tree unsigned_int(uint64_t n) { Tree t; t.kind_ = Kind::unsigned_; t.n_.u = n; return t; }
  static Tree signed_int(int64_t n);
  // A float; a value that is not finite becomes null (a tree holds finite numbers only).
  static Tree floating(double d);
  static Tree string(std::string s) { Tree t; t.kind_ = Kind::string; t.p_ = std::move(s); return t; }
  static Tree array(std::vector<Tree> items = {});
  static Tree object();
  // An object from members in any order: sorted by key, the last of equal keys kept.
  static Tree object(std::vector<Member> members);

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::null; }
  bool as_bool() const { return kind_ == Kind::boolean && n_.b; }
  uint64_t as_unsigned() const { return kind_ == Kind::unsigned_ ? n_.u : 0; }
  int64_t as_signed() const { return kind_ == Kind::signed_ ? n_.i : 0; }
  double as_float() const { return kind_ == Kind::floating ? n_.f : 0; }
  const std::string& as_string() const;
  const std::vector<Tree>& items() const;
  std::vector<Tree>& items();  // turns a null tree into an empty array first
  // Members in ascending byte order of their keys, each key once.
  const std::vector<Member>& members() const;

  // Inserts or replaces (last value wins); turns a null tree into an object first.
  Tree& insert(std::string key, Tree value);
  void push(Tree value) { items().push_back(std::move(value)); }
  const Tree* find(std::string_view key) const;

  Found found() const;
  bool operator==(const Tree& o) const;

 private:
  Kind kind_ = Kind::null;
  union {
    bool b;
    uint64_t u;
    int64_t i;
    double f;
  } n_ = {};
  std::variant<std::monostate, std::string, std::vector<Tree>, std::vector<Member>> p_;
};

// Whole-text parsing: one value, then only whitespace.
Result<Value> parse_value(std::string_view text);
Result<Tree> parse_tree(std::string_view text);
// The sorted form of a buffered value (repeated keys: the last wins).
Tree to_tree(const Value& v);

}  // namespace loom::json
