#pragma once
// Relationships: the links between the parts of a package, read from the `_rels/*.rels` parts,
// with every internal target resolved to the part name it points at. Unreadable relationship
// parts give no relationships and a warning ("loom_opc::rels"); nothing here fails.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "loom/opc/package.hpp"

namespace loom::opc {

class OpcArchive;

struct OpcRelationship {
  std::string id;
  std::string rel_type;     // empty when absent
  std::string target;       // as written
  std::string target_part;  // internal: the resolved part name; external: the target as written
  bool external = false;
};

struct OpcRels {
  std::vector<OpcRelationship> list;                 // document order, duplicates included
  std::unordered_map<std::string, std::size_t> by_id;  // id -> first position in `list`
};

// word/document.xml -> word/_rels/document.xml.rels; "" -> _rels/.rels.
std::string opc_rels_part_name(std::string_view part_name);

OpcRels opc_part_rels(const OpcPackage& package, std::string_view source_part);

// Parses a relationships part of `source_part`, matching internal targets against the parts of
// the package or of the archive, under the XML limits it was read with.
OpcRels opc_parse_rels(std::span<const uint8_t> bytes, std::string_view source_part, const OpcPackage& package);
OpcRels opc_parse_rels(std::span<const uint8_t> bytes, std::string_view source_part, const OpcArchive& archive);

const OpcRelationship* opc_rels_by_id(const OpcRels& rels, std::string_view id);

// Equal, or equal in their last `/` segment (so transitional and strict types match).
bool opc_rel_type_matches(std::string_view a, std::string_view b);
// The last `/` segment of the relationship's type.
std::string_view opc_rel_type_name(const OpcRelationship& rel);

// The part name a target designates from a folder: fragment dropped, `\` as `/`, `.` and `..`
// applied (never above the root), no leading `/`.
std::string opc_resolve_target(std::string_view folder, std::string_view target);
std::string opc_part_folder(std::string_view part_name);
// %XX escapes decoded; the result read as UTF-8 with invalid sequences as U+FFFD.
std::string opc_percent_decode(std::string_view text);
// The target part written relative to the source part's folder.
std::string opc_relative_target(std::string_view source_part, std::string_view target_part);
// Adds the internal targets of a relationships part (resolved, and percent-decoded where that
// differs) to `names`; other parts add nothing.
void opc_collect_rel_targets(std::string_view part_name, std::span<const uint8_t> bytes,
                             std::unordered_set<std::string>& names, const xml::XmlLimits& limits = {});

}  // namespace loom::opc
