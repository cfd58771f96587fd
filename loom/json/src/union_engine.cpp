// Enumerations and tagged unions (external, internal, adjacent, untagged) from every source.
#include <fmt/format.h>

#include <array>
#include <cstring>
#include <vector>

#include "loom/base/panic.hpp"
#include "loom/json/record.hpp"
#include "loom_json_internal.hpp"

namespace loom::json {

using detail::fail_deferred;
using detail::node_found;
using detail::node_kind;
using detail::prepend_path;
using detail::text_container_fail;
using detail::child;
using detail::key_names;
using detail::record_members_text;

namespace {

// ---- names

long match_name(const EnumDesc& d, std::string_view name) {
  for (std::size_t i = 0; i < d.count; ++i) {
    if (d.names[i] == name) return static_cast<long>(i);
  }
  for (std::size_t i = 0; i < d.alias_count; ++i) {
    if (d.aliases[i].name == name) return static_cast<long>(d.aliases[i].index);
  }
  return -1;
}

// The accepted names of an enumeration or a union, listed only when a message needs them.
struct Names {
  const std::string_view* list = nullptr;
  const Alt* alts = nullptr;
  std::size_t count = 0;
  const EnumDesc* ed = nullptr;  // enumerations: aliases are accepted too

  std::string_view operator[](std::size_t i) const { return list ? list[i] : alts[i].name; }
  long match(std::string_view s) const {
    if (ed) return match_name(*ed, s);
    for (std::size_t j = 0; j < count; ++j) {
      if ((*this)[j] == s) return static_cast<long>(j);
    }
    return -1;
  }
  std::string unknown(std::string_view s) const {
    if (ed) return unknown_variant(s, ed->message_names(), ed->message_count());
    std::vector<std::string_view> all;
    for (std::size_t j = 0; j < count; ++j) all.push_back((*this)[j]);
    return unknown_variant(s, all.data(), all.size());
  }
};
Names names_of(const UnionDesc& u) { return Names{nullptr, u.alts, u.count, nullptr}; }
Names names_of(const EnumDesc& d) { return Names{d.names, nullptr, d.count, &d}; }

long match_alt(const UnionDesc& u, std::string_view name) {
  for (std::size_t i = 0; i < u.count; ++i) {
    if (u.alts[i].name == name) return static_cast<long>(i);
  }
  return -1;
}

// A variant identifier over text: a string naming one of `names`; positioned after it.
bool text_identifier(Reader& r, const Names& names, std::size_t& index) {
  int c = r.peek();
  if (c == '"') {
    std::string_view s;
    if (!r.string(s)) return false;
    long i = names.match(s);
    if (i < 0) {
      r.fail_text(names.unknown(s));
      r.fix_position();
      return false;
    }
    index = static_cast<std::size_t>(i);
    return true;
  }
  if (c < 0) return r.fail_peek(Syntax::eof_value);
  In in = In::text(r);
  return fail_invalid_type(in, "variant identifier");
}

// A variant identifier held in memory: a string; in buffered values also an index.
bool node_identifier(In& in, const Names& names, std::size_t& index, bool allow_index) {
  Kind k = node_kind(in);
  if (k == Kind::string) {
    const std::string& s = in.value() ? in.value()->as_string() : in.tree_node()->as_string();
    long i = names.match(s);
    if (i < 0) return in.fail(names.unknown(s));
    index = static_cast<std::size_t>(i);
    return true;
  }
  if (allow_index && k == Kind::unsigned_) {
    uint64_t u = in.value() ? in.value()->as_unsigned() : in.tree_node()->as_unsigned();
    if (u >= names.count) {
      return in.fail(invalid_value(Found::unsigned_int(u), fmt::format("variant index 0 <= i < {}", names.count)));
    }
    index = static_cast<std::size_t>(u);
    return true;
  }
  return in.fail(invalid_type(node_found(in), "variant identifier"));
}

// Over text, the `{"name": ...}` form of a variant named from outside, up to the value.
bool text_enum_object_key(Reader& r, const Names& names, std::size_t& index) {
  if (!r.enter()) return false;
  r.bump();
  int c = r.peek();
  if (c != '"') {
    if (c < 0) return r.fail_peek(Syntax::eof_value);
    if (c == '}') return r.fail_peek(Syntax::expected_value);
  }
  if (!text_identifier(r, names, index)) return false;
  return r.colon();
}
// ... and after the value: only `}` may follow.
bool text_enum_object_close(Reader& r) {
  r.leave();
  int c = r.peek();
  if (c == '}') {
    r.bump();
    return true;
  }
  if (c < 0) return r.fail_here(Syntax::eof_object);
  return r.fail_here(Syntax::expected_value);
}

// The unit value of a variant without data.
bool read_unit(In& in, bool buffered_empty_ok) {
  if (in.src() == In::Src::text) {
    Reader& r = *in.reader();
    int c = r.peek();
    if (c == 'n') return r.literal("ull");
    if (c < 0) return r.fail_peek(Syntax::eof_value);
    return fail_invalid_type(in, "unit");
  }
  Kind k = node_kind(in);
  if (k == Kind::null) return true;
  if (buffered_empty_ok && k == Kind::object && in.value() && in.value()->members().empty()) return true;
  return in.fail(invalid_type(node_found(in), "unit"));
}

// The content of alternative `a` (after its name), read into the variant.
bool read_alt_content(In& in, void* var, const UnionDesc& u, const Alt& a) {
  void* payload = a.emplace(var);
  switch (a.kind) {
    case Alt::Kind::unit: return read_unit(in, in.src() == In::Src::buffered);
    case Alt::Kind::newtype: return a.read(payload, in);
    case Alt::Kind::record: {
      RecordDesc d = *a.desc();
      if (!a.names_record) {
        d.variant_enum = u.name;
        d.variant_name = a.name;
        d.variant_capital = u.capital_names;
      }
      return read_record(in, payload, d);
    }
  }
  return false;
}

bool fail_from_buffer(Reader& r, Error e) {
  // An error found in a buffered value takes the position the text reader has reached.
  e.line = 0;
  r.set_error(std::move(e));
  r.fix_position();
  return false;
}

// ---- the four taggings

bool read_external(In& in, void* var, const UnionDesc& u) {
  const Names names = names_of(u);
  std::size_t idx = 0;
  if (in.src() == In::Src::text) {
    Reader& r = *in.reader();
    int c = r.peek();
    if (c == '"') {
      if (!text_identifier(r, names, idx)) return false;
      const Alt& a = u.alts[idx];
      if (a.kind != Alt::Kind::unit) {
        Found f;
        f.kind = Found::Kind::unit_variant;
        return in.fail(invalid_type(f, a.kind == Alt::Kind::newtype ? "newtype variant" : "struct variant"));
      }
      a.emplace(var);
      return true;
    }
    if (c == '{') {
      if (!text_enum_object_key(r, names, idx)) return false;
      if (!read_alt_content(in, var, u, u.alts[idx])) return false;
      return text_enum_object_close(r);
    }
    if (c < 0) return r.fail_peek(Syntax::eof_value);
    return r.fail_peek(Syntax::expected_value);
  }
  Kind k = node_kind(in);
  if (k == Kind::string) {
    if (!node_identifier(in, names, idx, false)) return false;
    const Alt& a = u.alts[idx];
    if (a.kind != Alt::Kind::unit) {
      Found f;
      f.kind = Found::Kind::unit_variant;
      return in.fail(invalid_type(f, a.kind == Alt::Kind::newtype ? "newtype variant" : "struct variant"));
    }
    a.emplace(var);
    return true;
  }
  if (k == Kind::object) {
    std::size_t n = in.value() ? in.value()->members().size() : in.tree_node()->members().size();
    if (n != 1) return in.fail(invalid_value(Found::map(), "map with a single key"));
    const std::string& key = in.value() ? in.value()->members()[0].first : in.tree_node()->members()[0].first;
    long i = match_alt(u, key);
    if (i < 0) return in.fail(names.unknown(key));
    In e = child(in, in.value() ? &in.value()->members()[0].second : nullptr,
                 in.tree_node() ? &in.tree_node()->members()[0].second : nullptr);
    if (!read_alt_content(e, var, u, u.alts[i])) {
      if (in.strict()) prepend_path(in.error(), key);
      return false;
    }
    return true;
  }
  return in.fail(invalid_type(node_found(in), "string or map"));
}

// Reads a buffered object (or array) whose tag has been found into the variant.
bool internal_content(In& bin, void* var, const UnionDesc& u, std::size_t idx) {
  const Alt& a = u.alts[idx];
  void* payload = a.emplace(var);
  if (a.kind == Alt::Kind::unit) {
    const Value* v = bin.value();
    if (v->kind() == Kind::array && !v->items().empty()) {
      return bin.fail(invalid_length(v->items().size(), "0 elements in sequence"));
    }
    return true;
  }
  if (a.kind == Alt::Kind::newtype) return a.read(payload, bin);
  RecordDesc d = *a.desc();
  if (!a.names_record) {
    d.variant_enum = u.name;
    d.variant_name = a.name;
    d.variant_capital = u.capital_names;
  }
  return read_record(bin, payload, d);
}

// The common case of an internally tagged object over text: the tag comes first, so the variant
// is known at once and its members are read straight from the text, as a buffered read would
// read them. False on anything else; the caller then reads the object the buffered way.
bool internal_streamed(In& in, void* var, const UnionDesc& u) {
  Reader& r = *in.reader();
  if (!r.enter()) return false;
  r.bump();
  int state = 0;
  if (!r.object_next(true, state) || state == 0) return false;
  std::string_view key;
  if (!r.string(key) || key != u.tag || !r.colon()) return false;
  if (r.peek() != '"') return false;
  std::string_view name;
  if (!r.string(name)) return false;
  long idx = match_alt(u, name);
  if (idx < 0) return false;
  const Alt& a = u.alts[idx];
  In sub = in;
  sub.set_emulating(true);
  if (a.kind == Alt::Kind::record) {
    void* payload = a.emplace(var);
    // (Messages never leave this path, so the variant's own expected texts are not needed.)
    const RecordDesc& d = *a.desc();
    if (d.before) return false;  // the check needs the buffered value
    if (d.init) d.init(payload);
    if (!record_members_text(sub, payload, d, false, u.tag)) return false;
    if (d.after && !d.after(payload, sub)) return false;
  } else if (a.kind == Alt::Kind::unit) {
    a.emplace(var);
    for (;;) {
      if (!r.object_next(false, state)) return false;
      if (state == 0) break;
      if (!r.string(key) || key == u.tag || !r.colon() || !r.skip(true)) return false;
    }
  } else {
    return false;
  }
  r.leave();
  return r.close_object();
}

bool read_internal(In& in, void* var, const UnionDesc& u) {
  const Names names = names_of(u);
  auto expect = [&] { return fmt::format("internally tagged enum {}", u.name); };
  std::size_t idx = 0;
  Value rest;
  if (in.src() == In::Src::text) {
    Reader& r = *in.reader();
    int c = r.peek();
    if (c == '{') {
      const std::size_t start = r.offset();
      const uint32_t depth = r.depth();
      if (internal_streamed(in, var, u)) return true;
      // Under an enclosing streamed read, the outermost tagged value starts again.
      if (in.emulating()) return false;
      r.rewind(start, depth);
      if (!r.enter()) return false;
      r.bump();
      bool have_tag = false;
      std::vector<Value::Member> kept;
      int state = 0;
      for (bool first = true;; first = false) {
        if (!r.object_next(first, state)) return false;
        if (state == 0) break;
        std::string_view key;
        if (!r.string(key)) return false;
        if (key == u.tag) {
          if (have_tag) {
            r.fail_text(duplicate_field(u.tag));
            return text_container_fail(r, true);
          }
          have_tag = true;
          if (!r.colon()) return false;
          if (!text_identifier(r, names, idx)) return text_container_fail(r, true);
          continue;
        }
        auto& m = kept.emplace_back(std::string(key), Value());
        if (!r.colon() || !r.value(m.second)) return false;
      }
      if (!have_tag) {
        r.fail_text(missing_field(u.tag));
        return text_container_fail(r, true);
      }
      r.leave();
      if (!r.close_object()) return false;
      rest = Value::object(std::move(kept));
    } else if (c == '[') {
      if (!r.enter()) return false;
      r.bump();
      int state = 0;
      if (!r.array_next(true, state)) return false;
      if (state == 0) {
        r.fail_text(missing_field(u.tag));
        return text_container_fail(r, false);
      }
      if (!text_identifier(r, names, idx)) return text_container_fail(r, false);
      std::vector<Value> items;
      for (;;) {
        if (!r.array_next(false, state)) return false;
        if (state == 0) break;
        if (!r.value(items.emplace_back())) return false;
      }
      r.leave();
      if (!r.close_array()) return false;
      rest = Value::array(std::move(items));
    } else {
      if (c < 0) return r.fail_peek(Syntax::eof_value);
      return fail_invalid_type(in, expect());
    }
    Error berr;
    In bin = In::buffered(rest, berr);
    if (!internal_content(bin, var, u, idx)) return fail_from_buffer(r, std::move(berr));
    return true;
  }
  // In memory: the tag may be an index inside buffered values and for the strict reader.
  const bool allow_index = in.src() == In::Src::buffered || in.strict();
  Kind k = node_kind(in);
  if (k == Kind::object) {
    bool have_tag = false;
    std::vector<Value::Member> kept;
    std::size_t n = in.value() ? in.value()->members().size() : in.tree_node()->members().size();
    for (std::size_t j = 0; j < n; ++j) {
      const std::string& key = in.value() ? in.value()->members()[j].first : in.tree_node()->members()[j].first;
      In e = child(in, in.value() ? &in.value()->members()[j].second : nullptr,
                   in.tree_node() ? &in.tree_node()->members()[j].second : nullptr);
      if (key == u.tag) {
        if (have_tag) return in.fail(duplicate_field(u.tag));
        have_tag = true;
        if (!node_identifier(e, names, idx, allow_index)) {
          if (in.strict()) prepend_path(in.error(), u.tag);
          return false;
        }
        continue;
      }
      kept.emplace_back(key, in.value() ? in.value()->members()[j].second : value_of_tree(in.tree_node()->members()[j].second));
    }
    if (!have_tag) return in.fail(missing_field(u.tag));
    rest = Value::object(std::move(kept));
  } else if (k == Kind::array) {
    std::size_t n = in.value() ? in.value()->items().size() : in.tree_node()->items().size();
    if (n == 0) return in.fail(missing_field(u.tag));
    In e = child(in, in.value() ? &in.value()->items()[0] : nullptr, in.tree_node() ? &in.tree_node()->items()[0] : nullptr);
    if (!node_identifier(e, names, idx, allow_index)) {
      if (in.strict()) prepend_path(in.error(), "[0]");
      return false;
    }
    std::vector<Value> items;
    for (std::size_t j = 1; j < n; ++j) {
      items.push_back(in.value() ? in.value()->items()[j] : value_of_tree(in.tree_node()->items()[j]));
    }
    rest = Value::array(std::move(items));
  } else {
    return in.fail(invalid_type(node_found(in), expect()));
  }
  // The content is read as buffered content: the strict reader refuses no key there, and a failure
  // is named by the tagged value's own path.
  In bin = In::buffered(rest, in.error(), false);
  return internal_content(bin, var, u, idx);
}

// The strict reader's adjacent tag: a name, a one-entry object naming it ({"atLeast": null}), or
// where `allow_index` its index.
bool strict_adjacent_tag(In& e, const Names& names, std::string_view union_name, std::size_t& idx, bool allow_index) {
  Kind k = node_kind(e);
  if (k == Kind::string || (allow_index && k == Kind::unsigned_)) return node_identifier(e, names, idx, allow_index);
  if (k == Kind::object && e.tree_node()->members().size() == 1) {
    const auto& [key, val] = e.tree_node()->members()[0];
    long i = names.match(key);
    if (i < 0) return e.fail(names.unknown(key));
    if (!val.is_null()) return e.fail(invalid_type(val.found(), "unit"));
    idx = static_cast<std::size_t>(i);
    return true;
  }
  return e.fail(invalid_type(node_found(e), fmt::format("variant of enum {}", union_name)));
}

// The tag of an adjacently tagged object read as an enumerated value named by the variants.
bool adjacent_tag_as_enum(In& in, const UnionDesc& u, std::size_t& idx) {
  std::array<std::string_view, 32> list{};
  if (u.count > list.size()) loom::panic("json: too many variants for an enumerated tag");
  for (std::size_t i = 0; i < u.count; ++i) list[i] = u.alts[i].name;
  EnumDesc d{u.name, list.data(), u.count};
  return read_enum(in, d, idx);
}

bool read_adjacent(In& in, void* var, const UnionDesc& u) {
  const Names names = names_of(u);
  auto expect = [&] { return fmt::format("adjacently tagged enum {}", u.name); };
  std::size_t idx = 0;
  if (in.src() == In::Src::text) {
    Reader& r = *in.reader();
    int c = r.peek();
    if (c == '{') {
      if (!r.enter()) return false;
      r.bump();
      bool have_tag = false, have_content = false, content_buffered = false;
      Value held;
      int state = 0;
      for (bool first = true;; first = false) {
        if (!r.object_next(first, state)) return false;
        if (state == 0) break;
        std::string_view key;
        if (!r.string(key)) return false;
        if (key == u.tag) {
          if (have_tag) {
            r.fail_text(duplicate_field(u.tag));
            return text_container_fail(r, true);
          }
          have_tag = true;
          if (!r.colon()) return false;
          if (u.tag_as_enum ? !adjacent_tag_as_enum(in, u, idx) : !text_identifier(r, names, idx)) {
            return text_container_fail(r, true);
          }
        } else if (key == u.content) {
          if (have_content) {
            r.fail_text(duplicate_field(u.content));
            return text_container_fail(r, true);
          }
          have_content = true;
          if (!r.colon()) return false;
          if (have_tag) {
            if (!read_alt_content(in, var, u, u.alts[idx])) return text_container_fail(r, true);
          } else {
            content_buffered = true;
            if (!r.value(held)) return false;
          }
        } else {
          if (!r.colon() || !r.skip()) return false;
        }
      }
      if (!have_tag) {
        r.fail_text(missing_field(u.tag));
        return text_container_fail(r, true);
      }
      if (!have_content) {
        if (u.alts[idx].kind != Alt::Kind::unit) {
          r.fail_text(missing_field(u.content));
          return text_container_fail(r, true);
        }
        u.alts[idx].emplace(var);
      }
      r.leave();
      if (!r.close_object()) return false;
      if (content_buffered) {
        Error berr;
        In bin = In::buffered(held, berr);
        if (!read_alt_content(bin, var, u, u.alts[idx])) return fail_from_buffer(r, std::move(berr));
      }
      return true;
    }
    if (c == '[') {
      if (!r.enter()) return false;
      r.bump();
      int state = 0;
      if (!r.array_next(true, state)) return false;
      if (state == 0) {
        r.fail_text(invalid_length(0, expect()));
        return text_container_fail(r, false);
      }
      if (!text_identifier(r, names, idx)) return text_container_fail(r, false);
      if (!r.array_next(false, state)) return false;
      if (state == 0) {
        r.fail_text(invalid_length(1, expect()));
        return text_container_fail(r, false);
      }
      if (!read_alt_content(in, var, u, u.alts[idx])) return text_container_fail(r, false);
      r.leave();
      return r.close_array();
    }
    if (c < 0) return r.fail_peek(Syntax::eof_value);
    return fail_invalid_type(in, expect());
  }
  const bool allow_index = in.src() == In::Src::buffered;
  Kind k = node_kind(in);
  const Value* v = in.value();
  const Tree* t = in.tree_node();
  if (k == Kind::object) {
    long tag_at = -1, content_at = -1;
    std::size_t n = v ? v->members().size() : t->members().size();
    for (std::size_t j = 0; j < n; ++j) {
      const std::string& key = v ? v->members()[j].first : t->members()[j].first;
      if (key == u.tag) {
        if (tag_at >= 0) return in.fail(duplicate_field(u.tag));
        tag_at = static_cast<long>(j);
      } else if (key == u.content) {
        if (content_at >= 0) return in.fail(duplicate_field(u.content));
        content_at = static_cast<long>(j);
      } else if (in.strict()) {
        std::string_view both[2] = {u.tag, u.content};
        return in.fail(unknown_field(key, both, 2));
      }
    }
    if (tag_at < 0) return in.fail(missing_field(u.tag));
    In te = child(in, v ? &v->members()[tag_at].second : nullptr, t ? &t->members()[tag_at].second : nullptr);
    if (in.strict() && t) {
      if (!strict_adjacent_tag(te, names, u.name, idx, false)) {
        prepend_path(in.error(), u.tag);
        return false;
      }
    } else if (u.tag_as_enum ? !adjacent_tag_as_enum(te, u, idx) : !node_identifier(te, names, idx, allow_index)) {
      return false;
    }
    if (content_at < 0) {
      if (u.alts[idx].kind != Alt::Kind::unit) return in.fail(missing_field(u.content));
      u.alts[idx].emplace(var);
      return true;
    }
    In ce = child(in, v ? &v->members()[content_at].second : nullptr, t ? &t->members()[content_at].second : nullptr);
    if (!read_alt_content(ce, var, u, u.alts[idx])) {
      if (in.strict()) prepend_path(in.error(), u.content);
      return false;
    }
    return true;
  }
  if (k == Kind::array) {
    std::size_t n = v ? v->items().size() : t->items().size();
    if (n == 0) return in.fail(invalid_length(0, expect()));
    In te = child(in, v ? &v->items()[0] : nullptr, t ? &t->items()[0] : nullptr);
    if (in.strict() && t) {
      if (!strict_adjacent_tag(te, names, u.name, idx, true)) {
        prepend_path(in.error(), "[0]");
        return false;
      }
    } else if (!node_identifier(te, names, idx, allow_index)) {
      return false;
    }
    if (n == 1) return in.fail(invalid_length(1, expect()));
    In ce = child(in, v ? &v->items()[1] : nullptr, t ? &t->items()[1] : nullptr);
    if (!read_alt_content(ce, var, u, u.alts[idx])) {
      if (in.strict()) prepend_path(in.error(), "[1]");
      return false;
    }
    if (n > 2 && !in.strict()) {
      if (v) return in.fail(invalid_length(n, "2 elements in sequence"));
      return in.fail(invalid_length(n, "fewer elements in array"));
    }
    return true;
  }
  return in.fail(invalid_type(node_found(in), expect()));
}

bool read_untagged(In& in, void* var, const UnionDesc& u) {
  Value whole;
  if (in.src() == In::Src::text) {
    if (!in.reader()->value(whole)) return false;
  } else if (in.value()) {
    whole = *in.value();
  } else {
    whole = value_of_tree(*in.tree_node());
  }
  for (std::size_t i = 0; i < u.count; ++i) {
    Error scratch;
    In bin = In::buffered(whole, scratch);
    const Alt& a = u.alts[i];
    void* payload = a.emplace(var);
    bool ok = false;
    switch (a.kind) {
      case Alt::Kind::unit: ok = whole.is_null(); break;
      case Alt::Kind::newtype: ok = a.read(payload, bin); break;
      case Alt::Kind::record: ok = read_record(bin, payload, *a.desc()); break;
    }
    if (ok) return true;
  }
  return in.fail(untagged_mismatch(u.name));
}

}  // namespace

// ---------------------------------------------------------------- public engine

bool read_enum(In& in, const EnumDesc& d, std::size_t& index) {
  if (in.src() == In::Src::text) {
    Reader& r = *in.reader();
    int c = r.peek();
    if (c == '"') return text_identifier(r, names_of(d), index);
    if (c == '{') {
      if (!text_enum_object_key(r, names_of(d), index)) return false;
      if (!read_unit(in, false)) return false;
      return text_enum_object_close(r);
    }
    if (c < 0) return r.fail_peek(Syntax::eof_value);
    return r.fail_peek(Syntax::expected_value);
  }
  Kind k = node_kind(in);
  if (k == Kind::string) return node_identifier(in, names_of(d), index, false);
  if (k == Kind::object) {
    std::size_t n = in.value() ? in.value()->members().size() : in.tree_node()->members().size();
    if (n != 1) {
      if (in.strict()) return in.fail(invalid_type(Found::map(), fmt::format("enum {}", d.name)));
      return in.fail(invalid_value(Found::map(), "map with a single key"));
    }
    const std::string& key = in.value() ? in.value()->members()[0].first : in.tree_node()->members()[0].first;
    long i = match_name(d, key);
    if (i < 0) return in.fail(unknown_variant(key, d.message_names(), d.message_count()));
    In e = child(in, in.value() ? &in.value()->members()[0].second : nullptr,
                 in.tree_node() ? &in.tree_node()->members()[0].second : nullptr);
    if (!read_unit(e, in.src() == In::Src::buffered)) return false;  // named by the enumeration's own path
    index = static_cast<std::size_t>(i);
    return true;
  }
  if (in.strict()) return in.fail(invalid_type(node_found(in), fmt::format("enum {}", d.name)));
  return in.fail(invalid_type(node_found(in), "string or map"));
}

void write_enum(Writer& w, const EnumDesc& d, std::size_t index) {
  if (index >= d.count) loom::panic(fmt::format("json: {} has no variant {}", d.name, index));
  w.string(d.names[index]);
}

bool enum_key(MapCursor& c, const EnumDesc& d, std::size_t& index) {
  long i = match_name(d, c.key);
  if (i < 0) {
    fail_deferred(c.in, unknown_variant(c.key, d.message_names(), d.message_count()));
    if (c.in.src() == In::Src::text) c.in.reader()->fix_position();
    return false;
  }
  index = static_cast<std::size_t>(i);
  return true;
}

bool read_union(In& in, void* var, const UnionDesc& d) {
  switch (d.tagging) {
    case Tagging::external: return read_external(in, var, d);
    case Tagging::internal: return read_internal(in, var, d);
    case Tagging::adjacent: return read_adjacent(in, var, d);
    case Tagging::untagged: return read_untagged(in, var, d);
  }
  return false;
}

namespace {
// A record alternative with its braces.
void record_write(Writer& w, const void* payload, const Alt& a) {
  if (!a.fields) return write_record(w, payload, *a.desc());
  w.begin_object();
  a.fields(payload, w);
  w.end_object();
}
}  // namespace

void write_union(Writer& w, const void* var, const UnionDesc& d) {
  std::size_t i = d.index(var);
  const Alt& a = d.alts[i];
  const void* payload = a.payload(var);
  switch (d.tagging) {
    case Tagging::external:
      if (a.kind == Alt::Kind::unit) return w.string(a.name);
      w.begin_object();
      w.key(a.name);
      if (a.kind == Alt::Kind::newtype) a.write(payload, w); else record_write(w, payload, a);
      return w.end_object();
    case Tagging::internal:
      w.begin_object();
      w.key(d.tag);
      w.string(a.name);
      if (a.kind == Alt::Kind::record) {
        if (a.fields) a.fields(payload, w); else write_record_fields(w, payload, *a.desc());
      }
      return w.end_object();
    case Tagging::adjacent:
      w.begin_object();
      w.key(d.tag);
      w.string(a.name);
      if (a.kind != Alt::Kind::unit) {
        w.key(d.content);
        if (a.kind == Alt::Kind::newtype) a.write(payload, w); else record_write(w, payload, a);
      }
      return w.end_object();
    case Tagging::untagged:
      if (a.kind == Alt::Kind::unit) return w.null();
      if (a.kind == Alt::Kind::newtype) return a.write(payload, w);
      return record_write(w, payload, a);
  }
}

}  // namespace loom::json
