#pragma once
// Records, enumerations and tagged unions, described once and read and written everywhere.
//
// A record's JSON form is a constant table next to the record: its keys in order, for each key
// what an absent key means (`Absent`) and when the writer leaves it out (`Omit`), and a few
// hooks. One engine reads any described record from JSON text, a buffered value, a sorted tree
// or the strict path-aware reader, in object or array form, and writes it compactly, pretty,
// into a length counter or into a tree. Reading allocates nothing per field beyond the values it
// stores (keys are matched in place; strings without escapes are copied once). Writing expands
// the table at compile time: each field's omission test and writer are direct calls, so a record
// of fifty unset optionals costs fifty flag tests, not a hundred calls through pointers.
//
// Declaring and using a record:
//
//   namespace penloom::doc {
//   struct Ligatures {
//     bool standard = false;
//     bool contextual = false;
//   };
//   inline constexpr loom::json::Field ligatures_json[] = {
//       loom::json::field<&Ligatures::standard>("standard"),        // absent: the default
//       loom::json::field<&Ligatures::contextual>("contextual"),
//   };
//   // Found by argument-dependent lookup; the name is what the messages call the record.
//   constexpr loom::json::RecordDesc json_record(const Ligatures*) {
//     return loom::json::record("Ligatures", ligatures_json);
//   }
//
//   enum class TabAlign : uint8_t { Left, Center };
//   inline constexpr std::string_view tab_align_names[] = {"left", "center"};
//   constexpr loom::json::EnumDesc json_enum(const TabAlign*) {
//     return loom::json::enumeration("TabAlign", tab_align_names);
//   }
//
//   struct Multiple { float value = 0; };   // a tagged union: std::variant of small structs
//   struct Exactly { float value = 0; };
//   using LineSpacing = std::variant<Multiple, Exactly>;
//   inline constexpr loom::json::Alt line_spacing_alts[] = {
//       loom::json::newtype_alt<LineSpacing, 0, &Multiple::value>("multiple"),
//       loom::json::newtype_alt<LineSpacing, 1, &Exactly::value>("exactly"),
//   };
//   constexpr loom::json::UnionDesc json_union(const LineSpacing*) {
//     return loom::json::adjacent<LineSpacing>("LineSpacing", "rule", "value", line_spacing_alts);
//   }
//   }  // namespace penloom::doc
//
//   auto lig = loom::json::from_text<Ligatures>(R"({"standard":true})");  // Result<Ligatures>
//   std::string s = loom::json::to_compact(*lig);                          // {"standard":true,...}
//
// (`json_union` of a std::variant is found through the namespaces of its alternatives; a type
// with its own value form declares `MyCodec json_codec(const T*);` instead.)
// Field rules: `field<&T::m>(key, rule)` with `rule` one of `dflt` (absent: keep the default
// member value; always written), `opt` (absent or null: unset; left out when unset), `req`
// (absent: "missing field"), `optional_` (object form: unset; array form: required), or any
// `Rule{Absent, Omit}`. `.alias("other")` adds an accepted spelling. A member with its own value
// form uses `field<&T::m, MyCodec>` where MyCodec has `static bool read(In&, V&)` and
// `static void write(Writer&, const V&)`.
//
// A record present in both models lists its keys once as a macro of rows
// `X(member, "key", rule)` with the keys one model lacks under a second column macro; each model
// expands it with LOOM_JSON_KEY for the keys it has and LOOM_JSON_NO_KEY for the others (the
// reader then skips those keys as unknown, and the writer never writes them):
//
//   #define CHAR_PROPS_KEYS(T, BOTH, SHARED_ONLY)
//     BOTH(T, style, "style", opt) SHARED_ONLY(T, fontAsciiTheme, "fontAsciiTheme", opt) ...
//   inline constexpr loom::json::Field char_props_json[] = {
//       CHAR_PROPS_KEYS(CharProps, LOOM_JSON_KEY, LOOM_JSON_NO_KEY)};
//
// Hooks: `record(name, fields, init, after)` (a default record set before reading; a check or
// completion after it), `refuse_unknown(record(...))` (unknown keys are an error everywhere),
// `with_check(record(...), before)` (a look at the value before it is read). Entry points:
// `from_text`, `read_from` (a pull reader standing before a value), `from_value`, `from_tree`
// (`TreeOptions` for the strict reader and member prefixes), `to_compact`, `to_pretty`,
// `json_length`, `to_tree`. This header brings descriptor.hpp (the tables) and codec.hpp (the
// codec of every value type).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "loom/json/codec.hpp"
#include "loom/json/descriptor.hpp"

namespace loom::json {

// ---------------------------------------------------------------- building the tables

namespace detail {
template <class M> struct MemberOf;
template <class C, class V> struct MemberOf<V C::*> {
  using Class = C;
  using Type = V;
};

// Whether `a == b` compiles for V; the standard containers declare operator== for any element
// type, so they are looked into.
template <class... A> constexpr bool variant_comparable(const std::variant<A...>*);
template <class V> struct Comparable {
  static constexpr bool value = [] {
    // A class derived from std::variant compares through the variant's unconstrained operator==.
    if constexpr (requires(const V* p) { variant_comparable(p); }) {
      return variant_comparable(static_cast<const V*>(nullptr));
    } else {
      return requires(const V& a) { { a == a } -> std::convertible_to<bool>; };
    }
  }();
};
template <class V> struct Comparable<std::optional<V>> : Comparable<V> {};
template <class V, class A> struct Comparable<std::vector<V, A>> : Comparable<V> {};
template <class V, std::size_t N> struct Comparable<std::array<V, N>> : Comparable<V> {};
template <class A, class B> struct Comparable<std::pair<A, B>> {
  static constexpr bool value = Comparable<A>::value && Comparable<B>::value;
};
template <class K, class V, class C, class A> struct Comparable<std::map<K, V, C, A>> : Comparable<V> {};
template <class... V> struct Comparable<std::variant<V...>> {
  static constexpr bool value = (Comparable<V>::value && ...);
};
template <class V> struct Comparable<std::unique_ptr<V>> {
  static constexpr bool value = false;
};
template <class... A> constexpr bool variant_comparable(const std::variant<A...>*) {
  return (Comparable<A>::value && ...);
}

template <class V> constexpr bool omit_value(const V& v, Omit o) {
  if (o == Omit::if_none) {
    if constexpr (requires { static_cast<bool>(v); }) return !static_cast<bool>(v);
    else return false;
  } else if (o == Omit::if_false || o == Omit::if_zero) {
    if constexpr (std::is_arithmetic_v<V>) return v == V{};
    else return false;
  } else if (o == Omit::if_empty) {
    if constexpr (requires { v.empty(); }) return v.empty();
    else return false;
  } else if (o == Omit::if_default) {
    if constexpr (Comparable<V>::value && std::is_default_constructible_v<V>) {
      static const V fresh{};
      return v == fresh;
    }
    else return false;
  }
  return false;
}

template <auto M, class C> bool field_read(void* rec, In& in) {
  using R = typename MemberOf<decltype(M)>::Class;
  return C::read(in, static_cast<R*>(rec)->*M);
}
template <auto M, class C> void field_write(const void* rec, Writer& w) {
  using R = typename MemberOf<decltype(M)>::Class;
  C::write(w, static_cast<const R*>(rec)->*M);
}
template <auto M, Omit O> bool field_omit(const void* rec) {
  using R = typename MemberOf<decltype(M)>::Class;
  return omit_value(static_cast<const R*>(rec)->*M, O);
}
template <auto Pred, class R> bool field_omit_pred(const void* rec) {
  return Pred(*static_cast<const R*>(rec));
}
template <auto M, Omit O> constexpr bool (*omit_fn())(const void*) {
  if constexpr (O == Omit::never || O == Omit::custom) return nullptr;
  else return &field_omit<M, O>;
}
}  // namespace detail

// A key of a record bound to member M, read and written by the member type's codec (or C).
template <auto M, class C = Codec<typename detail::MemberOf<decltype(M)>::Type>>
constexpr Field field(std::string_view key, Rule rule = dflt) {
  Field f;
  f.key = key;
  f.head = key_head(key);
  f.rule = rule;
  f.read = &detail::field_read<M, C>;
  f.write = &detail::field_write<M, C>;
  switch (rule.omit) {
    case Omit::never: case Omit::custom: f.omit = nullptr; break;
    case Omit::if_none: f.omit = &detail::field_omit<M, Omit::if_none>; break;
    case Omit::if_false: f.omit = &detail::field_omit<M, Omit::if_false>; break;
    case Omit::if_zero: f.omit = &detail::field_omit<M, Omit::if_zero>; break;
    case Omit::if_empty: f.omit = &detail::field_omit<M, Omit::if_empty>; break;
    case Omit::if_default: f.omit = &detail::field_omit<M, Omit::if_default>; break;
  }
  return f;
}
// A key left out when `Pred(record)` holds (an object-specific omission rule).
template <auto M, auto Pred, class C = Codec<typename detail::MemberOf<decltype(M)>::Type>>
constexpr Field field_if(std::string_view key, Absent absent = Absent::default_) {
  using R = typename detail::MemberOf<decltype(M)>::Class;
  Field f = field<M, C>(key, Rule{absent, Omit::custom});
  f.omit = &detail::field_omit_pred<Pred, R>;
  return f;
}

// A type whose JSON form is that of its member M (a record wrapping a tagged union, say):
// `AsMember<&InlineObject::value> json_codec(const InlineObject*);`.
template <auto M> struct AsMember {
  using R = typename detail::MemberOf<decltype(M)>::Class;
  using V = typename detail::MemberOf<decltype(M)>::Type;
  static bool read(In& in, R& v) { return Codec<V>::read(in, v.*M); }
  static void write(Writer& w, const R& v) { Codec<V>::write(w, v.*M); }
};

// A described record's members without the braces, for a value form that writes members of its
// own around them (a tag, say).
template <class T> void write_members(Writer& w, const T& v) {
  detail::write_fields_direct(w, v, std::make_index_sequence<record_of<T>.count>{});
}

namespace detail {
template <class T, std::size_t I> inline bool field_left_out(const T& v) {
  constexpr Field f = record_of<T>.fields[I];
  if constexpr (f.rule.omit == Omit::never) return false;
  else return f.omit && f.omit(&v);
}
template <class T, std::size_t... I> inline bool fields_left_out(const T& v, std::index_sequence<I...>) {
  return (field_left_out<T, I>(v) && ...);
}
}  // namespace detail
// Whether the writer would leave out every field of a described record: for a record of optional
// fields, whether none is set (each test a direct call, as the writer's).
template <class T> bool all_left_out(const T& v) {
  return detail::fields_left_out(v, std::make_index_sequence<record_of<T>.count>{});
}

// The default-record hook: `record("Settings", fields, default_record<Settings, &Settings::new_default>)`.
template <class T, auto Make> void default_record(void* rec) { *static_cast<T*>(rec) = Make(); }

// A family of records compiled once. Its public header declares each type's entry points, so
// that files which read or write it call them instead of instantiating the tables:
//   LOOM_JSON_COMPILED(Paragraph)        (in the type's namespace)
// and the family's one source file, which sees the tables, defines them:
//   LOOM_JSON_DEFINE(Paragraph)
#define LOOM_JSON_COMPILED(T)                                 \
  ::loom::json::CompiledTag<T> json_compiled(const T*);       \
  bool json_read(::loom::json::In& in, T& v);                 \
  void json_write(::loom::json::Writer& w, const T& v);
#define LOOM_JSON_DEFINE(T)                                                                        \
  bool json_read(::loom::json::In& in, T& v) { return ::loom::json::Described<T>::read(in, v); } \
  void json_write(::loom::json::Writer& w, const T& v) { ::loom::json::Described<T>::write(w, v); }

#define LOOM_JSON_KEY(T, member, key, rule) ::loom::json::field<&T::member>(key, ::loom::json::rule),
#define LOOM_JSON_NO_KEY(T, member, key, rule)

// ---- tagged unions

namespace detail {
template <class V, std::size_t I> void* alt_emplace(void* var) {
  return &static_cast<V*>(var)->template emplace<I>();
}
template <class V, std::size_t I> const void* alt_payload(const void* var) {
  return &std::get<I>(*static_cast<const V*>(var));
}
template <class V, std::size_t I, auto M> void* alt_emplace_member(void* var) {
  return &(static_cast<V*>(var)->template emplace<I>().*M);
}
template <class V, std::size_t I, auto M> const void* alt_payload_member(const void* var) {
  return &(std::get<I>(*static_cast<const V*>(var)).*M);
}
template <class T> bool codec_read(void* p, In& in) { return Codec<T>::read(in, *static_cast<T*>(p)); }
template <class T> void codec_write(const void* p, Writer& w) { Codec<T>::write(w, *static_cast<const T*>(p)); }
template <class T> void record_fields_write(const void* p, Writer& w) {
  write_fields_direct(w, *static_cast<const T*>(p), std::make_index_sequence<record_of<T>.count>{});
}
template <class V> std::size_t variant_index(const void* var) { return static_cast<const V*>(var)->index(); }
}  // namespace detail

// Alternative I of variant V: a unit variant (an empty struct) or a record variant (a struct
// with its own `json_record`).
template <class V, std::size_t I> constexpr Alt alt(std::string_view name) {
  using A = std::variant_alternative_t<I, V>;
  Alt a;
  a.name = name;
  a.emplace = &detail::alt_emplace<V, I>;
  a.payload = &detail::alt_payload<V, I>;
  if constexpr (HasRecord<A>) {
    a.kind = Alt::Kind::record;
    a.desc = &detail::desc_of<A>;
    a.fields = &detail::record_fields_write<A>;
  } else {
    static_assert(std::is_empty_v<A>, "a variant with data needs a record description or newtype_alt");
    a.kind = Alt::Kind::unit;
  }
  return a;
}
// A record alternative whose messages name its record: `names_record(alt<V, 0>("run"))`.
constexpr Alt names_record(Alt a) {
  a.names_record = true;
  return a;
}
// Alternative I of variant V whose content is the single member M (a newtype variant).
template <class V, std::size_t I, auto M> constexpr Alt newtype_alt(std::string_view name) {
  using T = typename detail::MemberOf<decltype(M)>::Type;
  Alt a;
  a.name = name;
  a.kind = Alt::Kind::newtype;
  a.emplace = &detail::alt_emplace_member<V, I, M>;
  a.payload = &detail::alt_payload_member<V, I, M>;
  a.read = &detail::codec_read<T>;
  a.write = &detail::codec_write<T>;
  return a;
}

template <class V, std::size_t N>
constexpr UnionDesc external(std::string_view name, const Alt (&alts)[N]) {
  return UnionDesc{name, Tagging::external, {}, {}, alts, N, &detail::variant_index<V>};
}
template <class V, std::size_t N>
constexpr UnionDesc internal(std::string_view name, std::string_view tag, const Alt (&alts)[N]) {
  return UnionDesc{name, Tagging::internal, tag, {}, alts, N, &detail::variant_index<V>};
}
template <class V, std::size_t N>
constexpr UnionDesc adjacent(std::string_view name, std::string_view tag, std::string_view content,
                             const Alt (&alts)[N]) {
  return UnionDesc{name, Tagging::adjacent, tag, content, alts, N, &detail::variant_index<V>};
}
template <class V, std::size_t N>
constexpr UnionDesc untagged(std::string_view name, const Alt (&alts)[N]) {
  return UnionDesc{name, Tagging::untagged, {}, {}, alts, N, &detail::variant_index<V>};
}

// ---------------------------------------------------------------- entry points

// Options of the tree readers: `strict` is the path-aware reader (unknown keys refused, errors
// named by their whole key path below `root`, "`chr.fill.stops[0]`: ...").
struct TreeOptions {
  bool strict = false;
  std::string_view root = {};
  // Not strict: unknown keys are skipped, but an error inside a member's value is shown after
  // "`key`: " (each record level adds its key unless the text already names a place inside it).
  bool member_prefix = false;
};

namespace detail {
using ReadFn = bool (*)(void*, In&);
using WriteFn = void (*)(const void*, Writer&);
std::optional<Error> run_text(std::string_view text, void* obj, ReadFn f);
std::optional<Error> run_value(const Value& v, void* obj, ReadFn f);
std::optional<Error> run_tree(const Tree& t, void* obj, ReadFn f, const TreeOptions& o);
bool run_reader(Reader& r, void* obj, ReadFn f);
}  // namespace detail

// Whole text: one value, then only whitespace ("trailing characters" otherwise).
template <class T> Result<T> from_text(std::string_view text) {
  T v{};
  if (auto e = detail::run_text(text, &v, &detail::codec_read<T>)) return loom::fail(std::move(*e));
  return v;
}
// One value from a pull reader standing before it (the caller owns the rest of the text).
template <class T> bool read_from(Reader& r, T& out) {
  return detail::run_reader(r, &out, &detail::codec_read<T>);
}
template <class T> Result<T> from_value(const Value& value) {
  T v{};
  if (auto e = detail::run_value(value, &v, &detail::codec_read<T>)) return loom::fail(std::move(*e));
  return v;
}
template <class T> Result<T> from_tree(const Tree& tree, const TreeOptions& options = {}) {
  T v{};
  if (auto e = detail::run_tree(tree, &v, &detail::codec_read<T>, options)) return loom::fail(std::move(*e));
  return v;
}
template <class T> void write(Writer& w, const T& v) { Codec<T>::write(w, v); }
template <class T> void to_compact(const T& v, std::string& out) {
  Writer w = Writer::compact(out);
  Codec<T>::write(w, v);
}
template <class T> std::string to_compact(const T& v) {
  std::string out;
  to_compact(v, out);
  return out;
}
template <class T> std::string to_pretty(const T& v) {
  std::string out;
  Writer w = Writer::pretty(out);
  Codec<T>::write(w, v);
  return out;
}
// The exact byte length of the compact text, without building it (saturating).
template <class T> uint64_t json_length(const T& v) {
  Writer w = Writer::counter();
  Codec<T>::write(w, v);
  return w.count();
}
template <class T> Tree to_tree(const T& v) {
  Writer w = Writer::tree_builder();
  Codec<T>::write(w, v);
  return w.take_tree();
}

}  // namespace loom::json
