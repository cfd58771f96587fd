#pragma once
// Small records that probe one rule each: a holder of one value, Zoom (required + optional),
// enumerations with one, two, many and no names, a tagged block union with a nested one, and an
// untagged union.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "loom/json/record.hpp"

namespace loom::json::testing {

template <class T> struct Holder {
  T v{};
};
template <class T> inline constexpr Field holder_json[] = {field<&Holder<T>::v>("v", req)};
template <class T> constexpr RecordDesc json_record(const Holder<T>*) { return record("Holder", holder_json<T>); }

struct Span {
  uint64_t len = 0;
};
inline constexpr Field span_json[] = {field<&Span::len, AsUsize>("len", req)};
constexpr RecordDesc json_record(const Span*) { return record("Span", span_json); }

struct Zoom {
  uint32_t percent = 0;
  std::optional<std::string> fit;
};
inline constexpr Field zoom_json[] = {
    field<&Zoom::percent>("percent", req),
    field<&Zoom::fit>("fit", Rule{Absent::optional, Omit::if_none}),
};
constexpr RecordDesc json_record(const Zoom*) { return record("Zoom", zoom_json); }

// A record whose middle field has a default: a short array names the first field without one.
struct Trio {
  uint32_t a = 0;
  uint32_t b = 7;
  uint32_t c = 0;
};
inline constexpr Field trio_json[] = {
    field<&Trio::a>("a", req),
    field<&Trio::b>("b", dflt),
    field<&Trio::c>("c", req),
};
constexpr RecordDesc json_record(const Trio*) { return record("Trio", trio_json); }

enum class One : uint8_t { Only };
inline constexpr std::string_view one_names[] = {"only"};
constexpr EnumDesc json_enum(const One*) { return enumeration("One", one_names); }

enum class Two : uint8_t { Left, Right };
inline constexpr std::string_view two_names[] = {"left", "right"};
constexpr EnumDesc json_enum(const Two*) { return enumeration("Two", two_names); }

enum class Many : uint8_t { Top, Center, Justify, Bottom };
inline constexpr std::string_view many_names[] = {"top", "center", "justify", "bottom"};
inline constexpr EnumAlias many_aliases[] = {{"both", 2}, {"justified", 2}};
constexpr EnumDesc json_enum(const Many*) { return enumeration("Many", many_names, many_aliases); }

enum class None : uint8_t {};
constexpr EnumDesc json_enum(const None*) { return EnumDesc{"None", nullptr, 0, nullptr, 0}; }

// Inline objects: internally tagged by "type".
struct Text {
  std::string t;
};
inline constexpr Field text_json[] = {field<&Text::t>("t", req)};
constexpr RecordDesc json_record(const Text*) { return record("Text", text_json); }
struct Tab {};
using Inline = std::variant<Text, Tab>;
inline constexpr Alt inline_alts[] = {alt<Inline, 0>("text"), alt<Inline, 1>("tab")};
constexpr UnionDesc json_union(const Inline*) { return internal<Inline>("Inline", "type", inline_alts); }

// Blocks: internally tagged by "kind".
struct Para {
  std::string text;
  std::vector<Inline> items;
};
inline constexpr Field para_json[] = {
    field<&Para::text>("text", req),
    field<&Para::items>("items", skip_empty),
};
constexpr RecordDesc json_record(const Para*) { return record("Para", para_json); }
struct Table {
  uint32_t rows = 0;
  float width = 0;
};
inline constexpr Field table_json[] = {field<&Table::rows>("rows"), field<&Table::width>("width", skip_zero)};
constexpr RecordDesc json_record(const Table*) { return record("Table", table_json); }
struct Br {};
using Block = std::variant<Para, Table, Br>;
inline constexpr Alt block_alts[] = {alt<Block, 0>("para"), alt<Block, 1>("table"), alt<Block, 2>("br")};
constexpr UnionDesc json_union(const Block*) { return internal<Block>("Block", "kind", block_alts); }

// Dash: unit variants as names, one variant with data as a one-key object.
struct Solid {};
struct Custom {
  std::vector<float> d;
};
using Dash = std::variant<Solid, Custom>;
inline constexpr Alt dash_alts[] = {alt<Dash, 0>("solid"), newtype_alt<Dash, 1, &Custom::d>("custom")};
constexpr UnionDesc json_union(const Dash*) { return external<Dash>("Dash", dash_alts); }

// Either: untagged.
struct Named {
  uint32_t a = 0;
};
inline constexpr Field named_json[] = {field<&Named::a>("a", req)};
constexpr RecordDesc json_record(const Named*) { return record("Named", named_json); }
struct Word {
  std::string w;
};
using Either = std::variant<Named, Word>;
inline constexpr Alt either_alts[] = {alt<Either, 0>("Named"), newtype_alt<Either, 1, &Word::w>("Word")};
constexpr UnionDesc json_union(const Either*) { return untagged<Either>("Either", either_alts); }

}  // namespace loom::json::testing
