#pragma once
// The codec of each value type: how a field of that type is read from any source and written
// to any writer. Scalars, texts, optional and boxed values, shared values, lists, fixed groups,
// pairs, maps keyed by text, integers or names, and every described record, enumeration and
// tagged union; a type with its own value form brings its codec (`json_codec`).

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/json/descriptor.hpp"
#include "loom/json/reader.hpp"
#include "loom/json/source.hpp"
#include "loom/json/value.hpp"
#include "loom/json/writer.hpp"

namespace loom::json {

// ---------------------------------------------------------------- codecs per value type

template <class T, class = void> struct Codec;

template <> struct Codec<bool> {
  static bool read(In& in, bool& v) {
    if (in.src() == In::Src::text) {
      Reader& r = *in.reader();
      int c = r.peek();
      if (c == 't') {
        v = true;
        return r.literal("rue");
      }
      if (c == 'f') {
        v = false;
        return r.literal("alse");
      }
    }
    return read_bool(in, v);
  }
  static void write(Writer& w, bool v) { w.boolean(v); }
};
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>)
struct Codec<T> {
  static constexpr std::string_view expected() {
    if constexpr (sizeof(T) == 1) return "u8";
    else if constexpr (sizeof(T) == 2) return "u16";
    else if constexpr (sizeof(T) == 4) return "u32";
    else return "u64";
  }
  static bool read(In& in, T& v) {
    uint64_t x = 0;
    if (in.src() == In::Src::text) {
      Reader& r = *in.reader();
      r.peek();
      const std::size_t at = r.offset();
      if (r.plain_uint(x)) {
        if (x <= std::numeric_limits<T>::max()) {
          v = static_cast<T>(x);
          return true;
        }
        r.rewind(at, r.depth());  // out of range: the general path words the error
      }
    }
    if (!read_uint(in, x, std::numeric_limits<T>::max(), expected())) return false;
    v = static_cast<T>(x);
    return true;
  }
  static void write(Writer& w, T v) { w.unsigned_int(v); }
};
template <class T>
  requires(std::is_integral_v<T> && std::is_signed_v<T>)
struct Codec<T> {
  static constexpr std::string_view expected() {
    if constexpr (sizeof(T) == 1) return "i8";
    else if constexpr (sizeof(T) == 2) return "i16";
    else if constexpr (sizeof(T) == 4) return "i32";
    else return "i64";
  }
  static bool read(In& in, T& v) {
    int64_t x = 0;
    if (!read_sint(in, x, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), expected())) return false;
    v = static_cast<T>(x);
    return true;
  }
  static void write(Writer& w, T v) {
    if (v < 0) w.signed_int(v); else w.unsigned_int(static_cast<uint64_t>(v));
  }
};
template <> struct Codec<float> {
  static bool read(In& in, float& v) {
    if (in.src() == In::Src::text) {
      Reader& r = *in.reader();
      int c = r.peek();
      if (c == '-' || (c >= '0' && c <= '9')) {
        // Over text the digits convert straight to 32 bits; a buffered read goes through 64 bits.
        Number n;
        if (!r.number(n, !in.emulating())) return false;
        v = n.kind == Number::Kind::floating ? static_cast<float>(n.f)
          : n.kind == Number::Kind::unsigned_ ? static_cast<float>(n.u) : static_cast<float>(n.i);
        return true;
      }
    }
    return read_f32(in, v);
  }
  static void write(Writer& w, float v) { w.f32(v); }
};
template <> struct Codec<double> {
  static bool read(In& in, double& v) { return read_f64(in, v); }
  static void write(Writer& w, double v) { w.f64(v); }
};
template <> struct Codec<std::string> {
  static bool read(In& in, std::string& v) {
    if (in.src() == In::Src::text) {
      Reader& r = *in.reader();
      if (r.peek() == '"') {
        std::string_view s;
        if (!r.string(s)) return false;
        v.assign(s);
        return true;
      }
    }
    return read_string(in, v);
  }
  static void write(Writer& w, const std::string& v) { w.string(v); }
};
// One character: a string of exactly one Unicode scalar value.
bool read_char(In& in, char32_t& out);
template <> struct Codec<char32_t> {
  static bool read(In& in, char32_t& v) { return read_char(in, v); }
  static void write(Writer& w, char32_t v);
};
// A character field of the models: one Unicode scalar value as a one-character string. Unlike a
// bare char32_t, a value of another type is refused as "expected a string"; a text of more or
// fewer characters is "expected a character" either way.
struct CharAsString {
  static bool read(In& in, char32_t& v);
  static void write(Writer& w, char32_t v) { Codec<char32_t>::write(w, v); }
};
template <> struct Codec<Value> {
  static bool read(In& in, Value& v) { return read_value(in, v); }
  static void write(Writer& w, const Value& v) { w.value(v); }
};
template <> struct Codec<Tree> {
  static bool read(In& in, Tree& v) { return read_tree(in, v); }
  static void write(Writer& w, const Tree& v) { w.tree(v); }
};

// Optional values: null (or an absent key) is unset.
template <class T> struct Codec<std::optional<T>> {
  static bool read(In& in, std::optional<T>& v) {
    bool ok = true;
    if (in.src() == In::Src::text) {
      Reader& r = *in.reader();
      if (r.peek() == 'n') {
        v.reset();
        return r.literal("ull");
      }
    } else if (read_null(in, ok)) {
      v.reset();
      return true;
    }
    if constexpr (std::is_default_constructible_v<T>) {
      return Codec<T>::read(in, v.emplace());
    } else {
      return Codec<T>::read_optional(in, v);
    }
  }
  static void write(Writer& w, const std::optional<T>& v) {
    if (v) Codec<T>::write(w, *v); else w.null();
  }
};
// A boxed optional record (held apart): an empty pointer is unset.
template <class T> struct Codec<std::unique_ptr<T>> {
  static bool read(In& in, std::unique_ptr<T>& v) {
    bool ok = true;
    if (read_null(in, ok)) { v.reset(); return true; }
    if (!ok) return false;
    auto p = std::make_unique<T>();
    if (!Codec<T>::read(in, *p)) return false;
    v = std::move(p);
    return true;
  }
  static void write(Writer& w, const std::unique_ptr<T>& v) {
    if (v) Codec<T>::write(w, *v); else w.null();
  }
};
// A shared value is written and read as the value it holds.
template <class T> struct Codec<loom::Arc<T>> {
  static bool read(In& in, loom::Arc<T>& v) {
    T x{};
    if (!Codec<T>::read(in, x)) return false;
    v = loom::Arc<T>::make(std::move(x));
    return true;
  }
  static bool read_optional(In& in, std::optional<loom::Arc<T>>& v) {
    T x{};
    if (!Codec<T>::read(in, x)) return false;
    v.emplace(loom::Arc<T>::make(std::move(x)));
    return true;
  }
  static void write(Writer& w, const loom::Arc<T>& v) { Codec<T>::write(w, *v); }
};
// Elements are gathered in a reused per-thread buffer first, so that each list is allocated once
// at its final size (lists nest: one buffer per open level).
template <class T> struct ListScratch {
  static constexpr std::size_t kKeep = 256;  // elements kept between reads per level
  std::vector<std::unique_ptr<std::vector<T>>> levels;  // stable while deeper levels are added
  std::size_t depth = 0;
  static ListScratch& get() {
    thread_local ListScratch s;
    return s;
  }
};

// Reads an array into a reused buffer, `add(In&, std::vector<T>&)` appending each element, then
// hands the buffer to `done(std::vector<T>&)`, which moves the elements out.
template <class T, class Add, class Done>
bool read_buffered_list(In& in, std::string_view expected, Add&& add, Done&& done) {
  SeqCursor c;
  if (!seq_begin(in, c, expected)) return false;
  ListScratch<T>& s = ListScratch<T>::get();
  if (s.levels.size() <= s.depth) s.levels.push_back(std::make_unique<std::vector<T>>());
  std::vector<T>& buf = *s.levels[s.depth];
  ++s.depth;
  struct Leave {
    ListScratch<T>& s;
    std::vector<T>& buf;
    ~Leave() {
      if (buf.capacity() > ListScratch<T>::kKeep) std::vector<T>().swap(buf);
      else buf.clear();
      --s.depth;
    }
  } leave{s, buf};
  if (in.src() == In::Src::text) {
    // Over text the elements share the reader: no cursor per element.
    Reader& r = *in.reader();
    int state = 0;
    for (bool first = true;; first = false) {
      if (!r.array_next(first, state)) return false;
      if (state == 0) break;
      ++c.index;
      if (!add(in, buf)) return seq_fail(c);
    }
  } else {
    for (;;) {
      In e = in;
      bool has = false;
      if (!seq_next(c, e, has)) return false;
      if (!has) break;
      if (!add(e, buf)) return seq_fail(c);
    }
  }
  done(buf);
  return seq_end(c, buf.size());
}

template <class T> struct Codec<std::vector<T>> {
  static bool read(In& in, std::vector<T>& v) {
    if constexpr (std::is_nothrow_move_constructible_v<T> && std::is_default_constructible_v<T>) {
      auto add = [](In& e, std::vector<T>& buf) { return Codec<T>::read(e, buf.emplace_back()); };
      return read_buffered_list<T>(in, "a sequence", add, [&](std::vector<T>& buf) {
        v.assign(std::make_move_iterator(buf.begin()), std::make_move_iterator(buf.end()));
      });
    } else {
      SeqCursor c;
      if (!seq_begin(in, c, "a sequence")) return false;
      v.clear();
      for (;;) {
        In e = in;
        bool has = false;
        if (!seq_next(c, e, has)) return false;
        if (!has) break;
        if (!Codec<T>::read(e, v.emplace_back())) return seq_fail(c);
      }
      return seq_end(c, v.size());
    }
  }
  static void write(Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& x : v) Codec<T>::write(w, x);
    w.end_array();
  }
};

// Lists of shared values (any list type with `clear`, `reserve`, `push_back` and iteration over
// `loom::Arc<T>`): read as plain values, then shared, since a shared reference has no empty state
// for the generic list reader to start from. Written as the values they hold.
template <class L> struct SharedListCodec {
  using T = typename L::value_type::element_type;
  static bool read(In& in, L& v) {
    std::vector<T> plain;
    if (!Codec<std::vector<T>>::read(in, plain)) return false;
    v.clear();
    v.reserve(plain.size());
    for (T& x : plain) v.push_back(loom::Arc<T>::make(std::move(x)));
    return true;
  }
  static void write(Writer& w, const L& v) {
    w.begin_array();
    for (const auto& x : v) Codec<T>::write(w, *x);
    w.end_array();
  }
};
template <class T> struct Codec<std::vector<loom::Arc<T>>> : SharedListCodec<std::vector<loom::Arc<T>>> {};

// An unsigned 64-bit length or offset, named "usize" in messages: `field<&Run::len, AsUsize>("len")`.
struct AsUsize {
  static bool read(In& in, uint64_t& v) { return read_uint(in, v, UINT64_MAX, "usize"); }
  static void write(Writer& w, uint64_t v) { w.unsigned_int(v); }
};

// Fixed groups: exactly N elements; fewer give "invalid length n, expected <expected text>".
bool fixed_short(SeqCursor& c, std::size_t read, std::string_view expected);
template <class T, std::size_t N> struct Codec<std::array<T, N>> {
  static constexpr auto expect = [] {
    std::array<char, 32> buf{};
    std::string_view head = "an array of length ";
    std::size_t i = 0;
    for (char ch : head) buf[i++] = ch;
    char digits[8];
    std::size_t n = N, k = 0;
    do { digits[k++] = static_cast<char>('0' + n % 10); n /= 10; } while (n);
    while (k) buf[i++] = digits[--k];
    return std::pair{buf, i};
  }();
  static bool read(In& in, std::array<T, N>& v) {
    std::string_view expected(expect.first.data(), expect.second);
    SeqCursor c;
    if (!seq_begin(in, c, expected)) return false;
    if (in.src() == In::Src::text) {
      // Over text the elements share the reader: no cursor per element.
      Reader& r = *in.reader();
      int state = 0;
      for (std::size_t i = 0; i < N; ++i) {
        if (!r.array_next(i == 0, state)) return false;
        if (state == 0) return fixed_short(c, i, expected);
        c.index = i + 1;
        if (!Codec<T>::read(in, v[i])) return seq_fail(c);
      }
      return seq_end(c, N);
    }
    for (std::size_t i = 0; i < N; ++i) {
      In e = in;
      bool has = false;
      if (!seq_next(c, e, has)) return false;
      if (!has) return fixed_short(c, i, expected);
      if (!Codec<T>::read(e, v[i])) return seq_fail(c);
    }
    return seq_end(c, N);
  }
  static void write(Writer& w, const std::array<T, N>& v) {
    w.begin_array();
    for (const auto& x : v) Codec<T>::write(w, x);
    w.end_array();
  }
};
template <class A, class B> struct Codec<std::pair<A, B>> {
  static bool read(In& in, std::pair<A, B>& v) {
    SeqCursor c;
    if (!seq_begin(in, c, "a tuple of size 2")) return false;
    In e = in;
    bool has = false;
    if (!seq_next(c, e, has)) return false;
    if (!has) return fixed_short(c, 0, "a tuple of size 2");
    if (!Codec<A>::read(e, v.first)) return seq_fail(c);
    e = in;
    if (!seq_next(c, e, has)) return false;
    if (!has) return fixed_short(c, 1, "a tuple of size 2");
    if (!Codec<B>::read(e, v.second)) return seq_fail(c);
    return seq_end(c, 2);
  }
  static void write(Writer& w, const std::pair<A, B>& v) {
    w.begin_array();
    Codec<A>::write(w, v.first);
    Codec<B>::write(w, v.second);
    w.end_array();
  }
};

// Maps keyed by text or by integers (keys written as decimal text in quotes, in key order).
// A key given twice keeps its later value.
template <class K, class V, class C> struct Codec<std::map<K, V, C>> {
  static bool read(In& in, std::map<K, V, C>& m) {
    MapCursor c;
    c.int_keys = std::is_integral_v<K>;
    if (!map_begin(in, c, "a map")) return false;
    m.clear();
    for (;;) {
      In e = in;
      bool has = false;
      if (!map_next(c, e, has)) return false;
      if (!has) break;
      K key{};
      if constexpr (std::is_same_v<K, std::string>) {
        key.assign(c.key);
      } else if constexpr (std::is_unsigned_v<K>) {
        uint64_t k = 0;
        if (!map_uint_key(c, k, std::numeric_limits<K>::max(), Codec<K>::expected())) return false;
        key = static_cast<K>(k);
      } else if constexpr (std::is_integral_v<K>) {
        int64_t k = 0;
        if (!map_int_key(c, k, std::numeric_limits<K>::min(), std::numeric_limits<K>::max(),
                         Codec<K>::expected()))
          return false;
        key = static_cast<K>(k);
      } else {
        static_assert(HasEnum<K>, "map keys are text, integers or enumeration names");
        if (!read_enum_key(c, enum_of<K>, key)) return false;
      }
      V val{};
      if (!Codec<V>::read(e, val)) return map_fail(c);
      m.insert_or_assign(std::move(key), std::move(val));
    }
    return map_end(c);
  }
  static void write(Writer& w, const std::map<K, V, C>& m) {
    w.begin_object();
    for (const auto& [k, v] : m) {
      write_key(w, k);
      Codec<V>::write(w, v);
    }
    w.end_object();
  }
  static void write_key(Writer& w, const K& k) {
    if constexpr (std::is_same_v<K, std::string>) {
      w.key(k);
    } else if constexpr (std::is_integral_v<K>) {
      char buf[24];
      w.key(int_text(static_cast<int64_t>(k), std::is_signed_v<K>, static_cast<uint64_t>(k), buf));
    } else {
      w.key(enum_of<K>.names[static_cast<std::size_t>(k)]);
    }
  }

 private:
  static std::string_view int_text(int64_t s, bool is_signed, uint64_t u, char* buf);
  template <class E> static bool read_enum_key(MapCursor& c, const EnumDesc& d, E& out);
};

std::size_t integer_text(int64_t s, bool is_signed, uint64_t u, char* buf);
bool enum_key(MapCursor& c, const EnumDesc& d, std::size_t& index);

template <class K, class V, class C>
std::string_view Codec<std::map<K, V, C>>::int_text(int64_t s, bool is_signed, uint64_t u, char* buf) {
  return std::string_view(buf, integer_text(s, is_signed, u, buf));
}
template <class K, class V, class C>
template <class E>
bool Codec<std::map<K, V, C>>::read_enum_key(MapCursor& c, const EnumDesc& d, E& out) {
  std::size_t i = 0;
  if (!enum_key(c, d, i)) return false;
  out = static_cast<E>(i);
  return true;
}

// Maps of shared values: read as plain values, then shared (as lists of shared values are).
template <class K, class T, class C> struct Codec<std::map<K, loom::Arc<T>, C>> {
  static bool read(In& in, std::map<K, loom::Arc<T>, C>& m) {
    std::map<K, T, C> plain;
    if (!Codec<std::map<K, T, C>>::read(in, plain)) return false;
    m.clear();
    for (auto& [k, x] : plain) m.emplace(k, loom::Arc<T>::make(std::move(x)));
    return true;
  }
  static void write(Writer& w, const std::map<K, loom::Arc<T>, C>& m) {
    w.begin_object();
    for (const auto& [k, x] : m) {
      Codec<std::map<K, T, C>>::write_key(w, k);
      Codec<T>::write(w, *x);
    }
    w.end_object();
  }
};

template <class T> requires HasEnum<T> struct Codec<T> {
  static bool read(In& in, T& v) {
    std::size_t i = 0;
    if (!read_enum(in, enum_of<T>, i)) return false;
    v = static_cast<T>(i);
    return true;
  }
  static void write(Writer& w, T v) { write_enum(w, enum_of<T>, static_cast<std::size_t>(v)); }
};
namespace detail {
// The record's description with its key table, built once.
template <class T> const RecordDesc* desc_of() {
  static const RecordDesc d = with_key_table(record_of<T>);
  return &d;
}
}  // namespace detail
namespace detail {
// Whether a key can be written as it stands (no byte needs an escape).
constexpr bool plain_key(std::string_view k) {
  for (char c : k) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') return false;
  }
  return true;
}
// A described record's fields written straight from its constant table: the omission test and
// the writer of each field are known at compile time, so they are called directly (and
// usually inlined) instead of through the table's pointers once per field.
template <class T, std::size_t I> inline void write_field_direct(Writer& w, const T& v) {
  constexpr Field f = record_of<T>.fields[I];
  // (The rule, not the pointer, is tested at compile time: a function's address is not a
  // constant under the undefined-behaviour sanitizer.)
  if constexpr (f.rule.omit != Omit::never) {
    if (f.omit && f.omit(&v)) return;
  }
  if constexpr (plain_key(f.key)) w.plain_key(f.key); else w.key(f.key);
  f.write(&v, w);
}
template <class T, std::size_t... I>
inline void write_fields_direct(Writer& w, const T& v, std::index_sequence<I...>) {
  (write_field_direct<T, I>(w, v), ...);
}
}  // namespace detail
// The codec a type's own description gives (its record table, union table or custom codec).
template <class T> struct Described;
template <class T> requires HasRecord<T> struct Described<T> {
  static bool read(In& in, T& v) { return read_record(in, &v, *detail::desc_of<T>()); }
  static void write(Writer& w, const T& v) {
    w.begin_object();
    detail::write_fields_direct(w, v, std::make_index_sequence<record_of<T>.count>{});
    w.end_object();
  }
};
template <class T> requires HasUnion<T> struct Described<T> {
  static bool read(In& in, T& v) { return read_union(in, &v, union_of<T>); }
  static void write(Writer& w, const T& v) { write_union(w, &v, union_of<T>); }
};
template <class T> requires HasCustom<T> struct Described<T> {
  using Impl = decltype(json_codec(static_cast<const T*>(nullptr)));
  static bool read(In& in, T& v) { return Impl::read(in, v); }
  static void write(Writer& w, const T& v) { Impl::write(w, v); }
};
// (A compiled type is told apart first, so that its family's file, which includes the entry
// points before the tables, never records an answer about its description too early.)
template <class T>
  requires(!HasCompiled<T> && (HasRecord<T> || HasUnion<T> || HasCustom<T>))
struct Codec<T> : Described<T> {};
// A compiled type: its reader and writer are functions of its family's source file.
template <class T> requires HasCompiled<T> struct Codec<T> {
  static bool read(In& in, T& v) { return json_read(in, v); }
  static void write(Writer& w, const T& v) { json_write(w, v); }
};

template <class T> struct OwnedCodec {
  static bool read(In& in, loom::Owned<T>& v) {
    bool ok = true;
    if (read_null(in, ok)) {
      v.reset();
      return true;
    }
    if (!ok) return false;
    T x{};
    if (!Codec<T>::read(in, x)) return false;
    v = std::move(x);
    return true;
  }
  static void write(Writer& w, const loom::Owned<T>& v) {
    if (v)
      Codec<T>::write(w, *v);
    else
      w.null();
  }
};

template <class T> struct SharedCodec {
  static bool read(In& in, loom::Shared<T>& v) {
    T x{};
    if (!Codec<T>::read(in, x)) return false;
    v = std::move(x);
    return true;
  }
  static void write(Writer& w, const loom::Shared<T>& v) { Codec<T>::write(w, *v); }
};

}  // namespace loom::json
