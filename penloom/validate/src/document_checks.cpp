// The DOCTYPE check, the document stage with its content-type checks, and the shared queries.

#include <algorithm>
#include <array>

#include "checks.hpp"
#include "loom/base/ascii.hpp"
#include "names.hpp"
#include "text_decoding.hpp"
#include "xml_events.hpp"

namespace penloom::validate {

namespace {

constexpr std::array<std::string_view, 4> kMainTypes{kCtMain, kCtTemplateMain, kCtMacroMain, kCtMacroTemplateMain};

bool is_main_type(std::optional<std::string_view> ct) {
  return ct && std::find(kMainTypes.begin(), kMainTypes.end(), *ct) != kMainTypes.end();
}

void merge_role(RoleMap& map, const std::string& key, std::uint8_t role) {
  auto [it, inserted] = map.try_emplace(key, Role{role, 0});
  if (inserted) return;
  Role& r = it->second;
  if (r.role == role) return;
  if (r.role >= 8) {
    r.bits |= static_cast<std::uint8_t>(1u << (role - 1));
    return;
  }
  r.bits = static_cast<std::uint8_t>((1u << (r.role - 1)) | (1u << (role - 1)));
  r.role = 8;
}

bool is_remnant(const PackageEntry& entry) {
  const std::string& n = entry.name;
  if (n.size() != 16 || !n.starts_with("[trash]/") || !n.ends_with(".dat")) return false;
  for (std::size_t i = 8; i < 12; ++i) {
    const char c = n[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return entry.bytes && entry.bytes->size() >= 4 && (*entry.bytes)[0] == 0xFF && (*entry.bytes)[1] == 0xFF &&
         (*entry.bytes)[2] == 0xFF && (*entry.bytes)[3] == 0xFF;
}

void check_content_types(const PackageView& view, ReportBuilder& report) {
  const bool complete = !view.content_types.not_fully_examined;
  std::optional<std::optional<std::unordered_set<std::string>>> referenced;
  auto referenced_set = [&]() -> const std::optional<std::unordered_set<std::string>>& {
    if (!referenced) referenced = referenced_targets(view);
    return *referenced;
  };

  report.mark_check_run("CT-UNDECLARED");
  for (const auto& e : view.entries) {
    if (e.is_directory || loom::ascii_iequals(e.name, "[Content_Types].xml") || ends_with_ci(e.name, ".rels")) continue;
    if (!complete || view.content_type_of(e.name)) continue;
    std::string message = "part " + e.name + " has no effective content type";
    if (is_remnant(e)) {
      const auto& refs = referenced_set();
      if (refs && !refs->contains(loom::ascii_lowercase(e.name))) {
        if (!report.entries_unexamined()) report.add_coverage_note("CT-UNDECLARED: " + message);
        continue;
      }
    }
    report.add_finding("CT-UNDECLARED", e.name, std::move(message));
  }

  report.mark_check_run("CT-MAIN-TYPE");
  if (const std::string* main = view.main_name()) {
    const auto ct = view.content_type_of(*main);
    if ((complete || ct) && !is_main_type(ct)) {
      report.add_finding("CT-MAIN-TYPE", *main,
                         "main part " + *main + " has content type " + std::string(ct.value_or("(none)")) +
                             ", not a main-document content type");
    }
  }

  report.mark_check_run("CT-DUP-MAIN");
  std::vector<const PackageEntry*> candidates;
  for (const auto& e : view.entries) {
    if (e.is_directory || loom::ascii_iequals(e.name, "[Content_Types].xml")) continue;
    if (is_main_type(view.content_type_of(e.name))) candidates.push_back(&e);
  }
  if (candidates.size() > 1) {
    const std::string* main = view.main_name();
    bool unique = false;
    if (main && view.content_type_of(*main) == kCtMain) {
      const auto equal = std::count_if(candidates.begin(), candidates.end(),
                                       [&](const PackageEntry* c) { return loom::ascii_iequals(c->name, *main); });
      unique = equal == 1 && referenced_set().has_value();
    }
    for (const PackageEntry* c : candidates) {
      if (main && loom::ascii_iequals(c->name, *main)) continue;
      if (unique && view.content_type_of(c->name) == kCtMain && !referenced_set()->contains(loom::ascii_lowercase(c->name))) {
        report.add_coverage_note("CT-DUP-MAIN: " + c->name +
                                 " also carries the main document content type; the package officeDocument relationship selects " +
                                 *main);
      } else if (main) {
        report.add_finding("CT-DUP-MAIN", c->name,
                           c->name + " carries the main document content type, but the package's officeDocument "
                                     "relationship reaches a different part; a package may have only one main document");
      } else {
        report.add_finding("CT-DUP-MAIN", c->name,
                           c->name + " carries a main document content type alongside another part; a package may have "
                                     "only one main document");
      }
    }
  }

  report.mark_check_run("CT-DUP-DEFAULT");
  for (const auto& ext : view.content_types.duplicate_defaults) {
    report.add_finding("CT-DUP-DEFAULT", std::string("[Content_Types].xml"),
                       "[Content_Types].xml declares two Default entries for extension " + ext);
  }
  report.mark_check_run("CT-DUP-OVERRIDE");
  for (const auto& name : view.content_types.duplicate_overrides) {
    report.add_finding("CT-DUP-OVERRIDE", std::string("[Content_Types].xml"),
                       "[Content_Types].xml declares two Override entries for part " + name);
  }
}

// The first element of a part, resolved: nothing on a read error or when there is none.
struct RootElement {
  Resolution::Kind kind = Resolution::Kind::Unbound;
  std::string uri;
  std::string local;
};
std::optional<RootElement> first_element(std::string_view text, std::uint64_t max_events) {
  XmlEventReader reader(text);
  XmlEvent event;
  std::string error;
  for (std::uint64_t i = 0; i < max_events; ++i) {
    if (!reader.next(event, error) || event.kind == XmlEventKind::Eof) return std::nullopt;
    if (event.kind == XmlEventKind::Start || event.kind == XmlEventKind::Empty) {
      const auto colon = event.name.find(':');
      const Resolution r = reader.resolve_element(event.name);
      return RootElement{r.kind, std::string(r.uri),
                         std::string(colon == std::string_view::npos ? event.name : event.name.substr(colon + 1))};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint8_t> role_of_content_type(std::optional<std::string_view> ct) {
  if (!ct) return std::nullopt;
  if (*ct == kCtGlossary) return 2;
  if (*ct == kCtHeader || *ct == kCtFooter) return 3;
  if (*ct == kCtComments) return 4;
  if (*ct == kCtFootnotes) return 5;
  if (*ct == kCtEndnotes) return 6;
  if (*ct == kCtSettings) return 7;
  return std::nullopt;
}

RoleMap build_role_map(const PackageView& view) {
  RoleMap map;
  if (const std::string* main = view.main_name()) merge_role(map, loom::ascii_lowercase(*main), 1);
  for (const auto& e : view.entries) {
    if (e.is_directory) continue;
    const std::string lower = loom::ascii_lowercase(e.name);
    if (!view.reachable_parts.contains(lower)) continue;
    if (auto role = role_of_content_type(view.content_type_of(e.name))) merge_role(map, lower, *role);
  }
  for (const auto& rels : view.relationship_parts) {
    const std::string source = source_part_of_relationships_part(rels.name);
    if (!(view.reachable_parts.contains(source) || loom::ascii_iequals(rels.name, "_rels/.rels"))) continue;
    for (const auto& rel : rels.relationships) {
      if (!rel.target) continue;
      const std::string_view t = rel.type_name();
      std::uint8_t role = 0;
      if (t == "header" || t == "footer") role = 3;
      else if (t == "settings") role = 7;
      else if (t == "comments") role = 4;
      else if (t == "endnotes") role = 6;
      else if (t == "footnotes") role = 5;
      else if (t == "glossaryDocument") role = 2;
      if (role == 0) continue;
      if (const PackageEntry* e = view.find_entry(*rel.target)) merge_role(map, loom::ascii_lowercase(e->name), role);
    }
  }
  return map;
}

void grade_malformed_xml(const PackageView& view, std::string_view part, std::string_view error, ReportBuilder& report) {
  Severity severity = Severity::Warning;
  Evidence evidence = Evidence::Observed;
  const std::string* main = view.main_name();
  if (main && loom::ascii_iequals(*main, strip_slashes(part))) {
    severity = Severity::Corrupt;
    evidence = Evidence::ByConstruction;
  } else if (view.reachable_parts.contains(loom::ascii_lowercase(part))) {
    severity = Severity::Error;
    evidence = Evidence::Inferred;
  }
  report.add_graded_finding("XML-MALFORMED", severity, evidence, std::string(part),
                            std::string(part) + " is not well-formed XML: " + std::string(error));
}

std::unordered_set<std::string> targets_of_type(const PackageView& view, std::string_view type_name) {
  std::unordered_set<std::string> out;
  for (const auto& rels : view.relationship_parts) {
    for (const auto& rel : rels.relationships) {
      if (rel.target && rel.type_name() == type_name) out.insert(loom::ascii_lowercase(*rel.target));
    }
  }
  return out;
}

std::optional<std::unordered_set<std::string>> referenced_targets(const PackageView& view) {
  if (view.unreliable() || view.content_types.not_fully_examined || !view.content_types_trustworthy() ||
      !view.duplicate_names.empty()) {
    return std::nullopt;
  }
  std::unordered_set<std::string> out;
  for (const auto& rels : view.relationship_parts) {
    if (rels.not_fully_examined || !rels.well_formed) return std::nullopt;
    for (const auto& rel : rels.relationships) {
      if (rel.target) out.insert(normalise_part_name(*rel.target));
    }
  }
  return out;
}

void check_doctypes(const PackageView& view, ReportBuilder& report) {
  report.mark_check_run("XML-DOCTYPE");
  std::optional<RoleMap> roles;
  std::optional<std::unordered_set<std::string>> afchunk_targets, custom_xml_targets;
  auto role_of = [&](const std::string& lower) -> std::uint8_t {
    if (!roles) roles = build_role_map(view);
    const auto it = roles->find(lower);
    return it == roles->end() ? 0 : it->second.role;
  };
  auto afchunk = [&]() -> const std::unordered_set<std::string>& {
    if (!afchunk_targets) afchunk_targets = targets_of_type(view, "aFChunk");
    return *afchunk_targets;
  };
  auto custom_xml = [&]() -> const std::unordered_set<std::string>& {
    if (!custom_xml_targets) custom_xml_targets = targets_of_type(view, "customXml");
    return *custom_xml_targets;
  };
  auto in_targets = [&](const std::unordered_set<std::string>& set, std::string_view name) {
    // Targets resolved from the package root keep their leading "/".
    const std::string lower = loom::ascii_lowercase(name);
    return set.contains(lower) || set.contains("/" + lower);
  };
  const std::string* main = view.main_name();
  static constexpr std::array<std::string_view, 17> kErrorTypes{
      "application/vnd.ms-word.stylesWithEffects+xml",
      "application/vnd.openxmlformats-officedocument.theme+xml",
      "application/vnd.openxmlformats-package.core-properties+xml",
      kCtChart,
      "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml",
      kCtHeader,
      kCtFooter,
      "application/vnd.openxmlformats-officedocument.wordprocessingml.people+xml",
      kCtEndnotes,
      kCtComments,
      "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml",
      kCtFootnotes,
      "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsIds+xml",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml",
      kCtGlossary};

  for (const auto& e : view.entries) {
    if (e.is_directory || !view.is_xml_part(e.name)) continue;
    std::optional<std::string> lossy;
    std::string_view text;
    if (const auto decoded = e.text()) {
      text = *decoded;
    } else {
      if (!e.bytes || e.bytes->empty()) continue;
      lossy = decode_xml_part_lossy(e.bytes->span());
      if (!lossy) continue;
      text = *lossy;
    }
    const DoctypeClass cls = classify_doctype(text);
    if (cls == DoctypeClass::None) continue;
    const std::string lower = loom::ascii_lowercase(e.name);
    std::string source = source_part_of_relationships_part(e.name);
    if (!source.empty() && !loom::ascii_iequals(rels_part_name_for(source), e.name)) source.clear();
    const bool internal_only = cls == DoctypeClass::EntitiesOnly || cls == DoctypeClass::AttlistOnly;
    const bool external = cls == DoctypeClass::System || cls == DoctypeClass::Public;
    const auto ct = view.content_type_of(e.name);
    bool tolerated = false;
    if (internal_only) {
      const std::size_t slash = lower.rfind('/');
      const std::string file = slash == std::string::npos ? lower : lower.substr(slash + 1);
      if (slash == 13 && lower.starts_with("word/diagrams") && file.size() >= 4 && file.ends_with(".xml") &&
          ((file.size() >= 6 && (file.starts_with("layout") || file.starts_with("colors"))) ||
           (file.size() >= 10 && file.starts_with("quickstyle")))) {
        tolerated = true;
      } else if (!source.empty() && role_of(source) == 5) {
        tolerated = true;
      }
    }
    if (!tolerated && external && ct == "application/xhtml+xml" && in_targets(afchunk(), e.name)) tolerated = true;
    const std::string base = e.name + " contains a DOCTYPE declaration";
    bool error = false;
    if (!tolerated && cls != DoctypeClass::Other) {
      if (loom::ascii_iequals(e.name, "_rels/.rels")) {
        error = true;
      } else if (source.empty()) {
        const bool listed = ct && (std::find(kErrorTypes.begin(), kErrorTypes.end(), *ct) != kErrorTypes.end() ||
                                   loom::ascii_iequals(*ct, kCtSettings));
        if (listed) error = true;
        else if (ct && (*ct == "application/vnd.ms-office.webextension+xml" ||
                        *ct == "application/vnd.ms-office.classificationlabels+xml")) error = cls != DoctypeClass::Public;
        else if (ct == kCtMain && main && loom::ascii_iequals(*main, e.name)) error = true;
        else if (in_targets(custom_xml(), e.name)) error = true;
      } else {
        bool found_once = false;
        std::size_t matches = 0;
        for (const auto& other : view.entries) {
          if (!other.is_directory && loom::ascii_iequals(other.name, source)) ++matches;
        }
        found_once = matches == 1;
        bool duplicated = false;
        for (const auto& d : view.duplicate_names) {
          if (loom::ascii_iequals(d, source)) duplicated = true;
        }
        const auto source_ct = view.content_type_of(source);
        if (view.unreliable() || view.directory_truncated || !found_once || duplicated) {
          error = false;
        } else if (cls != DoctypeClass::AttlistOnly && source_ct == kCtMain && main && loom::ascii_iequals(*main, source)) {
          error = true;
        } else if (source_ct == kCtChart || in_targets(custom_xml(), source)) {
          error = true;
        } else if (source_ct == kCtEndnotes || source_ct == kCtComments || source_ct == kCtHeader || source_ct == kCtFooter) {
          error = true;
        } else if (external && role_of(source) == 5) {
          error = true;
        }
      }
    }
    if (error) {
      report.add_finding("XML-DOCTYPE", e.name, base + "; see corpus/EVIDENCE.md for measured outcomes");
    } else {
      report.add_graded_finding("XML-DOCTYPE", Severity::Warning, Evidence::ByConstruction, e.name, base);
    }
  }
}

void check_content_part_types(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report) {
  report.mark_check_run("CONTENTPART-TYPE");
  for (const auto& [key, part] : facts.facts) {
    if (part.content_part_ids.empty()) continue;
    const RelsPart* rels = view.rels_part_of(part.name);
    if (!rels) continue;
    std::unordered_map<std::string_view, const PackageRelationship*> by_id;
    for (const auto& rel : rels->relationships) by_id.try_emplace(rel.id, &rel);
    std::unordered_set<std::string_view> seen;
    for (const auto& id : part.content_part_ids) {
      if (!seen.insert(id).second) continue;
      const auto it = by_id.find(id);
      if (it == by_id.end() || it->second->external || !it->second->target) continue;
      const auto ct = view.content_type_of(*it->second->target);
      if (!ct || loom::ascii_iequals(*ct, "text/xml")) continue;
      report.add_finding("CONTENTPART-TYPE", part.name,
                         "w:contentPart in " + part.name + " references " + std::string(strip_slashes(*it->second->target)) +
                             " (relationship " + id + "), whose content type is " + std::string(*ct) + ", not text/xml");
    }
  }
}

void run_document_checks(const PackageView& view, ReportBuilder& report) {
  const RelsPart* root = view.rels_part("_rels/.rels");
  bool transitional = false, strict = false;
  if (root) {
    for (const auto& rel : root->relationships) {
      if (rel.external) continue;
      if (rel.type == kOfficeDocumentType) transitional = true;
      if (rel.type == kOfficeDocumentStrictType) strict = true;
    }
  }
  if (!view.selection_ambiguous) {
    if (strict && !transitional) {
      report.add_coverage_note("the Strict OOXML profile is unsupported; document checks require the Transitional profile");
      report.mark_incomplete();
      return;
    }
    if (strict && transitional) {
      report.add_coverage_note(
          "mixed Transitional/Strict officeDocument entry points leave the package profile uncertain; document checks were skipped");
      report.mark_incomplete();
      return;
    }
    bool root_noted = false;
    auto check_root = [&](const std::string& name, std::string_view expected) {
      const PackageEntry* entry = view.find_entry(name);
      if (!entry || !entry->has_text()) return;
      const auto element = first_element(*entry->text(), report.limits().max_xml_events);
      if (!element) return;
      if (element->kind == Resolution::Kind::UnknownPrefix) {
        report.add_coverage_note(name + " has a root in a namespace that is not resolved (an undeclared prefix or a "
                                        "declaration that cannot be expanded); its ownership is unknown and document checks were not run");
        report.mark_incomplete();
        root_noted = true;
        return;
      }
      const std::string_view uri = element->kind == Resolution::Kind::Bound ? std::string_view(element->uri) : "";
      if (uri != kNsW || element->local != expected) {
        const std::string lead = uri == kNsWStrict ? "the Strict OOXML profile is unsupported; " : "";
        report.add_coverage_note(lead + name + " has root {" + std::string(uri) + "}" + element->local +
                                 "; document checks require {" + std::string(kNsW) + "}" + std::string(expected));
        report.mark_incomplete();
        root_noted = true;
      }
    };
    if (view.main.selected()) check_root(view.main.value, "document");
    if (view.glossary.selected() && !(view.main.selected() && loom::ascii_iequals(view.glossary.value, view.main.value))) {
      check_root(view.glossary.value, "glossaryDocument");
    }
    for (const auto& e : view.entries) {
      if (e.is_directory || view.content_type_of(e.name) != kCtGlossary) continue;
      if (view.glossary.selected() && loom::ascii_iequals(view.glossary.value, e.name)) continue;
      if (view.main.selected() && loom::ascii_iequals(view.main.value, e.name)) continue;
      check_root(e.name, "glossaryDocument");
    }
    if (root_noted) return;
  }

  const Lookup ct_part = view.find("[Content_Types].xml");
  if (view.has_content_types &&
      ((ct_part.kind == LookupKind::Found && !ct_part.entry->unreadable) ||
       (ct_part.kind == LookupKind::Absent && !view.unreliable()))) {
    check_content_types(view, report);
  }
  const XmlScanFacts facts = scan_xml_parts(view, report);
  check_relationships(view, facts, report);
  check_content_part_types(view, facts, report);
  if (!view.selection_ambiguous) {
    run_package_checks(view, facts, report);
    check_note_listings(view, facts, report);
  }
  check_media_signatures(view, facts, report);
}

}  // namespace penloom::validate
