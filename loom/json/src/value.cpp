// Buffered values and sorted trees, and reading them whole from JSON text.
#include "loom/json/value.hpp"

#include <algorithm>
#include <cmath>

#include "loom/base/panic.hpp"
#include "loom/json/reader.hpp"

namespace loom::json {

namespace {
const std::string kNoText;
template <class V> const std::vector<V>& no_items() {
  static const std::vector<V> empty;
  return empty;
}
template <class T> bool same_value(const T& a, const T& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::null: return true;
    case Kind::boolean: return a.as_bool() == b.as_bool();
    case Kind::unsigned_: return a.as_unsigned() == b.as_unsigned();
    case Kind::signed_: return a.as_signed() == b.as_signed();
    case Kind::floating: return a.as_float() == b.as_float() || (a.as_float() != a.as_float() && b.as_float() != b.as_float());
    case Kind::string: return a.as_string() == b.as_string();
    case Kind::array: return a.items() == b.items();
    case Kind::object: return a.members() == b.members();
  }
  return false;
}
template <class T> Found found_of(const T& v) {
  switch (v.kind()) {
    case Kind::null: return Found::null();
    case Kind::boolean: return Found::boolean(v.as_bool());
    case Kind::unsigned_: return Found::unsigned_int(v.as_unsigned());
    case Kind::signed_: return Found::signed_int(v.as_signed());
    case Kind::floating: return Found::floating(v.as_float());
    case Kind::string: return Found::string(v.as_string());
    case Kind::array: return Found::sequence();
    case Kind::object: return Found::map();
  }
  return Found::null();
}
}  // namespace

Value Value::signed_int(int64_t n) {
  if (n >= 0) return unsigned_int(static_cast<uint64_t>(n));
  Value v;
  v.kind_ = Kind::signed_;
  v.n_.i = n;
  return v;
}
Value Value::array(std::vector<Value> items) {
  Value v;
  v.kind_ = Kind::array;
  v.p_ = std::move(items);
  return v;
}
Value Value::object(std::vector<Member> members) {
  Value v;
  v.kind_ = Kind::object;
  v.p_ = std::move(members);
  return v;
}
const std::string& Value::as_string() const {
  auto* s = std::get_if<std::string>(&p_);
  return s ? *s : kNoText;
}
const std::vector<Value>& Value::items() const {
  auto* a = std::get_if<std::vector<Value>>(&p_);
  return a ? *a : no_items<Value>();
}
std::vector<Value>& Value::items() {
  if (kind_ == Kind::null) *this = array();
  auto* a = std::get_if<std::vector<Value>>(&p_);
  if (!a) loom::panic("json value: items of a value that is not an array");
  return *a;
}
const std::vector<Value::Member>& Value::members() const {
  auto* m = std::get_if<std::vector<Member>>(&p_);
  return m ? *m : no_items<Member>();
}
std::vector<Value::Member>& Value::members() {
  if (kind_ == Kind::null) *this = object();
  auto* m = std::get_if<std::vector<Member>>(&p_);
  if (!m) loom::panic("json value: members of a value that is not an object");
  return *m;
}
Found Value::found() const { return found_of(*this); }
bool Value::operator==(const Value& o) const { return same_value(*this, o); }

Tree Tree::signed_int(int64_t n) {
  if (n >= 0) return unsigned_int(static_cast<uint64_t>(n));
  Tree t;
  t.kind_ = Kind::signed_;
  t.n_.i = n;
  return t;
}
Tree Tree::floating(double d) {
  Tree t;
  if (!std::isfinite(d)) return t;
  t.kind_ = Kind::floating;
  t.n_.f = d;
  return t;
}
Tree Tree::array(std::vector<Tree> items) {
  Tree t;
  t.kind_ = Kind::array;
  t.p_ = std::move(items);
  return t;
}
Tree Tree::object() {
  Tree t;
  t.kind_ = Kind::object;
  t.p_ = std::vector<Member>();
  return t;
}
Tree Tree::object(std::vector<Member> members) {
  // Members that already arrive in ascending order, each key once, are kept as they are: results
  // built in key order cost one allocation.
  if (std::adjacent_find(members.begin(), members.end(),
                         [](const Member& a, const Member& b) { return !(a.first < b.first); }) == members.end()) {
    Tree t;
    t.kind_ = Kind::object;
    t.p_ = std::move(members);
    return t;
  }
  // Order by key, then by position, so that the last of equal keys comes last and wins.
  std::vector<std::size_t> order(members.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    int c = members[a].first.compare(members[b].first);
    return c < 0 || (c == 0 && a < b);
  });
  std::vector<Member> unique;
  unique.reserve(members.size());
  for (std::size_t i : order) {
    Member& m = members[i];
    if (!unique.empty() && unique.back().first == m.first) unique.back().second = std::move(m.second);
    else unique.push_back(std::move(m));
  }
  Tree t;
  t.kind_ = Kind::object;
  t.p_ = std::move(unique);
  return t;
}

const std::string& Tree::as_string() const {
  auto* s = std::get_if<std::string>(&p_);
  return s ? *s : kNoText;
}
const std::vector<Tree>& Tree::items() const {
  auto* a = std::get_if<std::vector<Tree>>(&p_);
  return a ? *a : no_items<Tree>();
}
std::vector<Tree>& Tree::items() {
  if (kind_ == Kind::null) *this = array();
  auto* a = std::get_if<std::vector<Tree>>(&p_);
  if (!a) loom::panic("json tree: items of a tree that is not an array");
  return *a;
}
const std::vector<Tree::Member>& Tree::members() const {
  auto* m = std::get_if<std::vector<Member>>(&p_);
  return m ? *m : no_items<Member>();
}

Tree& Tree::insert(std::string key, Tree value) {
  if (kind_ == Kind::null) *this = object();
  auto* ms = std::get_if<std::vector<Member>>(&p_);
  if (!ms) loom::panic("json tree: insert into a tree that is not an object");
  if (ms->empty() || ms->back().first < key) {  // keys that arrive in order are appended
    ms->emplace_back(std::move(key), std::move(value));
    return ms->back().second;
  }
  auto it = std::lower_bound(ms->begin(), ms->end(), key,
                             [](const Member& m, const std::string& k) { return m.first < k; });
  if (it != ms->end() && it->first == key) {
    it->second = std::move(value);
    return it->second;
  }
  return ms->emplace(it, std::move(key), std::move(value))->second;
}

const Tree* Tree::find(std::string_view key) const {
  const auto& ms = members();
  auto it = std::lower_bound(ms.begin(), ms.end(), key,
                             [](const Member& m, std::string_view k) { return std::string_view(m.first) < k; });
  if (it != ms.end() && it->first == key) return &it->second;
  return nullptr;
}

Found Tree::found() const { return found_of(*this); }
bool Tree::operator==(const Tree& o) const { return same_value(*this, o); }

Tree to_tree(const Value& v) {
  switch (v.kind()) {
    case Kind::null: return Tree();
    case Kind::boolean: return Tree::boolean(v.as_bool());
    case Kind::unsigned_: return Tree::unsigned_int(v.as_unsigned());
    case Kind::signed_: return Tree::signed_int(v.as_signed());
    case Kind::floating: return Tree::floating(v.as_float());
    case Kind::string: return Tree::string(v.as_string());
    case Kind::array: {
      std::vector<Tree> items;
      items.reserve(v.items().size());
      for (const auto& x : v.items()) items.push_back(to_tree(x));
      return Tree::array(std::move(items));
    }
    case Kind::object: {
      std::vector<Tree::Member> members;
      members.reserve(v.members().size());
      for (const auto& [k, x] : v.members()) members.emplace_back(k, to_tree(x));
      return Tree::object(std::move(members));
    }
  }
  return Tree();
}

bool Reader::value(Value& out) {
  int c = peek();
  switch (c) {
    case -1: return fail_peek(Syntax::eof_value);
    case 'n': if (!literal("ull")) return false; out = Value(); return true;
    case 't': if (!literal("rue")) return false; out = Value::boolean(true); return true;
    case 'f': if (!literal("alse")) return false; out = Value::boolean(false); return true;
    case '"': {
      std::string_view s;
      if (!string(s)) return false;
      out = Value::string(std::string(s));
      return true;
    }
    case '[': {
      if (!enter()) return false;
      ++p_;
      std::vector<Value> items;
      int state = 0;
      for (bool first = true;; first = false) {
        if (!array_next(first, state)) return false;
        if (state == 0) break;
        if (!value(items.emplace_back())) return false;
      }
      leave();
      if (!close_array()) return false;
      out = Value::array(std::move(items));
      return true;
    }
    case '{': {
      if (!enter()) return false;
      ++p_;
      std::vector<Value::Member> members;
      int state = 0;
      for (bool first = true;; first = false) {
        if (!object_next(first, state)) return false;
        if (state == 0) break;
        std::string_view k;
        if (!string(k)) return false;
        auto& m = members.emplace_back(std::string(k), Value());
        if (!colon()) return false;
        if (!value(m.second)) return false;
      }
      leave();
      if (!close_object()) return false;
      out = Value::object(std::move(members));
      return true;
    }
    default:
      if (c == '-' || (c >= '0' && c <= '9')) {
        Number n;
        if (!number(n, false)) return false;
        switch (n.kind) {
          case Number::Kind::unsigned_: out = Value::unsigned_int(n.u); break;
          case Number::Kind::signed_: out = Value::signed_int(n.i); break;
          case Number::Kind::floating: out = Value::floating(n.f); break;
        }
        return true;
      }
      return fail_peek(Syntax::expected_value);
  }
}

bool Reader::tree(Tree& out) {
  Value v;
  if (!value(v)) return false;
  out = to_tree(v);
  return true;
}

Result<Value> parse_value(std::string_view text) {
  Reader r(text);
  Value v;
  if (!r.value(v) || !r.finish()) return loom::fail(r.error());
  return v;
}

Result<Tree> parse_tree(std::string_view text) {
  Reader r(text);
  Tree t;
  if (!r.tree(t) || !r.finish()) return loom::fail(r.error());
  return t;
}

}  // namespace loom::json
