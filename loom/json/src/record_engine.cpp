// The record engine: records from every source, and the whole-value entry points.
#include <fmt/format.h>

#include <cstring>
#include <memory>
#include <vector>

#include "loom/json/record.hpp"
#include "loom_json_internal.hpp"

namespace loom::json {

using detail::fail_deferred;
using detail::node_found;
using detail::node_kind;
using detail::prepend_path;
using detail::text_container_fail;

namespace detail {


// Which fields an object gave, on the stack for records of up to 256 fields.
class Seen {
 public:
  explicit Seen(std::size_t n) : w_(words_) {
    if (n > 256) {
      more_ = std::make_unique<uint64_t[]>((n + 63) / 64);
      w_ = more_.get();
    }
  }
  bool test(std::size_t i) const { return (w_[i / 64] >> (i % 64)) & 1; }
  void set(std::size_t i) { w_[i / 64] |= uint64_t{1} << (i % 64); }

 private:
  uint64_t words_[4] = {0, 0, 0, 0};
  uint64_t* w_;
  std::unique_ptr<uint64_t[]> more_;
};

inline bool same_bytes(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The field for a key: exact bytes; keys usually come in table order, so the search starts
// after the last match.
// `head`: the key's first eight bytes (key_head) when the reader knows them, else 0 with
// `head_ok` false.
inline __attribute__((always_inline)) bool same_key(const Field& f, std::string_view key, uint64_t head, bool head_ok) {
  if (f.key.size() != key.size()) return false;
  if (head_ok) {
    if (f.head != head) return false;
    return key.size() <= 8 || std::memcmp(f.key.data() + 8, key.data() + 8, key.size() - 8) == 0;
  }
  return std::memcmp(f.key.data(), key.data(), key.size()) == 0;
}

inline __attribute__((always_inline)) long match_key(const RecordDesc& d, std::string_view key, std::size_t& hint,
                                                     uint64_t head = 0, bool head_ok = false) {
  if (d.hashed) {
    for (std::size_t h = head_ok ? key_hash_of(head, key.size()) : key_hash(key);; h = (h + 1) & (kKeySlots - 1)) {
      unsigned slot = d.slots[h];
      if (slot == 0) return -1;
      const Field& f = d.fields[slot - 1];
      if (same_key(f, key, head, head_ok) ||
          (!f.aliases[0].empty() && f.aliases[0] == key) || (!f.aliases[1].empty() && f.aliases[1] == key)) {
        return static_cast<long>(slot - 1);
      }
    }
  }
  const std::size_t n = d.count;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = hint + k;
    if (i >= n) i -= n;
    std::string_view f = d.fields[i].key;
    if (f.size() == key.size() && same_bytes(f.data(), key.data(), key.size())) {
      hint = i + 1 == n ? 0 : i + 1;
      return static_cast<long>(i);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::string_view a : d.fields[i].aliases) {
      if (!a.empty() && a == key) return static_cast<long>(i);
    }
  }
  return -1;
}

std::string variant_label(const RecordDesc& d) {
  std::string name(d.variant_name);
  if (d.variant_capital && !name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return fmt::format("struct variant {}::{}", d.variant_enum, name);
}
std::string record_expect(const RecordDesc& d) {
  if (!d.variant_enum.empty()) return variant_label(d);
  return fmt::format("struct {}", d.name);
}
std::string record_short(const RecordDesc& d) {
  if (!d.variant_enum.empty()) return struct_with_elements("", variant_label(d), d.count);
  return struct_with_elements("struct ", d.name, d.count);
}

// The first field that an absent key cannot leave alone (object form), or -1.
long first_missing(const RecordDesc& d, const Seen& seen) {
  if (!d.has_required) return -1;
  for (std::size_t i = 0; i < d.count; ++i) {
    if (!seen.test(i) && d.fields[i].rule.absent == Absent::required) return static_cast<long>(i);
  }
  return -1;
}
// The first field of a short array that has no default, from `from` on, or -1.
long first_short(const RecordDesc& d, std::size_t from) {
  for (std::size_t i = from; i < d.count; ++i) {
    if (d.fields[i].rule.absent != Absent::default_) return static_cast<long>(i);
  }
  return -1;
}

std::vector<std::string_view> key_names(const RecordDesc& d) {
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < d.count; ++i) names.push_back(d.fields[i].key);
  return names;
}

// The members of a record's object form, up to (not including) its `}`. `first`: no member read
// yet; `guard`: a key that must not occur (the tag of the enclosing tagged value).
bool record_members_text(In& in, void* rec, const RecordDesc& d, bool first, std::string_view guard) {
  Reader& r = *in.reader();
  Seen seen(d.count);
  std::size_t hint = 0;
  int state = 0;
  for (;; first = false) {
    if (!r.object_next(first, state)) return false;
    if (state == 0) break;
    std::string_view key;
    if (!r.string(key)) return false;
    if (!guard.empty() && key == guard) return r.fail_text(duplicate_field(guard));
    uint64_t head = 0;
    bool head_ok = r.string_head(head);
    long i = match_key(d, key, hint, head, head_ok);
    if (i < 0) {
      if (d.deny_unknown) {
        auto names = key_names(d);
        r.fail_text(unknown_field(key, names.data(), names.size()));
        return text_container_fail(r, true);
      }
      if (!r.colon() || !r.skip(in.emulating())) return false;
      continue;
    }
    if (seen.test(static_cast<std::size_t>(i))) {
      r.fail_text(duplicate_field(d.fields[i].key));
      return text_container_fail(r, true);
    }
    seen.set(static_cast<std::size_t>(i));
    if (!r.colon()) return false;
    if (!d.fields[i].read(rec, in)) return text_container_fail(r, true);
  }
  if (long m = first_missing(d, seen); m >= 0) {
    r.fail_text(missing_field(d.fields[m].key));
    return text_container_fail(r, true);
  }
  return true;
}

bool record_text(In& in, void* rec, const RecordDesc& d) {
  Reader& r = *in.reader();
  int c = r.peek();
  if (c == '{') {
    if (!r.enter()) return false;
    r.bump();
    if (!record_members_text(in, rec, d, true, {})) return false;
    r.leave();
    return r.close_object();
  }
  if (c == '[') {
    if (!r.enter()) return false;
    r.bump();
    int state = 0;
    for (std::size_t i = 0; i < d.count; ++i) {
      if (!r.array_next(i == 0, state)) return false;
      if (state == 0) {
        if (long m = first_short(d, i); m >= 0) {
          r.fail_text(invalid_length(static_cast<uint64_t>(m), record_short(d)));
          return text_container_fail(r, false);
        }
        break;
      }
      if (!d.fields[i].read(rec, in)) return text_container_fail(r, false);
    }
    r.leave();
    return r.close_array();
  }
  if (c < 0) return r.fail_peek(Syntax::eof_value);
  return fail_invalid_type(in, record_expect(d));
}

In child(const In& in, const Value* v, const Tree* t) {
  In c = v ? In::buffered(*v, const_cast<In&>(in).error(), in.strict())
           : In::tree(*t, const_cast<In&>(in).error(), in.strict());
  c.set_member_prefix(in.member_prefix());
  return c;
}

bool record_node(In& in, void* rec, const RecordDesc& d) {
  const Value* v = in.value();
  const Tree* t = in.tree_node();
  Kind k = node_kind(in);
  if (k == Kind::object) {
    Seen seen(d.count);
    std::size_t hint = 0;
    std::size_t n = v ? v->members().size() : t->members().size();
    if (in.strict()) {
      // The strict reader tests every key before it reads any value.
      for (std::size_t j = 0; j < n; ++j) {
        const std::string& key = v ? v->members()[j].first : t->members()[j].first;
        if (match_key(d, key, hint) < 0) {
          auto names = key_names(d);
          return in.fail(unknown_field(key, names.data(), names.size()));
        }
      }
    }
    for (std::size_t j = 0; j < n; ++j) {
      const std::string& key = v ? v->members()[j].first : t->members()[j].first;
      long i = match_key(d, key, hint);
      if (i < 0) {
        if (d.deny_unknown) {
          auto names = key_names(d);
          return in.fail(unknown_field(key, names.data(), names.size()));
        }
        continue;
      }
      if (seen.test(static_cast<std::size_t>(i))) return in.fail(duplicate_field(d.fields[i].key));
      seen.set(static_cast<std::size_t>(i));
      In e = child(in, v ? &v->members()[j].second : nullptr, t ? &t->members()[j].second : nullptr);
      if (!d.fields[i].read(rec, e)) {
        if (in.strict()) prepend_path(in.error(), key);
        else if (in.member_prefix()) in.error() = error_with_path(key, std::move(in.error()));
        return false;
      }
    }
    if (long m = first_missing(d, seen); m >= 0) return in.fail(missing_field(d.fields[m].key));
    return true;
  }
  if (k == Kind::array) {
    std::size_t n = v ? v->items().size() : t->items().size();
    for (std::size_t i = 0; i < d.count; ++i) {
      if (i >= n) {
        if (long m = first_short(d, i); m >= 0) {
          return in.fail(invalid_length(static_cast<uint64_t>(m), record_short(d)));
        }
        return true;
      }
      In e = child(in, v ? &v->items()[i] : nullptr, t ? &t->items()[i] : nullptr);
      if (!d.fields[i].read(rec, e)) {
        if (in.strict()) prepend_path(in.error(), fmt::format("[{}]", i));
        return false;
      }
    }
    if (n > d.count && !in.strict()) {  // the strict reader ignores elements past the last field
      if (v) {
        return in.fail(invalid_length(n, fmt::format("{} element{} in sequence", d.count, d.count == 1 ? "" : "s")));
      }
      return in.fail(invalid_length(n, "fewer elements in array"));
    }
    return true;
  }
  return in.fail(invalid_type(node_found(in), record_expect(d)));
}

}  // namespace detail

using detail::record_node;
using detail::record_text;

// ---------------------------------------------------------------- public engine

RecordDesc with_key_table(RecordDesc d) {
  std::size_t keys = 0;
  for (std::size_t i = 0; i < d.count; ++i) {
    keys += 1 + !d.fields[i].aliases[0].empty() + !d.fields[i].aliases[1].empty();
  }
  if (keys > kKeySlots * 3 / 4) return d;
  for (std::size_t i = 0; i < d.count; ++i) {
    for (int which = 0; which < 3; ++which) {
      std::string_view k = which == 0 ? d.fields[i].key : d.fields[i].aliases[which - 1];
      if (which > 0 && k.empty()) continue;
      std::size_t h = key_hash(k);
      while (d.slots[h] != 0) h = (h + 1) & (kKeySlots - 1);
      d.slots[h] = static_cast<uint8_t>(i + 1);
    }
  }
  d.hashed = true;
  return d;
}

bool read_record(In& in, void* rec, const RecordDesc& d) {
  if (d.before && !d.before(in)) return false;
  if (d.init) d.init(rec);
  bool ok = in.src() == In::Src::text ? record_text(in, rec, d) : record_node(in, rec, d);
  if (ok && d.after) ok = d.after(rec, in);
  return ok;
}

void write_record_fields(Writer& w, const void* rec, const RecordDesc& d) {
  for (std::size_t i = 0; i < d.count; ++i) {
    const Field& f = d.fields[i];
    if (f.omit && f.omit(rec)) continue;
    w.key(f.key);
    f.write(rec, w);
  }
}

void write_record(Writer& w, const void* rec, const RecordDesc& d) {
  w.begin_object();
  write_record_fields(w, rec, d);
  w.end_object();
}

// ---------------------------------------------------------------- entry points

namespace detail {

std::optional<Error> run_text(std::string_view text, void* obj, ReadFn f) {
  Reader r(text);
  In in = In::text(r);
  if (!f(obj, in)) {
    r.fix_position();
    return r.error();
  }
  if (!r.finish()) return r.error();
  return std::nullopt;
}

bool run_reader(Reader& r, void* obj, ReadFn f) {
  In in = In::text(r);
  if (!f(obj, in)) {
    r.fix_position();
    return false;
  }
  return true;
}

std::optional<Error> run_value(const Value& v, void* obj, ReadFn f) {
  Error err;
  In in = In::buffered(v, err);
  if (!f(obj, in)) return err;
  return std::nullopt;
}

std::optional<Error> run_tree(const Tree& t, void* obj, ReadFn f, const TreeOptions& o) {
  Error err;
  In in = In::tree(t, err, o.strict);
  in.set_member_prefix(o.member_prefix);
  if (!f(obj, in)) {
    if (o.strict && !o.root.empty()) prepend_path(err, o.root);
    return err;
  }
  return std::nullopt;
}

}  // namespace detail

}  // namespace loom::json
