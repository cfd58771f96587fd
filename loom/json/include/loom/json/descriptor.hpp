#pragma once
// The descriptor tables of records, enumerations and tagged unions, and the engine that reads
// and writes through them (see record.hpp for how a record declares its table).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/base/enum_names.hpp"
#include "loom/base/owned.hpp"
#include "loom/base/shared.hpp"
#include "loom/json/source.hpp"

namespace loom::json {

class Writer;

// ---------------------------------------------------------------- descriptor tables

// What a key that does not occur means.
enum class Absent : uint8_t {
  default_,  // the field keeps its default member value, in object and array form
  optional,  // object form: the field stays unset; array form: the element is required
  required,  // object form: "missing field `k`"; array form: "invalid length"
};
// When the writer leaves a key out.
enum class Omit : uint8_t {
  never,       // always written (an unset optional as null)
  if_none,     // unset optional / empty pointer
  if_false,    // boolean false
  if_zero,     // number equal to 0 (-0 counts, NaN does not)
  if_empty,    // empty list, map or text
  if_default,  // equal to a value-initialised member (the default variant, an all-unset record)
  custom,      // a predicate on the record (`field_if`)
};
struct Rule {
  Absent absent = Absent::default_;
  Omit omit = Omit::never;
};
inline constexpr Rule dflt{Absent::default_, Omit::never};
inline constexpr Rule opt{Absent::default_, Omit::if_none};
inline constexpr Rule req{Absent::required, Omit::never};
inline constexpr Rule optional_{Absent::optional, Omit::never};
inline constexpr Rule skip_false{Absent::default_, Omit::if_false};
inline constexpr Rule skip_zero{Absent::default_, Omit::if_zero};
inline constexpr Rule skip_empty{Absent::default_, Omit::if_empty};
inline constexpr Rule skip_default{Absent::default_, Omit::if_default};

struct Field {
  std::string_view key;
  Rule rule;
  bool (*read)(void* rec, In& in) = nullptr;
  void (*write)(const void* rec, Writer& w) = nullptr;
  bool (*omit)(const void* rec) = nullptr;  // null: always written
  std::string_view aliases[2] = {};
  uint64_t head = 0;  // the key's first eight bytes, little-endian, zero-padded (see key_head)

  constexpr Field alias(std::string_view a) const {
    Field f = *this;
    (f.aliases[0].empty() ? f.aliases[0] : f.aliases[1]) = a;
    return f;
  }
};

// The first eight bytes of a key as one little-endian word (zero-padded): most keys compare
// with one integer comparison.
constexpr uint64_t key_head(std::string_view k) {
  uint64_t h = 0;
  for (std::size_t i = 0; i < k.size() && i < 8; ++i) h |= uint64_t{static_cast<unsigned char>(k[i])} << (8 * i);
  return h;
}

// Keys are found through a small open-addressed table built at compile time with the record's
// description: one probe and one comparison for the usual key.
inline constexpr std::size_t kKeySlots = 128;
// The slot comes from the key's first word and its length, which the reader has at hand.
constexpr std::size_t key_hash_of(uint64_t head, std::size_t size) {
  return static_cast<std::size_t>(((head ^ size) * 0x9E3779B97F4A7C15ULL) >> 57) & (kKeySlots - 1);
}
constexpr std::size_t key_hash(std::string_view k) { return key_hash_of(key_head(k), k.size()); }

struct RecordDesc {
  std::string_view name;  // "CharProps": messages say "struct CharProps"
  const Field* fields = nullptr;
  std::size_t count = 0;
  // Before the members are read: sets the record to its default record.
  void (*init)(void* rec) = nullptr;
  // After a successful read: checks or completes the record; fails through `in.fail`.
  bool (*after)(void* rec, In& in) = nullptr;
  // Set where the record is the content of variant V of enum E: messages say "struct variant E::V".
  std::string_view variant_enum = {};
  std::string_view variant_name = {};
  // Keys the record does not declare are refused ("unknown field `k`, expected ...") in every
  // flavour, not only by the strict reader.
  bool deny_unknown = false;
  // Before the record is read: a look at the value as given (such as a check of the keys of a
  // member against its kind); fails through `in.fail`. Nothing is consumed.
  bool (*before)(In& in) = nullptr;
  // Variant content: messages name the variant with its first letter in capitals.
  bool variant_capital = false;
  // Key table: field index + 1 per slot, 0 for an empty slot; filled once at first use
  // (`with_key_table`) for records of up to 96 keys and aliases; others are searched in order.
  uint8_t slots[kKeySlots] = {};
  bool hashed = false;
  // Whether any field is required when its key is absent (most records have none, and then the
  // fields need no second look after an object is read).
  bool has_required = true;
};

template <std::size_t N>
constexpr RecordDesc record(std::string_view name, const Field (&fields)[N],
                            void (*init)(void*) = nullptr, bool (*after)(void*, In&) = nullptr) {
  bool required = false;
  for (const Field& f : fields) required = required || f.rule.absent == Absent::required;
  return RecordDesc{name, fields, N, init, after, {}, {}, false, nullptr, {}, false, required};
}

// The record refuses keys it does not declare: `return refuse_unknown(record("X", x_json));`.
constexpr RecordDesc refuse_unknown(RecordDesc d) {
  d.deny_unknown = true;
  return d;
}
// The record's value is looked at before it is read: `return with_check(record(...), &check);`.
constexpr RecordDesc with_check(RecordDesc d, bool (*before)(In&)) {
  d.before = before;
  return d;
}

struct EnumAlias {
  std::string_view name;
  std::size_t index;
};
struct EnumDesc {
  std::string_view name;
  const std::string_view* names = nullptr;  // JSON names in variant order
  std::size_t count = 0;
  const EnumAlias* aliases = nullptr;       // further accepted names, in the order listed
  std::size_t alias_count = 0;
  // The texts a message lists when a name matches none, where the aliases take their places
  // among the names (null: the names alone).
  const std::string_view* listed = nullptr;
  std::size_t listed_count = 0;

  const std::string_view* message_names() const { return listed ? listed : names; }
  std::size_t message_count() const { return listed ? listed_count : count; }
};
template <std::size_t N>
constexpr EnumDesc enumeration(std::string_view name, const std::string_view (&names)[N]) {
  return EnumDesc{name, names, N, nullptr, 0};
}
template <std::size_t N, std::size_t A>
constexpr EnumDesc enumeration(std::string_view name, const std::string_view (&names)[N],
                               const EnumAlias (&aliases)[A]) {
  return EnumDesc{name, names, N, aliases, A};
}
template <std::size_t N, std::size_t A, std::size_t L>
constexpr EnumDesc enumeration(std::string_view name, const std::string_view (&names)[N],
                               const EnumAlias (&aliases)[A], const std::string_view (&listed)[L]) {
  return EnumDesc{name, names, N, aliases, A, listed, L};
}

enum class Tagging : uint8_t { external, internal, adjacent, untagged };

// One alternative of a tagged union (a std::variant).
struct Alt {
  enum class Kind : uint8_t { unit, record, newtype };
  std::string_view name;
  Kind kind = Kind::unit;
  const RecordDesc* (*desc)() = nullptr;           // record alternatives
  void* (*emplace)(void* var) = nullptr;           // makes this alternative current; its payload
  const void* (*payload)(const void* var) = nullptr;
  bool (*read)(void* payload, In& in) = nullptr;   // newtype content
  void (*write)(const void* payload, Writer& w) = nullptr;
  // Record alternatives: the record's members without braces, written from its table directly.
  void (*fields)(const void* payload, Writer& w) = nullptr;
  // Record alternatives: messages name the record ("struct MRun") rather than the variant
  // ("struct variant MNode::Run"), where the variant's content is a record of its own name.
  bool names_record = false;
};
struct UnionDesc {
  std::string_view name;
  Tagging tagging = Tagging::external;
  std::string_view tag;      // internal and adjacent
  std::string_view content;  // adjacent
  const Alt* alts = nullptr;
  std::size_t count = 0;
  std::size_t (*index)(const void* var) = nullptr;
  // Messages name a variant by its tag with the first letter in capitals ("struct variant
  // InlineObject::NoteRef" for the tag "noteRef"), as the variant itself is named.
  bool capital_names = false;
  // Adjacently tagged: the tag of the object form is read as an enumerated value (a text, or a
  // one-key object whose value is null), never by index; the array form keeps the identifier.
  bool tag_as_enum = false;
};
constexpr UnionDesc tag_as_enum(UnionDesc u) {
  u.tag_as_enum = true;
  return u;
}
// A union whose messages name its variants in capitals: `return capital_names(internal<V>(...));`.
constexpr UnionDesc capital_names(UnionDesc u) {
  u.capital_names = true;
  return u;
}

// Per-type hooks, found by argument-dependent lookup on a `const T*`:
//   constexpr RecordDesc json_record(const T*);
//   constexpr EnumDesc   json_enum(const T*);
//   constexpr UnionDesc  json_union(const T*);
// or a whole custom value form:
//   struct TCodec { static bool read(In&, T&); static void write(Writer&, const T&); };
//   TCodec json_codec(const T*);   // declaration only; never called
// Every enumeration with a name table (loom/base/enum_names.hpp) reads and writes by its names.
template <class E>
  requires requires { loom::EnumNames<E>::names; }
constexpr EnumDesc json_enum(const E*) {
  using N = loom::EnumNames<E>;
  return EnumDesc{N::type, N::names.data(), N::names.size(), nullptr, 0};
}
// A deep-copied optional box is written as the value it holds, an empty one as null (codec.hpp).
template <class T> struct OwnedCodec;
template <class T> OwnedCodec<T> json_codec(const loom::Owned<T>*);
// A shared value is written as the value it holds (codec.hpp).
template <class T> struct SharedCodec;
template <class T> SharedCodec<T> json_codec(const loom::Shared<T>*);

// A type compiled once, in its family's source file (see LOOM_JSON_COMPILED in record.hpp):
//   CompiledTag<T> json_compiled(const T*);
//   bool json_read(In&, T&);
//   void json_write(Writer&, const T&);
template <class T> struct CompiledTag {};
template <class T> concept HasCompiled = requires(const T* p) {
  { json_compiled(p) } -> std::same_as<CompiledTag<T>>;
};

template <class T> concept HasRecord = requires(const T* p) { { json_record(p) } -> std::same_as<RecordDesc>; };
template <class T> concept HasEnum = requires(const T* p) { { json_enum(p) } -> std::same_as<EnumDesc>; };
template <class T> concept HasUnion = requires(const T* p) { { json_union(p) } -> std::same_as<UnionDesc>; };
template <class T> concept HasCustom = requires(const T* p) { json_codec(p); };

template <class T> inline constexpr RecordDesc record_of = json_record(static_cast<const T*>(nullptr));
template <class T> inline constexpr EnumDesc enum_of = json_enum(static_cast<const T*>(nullptr));
template <class T> inline constexpr UnionDesc union_of = json_union(static_cast<const T*>(nullptr));

// ---------------------------------------------------------------- the engine (compiled once)

bool read_record(In& in, void* rec, const RecordDesc& d);
RecordDesc with_key_table(RecordDesc d);
void write_record(Writer& w, const void* rec, const RecordDesc& d);
bool read_enum(In& in, const EnumDesc& d, std::size_t& index);
void write_enum(Writer& w, const EnumDesc& d, std::size_t index);
bool read_union(In& in, void* var, const UnionDesc& d);
void write_union(Writer& w, const void* var, const UnionDesc& d);

}  // namespace loom::json
