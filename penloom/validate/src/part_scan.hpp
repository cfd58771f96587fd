#pragma once
// The scan of one XML part: a single streaming pass over its events with a stack of open
// elements, no tree. It checks well-formedness (prolog, one document element, references),
// namespaces, forbidden characters, and the element rules (table cells, math placement,
// document protection, mail-merge header source, markup compatibility), and collects the facts
// that the package-wide checks join: identifiers, references and relationship ids.
//
// Bounded by the run's limits: at most max_xml_depth open elements, max_xml_events events and
// max_facts entries in each fact list; entity classification shares the event budget.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "penloom/validate/report.hpp"

namespace penloom::validate {

// Identifiers as the joins compare them: two facts name the same identifier when both kind and
// key are equal.
struct IdFact {
  std::uint32_t kind = 0;
  std::string key;
  std::string text;  // as written
  std::string part;
};

struct RefFact {
  std::string value;
  std::string part;
};

struct RelationshipReference {
  std::string local;  // attribute local name: embed, link, id, relid, ...
  std::string value;
  bool image = false;  // on a:blip or v:imagedata
};

// The fourteen fact lists of a story part, each with an optional stop reason, and four counters.
struct StoryFacts {
  enum List : std::size_t {
    Comments,
    CommentReferences,
    CommentParagraphs,
    DrawingIds,
    Bookmarks,
    Revisions,
    FootnoteReferences,
    EndnoteReferences,
    Footnotes,
    Endnotes,
    HeaderReferences,
    FooterReferences,
    StyleReferences,
    NumberingReferences,
    kCount
  };
  std::array<std::vector<IdFact>, kCount> ids;  // header, footer and style references use text = value
  std::array<std::optional<std::string>, kCount> stop;
  std::uint64_t comment_ranges = 0;
  std::uint64_t bookmark_starts = 0;
  std::uint64_t permission_starts = 0;
  std::uint64_t move_ranges = 0;
};

// A separator, continuation separator or continuation notice of a notes part.
struct SpecialNote {
  std::uint8_t note_kind = 0;  // 0 footnote, 1 endnote
  IdFact id;
  std::string type;
};

struct PartScanResult {
  std::vector<std::string> undeclared_prefixes;  // sorted, unique
  StoryFacts facts;
  std::vector<std::string> content_part_refs;
  std::vector<std::string> alternate_content_part_refs;
  std::vector<RelationshipReference> relationship_refs;
  std::vector<SpecialNote> special_notes;
  std::vector<IdFact> footnote_listing;  // w:footnote ids inside w:footnotePr of a settings part
  std::vector<IdFact> endnote_listing;
  bool note_listing_overflow = false;
  // DrawingML coordinate findings reported after the scan: grade 1 MsDocumented, 0 Observed.
  std::vector<std::pair<std::uint8_t, std::string>> pending_coordinates;
  std::optional<std::string> fatal_message;
  bool references_complete = true;
  bool content_part_budget = false;
  bool alternate_content_part_budget = false;
  bool ui_compat97 = false;
  bool stopped_by_budget = false;
  bool consumed = false;  // read to the end of input without a fatal problem
  bool entity_unexpanded = false;
};

// `kind`: 0 none, 1 main document, 2 glossary, 3 header/footer, 4 comments, 5 footnotes,
// 6 endnotes, 7 settings, 8 several (then `kind_flags` holds bit r-1 for each role r).
PartScanResult scan_xml_part(std::string_view part_name, std::string_view text, std::uint8_t kind,
                             std::uint8_t kind_flags, ReportBuilder& report);

// A decimal identifier as the joins compare it: "007" and "7" are one id (kind 0); anything
// that is not a decimal number stays as written (kind 1).
IdFact decimal_fact(std::string_view value, std::string_view part);

// "character U+XXXX" for the first character that XML 1.0 forbids, or nothing.
std::optional<std::string> first_forbidden_character(std::string_view text);

}  // namespace penloom::validate
