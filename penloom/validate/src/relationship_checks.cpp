// The relationship pass: duplicate ids, dangling targets, typed targets, references that
// resolve to nothing, and the content types that relationship kinds require.

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "checks.hpp"
#include "loom/base/ascii.hpp"
#include "names.hpp"

namespace penloom::validate {

namespace {

struct Required {
  std::string_view type_name;
  std::string_view content_type;
  Evidence evidence;
};

constexpr std::array<Required, 19> kRequired{{
    {"glossaryDocument", kCtGlossary, Evidence::Observed},
    {"styles", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml", Evidence::MsDocumented},
    {"numbering", "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml", Evidence::MsDocumented},
    {"settings", kCtSettings, Evidence::MsDocumented},
    {"fontTable", "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml", Evidence::MsDocumented},
    {"theme", "application/vnd.openxmlformats-officedocument.theme+xml", Evidence::MsDocumented},
    {"comments", kCtComments, Evidence::MsDocumented},
    {"commentsExtended", "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml",
     Evidence::Observed},
    {"commentsIds", "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsIds+xml", Evidence::Observed},
    {"people", "application/vnd.openxmlformats-officedocument.wordprocessingml.people+xml", Evidence::Observed},
    {"footnotes", kCtFootnotes, Evidence::MsDocumented},
    {"endnotes", kCtEndnotes, Evidence::MsDocumented},
    {"header", kCtHeader, Evidence::MsDocumented},
    {"footer", kCtFooter, Evidence::MsDocumented},
    {"webSettings", "application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml",
     Evidence::MsDocumented},
    {"chart", kCtChart, Evidence::MsDocumented},
    {"customXml", "application/xml", Evidence::MsDocumented},
    {"customXmlProps", "application/vnd.openxmlformats-officedocument.customXmlProperties+xml", Evidence::MsDocumented},
    {"bibliography", "application/xml", Evidence::MsDocumented},
}};

const Required* required_for(std::string_view type_name) {
  for (const auto& r : kRequired) {
    if (r.type_name == type_name) return &r;
  }
  return nullptr;
}

std::unordered_map<std::string_view, const PackageRelationship*> relationship_map(const RelsPart& rels) {
  std::unordered_map<std::string_view, const PackageRelationship*> map;
  for (const auto& rel : rels.relationships) map.try_emplace(rel.id, &rel);
  return map;
}

std::string stored_or_target(const PackageView& view, const std::string& target) {
  if (const PackageEntry* e = view.find_entry(target)) return e->name;
  return target;
}

}  // namespace

void check_relationships(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report) {
  // 1. Duplicate ids.
  report.mark_check_run("REL-DUP-ID");
  for (const auto& rels : view.relationship_parts) {
    std::map<std::string_view, int> counts;
    for (const auto& rel : rels.relationships) ++counts[rel.id];
    for (const auto& [id, count] : counts) {
      if (count > 1) {
        report.add_finding("REL-DUP-ID", rels.name,
                           "relationship id " + std::string(id) + " appears more than once in " + rels.name);
      }
    }
  }

  // 2. Dangling internal targets.
  report.mark_check_run("REL-DANGLING");
  for (const auto& rels : view.relationship_parts) {
    for (const auto& rel : rels.relationships) {
      if (!rel.target || view.unreliable() || view.find_entry(*rel.target)) continue;
      report.add_finding("REL-DANGLING", rels.name,
                         "relationship " + rel.id + " in " + rels.name + " targets " + *rel.target +
                             ", which is missing from the package; the referenced content is lost");
    }
  }

  // 3. Typed targets of the main part.
  report.mark_check_run("REL-TYPED");
  const bool ct_ok = view.content_types_trustworthy();
  const bool complete = !view.content_types.not_fully_examined;
  if (ct_ok && view.main.selected()) {
    const std::string& main = view.main.value;
    const RelsPart* rels = view.rels_part_of(main);
    if (!rels) {
      report.add_coverage_note("the main part " + main + " has no relationships part; typed targets were not checked");
    } else {
      for (const auto& rel : rels->relationships) {
        if (!rel.target) continue;
        const auto ct = view.content_type_of(*rel.target);
        if (!ct && !complete) continue;
        const std::string_view t = rel.type_name();
        std::optional<std::string> message;
        const std::string shown(ct.value_or("(none)"));
        if (t == "image") {
          if (!(ct && ct->starts_with("image/"))) {
            message = "image relationship " + rel.id + " targets " + *rel.target + ", whose content type is " + shown;
          }
        } else if (t == "header" || t == "footer") {
          const std::string_view want = t == "header" ? kCtHeader : kCtFooter;
          if (ct != want) {
            message = std::string(t) + " relationship " + rel.id + " targets " + *rel.target + ", whose content type is " + shown;
          }
        }
        if (!message) continue;
        if (ct) report.add_rel_typed_finding(rels->name, std::move(*message));
        else report.add_finding("REL-TYPED", rels->name, std::move(*message));
      }
    }
  }

  // 4. Picture elements must reference image relationships.
  for (const auto& [key, part] : facts.facts) {
    if (part.relationship_refs.empty()) continue;
    const RelsPart* rels = view.rels_part_of(part.name);
    if (!rels) continue;
    const auto map = relationship_map(*rels);
    std::set<std::pair<std::string, std::string>> handled;
    for (const auto& ref : part.relationship_refs) {
      if (!ref.image || !handled.insert({ref.local, ref.value}).second) continue;
      const auto found = map.find(ref.value);
      if (found == map.end()) continue;
      const PackageRelationship& rel = *found->second;
      if (rel.type_name() != "image") {
        report.add_rel_typed_finding(part.name, "an image element in " + part.name + " references relationship " + ref.value +
                                                    ", which is a " + rel.type + " relationship, not an image relationship");
      } else if (rel.external) {
        if (ref.local == "link") continue;
        report.add_rel_typed_finding(part.name, "an image element in " + part.name + " references relationship " + ref.value +
                                                    " with r:" + ref.local +
                                                    ", which is an external relationship with no internal image target");
      } else {
        if (!ct_ok) continue;
        const auto ct = view.content_type_of(*rel.target);
        if (!ct && !complete) continue;
        if (ct && ct->starts_with("image/")) continue;
        std::string message = "an image element in " + part.name + " references relationship " + ref.value +
                              ", whose target " + *rel.target + " has content type " + std::string(ct.value_or("(none)"));
        if (ct) report.add_rel_typed_finding(part.name, std::move(message));
        else report.add_finding("REL-TYPED", part.name, std::move(message));
      }
    }
  }

  // 5. References that resolve to nothing.
  bool run_mark = true;
  bool examined = false;
  // A document part whose bytes could not be read leaves the pass unproven.
  for (const std::string* name : {view.main_name(), view.glossary.selected() ? &view.glossary.value : nullptr}) {
    if (!name) continue;
    const Lookup l = view.find(*name);
    if (l.kind == LookupKind::Found && l.entry->unreadable) run_mark = false;
  }
  for (const auto& [key, part] : facts.facts) {
    const std::string rels_name = rels_part_name_for(part.name);
    bool duplicated = view.duplicate_names.contains(part.name);
    for (const auto& d : view.duplicate_names) {
      if (loom::ascii_iequals(d, rels_name)) duplicated = true;
    }
    if (duplicated || view.relationships_unreliable(part.name) || part.references_incomplete) {
      run_mark = false;
      continue;
    }
    const RelsPart* rels = view.rels_part(rels_name);
    std::unordered_set<std::string_view> ids;
    if (rels) {
      for (const auto& rel : rels->relationships) ids.insert(rel.id);
    }
    std::unordered_set<std::string_view> reported;
    for (const auto& ref : part.relationship_refs) {
      if (ids.contains(ref.value) || !reported.insert(ref.value).second) continue;
      report.add_finding("REL-REF-MISSING", part.name,
                         "the r:" + ref.local + " value " + ref.value + " in " + part.name +
                             " does not resolve to a relationship in that part's .rels");
    }
    if (!part.relationship_refs.empty() || rels) examined = true;
  }
  if (run_mark || examined) report.mark_check_run("REL-REF-MISSING");

  // 6. Content types that relationship kinds require.
  report.mark_check_run("CT-MISMATCH");
  const std::string main_rels = view.main.selected() ? rels_part_name_for(view.main.value) : std::string();
  std::unordered_set<std::string> other_documents;
  if (view.glossary.selected()) {
    const std::string g = rels_part_name_for(view.glossary.value);
    if (!loom::ascii_iequals(g, main_rels)) other_documents.insert(loom::ascii_lowercase(g));
  }
  for (const auto& rels : view.relationship_parts) {
    const bool other_document = other_documents.contains(loom::ascii_lowercase(rels.name));
    const std::string source = source_part_of_relationships_part(rels.name);
    std::unordered_set<std::string_view> exemptions;
    bool exemptions_known = true;
    if (!source.empty()) {
      if (auto it = facts.facts.find(source); it != facts.facts.end()) {
        for (const auto& id : it->second.content_part_ids) exemptions.insert(id);
        exemptions_known = !it->second.content_parts_incomplete;
      } else {
        const Lookup l = view.find(source);
        exemptions_known = !(l.kind == LookupKind::Unknown || (l.kind == LookupKind::Absent && view.is_xml_part(source)) ||
                             (l.kind == LookupKind::Found && (view.is_xml_part(source) || !view.content_type_of(source))));
      }
    }
    const auto map = relationship_map(rels);
    bool noted = false;
    for (const auto& rel : rels.relationships) {
      if (!rel.target) continue;
      const Required* required = required_for(rel.type_name());
      if (!required) continue;
      if ((required->type_name == "header" || required->type_name == "footer") && !other_document) continue;
      if (required->type_name == "customXml") {
        if (exemptions_known) {
          if (map.at(rel.id) == &rel && exemptions.contains(rel.id)) continue;
        } else {
          if (!noted) {
            noted = true;
            report.add_coverage_note((source.empty() ? rels.name : source) +
                                     " was not fully examined as XML; contentPart pairing absence was not checked");
            report.mark_incomplete();
          }
          continue;
        }
      }
      const auto ct = view.content_type_of(*rel.target);
      if (!ct || *ct == required->content_type) continue;
      if (!report.admit_rule_finding("CT-MISMATCH")) continue;
      const std::string name = stored_or_target(view, *rel.target);
      // The rule's evidence depends on the relationship kind; admitted above, never withheld.
      report.add_admitted_finding("CT-MISMATCH", Severity::Error, required->evidence, name,
                           "relationship " + rel.id + " (" + std::string(required->type_name) + ") in " + rels.name +
                               " targets " + name + ", whose content type " + std::string(*ct) + " is not the required " +
                               std::string(required->content_type));
    }
  }
}

}  // namespace penloom::validate
