// The reading primitives over the three sources.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "loom/base/utf8.hpp"
#include "loom/json/reader.hpp"
#include "loom/json/record.hpp"
#include "loom/json/sharing.hpp"
#include "loom_json_internal.hpp"

namespace loom::json {

FreshNestingBudget::FreshNestingBudget(In& in)
    : text_(in.src() == In::Src::text ? in.reader() : nullptr),
      outer_(text_ ? text_->exchange_depth(Reader::kDepthBudget) : 0) {}

FreshNestingBudget::~FreshNestingBudget() {
  if (text_) text_->exchange_depth(outer_);
}

In In::text(Reader& r) {
  In in;
  in.src_ = Src::text;
  in.rd_ = &r;
  in.err_ = &r.error();
  return in;
}
In In::buffered(const Value& v, Error& err, bool strict) {
  In in;
  in.src_ = Src::buffered;
  in.strict_ = strict;
  in.bv_ = &v;
  in.err_ = &err;
  return in;
}
In In::tree(const Tree& t, Error& err, bool strict) {
  In in;
  in.src_ = Src::tree;
  in.strict_ = strict;
  in.tv_ = &t;
  in.err_ = &err;
  return in;
}

Error& In::error() { return src_ == Src::text ? rd_->error() : *err_; }

bool In::fail(std::string text) {
  if (src_ == Src::text) {
    rd_->fail_text(std::move(text));
    rd_->fix_position();
    return false;
  }
  *err_ = Error{std::move(text), {}, 0, 0};
  return false;
}

namespace detail {

// ---- reading repeated shared values once (sharing.hpp)

const void* sharing_source(const In& in) { return in.src() == In::Src::text ? in.reader() : nullptr; }

uint32_t sharing_depth(In& in) { return in.reader()->depth(); }

std::string_view sharing_rest(In& in, std::size_t& at, bool& emulating) {
  Reader& r = *in.reader();
  r.peek();
  at = r.offset();
  emulating = in.emulating();
  return r.text().substr(at);
}

void sharing_skip_to(In& in, std::size_t to, uint32_t depth) { in.reader()->rewind(to, depth); }

uint32_t sharing_nesting(std::string_view text) {
  uint32_t level = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++level);
    } else if (c == '}' || c == ']') {
      --level;
    }
  }
  return deepest;
}

std::string_view sharing_text(In& in, std::size_t at) {
  Reader& r = *in.reader();
  return r.text().substr(at, r.offset() - at);
}

bool fail_deferred(In& in, std::string text) {
  if (in.src() == In::Src::text) return in.reader()->fail_text(std::move(text));
  in.error() = Error{std::move(text), {}, 0, 0};
  return false;
}

Found node_found(const In& in) {
  return in.src() == In::Src::buffered ? in.value()->found() : in.tree_node()->found();
}

Kind node_kind(const In& in) {
  return in.src() == In::Src::buffered ? in.value()->kind() : in.tree_node()->kind();
}

void prepend_path(Error& e, std::string_view segment) {
  if (e.path.empty()) {
    e.path.assign(segment);
  } else if (e.path[0] == '[') {
    e.path.insert(0, segment);
  } else {
    e.path.insert(0, 1, '.');
    e.path.insert(0, segment);
  }
}

// Text: an error that leaves a container read gets the position the reader reaches after it
// has tried to close the container.
bool text_container_fail(Reader& r, bool object) {
  if (!r.error().positioned()) {
    Error saved = r.error();
    if (object) r.close_object(); else r.close_array();
    r.set_error(std::move(saved));
    r.fix_position();
  }
  return false;
}

}  // namespace detail

using detail::fail_deferred;
using detail::node_found;
using detail::node_kind;

namespace {

bool text_type_error(Reader& r, std::string_view expected) {
  Found f;
  std::string storage;
  if (!r.found(f, storage)) return false;
  r.fail_text(invalid_type(f, expected));
  r.fix_position();
  return false;
}

bool node_fail(In& in, std::string text) {
  in.error() = Error{std::move(text), {}, 0, 0};
  return false;
}

// A number from a text source; `single` converts floats at 32 bits.
bool text_number(Reader& r, Number& n, bool single, std::string_view expected) {
  int c = r.peek();
  if (c == '-' || (c >= '0' && c <= '9')) return r.number(n, single);
  if (c < 0) return r.fail_peek(Syntax::eof_value);
  return text_type_error(r, expected);
}

// A number from an in-memory source.
bool node_number(In& in, Number& n, std::string_view expected) {
  Kind k = node_kind(in);
  const Value* v = in.value();
  const Tree* t = in.tree_node();
  switch (k) {
    case Kind::unsigned_:
      n.kind = Number::Kind::unsigned_;
      n.u = v ? v->as_unsigned() : t->as_unsigned();
      return true;
    case Kind::signed_:
      n.kind = Number::Kind::signed_;
      n.i = v ? v->as_signed() : t->as_signed();
      return true;
    case Kind::floating:
      n.kind = Number::Kind::floating;
      n.f = v ? v->as_float() : t->as_float();
      return true;
    default:
      return node_fail(in, invalid_type(node_found(in), expected));
  }
}

bool get_number(In& in, Number& n, bool single, std::string_view expected) {
  if (in.src() == In::Src::text) return text_number(*in.reader(), n, single, expected);
  return node_number(in, n, expected);
}

Value tree_to_value(const Tree& t) {
  switch (t.kind()) {
    case Kind::null: return Value();
    case Kind::boolean: return Value::boolean(t.as_bool());
    case Kind::unsigned_: return Value::unsigned_int(t.as_unsigned());
    case Kind::signed_: return Value::signed_int(t.as_signed());
    case Kind::floating: return Value::floating(t.as_float());
    case Kind::string: return Value::string(t.as_string());
    case Kind::array: {
      std::vector<Value> items;
      items.reserve(t.items().size());
      for (const auto& x : t.items()) items.push_back(tree_to_value(x));
      return Value::array(std::move(items));
    }
    case Kind::object: {
      std::vector<Value::Member> members;
      members.reserve(t.members().size());
      for (const auto& [k, x] : t.members()) members.emplace_back(k, tree_to_value(x));
      return Value::object(std::move(members));
    }
  }
  return Value();
}

}  // namespace

Value value_of_tree(const Tree& t) { return tree_to_value(t); }

bool read_bool(In& in, bool& out) {
  if (in.src() == In::Src::text) {
    Reader& r = *in.reader();
    int c = r.peek();
    if (c == 't') {
      out = true;
      return r.literal("rue");
    }
    if (c == 'f') {
      out = false;
      return r.literal("alse");
    }
    if (c < 0) return r.fail_peek(Syntax::eof_value);
    return text_type_error(r, "a boolean");
  }
  if (node_kind(in) == Kind::boolean) {
    out = in.value() ? in.value()->as_bool() : in.tree_node()->as_bool();
    return true;
  }
  return node_fail(in, invalid_type(node_found(in), "a boolean"));
}

bool read_uint(In& in, uint64_t& out, uint64_t max, std::string_view expected) {
  Number n;
  if (!get_number(in, n, false, expected)) return false;
  switch (n.kind) {
    case Number::Kind::unsigned_:
      if (n.u <= max) {
        out = n.u;
        return true;
      }
      return in.fail(invalid_value(n.found(), expected));
    case Number::Kind::signed_: return in.fail(invalid_value(n.found(), expected));
    case Number::Kind::floating: return in.fail(invalid_type(n.found(), expected));
  }
  return false;
}

bool read_sint(In& in, int64_t& out, int64_t min, int64_t max, std::string_view expected) {
  Number n;
  if (!get_number(in, n, false, expected)) return false;
  switch (n.kind) {
    case Number::Kind::unsigned_:
      if (n.u <= static_cast<uint64_t>(max)) {
        out = static_cast<int64_t>(n.u);
        return true;
      }
      return in.fail(invalid_value(n.found(), expected));
    case Number::Kind::signed_:
      if (n.i >= min) {
        out = n.i;
        return true;
      }
      return in.fail(invalid_value(n.found(), expected));
    case Number::Kind::floating: return in.fail(invalid_type(n.found(), expected));
  }
  return false;
}

bool read_f32(In& in, float& out) {
  Number n;
  // Over text the digits convert straight to 32 bits; a buffered read goes through 64 bits.
  if (!get_number(in, n, !in.emulating(), "f32")) return false;
  switch (n.kind) {
    case Number::Kind::unsigned_: out = static_cast<float>(n.u); break;
    case Number::Kind::signed_: out = static_cast<float>(n.i); break;
    case Number::Kind::floating: out = static_cast<float>(n.f); break;
  }
  return true;
}

bool read_f64(In& in, double& out) {
  Number n;
  if (!get_number(in, n, false, "f64")) return false;
  switch (n.kind) {
    case Number::Kind::unsigned_: out = static_cast<double>(n.u); break;
    case Number::Kind::signed_: out = static_cast<double>(n.i); break;
    case Number::Kind::floating: out = n.f; break;
  }
  return true;
}

bool read_string(In& in, std::string& out) {
  if (in.src() == In::Src::text) {
    Reader& r = *in.reader();
    int c = r.peek();
    if (c == '"') {
      std::string_view s;
      if (!r.string(s)) return false;
      out.assign(s);
      return true;
    }
    if (c < 0) return r.fail_peek(Syntax::eof_value);
    return text_type_error(r, "a string");
  }
  if (node_kind(in) == Kind::string) {
    out = in.value() ? in.value()->as_string() : in.tree_node()->as_string();
    return true;
  }
  return node_fail(in, invalid_type(node_found(in), "a string"));
}

namespace {
// The one character a string holds, or the invalid-value error.
bool one_char(In& in, const std::string& s, char32_t& out) {
  std::size_t i = 0;
  char32_t c = s.empty() ? 0 : utf8::decode(s, i);
  if (s.empty() || i != s.size()) return in.fail(invalid_value(Found::string(s), "a character"));
  out = c;
  return true;
}
}  // namespace

const Value* buffered_value(const In& in) { return in.src() == In::Src::buffered ? in.value() : nullptr; }

Peek peek_kind(In& in) {
  if (in.src() == In::Src::text) {
    switch (in.reader()->peek()) {
      case -1: return Peek::end;
      case 'n': return Peek::null;
      case 't':
      case 'f': return Peek::boolean;
      case '"': return Peek::string;
      case '[': return Peek::array;
      case '{': return Peek::object;
      default: return Peek::number;
    }
  }
  switch (node_kind(in)) {
    case Kind::null: return Peek::null;
    case Kind::boolean: return Peek::boolean;
    case Kind::unsigned_:
    case Kind::signed_:
    case Kind::floating: return Peek::number;
    case Kind::string: return Peek::string;
    case Kind::array: return Peek::array;
    case Kind::object: return Peek::object;
  }
  return Peek::null;
}

bool CharAsString::read(In& in, char32_t& v) {
  std::string s;
  return read_string(in, s) && one_char(in, s, v);
}

bool read_char(In& in, char32_t& out) {
  std::string s;
  if (!read_string(in, s)) {
    // The expectation of a character field is "a character".
    Error& e = in.error();
    const std::string from = ", expected a string";
    if (e.text.size() >= from.size() && e.text.compare(e.text.size() - from.size(), from.size(), from) == 0) {
      e.text.replace(e.text.size() - from.size(), from.size(), ", expected a character");
    }
    return false;
  }
  return one_char(in, s, out);
}

void Codec<char32_t>::write(Writer& w, char32_t v) {
  std::string s;
  utf8::append(s, v);
  w.string(s);
}

bool read_null(In& in, bool& ok) {
  ok = true;
  if (in.src() == In::Src::text) {
    Reader& r = *in.reader();
    if (r.peek() != 'n') return false;
    if (!r.literal("ull")) {
      ok = false;
      return false;
    }
    return true;
  }
  return node_kind(in) == Kind::null;
}

bool read_value(In& in, Value& out) {
  switch (in.src()) {
    case In::Src::text: return in.reader()->value(out);
    case In::Src::buffered: out = *in.value(); return true;
    case In::Src::tree: out = tree_to_value(*in.tree_node()); return true;
  }
  return false;
}

bool read_tree(In& in, Tree& out) {
  switch (in.src()) {
    case In::Src::text: return in.reader()->tree(out);
    case In::Src::buffered: out = to_tree(*in.value()); return true;
    case In::Src::tree: out = *in.tree_node(); return true;
  }
  return false;
}

bool skip_value(In& in) {
  if (in.src() == In::Src::text) return in.reader()->skip(in.emulating());
  return true;
}

bool fail_invalid_type(In& in, std::string_view expected) {
  if (in.src() == In::Src::text) {
    Reader& r = *in.reader();
    if (r.peek() < 0) return r.fail_peek(Syntax::eof_value);
    return text_type_error(r, expected);
  }
  return node_fail(in, invalid_type(node_found(in), expected));
}

// ---- arrays

bool seq_begin(In& in, SeqCursor& c, std::string_view expected) {
  c.in = in;
  c.index = 0;
  c.ended = false;
  if (in.src() == In::Src::text) {
    Reader& r = *in.reader();
    int ch = r.peek();
    if (ch == '[') {
      if (!r.enter()) return false;
      r.bump();
      return true;
    }
    if (ch < 0) return r.fail_peek(Syntax::eof_value);
    return text_type_error(r, expected);
  }
  if (node_kind(in) != Kind::array) return node_fail(in, invalid_type(node_found(in), expected));
  c.length = in.value() ? in.value()->items().size() : in.tree_node()->items().size();
  return true;
}

bool seq_next(SeqCursor& c, In& elem, bool& has) {
  has = false;
  if (c.ended) return true;
  if (c.in.src() == In::Src::text) {
    int state = 0;
    if (!c.in.reader()->array_next(c.index == 0, state)) return false;
    if (state == 0) {
      c.ended = true;
      return true;
    }
    elem = c.in;
  } else {
    if (c.index >= c.length) {
      c.ended = true;
      return true;
    }
    elem = c.in.value() ? In::buffered(c.in.value()->items()[c.index], c.in.error(), c.in.strict())
                        : In::tree(c.in.tree_node()->items()[c.index], c.in.error(), c.in.strict());
    elem.set_member_prefix(c.in.member_prefix());
  }
  ++c.index;
  has = true;
  return true;
}

bool seq_end(SeqCursor& c, std::size_t) {
  switch (c.in.src()) {
    case In::Src::text: {
      Reader& r = *c.in.reader();
      r.leave();
      return r.close_array();
    }
    case In::Src::buffered:
      if (c.index < c.length) {
        return node_fail(c.in, invalid_length(c.length, fmt::format("{} element{} in sequence", c.index,
                                                                    c.index == 1 ? "" : "s")));
      }
      return true;
    case In::Src::tree:
      if (c.index < c.length) return node_fail(c.in, invalid_length(c.length, "fewer elements in array"));
      return true;
  }
  return true;
}

bool seq_fail(SeqCursor& c) {
  if (c.in.src() == In::Src::text) return detail::text_container_fail(*c.in.reader(), false);
  if (c.in.strict()) detail::prepend_path(c.in.error(), fmt::format("[{}]", c.index ? c.index - 1 : 0));
  return false;
}

bool fixed_short(SeqCursor& c, std::size_t read, std::string_view expected) {
  fail_deferred(c.in, invalid_length(read, expected));
  if (c.in.src() == In::Src::text) return detail::text_container_fail(*c.in.reader(), false);
  return false;
}

// ---- objects

bool map_begin(In& in, MapCursor& c, std::string_view expected) {
  c.in = in;
  c.index = 0;
  c.first = true;
  if (in.src() == In::Src::text) {
    Reader& r = *in.reader();
    int ch = r.peek();
    if (ch == '{') {
      if (!r.enter()) return false;
      r.bump();
      return true;
    }
    if (ch < 0) return r.fail_peek(Syntax::eof_value);
    return text_type_error(r, expected);
  }
  if (node_kind(in) != Kind::object) return node_fail(in, invalid_type(node_found(in), expected));
  c.length = in.value() ? in.value()->members().size() : in.tree_node()->members().size();
  return true;
}

namespace {

// A key of a map keyed by integers, read in place over text: the number must fill the quotes.
bool text_number_key(Reader& r, MapCursor& c) {
  r.bump();  // the opening quote
  int ch = r.peek_raw();
  if (!(ch == '-' || (ch >= '0' && ch <= '9'))) return r.fail_here(Syntax::key_not_number);
  Number n;
  if (!r.number(n, false)) return false;
  if (r.peek_raw() != '"') return r.fail_peek(Syntax::expected_quote);
  r.bump();
  c.key_kind = static_cast<uint8_t>(n.kind);
  c.key_u = n.u;
  c.key_i = n.i;
  c.key_f = n.f;
  return true;
}

// The same rule over a key held in memory: an optional minus sign and digits, nothing else.
bool node_number_key(In& in, MapCursor& c) {
  std::string_view k = c.key;
  std::size_t i = k.size() && k[0] == '-' ? 1 : 0;
  if (i == k.size()) return node_fail(in, std::string(syntax_text(Syntax::key_not_number)));
  for (std::size_t j = i; j < k.size(); ++j) {
    if (k[j] < '0' || k[j] > '9') return node_fail(in, std::string(syntax_text(Syntax::key_not_number)));
  }
  Reader r(k);
  Number n;
  r.peek();
  if (!r.number(n, false)) {
    // Leading zeros and the like: the key is not a number as JSON writes it.
    return node_fail(in, std::string(syntax_text(Syntax::key_not_number)));
  }
  c.key_kind = static_cast<uint8_t>(n.kind);
  c.key_u = n.u;
  c.key_i = n.i;
  c.key_f = n.f;
  return true;
}

}  // namespace

bool map_next(MapCursor& c, In& val, bool& has) {
  has = false;
  if (c.in.src() == In::Src::text) {
    Reader& r = *c.in.reader();
    int state = 0;
    if (!r.object_next(c.first, state)) return false;
    c.first = false;
    if (state == 0) return true;
    if (c.int_keys) {
      if (!text_number_key(r, c)) return false;
    } else {
      if (!r.string(c.key)) return false;
    }
    if (!r.colon()) return false;
    val = c.in;
  } else {
    if (c.index >= c.length) return true;
    if (c.in.value()) {
      const auto& m = c.in.value()->members()[c.index];
      c.key = m.first;
      val = In::buffered(m.second, c.in.error(), c.in.strict());
    } else {
      const auto& m = c.in.tree_node()->members()[c.index];
      c.key = m.first;
      val = In::tree(m.second, c.in.error(), c.in.strict());
    }
    val.set_member_prefix(c.in.member_prefix());
    if (c.int_keys && !node_number_key(c.in, c)) return false;
  }
  ++c.index;
  has = true;
  return true;
}

bool map_end(MapCursor& c) {
  if (c.in.src() == In::Src::text) {
    Reader& r = *c.in.reader();
    r.leave();
    return r.close_object();
  }
  return true;
}

bool map_fail(MapCursor& c) {
  if (c.in.src() == In::Src::text) return detail::text_container_fail(*c.in.reader(), true);
  if (c.in.strict()) detail::prepend_path(c.in.error(), c.key);
  return false;
}

namespace {
bool key_number_fail(MapCursor& c, std::string text) {
  fail_deferred(c.in, std::move(text));
  if (c.in.src() == In::Src::text) c.in.reader()->fix_position();
  return false;
}
Found key_found(const MapCursor& c) {
  switch (c.key_kind) {
    case 0: return Found::unsigned_int(c.key_u);
    case 1: return Found::signed_int(c.key_i);
    default: return Found::floating(c.key_f);
  }
}
}  // namespace

bool map_uint_key(MapCursor& c, uint64_t& out, uint64_t max, std::string_view expected) {
  if (c.key_kind == 0 && c.key_u <= max) {
    out = c.key_u;
    return true;
  }
  if (c.key_kind == 2) return key_number_fail(c, invalid_type(key_found(c), expected));
  return key_number_fail(c, invalid_value(key_found(c), expected));
}

bool map_int_key(MapCursor& c, int64_t& out, int64_t min, int64_t max, std::string_view expected) {
  if (c.key_kind == 0 && c.key_u <= static_cast<uint64_t>(max)) {
    out = static_cast<int64_t>(c.key_u);
    return true;
  }
  if (c.key_kind == 1 && c.key_i >= min) {
    out = c.key_i;
    return true;
  }
  if (c.key_kind == 2) return key_number_fail(c, invalid_type(key_found(c), expected));
  return key_number_fail(c, invalid_value(key_found(c), expected));
}

std::size_t integer_text(int64_t s, bool is_signed, uint64_t u, char* buf) {
  auto r = is_signed ? std::to_chars(buf, buf + 24, s) : std::to_chars(buf, buf + 24, u);
  return static_cast<std::size_t>(r.ptr - buf);
}

}  // namespace loom::json
