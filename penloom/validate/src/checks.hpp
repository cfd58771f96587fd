#pragma once
// The document stage of `validate`: the passes after the package reader, and what they share.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "package.hpp"
#include "part_scan.hpp"
#include "penloom/validate/report.hpp"

namespace penloom::validate {

// Role of a part in the document's stories: 1 main, 2 glossary, 3 header/footer, 4 comments,
// 5 footnotes, 6 endnotes, 7 settings, 8 several (with bit r-1 set in `bits` for each role r).
struct Role {
  std::uint8_t role = 0;
  std::uint8_t bits = 0;
};
using RoleMap = std::unordered_map<std::string, Role>;

RoleMap build_role_map(const PackageView& view);
std::optional<std::uint8_t> role_of_content_type(std::optional<std::string_view> content_type);

// What the XML part scan found in one part, kept for the later passes.
struct PartFacts {
  std::string name;  // as stored
  StoryFacts story;
  std::vector<RelationshipReference> relationship_refs;
  bool references_incomplete = false;  // "relationship reference source or budget"
  std::vector<std::string> content_part_ids;
  bool content_parts_incomplete = false;
  bool xml_incomplete = false;  // "XML source incomplete"
  bool conflicting_role = false;
  bool complete_story = false;  // a story part, not of role 8, scanned to its end
  std::vector<SpecialNote> special_notes;
  std::vector<IdFact> footnote_listing;
  std::vector<IdFact> endnote_listing;
  bool note_lists_incomplete = false;
};

enum class CompatState : std::uint8_t { Off = 0, On = 1, Unknown = 2 };

struct XmlScanFacts {
  std::map<std::string, PartFacts> facts;  // by normalised part name, in byte order
  CompatState compat_limits = CompatState::Off;
};

// The passes, in the order the document stage runs them.
void check_doctypes(const PackageView& view, ReportBuilder& report);
void run_document_checks(const PackageView& view, ReportBuilder& report);
XmlScanFacts scan_xml_parts(const PackageView& view, ReportBuilder& report);
void check_relationships(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report);
void check_content_part_types(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report);
void run_package_checks(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report);
void check_note_listings(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report);
void check_media_signatures(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report);

// XML-MALFORMED graded by where the part sits: the main part Corrupt, a reached part Error,
// any other Warning.
void grade_malformed_xml(const PackageView& view, std::string_view part, std::string_view error, ReportBuilder& report);
// Lower-cased internal targets of all relationships of one type name.
std::unordered_set<std::string> targets_of_type(const PackageView& view, std::string_view type_name);
// Lower-cased internal targets of every relationship, or nothing when the package's
// relationships may be incomplete.
std::optional<std::unordered_set<std::string>> referenced_targets(const PackageView& view);

}  // namespace penloom::validate
