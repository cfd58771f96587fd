// [Content_Types].xml, the relationships parts, the main and glossary selections, the derived
// part sets, and the view's lookups.

#include <algorithm>
#include <array>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "names.hpp"
#include "package.hpp"
#include "xml_events.hpp"

namespace penloom::validate {

namespace {

constexpr std::array<std::string_view, 5> kRelationshipNamespaces{
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://schemas.microsoft.com/office/2006/relationships",
    "http://schemas.microsoft.com/office/2007/relationships",
    "http://schemas.microsoft.com/office/2011/relationships",
    "http://schemas.microsoft.com/office/2016/09/relationships",
};

constexpr std::array<std::string_view, 16> kKnownKinds{
    "theme",     "styles",    "header",      "footer",         "settings",       "comments",
    "endnotes",  "numbering", "footnotes",   "fontTable",      "customXml",      "commentsIds",
    "officeDocument", "customXmlProps", "commentsExtended", "glossaryDocument"};

bool is_qualified_name(std::string_view name) {
  if (name.empty()) return false;
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return true;
  return colon > 0 && colon + 1 < name.size() && name.find(':', colon + 1) == std::string_view::npos;
}

bool all_xml_chars(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (!is_xml_char(c)) return false;
      ++i;
      continue;
    }
    const char32_t cp = loom::utf8::decode(text, i);
    if (!is_xml_char(cp)) return false;
  }
  return true;
}

bool is_char_reference_ok(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return false;
  std::uint64_t value = 0;
  std::size_t i = 1;
  int base = 10;
  if (name[1] == 'x') {
    base = 16;
    i = 2;
  }
  if (i >= name.size()) return false;
  for (; i < name.size(); ++i) {
    const char c = name[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    value = value * base + d;
    if (value > 0x10FFFF) return false;
  }
  return is_xml_char(static_cast<std::uint32_t>(value));
}

// One element of a metadata part, as the callers see it.
struct MetaElement {
  std::string_view uri;  // empty when in no namespace or unresolved
  std::string_view local;
  std::size_t depth = 0;  // before it is opened
  const std::vector<RawAttribute>* attributes = nullptr;
  bool attribute_error = false;
};

enum class StopReason { EndOfInput, ReaderError, DepthBudget, EventBudget };

struct MetaReading {
  bool well_formed = true;
  bool irregular = false;
  std::size_t depth = 0;
  StopReason stop = StopReason::EndOfInput;
};

// Reads package metadata XML with the strict rules shared by [Content_Types].xml and the
// relationships parts; `on_element` applies the caller's element rules.
template <class F>
MetaReading read_metadata_xml(std::string_view text, const ValidationLimits& limits, F&& on_element) {
  MetaReading state;
  state.well_formed = all_xml_chars(text);
  XmlEventReader reader(text);
  XmlEvent event;
  std::string error;
  std::vector<RawAttribute> checked;
  std::uint64_t events = 0;
  bool first = true;
  while (true) {
    if (events >= limits.max_xml_events) {
      state.stop = StopReason::EventBudget;
      break;
    }
    if (!reader.next(event, error)) {
      state.stop = StopReason::ReaderError;
      break;
    }
    ++events;
    const bool was_first = first;
    first = false;
    switch (event.kind) {
      case XmlEventKind::Start:
      case XmlEventKind::Empty: {
        if (event.kind == XmlEventKind::Start && state.depth + 1 > limits.max_xml_depth) {
          state.stop = StopReason::DepthBudget;
          return state;
        }
        const Resolution r = reader.resolve_element(event.name);
        const auto colon = event.name.find(':');
        const std::string_view local = colon == std::string_view::npos ? event.name : event.name.substr(colon + 1);
        for (const auto& a : reader.attributes()) {
          std::size_t amp = a.value.find('&');
          while (amp != std::string_view::npos) {
            const std::size_t semi = a.value.find(';', amp + 1);
            const std::string_view name =
                semi == std::string_view::npos ? std::string_view() : a.value.substr(amp + 1, semi - amp - 1);
            if (!(name.starts_with("#") || name == "lt" || name == "gt" || name == "amp" || name == "apos" ||
                  name == "quot")) {
              state.irregular = true;
              break;
            }
            amp = a.value.find('&', semi);
          }
        }
        MetaElement element;
        element.local = local;
        element.depth = state.depth;
        element.attributes = &reader.attributes();
        element.attribute_error = reader.attribute_error().has_value();
        if (r.kind == Resolution::Kind::UnknownPrefix) {
          state.well_formed = false;
          if (state.depth == 0 ||
              (state.depth == 1 && (local == "Default" || local == "Override" || local == "Relationship"))) {
            state.irregular = true;
          }
        } else {
          if (r.kind == Resolution::Kind::Bound) element.uri = r.uri;
          if (state.well_formed) {
            bool ok = is_qualified_name(event.name) && !event.name.starts_with("xmlns:");
            if (ok && parse_attributes(event.text, checked, true)) ok = false;
            if (ok) {
              std::string scratch;
              for (const auto& a : checked) {
                if (a.name.find(':') != std::string_view::npos && !a.name.starts_with("xmlns:") &&
                    reader.resolve_attribute(a.name).kind == Resolution::Kind::UnknownPrefix) {
                  ok = false;
                }
                if (!unescape_basic(a.value, scratch) && a.value.find('&') != std::string_view::npos) ok = false;
              }
            }
            if (!ok) state.well_formed = false;
          }
        }
        on_element(element, state);
        if (event.kind == XmlEventKind::Start) ++state.depth;
        break;
      }
      case XmlEventKind::End:
        if (state.depth > 0) --state.depth;
        break;
      case XmlEventKind::Text:
        if (state.depth == 0) {
          if (std::any_of(event.text.begin(), event.text.end(), [](char c) { return !is_xml_space(c); })) {
            state.well_formed = false;
          }
        } else if (event.text.find("]]>") != std::string_view::npos) {
          state.well_formed = false;
        }
        break;
      case XmlEventKind::CData:
        if (state.depth == 0) state.well_formed = false;
        break;
      case XmlEventKind::Comment:
        if (event.text.ends_with('-') || event.text.find("--") != std::string_view::npos) state.well_formed = false;
        break;
      case XmlEventKind::Declaration:
        if (!was_first || event.text.find("version") == std::string_view::npos) state.well_formed = false;
        break;
      case XmlEventKind::ProcessingInstruction:
        if (loom::ascii_iequals(event.name, "xml") || event.name.find(':') != std::string_view::npos) {
          state.well_formed = false;
        }
        break;
      case XmlEventKind::Doctype: {
        state.well_formed = false;
        if (read_doctype(event.text, kMetadataEntityLimit).unresolvable) state.irregular = true;
        break;
      }
      case XmlEventKind::Reference: {
        const std::string_view name = event.name;
        const bool predefined = name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
        if (predefined) {
          if (state.depth == 0) state.well_formed = false;
        } else {
          if (!name.starts_with("#")) state.irregular = true;
          if (state.depth == 0 || !is_char_reference_ok(name)) state.well_formed = false;
        }
        break;
      }
      case XmlEventKind::Eof: state.stop = StopReason::EndOfInput; return state;
    }
  }
  return state;
}

bool attribute_value_is_bad(const std::vector<RawAttribute>& attributes, std::string_view name) {
  std::string out;
  for (const auto& a : attributes) {
    if (a.name == name && !unescape_basic(a.value, out)) return true;
  }
  return false;
}

std::optional<std::string> attribute_from(const std::vector<RawAttribute>& attributes, bool attribute_error,
                                          std::string_view name) {
  for (const auto& a : attributes) {
    if (a.name == name) {
      std::string out;
      if (!unescape_basic(a.value, out)) return std::nullopt;
      return out;
    }
  }
  (void)attribute_error;
  return std::nullopt;
}

std::string percent_decode_segment(std::string_view s) {
  std::string bytes;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      bytes.push_back(s[i]);
    }
  }
  return loom::utf8::to_valid(bytes);
}

bool lookup_found_readable_or_absent(const PackageView& view, std::string_view name) {
  const Lookup l = view.find(name);
  return (l.kind == LookupKind::Found && !l.entry->unreadable) || l.kind == LookupKind::Absent;
}

// Resolved targets differ when their lengths differ or some byte differs other than by case.
bool targets_differ(std::string_view a, std::string_view b) { return !loom::ascii_iequals(a, b); }

}  // namespace

std::string resolve_target(std::string_view folder, std::string_view target) {
  const std::size_t cut = target.find_first_of("?#");
  if (cut != std::string_view::npos) target = target.substr(0, cut);
  std::vector<std::string> segments;
  auto push = [&](std::string_view piece) {
    std::size_t start = 0;
    while (start <= piece.size()) {
      std::size_t slash = piece.find('/', start);
      if (slash == std::string_view::npos) slash = piece.size();
      const std::string segment = percent_decode_segment(piece.substr(start, slash - start));
      if (segment.empty() || segment == ".") {
      } else if (segment == "..") {
        if (!segments.empty()) segments.pop_back();
      } else {
        segments.push_back(segment);
      }
      start = slash + 1;
    }
  };
  std::string out;
  if (!(!target.empty() && target.front() == '/')) {
    // A target relative to the package root begins with "/": the root folder is one empty
    // segment.
    if (folder.empty()) out = "/";
    else push(folder);
  }
  push(target);
  std::string joined;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i) joined += '/';
    joined += segments[i];
  }
  return out + joined;
}

std::string source_part_of_relationships_part(std::string_view name) {
  const std::string lower = loom::ascii_lowercase(name);
  std::string folder, file;
  const std::size_t at = lower.rfind("/_rels/");
  if (at != std::string::npos) {
    folder = lower.substr(0, at);
    file = lower.substr(at + 7);
  } else if (lower.starts_with("_rels/")) {
    file = lower.substr(6);
  } else {
    return {};
  }
  if (file.size() <= 5 || !file.ends_with(".rels")) return {};
  file.resize(file.size() - 5);
  return folder.empty() ? file : folder + "/" + file;
}

std::string_view known_relationship_name(std::string_view type) {
  const std::size_t slash = type.rfind('/');
  if (slash == std::string_view::npos || slash + 1 >= type.size()) return {};
  const std::string_view ns = type.substr(0, slash);
  if (std::find(kRelationshipNamespaces.begin(), kRelationshipNamespaces.end(), ns) == kRelationshipNamespaces.end()) {
    return {};
  }
  return type.substr(slash + 1);
}

std::string hex4(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  while (out.size() < 4) out.insert(out.begin(), '0');
  return out;
}

void PackageView::build_indexes() {
  entry_index.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].is_directory) continue;
    entry_index.try_emplace(loom::ascii_lowercase(entries[i].name), i);
  }
  rels_index.clear();
  for (std::size_t i = 0; i < relationship_parts.size(); ++i) {
    rels_index.try_emplace(loom::ascii_lowercase(relationship_parts[i].name), i);
  }
}

Lookup PackageView::find(std::string_view name) const {
  const auto it = entry_index.find(normalise_part_name(name));
  if (it != entry_index.end()) return {LookupKind::Found, &entries[it->second]};
  return {unreliable() ? LookupKind::Unknown : LookupKind::Absent, nullptr};
}

const RelsPart* PackageView::rels_part(std::string_view name) const {
  const auto it = rels_index.find(loom::ascii_lowercase(name));
  return it == rels_index.end() ? nullptr : &relationship_parts[it->second];
}

const RelsPart* PackageView::rels_part_of(std::string_view part) const { return rels_part(rels_part_name_for(part)); }

std::optional<std::string_view> PackageView::content_type_of(std::string_view name) const {
  const std::string key = normalise_part_name(name);
  if (auto it = content_types.overrides.find(key); it != content_types.overrides.end()) return it->second;
  if (content_types.not_fully_examined) return std::nullopt;
  const std::size_t dot = key.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  if (auto it = content_types.defaults.find(key.substr(dot + 1)); it != content_types.defaults.end()) return it->second;
  return std::nullopt;
}

bool PackageView::is_xml_part(std::string_view name) const { return xml_parts.contains(loom::ascii_lowercase(name)); }

bool PackageView::relationships_unreliable(std::string_view part) const {
  const std::string rels = rels_part_name_for(part);
  const Lookup l = find(rels);
  if (l.kind == LookupKind::Unknown) return true;
  if (l.kind == LookupKind::Found && l.entry->unreadable) return true;
  if (const RelsPart* r = rels_part(rels)) return r->not_fully_examined;
  return false;
}

bool PackageView::content_types_trustworthy() const { return lookup_found_readable_or_absent(*this, "[Content_Types].xml"); }

void read_content_types(PackageView& view, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  ContentTypeTable& table = view.content_types;
  table.not_fully_examined = !view.has_content_types && view.entries_truncated;
  if (view.has_content_types) {
    const PackageEntry* entry = nullptr;
    for (const auto& e : view.entries) {
      if (!e.is_directory && loom::ascii_iequals(e.name, "[Content_Types].xml")) {
        entry = &e;
        break;
      }
    }
    if (entry && entry->has_text()) {
      bool root_accepted = false;
      bool truncated = false;
      std::uint64_t handled = 0;
      const MetaReading reading = read_metadata_xml(*entry->text(), limits, [&](const MetaElement& e, MetaReading& state) {
        if (e.depth == 0) {
          root_accepted = e.uri == kNsContentTypes && e.local == "Types";
          return;
        }
        if (!root_accepted || e.depth != 1 || e.uri != kNsContentTypes || (e.local != "Default" && e.local != "Override")) {
          return;
        }
        if (handled >= limits.max_entries) {
          truncated = true;
          state.well_formed = false;
          return;
        }
        ++handled;
        auto key_source = attribute_from(*e.attributes, e.attribute_error, "PartName");
        if (!key_source) key_source = attribute_from(*e.attributes, e.attribute_error, "Extension");
        if (!key_source) return;
        auto content_type = attribute_from(*e.attributes, e.attribute_error, "ContentType");
        if (!content_type) return;
        std::string key = normalise_part_name(*key_source);
        auto& map = e.local == "Override" ? table.overrides : table.defaults;
        auto& dups = e.local == "Override" ? table.duplicate_overrides : table.duplicate_defaults;
        auto [it, inserted] = map.insert_or_assign(key, std::move(*content_type));
        if (!inserted) dups.push_back(std::move(key));
      });
      if (truncated) {
        report.add_coverage_note("[Content_Types].xml declares more than " + std::to_string(limits.max_entries) +
                                 " entries; later ones were not recorded");
        report.mark_incomplete();
        table.not_fully_examined = true;
      } else if (!(reading.stop == StopReason::EndOfInput && reading.depth == 0 && !reading.irregular)) {
        table.not_fully_examined = true;
      }
      if (reading.stop == StopReason::EventBudget || reading.stop == StopReason::DepthBudget) {
        report.add_coverage_note(std::string("[Content_Types].xml exceeded the XML ") +
                                 (reading.stop == StopReason::EventBudget ? "event" : "depth") +
                                 " budget; later declarations were not recorded");
        report.mark_incomplete();
        table.not_fully_examined = true;
      }
    }
    if (entry && entry->unreadable) table.not_fully_examined = true;
  }
  if (table.not_fully_examined) {
    report.add_coverage_note("[Content_Types].xml declarations were not fully examined; dependent absence checks were skipped");
    report.mark_incomplete();
  }
}

void read_relationship_parts(PackageView& view, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  for (const auto& entry : view.entries) {
    if (entry.is_directory || entry.name.size() < 5) continue;
    const std::string lower = loom::ascii_lowercase(entry.name);
    if (!lower.ends_with(".rels")) continue;
    std::string folder;
    if (lower == "_rels/.rels") {
    } else if (const std::size_t p = lower.rfind("/_rels/"); p != std::string::npos && p > 0) {
      folder = entry.name.substr(0, p);
    } else if (lower.starts_with("_rels/")) {
    } else {
      continue;
    }
    RelsPart part;
    part.name = entry.name;
    auto note = [&](std::string text) {
      report.add_coverage_note(std::move(text));
      report.mark_incomplete();
    };
    const auto entry_text = entry.text();
    if (!entry_text) {
      note(entry.name + " declarations could not be read; dependent absence checks were skipped");
      part.not_fully_examined = true;
      part.well_formed = false;
      view.relationship_parts.push_back(std::move(part));
      continue;
    }
    const std::optional<std::string> expanded = expand_doctype_entities(*entry_text);
    const std::string_view text = expanded ? std::string_view(*expanded) : *entry_text;
    bool root_accepted = false;
    bool nested_relationship = false;
    bool truncated = false;
    bool field_problem = false;
    int roots = 0;
    const MetaReading reading = read_metadata_xml(text, limits, [&](const MetaElement& e, MetaReading& state) {
      if (e.depth == 0) {
        ++roots;
        root_accepted = e.uri == kNsPackageRels && e.local == "Relationships";
        return;
      }
      if (!root_accepted || e.uri != kNsPackageRels || e.local != "Relationship") return;
      if (e.depth >= 2) {
        nested_relationship = true;
        state.well_formed = false;
        return;
      }
      if (e.attribute_error) {
        // A malformed attribute before Id hides it.
      }
      auto id = attribute_from(*e.attributes, e.attribute_error, "Id");
      if (!id || e.attribute_error) {
        state.well_formed = false;
        if (!id) return;
      }
      if (attribute_value_is_bad(*e.attributes, "TargetMode") || attribute_value_is_bad(*e.attributes, "Target")) {
        state.well_formed = false;
        return;
      }
      PackageRelationship rel;
      rel.id = std::move(*id);
      rel.type = attribute_from(*e.attributes, false, "Type").value_or("");
      const std::string target = attribute_from(*e.attributes, false, "Target").value_or("");
      if (rel.id.empty() || rel.type.empty() || target.empty()) field_problem = true;
      const auto mode = attribute_from(*e.attributes, false, "TargetMode");
      rel.external = mode && loom::ascii_iequals(*mode, "External");
      if (!rel.external) rel.target = resolve_target(folder, target);
      if (rel.type == kOfficeDocumentStrictType) {
        rel.kind = PackageRelationship::Kind::StrictOfficeDocument;
      } else if (auto name = known_relationship_name(rel.type); !name.empty()) {
        rel.kind = PackageRelationship::Kind::Named;
        rel.name = std::string(name);
      }
      if (part.relationships.size() < limits.max_entries) {
        part.relationships.push_back(std::move(rel));
      } else {
        truncated = true;
        state.well_formed = false;
      }
    });
    (void)nested_relationship;
    if (truncated) {
      note(entry.name + " declares more than " + std::to_string(limits.max_entries) +
           " relationships; later ones were not recorded");
    }
    if (reading.stop == StopReason::EventBudget || reading.stop == StopReason::DepthBudget) {
      note(entry.name + " exceeded the XML " + (reading.stop == StopReason::EventBudget ? "event" : "depth") +
           " budget; later relationships were not recorded");
    }
    const bool ended = reading.stop == StopReason::EndOfInput && reading.depth == 0;
    part.well_formed = ended && roots == 1 && root_accepted && reading.well_formed && !field_problem;
    part.not_fully_examined = !(ended && !reading.irregular && !truncated);
    if (part.not_fully_examined) note(entry.name + " declarations were not fully examined; dependent absence checks were skipped");
    view.relationship_parts.push_back(std::move(part));
  }
}

void derive_xml_parts(PackageView& view) {
  std::unordered_set<std::string> known_targets;
  for (const auto& rels : view.relationship_parts) {
    for (const auto& rel : rels.relationships) {
      if (!rel.target) continue;
      const auto name = known_relationship_name(rel.type);
      if (name.empty() || std::find(kKnownKinds.begin(), kKnownKinds.end(), name) == kKnownKinds.end()) continue;
      known_targets.insert(normalise_part_name(*rel.target));
    }
  }
  view.xml_parts.insert("[content_types].xml");
  for (auto& entry : view.entries) {
    if (entry.is_directory) continue;
    const std::string lower = loom::ascii_lowercase(entry.name);
    const auto ct = view.content_type_of(entry.name);
    const bool xml = (ct && (ct->ends_with("+xml") || *ct == "application/xml" || *ct == "text/xml")) ||
                     lower.ends_with(".rels") || known_targets.contains(lower);
    if (!xml) continue;
    view.xml_parts.insert(lower);
    if (entry.bytes && !entry.has_text() && !entry.decode_problem) entry.decode();
  }
}

void select_main_and_glossary(PackageView& view, ReportBuilder& report) {
  report.mark_check_run("PKG-NO-MAIN");
  const RelsPart* root = view.rels_part("_rels/.rels");
  bool duplicated_root = false;
  for (const auto& name : view.duplicate_names) {
    if (loom::ascii_iequals(name, "_rels/.rels")) duplicated_root = true;
  }
  bool competing = false;
  if (duplicated_root) {
    report.add_coverage_note("the package main is unproven because _rels/.rels is duplicated; the other record was not examined");
    report.mark_incomplete();
    view.selection_ambiguous = true;
  } else if (root && !root->relationships.empty()) {
    const std::string* first = nullptr;
    for (const auto& rel : root->relationships) {
      if (rel.external || !rel.target || (rel.type != kOfficeDocumentType && rel.type != kOfficeDocumentStrictType)) continue;
      if (!first) first = &*rel.target;
      else if (targets_differ(*first, *rel.target)) competing = true;
    }
    if (competing) {
      report.add_coverage_note(
          "ambiguous officeDocument selection for the package: distinct official targets compete; owner-dependent document "
          "checks were skipped");
      report.mark_incomplete();
      view.selection_ambiguous = true;
    }
  }
  const PackageRelationship* office = nullptr;
  if (root) {
    for (const auto& rel : root->relationships) {
      if (!rel.external && (rel.type == kOfficeDocumentType || rel.type == kOfficeDocumentStrictType)) {
        office = &rel;
        break;
      }
    }
  }
  const PackageEntry* candidate = office && office->target ? view.find_entry(*office->target) : nullptr;
  bool root_unreadable = false;
  for (const auto& e : view.entries) {
    if (!e.is_directory && loom::ascii_iequals(e.name, "_rels/.rels") && e.unreadable) root_unreadable = true;
  }
  const bool uncertain = duplicated_root || competing || root_unreadable || view.unreliable() ||
                         (root && root->not_fully_examined);
  if (uncertain) {
    if (competing && !duplicated_root) view.main = {PartSelection::Kind::Ambiguous, "distinct official targets compete"};
    else if (duplicated_root) view.main = {PartSelection::Kind::Unknown, "_rels/.rels is duplicated"};
    else view.main = {PartSelection::Kind::Unknown, "officeDocument selection was not fully examined"};
  } else if (candidate) {
    view.main = {PartSelection::Kind::Selected, candidate->name};
  } else {
    view.main = {PartSelection::Kind::Absent, {}};
    if (!root) {
      report.add_finding("PKG-NO-MAIN", std::nullopt, "the package has no _rels/.rels part, so it has no main document part");
    } else if (office) {
      report.add_finding("PKG-NO-MAIN", std::nullopt,
                         "the officeDocument relationship targets " + office->target.value_or("") +
                             ", which is not in the package");
    } else {
      report.add_finding("PKG-NO-MAIN", std::nullopt, "the package's _rels/.rels has no officeDocument relationship");
    }
  }

  // Glossary.
  PartSelection& glossary = view.glossary;
  bool decided = false;
  if (view.selection_ambiguous) {
    glossary = {PartSelection::Kind::Unknown, "package main is ambiguous"};
    decided = true;
  } else if (view.main.selected()) {
    if (const RelsPart* rels = view.rels_part_of(view.main.value)) {
      const std::string* first = nullptr;
      bool differ = false;
      for (const auto& rel : rels->relationships) {
        if (rel.external || !rel.target || rel.type_name() != "glossaryDocument") continue;
        if (!first) first = &*rel.target;
        else if (targets_differ(*first, *rel.target)) differ = true;
      }
      if (differ) {
        glossary = {PartSelection::Kind::Ambiguous, "distinct official targets compete"};
        decided = true;
      } else if (rels->not_fully_examined) {
        glossary = {PartSelection::Kind::Unknown, "glossaryDocument relationships were not fully examined"};
        decided = true;
      } else if (first) {
        if (const PackageEntry* e = view.find_entry(*first)) {
          glossary = {PartSelection::Kind::Selected, e->name};
          decided = true;
        }
      }
    }
  }
  if (!decided) {
    std::vector<const PackageEntry*> typed;
    for (const auto& e : view.entries) {
      if (!e.is_directory && view.content_type_of(e.name) == kCtGlossary) typed.push_back(&e);
    }
    bool ct_unreadable = false;
    for (const auto& e : view.entries) {
      if (!e.is_directory && loom::ascii_iequals(e.name, "[Content_Types].xml") && e.unreadable) ct_unreadable = true;
    }
    if (typed.size() >= 2) {
      glossary = {PartSelection::Kind::Ambiguous, "multiple glossary-content-typed fallback candidates compete"};
    } else if (typed.size() == 1) {
      glossary = {PartSelection::Kind::Selected, typed.front()->name};
    } else if (view.unreliable() || view.content_types.not_fully_examined || ct_unreadable) {
      glossary = {PartSelection::Kind::Unknown, "source discovery was not fully examined"};
    } else if (!view.main.selected()) {
      glossary = {PartSelection::Kind::Absent, {}};
    } else {
      const std::string rels_name = rels_part_name_for(view.main.value);
      const RelsPart* rels = view.rels_part(rels_name);
      const PackageEntry* rels_entry = view.find_entry(rels_name);
      if ((rels && rels->not_fully_examined) || (rels_entry && rels_entry->unreadable)) {
        glossary = {PartSelection::Kind::Unknown, "source discovery was not fully examined"};
      } else {
        glossary = {PartSelection::Kind::Absent, {}};
      }
    }
  }
  if (glossary.kind == PartSelection::Kind::Ambiguous) {
    report.add_coverage_note("ambiguous glossaryDocument selection: " + glossary.value +
                             "; owner-dependent document checks were skipped");
    report.mark_incomplete();
    view.selection_ambiguous = true;
  } else if (glossary.kind == PartSelection::Kind::Unknown) {
    report.add_coverage_note("unknown glossaryDocument selection: " + glossary.value +
                             "; no owner was established by selection; independently typed roots remain checkable");
    report.mark_incomplete();
  }
}

void derive_reachable_parts(PackageView& view) {
  view.reachable_parts.insert("[content_types].xml");
  view.reachable_parts.insert("_rels/.rels");
  std::vector<std::string> work;
  for (const auto& rels : view.relationship_parts) {
    if (!loom::ascii_iequals(rels.name, "_rels/.rels")) continue;
    for (const auto& rel : rels.relationships) {
      if (!rel.target) continue;
      view.reachable_parts.insert(loom::ascii_lowercase(*rel.target));
      work.push_back(*rel.target);
    }
  }
  if (view.main.selected()) work.push_back(view.main.value);
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < view.relationship_parts.size(); ++i) {
    index[loom::ascii_lowercase(view.relationship_parts[i].name)] = i;
  }
  std::unordered_set<std::string> visited;
  while (!work.empty()) {
    const std::string item = loom::ascii_lowercase(work.back());
    work.pop_back();
    if (!visited.insert(item).second) continue;
    const auto found = index.find(loom::ascii_lowercase(rels_part_name_for(item)));
    if (found == index.end()) continue;
    for (const auto& rel : view.relationship_parts[found->second].relationships) {
      if (!rel.target) continue;
      view.reachable_parts.insert(loom::ascii_lowercase(*rel.target));
      work.push_back(*rel.target);
    }
  }
}

}  // namespace penloom::validate
