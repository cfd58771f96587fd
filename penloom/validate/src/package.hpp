#pragma once
// The validator's view of a DOCX archive: its entries read under size limits, the content-type
// declarations, every relationships part, the main and glossary selections, and the part sets
// that the later checks work from. Built once by check_package; read-only afterwards.
//
// Every lookup answers "unknown" rather than "absent" when the archive was not fully listed, so
// that no check reports a missing part that was merely not examined.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "loom/zip/byte_buffer.hpp"
#include "penloom/validate/report.hpp"
#include "text_decoding.hpp"

namespace penloom::validate {

using DecodeProblem = std::variant<DecodeError, UnsupportedEncoding, UnterminatedDeclaration>;

struct PackageEntry {
  std::optional<DecodeProblem> decode_problem;
  std::string name;  // leading "/" removed
  std::optional<loom::zip::ByteBuffer> bytes;
  // The decoded text: converted (UTF-16) or a span of the bytes themselves (UTF-8).
  std::optional<std::string> converted_text;
  std::optional<TextSpan> text_span;
  bool is_directory = false;
  bool unreadable = false;

  std::optional<std::string_view> text() const {
    if (converted_text) return std::string_view(*converted_text);
    if (text_span && bytes) return bytes->text().substr(text_span->offset, text_span->length);
    return std::nullopt;
  }
  bool has_text() const { return converted_text || text_span; }
  // Decodes the bytes: the text, or the problem with the part marked unreadable.
  void decode();
};

struct PackageRelationship {
  enum class Kind : std::uint8_t { StrictOfficeDocument, Named, Other };
  std::string id;
  std::string type;
  std::optional<std::string> target;  // resolved; absent for an external relationship
  Kind kind = Kind::Other;
  std::string name;  // Named: the short type name
  bool external = false;

  // The short name when Named, else empty.
  std::string_view type_name() const { return kind == Kind::Named ? std::string_view(name) : std::string_view(); }
};

struct RelsPart {
  std::string name;
  std::vector<PackageRelationship> relationships;
  bool not_fully_examined = false;
  bool well_formed = false;
};

struct ContentTypeTable {
  std::unordered_map<std::string, std::string> overrides;
  std::unordered_map<std::string, std::string> defaults;
  std::vector<std::string> duplicate_defaults;
  std::vector<std::string> duplicate_overrides;
  bool not_fully_examined = false;
};

struct PartSelection {
  enum class Kind : std::uint8_t { Selected, Absent, Ambiguous, Unknown };
  Kind kind = Kind::Absent;
  std::string value;  // Selected: the stored name; Ambiguous, Unknown: the reason
  bool selected() const noexcept { return kind == Kind::Selected; }
};

enum class LookupKind : std::uint8_t { Found, Absent, Unknown };
struct Lookup {
  LookupKind kind = LookupKind::Absent;
  const PackageEntry* entry = nullptr;
};

struct PackageView {
  std::vector<PackageEntry> entries;
  std::vector<RelsPart> relationship_parts;
  PartSelection main;
  PartSelection glossary;
  ContentTypeTable content_types;
  std::unordered_set<std::string> duplicate_names;
  std::unordered_set<std::string> reachable_parts;
  std::unordered_set<std::string> xml_parts;
  bool has_content_types = false;
  bool selection_ambiguous = false;
  bool entries_truncated = false;
  bool identities_unknown = false;
  bool directory_truncated = false;

  // Lower-cased stripped name -> first non-directory entry; lower-cased name -> first rels part.
  std::unordered_map<std::string, std::size_t> entry_index;
  std::unordered_map<std::string, std::size_t> rels_index;

  bool unreliable() const noexcept { return entries_truncated || identities_unknown; }
  void build_indexes();

  // The first non-directory entry named `name` (leading "/" removed, ASCII case ignored).
  Lookup find(std::string_view name) const;
  const PackageEntry* find_entry(std::string_view name) const { return find(name).entry; }
  // The first relationships part whose name equals `name` ignoring ASCII case.
  const RelsPart* rels_part(std::string_view name) const;
  const RelsPart* rels_part_of(std::string_view part) const;
  std::optional<std::string_view> content_type_of(std::string_view name) const;
  bool is_xml_part(std::string_view name) const;
  // The part's relationships may be incomplete.
  bool relationships_unreliable(std::string_view part) const;
  // [Content_Types].xml found and readable, or absent while the listing is complete.
  bool content_types_trustworthy() const;
  const std::string* main_name() const { return main.selected() ? &main.value : nullptr; }
};

// Reads the archive: nothing when the input is not a readable ZIP archive or its entry
// identities cannot be established (both reported into `report`).
std::optional<PackageView> check_package(std::span<const std::uint8_t> input, ReportBuilder& report);

// Reads [Content_Types].xml and the relationships parts (used by check_package).
void read_content_types(PackageView& view, ReportBuilder& report);
void read_relationship_parts(PackageView& view, ReportBuilder& report);
void select_main_and_glossary(PackageView& view, ReportBuilder& report);
void derive_xml_parts(PackageView& view);
void derive_reachable_parts(PackageView& view);

// Resolves a relationship target against the folder of its source.
std::string resolve_target(std::string_view folder, std::string_view target);

}  // namespace penloom::validate
