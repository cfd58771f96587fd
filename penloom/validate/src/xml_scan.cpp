// The XML part scan: every XML part read once, its outcomes reported, its facts pooled under
// one fact budget for the later passes.

#include "checks.hpp"
#include "loom/base/ascii.hpp"
#include "names.hpp"

namespace penloom::validate {

namespace {

bool is_story(const Role& r) { return (r.role >= 1 && r.role <= 6) || (r.role != 0 && r.role != 7 && (r.bits & 0x3F)); }
bool is_settings(const Role& r) { return r.role == 7 || (r.role >= 8 && (r.bits & 0x40)); }

}  // namespace

XmlScanFacts scan_xml_parts(const PackageView& view, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  for (std::string_view code : {"XML-MALFORMED", "XML-UNDECLARED-PREFIX", "XML-INVALID-CHAR", "STRUCT-END-P",
                                "MATH-PLACEMENT", "PROTECTION-PASSWORD", "HEADERSOURCE-PRESENT"}) {
    report.mark_check_run(code);
  }
  const RoleMap roles = build_role_map(view);
  XmlScanFacts out;

  // Story roles come from reachability; when the package's relationships may be incomplete,
  // parts typed as stories but not reached cannot be judged.
  bool relationships_complete = true;
  for (const auto& rels : view.relationship_parts) relationships_complete &= !rels.not_fully_examined;
  if (view.unreliable() || view.content_types.not_fully_examined || !view.content_types_trustworthy() ||
      !relationships_complete) {
    for (const auto& e : view.entries) {
      if (e.is_directory || view.reachable_parts.contains(loom::ascii_lowercase(e.name))) continue;
      if (role_of_content_type(view.content_type_of(e.name))) {
        report.add_coverage_note("story reachability for " + e.name +
                                 " is unknown; story-scoped checks were not performed for this part");
        report.mark_incomplete();
      }
    }
  }

  std::array<std::uint64_t, StoryFacts::kCount> pooled{};
  std::uint64_t pooled_comment_paragraphs = 0;
  std::uint64_t pooled_refs = 0;
  bool refs_overflowed = false;
  std::optional<std::string> first_story_overflow, first_refs_overflow;
  std::uint64_t pooled_content_parts = 0;
  bool content_parts_stopped = false;
  bool settings_unreadable = false, settings_on = false;
  std::vector<std::pair<std::string, std::pair<std::uint8_t, std::string>>> coordinates;

  for (const auto& e : view.entries) {
    if (e.is_directory || !view.is_xml_part(e.name)) continue;
    const std::string key = normalise_part_name(e.name);
    Role role;
    if (auto it = roles.find(loom::ascii_lowercase(e.name)); it != roles.end()) role = it->second;
    if (role.role > 8) role.role = 8;
    const bool settings = is_settings(role);
    if (e.decode_problem) {
      if (settings) settings_unreadable = true;
      if (auto* error = std::get_if<DecodeError>(&*e.decode_problem)) {
        grade_malformed_xml(view, e.name, error->message, report);
      } else if (auto* unsupported = std::get_if<UnsupportedEncoding>(&*e.decode_problem)) {
        report.add_coverage_note(e.name + " declares the unsupported encoding " + unsupported->name + "; its checks were skipped");
        report.mark_incomplete();
      } else {
        report.add_coverage_note(e.name + " begins an XML declaration that does not terminate within the scan bound; its "
                                          "encoding could not be decided, so its checks were skipped");
        report.mark_incomplete();
      }
      continue;
    }
    const auto text = e.text();
    if (!text) continue;
    PartScanResult scan = scan_xml_part(e.name, *text, role.role, role.bits, report);
    if (settings) {
      if (scan.fatal_message) settings_unreadable = true;
      else if (scan.ui_compat97) settings_on = true;
    }
    for (auto& pending : scan.pending_coordinates) {
      if (coordinates.size() > limits.max_findings_per_rule) break;
      coordinates.emplace_back(e.name, std::move(pending));
    }
    if (scan.fatal_message) grade_malformed_xml(view, e.name, *scan.fatal_message, report);
    for (const auto& prefix : scan.undeclared_prefixes) {
      report.add_finding("XML-UNDECLARED-PREFIX", e.name,
                         "the namespace prefix `" + prefix + "` used in " + e.name + " is not declared");
    }

    PartFacts facts;
    facts.name = e.name;
    facts.xml_incomplete = !scan.consumed;
    facts.conflicting_role = role.role == 8 && !settings;
    const bool story = is_story(role);
    if (story) {
      const std::uint64_t paragraphs = scan.facts.ids[StoryFacts::CommentParagraphs].size();
      if (pooled_comment_paragraphs + paragraphs > limits.max_facts) {
        report.add_coverage_note(e.name + " lost pooled comment paragraph IDs at the " + std::to_string(limits.max_facts) +
                                 "-entry fact budget; comment-threading paragraph absence was not checked for its owners");
      }
      bool cut = false;
      for (std::size_t i = 0; i < StoryFacts::kCount; ++i) {
        auto& list = scan.facts.ids[i];
        const std::uint64_t room = pooled[i] >= limits.max_facts ? 0 : limits.max_facts - pooled[i];
        if (list.size() > room) {
          list.resize(room);
          scan.facts.stop[i] = "package collection fact budget";
          cut = true;
        }
        pooled[i] += list.size();
        if (i == StoryFacts::CommentParagraphs) pooled_comment_paragraphs += list.size();
      }
      if (cut && !first_story_overflow) first_story_overflow = e.name;
      facts.story = std::move(scan.facts);
      facts.complete_story = role.role != 8 && scan.consumed;
    }
    if (!refs_overflowed && pooled_refs + scan.relationship_refs.size() <= limits.max_facts) {
      pooled_refs += scan.relationship_refs.size();
      facts.relationship_refs = std::move(scan.relationship_refs);
    } else {
      if (!refs_overflowed) first_refs_overflow = e.name;
      refs_overflowed = true;
      facts.references_incomplete = true;
    }
    if (!scan.references_complete || !scan.consumed) facts.references_incomplete = true;
    const std::size_t content_parts = scan.content_part_refs.size() + scan.alternate_content_part_refs.size();
    if (scan.content_part_budget || scan.alternate_content_part_budget || pooled_content_parts + content_parts > limits.max_facts) {
      content_parts_stopped = true;
      facts.content_parts_incomplete = true;
    } else {
      pooled_content_parts += content_parts;
      facts.content_part_ids = std::move(scan.content_part_refs);
      facts.content_part_ids.insert(facts.content_part_ids.end(), scan.alternate_content_part_refs.begin(),
                                    scan.alternate_content_part_refs.end());
    }
    if (!scan.consumed) facts.content_parts_incomplete = true;
    facts.special_notes = std::move(scan.special_notes);
    facts.footnote_listing = std::move(scan.footnote_listing);
    facts.endnote_listing = std::move(scan.endnote_listing);
    facts.note_lists_incomplete = scan.note_listing_overflow || !scan.consumed;
    out.facts.insert_or_assign(key, std::move(facts));

    if (auto bad = first_forbidden_character(*text)) {
      report.add_finding("XML-INVALID-CHAR", e.name, e.name + " contains " + *bad + ", which is illegal in XML 1.0");
    }
  }
  const std::uint64_t used = report.dml_coordinate_calls();
  const std::uint64_t allowance =
      (used >= limits.max_findings_per_rule ? 0 : limits.max_findings_per_rule - used) + 1;
  for (std::size_t i = 0; i < coordinates.size() && i < allowance; ++i) {
    auto& [part, pending] = coordinates[i];
    report.add_graded_finding("DML-COORDINATE", Severity::Warning,
                              pending.first == 1 ? Evidence::MsDocumented : Evidence::Observed, part, std::move(pending.second));
  }
  if (first_story_overflow) {
    report.add_coverage_note("the pooled story facts exceeded " + std::to_string(limits.max_facts) + " entries at " +
                             *first_story_overflow + "; later facts were not recorded");
    report.mark_incomplete();
  }
  if (refs_overflowed) {
    report.add_coverage_note("the package's relationship references exceeded " + std::to_string(limits.max_facts) +
                             " entries at " + first_refs_overflow.value_or("an unknown part") + "; later ones were not recorded");
    report.mark_incomplete();
  }
  if (content_parts_stopped) {
    report.add_coverage_note(
        "the fact budget stopped collection of some w:contentPart references, so CONTENTPART-TYPE did not check every "
        "reference, and CT-MISMATCH's customXml pairing was not applied to owners whose collection stopped");
    report.mark_incomplete();
  }
  out.compat_limits = settings_on ? CompatState::On : (settings_unreadable ? CompatState::Unknown : CompatState::Off);
  return out;
}

}  // namespace penloom::validate
