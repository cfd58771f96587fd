#pragma once
// XML part text: encoding detection and decoding (UTF-8 and UTF-16 only), the DOCTYPE reader
// with its bounded entity expansion, and the DOCTYPE classifier.
//
// No external subset or entity is ever read: a DOCTYPE that names one makes its table
// unresolvable. Expansion is bounded three ways: at most 4096 declared entities, nesting of five
// levels, and an output of at most twice the part plus 8 KiB.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace penloom::validate {

// The declaration search looks at no more than this much of a part.
inline constexpr std::size_t kDeclarationScanBound = 1'048'576;
// Declared entities in package metadata parts and relationship parts.
inline constexpr std::uint64_t kMetadataEntityLimit = 4096;
// Nesting of entity references during expansion.
inline constexpr int kMaxExpansionDepth = 5;

struct DecodedText {
  std::string text;
};
struct DecodeError {
  std::string message;
};
struct UnsupportedEncoding {
  std::string name;
};
struct UnterminatedDeclaration {};
using DecodedPart = std::variant<DecodedText, DecodeError, UnsupportedEncoding, UnterminatedDeclaration>;

DecodedPart decode_xml_part(std::span<const std::uint8_t> bytes);
// The same without copying UTF-8 text: where the text is the bytes themselves (after a byte-order
// mark), only its place in them.
struct TextSpan {
  std::size_t offset = 0;
  std::size_t length = 0;
};
using DecodedPartInPlace = std::variant<TextSpan, DecodedText, DecodeError, UnsupportedEncoding, UnterminatedDeclaration>;
DecodedPartInPlace decode_xml_part_in_place(std::span<const std::uint8_t> bytes);
// Best effort: the valid UTF-8 prefix, or UTF-16 with bad units replaced; nothing for other
// encodings.
std::optional<std::string> decode_xml_part_lossy(std::span<const std::uint8_t> bytes);

struct DoctypeEntities {
  std::set<std::string> declared;
  std::optional<std::string_view> unresolvable;
  std::map<std::string, std::string> entities;  // first declaration binds
};

// `text` is what follows "<!DOCTYPE" up to the closing ">".
DoctypeEntities read_doctype(std::string_view text, std::uint64_t entity_limit);
bool has_external_keyword(std::string_view text, std::string_view keyword);
std::optional<std::pair<std::string, std::string>> parse_general_entity(std::string_view body);

// The part with its DOCTYPE removed and declared entities expanded, or nothing.
std::optional<std::string> expand_doctype_entities(std::string_view text);

enum class DoctypeClass : std::uint8_t {
  System = 0,
  Public = 1,
  EntitiesOnly = 2,
  AttlistOnly = 3,
  Other = 5,
  None = 255,
};
DoctypeClass classify_doctype(std::string_view text);

}  // namespace penloom::validate
