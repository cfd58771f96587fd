// Package-wide checks over the scan facts: document-wide counts, identifier uniqueness, the
// comment and note joins, and header and footer references. Absence is concluded only from
// complete information; otherwise a coverage note says what was skipped.

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "checks.hpp"
#include "definition_readers.hpp"
#include "loom/base/ascii.hpp"
#include "loom/base/saturating.hpp"
#include "loom/base/utf8.hpp"
#include "names.hpp"

namespace penloom::validate {

namespace {

// Word's limits on document-wide counts.
constexpr std::uint64_t kMaxCommentRanges = 32'767;
constexpr std::uint64_t kMaxBookmarksCompat = 16'380;
constexpr std::uint64_t kMaxPermissionsCompat = 32'752;
constexpr std::uint64_t kMaxMoveRangesCompat = 32'751;

using Key = std::pair<std::uint32_t, std::string>;

// A document part whose stories the joins follow: the main document, then the glossary.
struct DocumentPart {
  std::string name;
  // Normalised names of the story parts it owns.
  std::unordered_set<std::string> owned;
};

// Ownership: every part that a document part reaches through relationships belongs to it; a
// glossary is a document of its own, not part of the main document's stories. The walk is
// bounded; parts it did not reach belong to no document, and the joins leave them out.
constexpr std::uint64_t kOwnerWalkSteps = 200'000;

std::vector<DocumentPart> document_parts(const PackageView& view, const XmlScanFacts& facts, bool* budget_reached = nullptr) {
  (void)facts;
  std::vector<DocumentPart> out;
  if (view.main.selected()) out.push_back({view.main.value, {}});
  if (view.glossary.selected() && !(view.main.selected() && loom::ascii_iequals(view.glossary.value, view.main.value))) {
    out.push_back({view.glossary.value, {}});
  }
  std::uint64_t steps = 0;
  bool reached = false;
  for (auto& document : out) {
    std::vector<std::string> work{normalise_part_name(document.name)};
    document.owned.insert(work.back());
    while (!work.empty() && !reached) {
      const std::string current = std::move(work.back());
      work.pop_back();
      const RelsPart* rels = view.rels_part_of(current);
      if (!rels) continue;
      for (const auto& rel : rels->relationships) {
        if (!rel.target || rel.type_name() == "glossaryDocument") continue;
        if (++steps > kOwnerWalkSteps) {
          reached = true;
          break;
        }
        std::string target = normalise_part_name(*rel.target);
        if (document.owned.insert(target).second) work.push_back(std::move(target));
      }
    }
  }
  if (budget_reached) *budget_reached = reached;
  return out;
}

StoryFacts aggregate(const XmlScanFacts& facts) {
  StoryFacts all;
  for (const auto& [key, part] : facts.facts) {
    for (std::size_t i = 0; i < StoryFacts::kCount; ++i) {
      all.ids[i].insert(all.ids[i].end(), part.story.ids[i].begin(), part.story.ids[i].end());
      if (part.story.stop[i]) all.stop[i] = part.story.stop[i];
    }
    all.comment_ranges = loom::saturating_add(all.comment_ranges, part.story.comment_ranges);
    all.bookmark_starts = loom::saturating_add(all.bookmark_starts, part.story.bookmark_starts);
    all.permission_starts = loom::saturating_add(all.permission_starts, part.story.permission_starts);
    all.move_ranges = loom::saturating_add(all.move_ranges, part.story.move_ranges);
  }
  return all;
}

void report_duplicate_ids(ReportBuilder& report, std::string_view rule, const std::vector<IdFact>& list,
                          std::string_view label) {
  std::map<Key, const IdFact*> first;
  std::set<Key> reported;
  for (const auto& f : list) {
    Key key{f.kind, f.key};
    auto [it, inserted] = first.try_emplace(key, &f);
    if (inserted || !reported.insert(key).second) continue;
    report.add_finding(rule, f.part,
                       "duplicate " + std::string(label) + " " + f.text + " (first in " + it->second->part + ")");
  }
}

void report_duplicates_within_part(ReportBuilder& report, std::string_view rule, const std::vector<IdFact>& list,
                                   std::string_view label) {
  std::set<std::tuple<std::string, std::uint32_t, std::string>> seen, reported;
  for (const auto& f : list) {
    auto key = std::make_tuple(f.part, f.kind, f.key);
    if (seen.insert(key).second || !reported.insert(key).second) continue;
    report.add_finding(rule, f.part, "duplicate " + std::string(label) + " " + f.text + " in " + f.part);
  }
}

struct Selection {
  PartSelection::Kind kind = PartSelection::Kind::Absent;
  const PackageEntry* entry = nullptr;
};

Selection select_document_part(const PackageView& view, const std::string& owner, std::string_view kind,
                               ReportBuilder& report) {
  Selection result;
  std::string reason;
  const RelsPart* rels = view.rels_part_of(owner);
  const std::string* candidate = nullptr;
  if (rels) {
    for (const auto& rel : rels->relationships) {
      if (rel.external || !rel.target || rel.type_name() != kind) continue;
      if (!candidate) candidate = &*rel.target;
      else if (!loom::ascii_iequals(*candidate, *rel.target)) {
        result.kind = PartSelection::Kind::Ambiguous;
        reason = "distinct official targets compete";
        break;
      }
    }
  }
  if (result.kind != PartSelection::Kind::Ambiguous) {
    const bool uncertain = view.unreliable() || view.relationships_unreliable(owner);
    const Lookup found = candidate ? view.find(*candidate) : Lookup{};
    if (candidate && found.kind == LookupKind::Found) {
      result = {PartSelection::Kind::Selected, found.entry};
    } else if ((candidate && found.kind == LookupKind::Unknown) || uncertain) {
      result.kind = PartSelection::Kind::Unknown;
      reason = "source discovery was not fully examined";
    } else {
      result.kind = PartSelection::Kind::Absent;
    }
  }
  if (result.kind == PartSelection::Kind::Ambiguous || result.kind == PartSelection::Kind::Unknown) {
    const std::string note = std::string(result.kind == PartSelection::Kind::Ambiguous ? "ambiguous " : "unknown ") +
                             std::string(kind) + " selection for " + owner + ": " + reason +
                             "; dependent checks were skipped";
    const auto& notes = report.coverage_notes();
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) report.add_coverage_note(note);
    report.mark_incomplete();
  }
  return result;
}

struct JoinResult {
  bool checked = false;
  bool skipped = false;
};

JoinResult join_definitions(const PackageView& view, const XmlScanFacts& facts, const std::vector<DocumentPart>& documents,
                            std::string_view kind, StoryFacts::List definitions, StoryFacts::List references,
                            ReportBuilder& report) {
  JoinResult result;
  for (const auto& document : documents) {
    const Lookup self = view.find(document.name);
    if (self.kind == LookupKind::Found && self.entry->unreadable) {
      result.skipped = true;
      continue;
    }
    const Selection selection = select_document_part(view, document.name, kind, report);
    std::set<Key> defined;
    if (selection.kind == PartSelection::Kind::Ambiguous || selection.kind == PartSelection::Kind::Unknown) {
      result.skipped = true;
      continue;
    }
    if (selection.kind == PartSelection::Kind::Selected) {
      if (view.duplicate_names.contains(selection.entry->name) || view.unreliable() ||
          view.relationships_unreliable(document.name)) {
        result.skipped = true;
        continue;
      }
      const auto it = facts.facts.find(normalise_part_name(selection.entry->name));
      if (it == facts.facts.end() || it->second.story.stop[definitions]) {
        result.skipped = true;
        continue;
      }
      for (const auto& f : it->second.story.ids[definitions]) defined.insert({f.kind, f.key});
    }
    std::vector<const IdFact*> collected;
    bool incomplete = false;
    for (const auto& [key, part] : facts.facts) {
      if (!document.owned.contains(key)) continue;
      for (const auto& f : part.story.ids[references]) collected.push_back(&f);
      if (part.story.stop[references] || view.duplicate_names.contains(part.name)) incomplete = true;
    }
    if (selection.kind == PartSelection::Kind::Selected || !collected.empty()) result.checked = true;
    std::set<Key> reported;
    for (const IdFact* f : collected) {
      Key key{f->kind, f->key};
      if (defined.contains(key) || !reported.insert(key).second) continue;
      if (kind == "comments") {
        report.add_finding("ID-COMMENT-REF", f->part,
                           "w:commentReference id " + f->text + " in " + f->part + " has no definition in the package");
      } else {
        const std::string word = kind == "footnotes" ? "footnote" : "endnote";
        report.add_finding("REF-NOTE", f->part,
                           "w:" + word + "Reference id " + f->text + " in " + f->part + " has no w:" + word +
                               " definition; the note body is absent");
      }
    }
    if (incomplete) result.skipped = true;
  }
  return result;
}

void check_header_references(const PackageView& view, const StoryFacts& all, ReportBuilder& report) {
  const std::string* main = view.main_name();
  if (!main || view.relationships_unreliable(*main)) return;
  const RelsPart* rels = view.rels_part_of(*main);
  if (!rels) {
    for (auto list : {StoryFacts::HeaderReferences, StoryFacts::FooterReferences}) {
      for (const auto& f : all.ids[list]) {
        report.add_finding("REF-HEADER", f.part,
                           "the main part " + *main + " has a header/footer reference " + f.text + " but no relationships part");
      }
    }
    return;
  }
  std::unordered_map<std::string_view, const PackageRelationship*> by_id;
  for (const auto& rel : rels->relationships) by_id.try_emplace(rel.id, &rel);
  const bool complete = !rels->not_fully_examined;
  struct RefKind {
    StoryFacts::List list;
    std::string_view label;
    std::string_view element;
    std::string_view content_type;
  };
  for (const RefKind& k : {RefKind{StoryFacts::HeaderReferences, "header", "headerReference", kCtHeader},
                           RefKind{StoryFacts::FooterReferences, "footer", "footerReference", kCtFooter}}) {
    std::unordered_set<std::string_view> met;
    for (const auto& f : all.ids[k.list]) {
      if (!met.insert(f.text).second) continue;
      const std::string lead = "w:" + std::string(k.element) + " r:id " + f.text + " in " + f.part;
      const auto found = by_id.find(f.text);
      if (found == by_id.end()) {
        if (complete) report.add_finding("REF-HEADER", f.part, lead + " has no matching relationship");
        continue;
      }
      const PackageRelationship& rel = *found->second;
      if (rel.type_name() == k.label) {
        if (rel.external || !rel.target) {
          report.add_finding("REF-HEADER", f.part, lead + " resolves to an external relationship with no internal target");
          continue;
        }
        const auto ct = view.content_type_of(*rel.target);
        if (!ct && view.content_types.not_fully_examined) continue;
        if (ct != k.content_type) {
          report.add_finding("REF-HEADER", f.part,
                             lead + " targets " + *rel.target + ", whose content type is " + std::string(ct.value_or("(none)")));
        }
      } else {
        const std::string type = rel.type_name().empty() ? rel.type : std::string(rel.type_name());
        report.add_finding("REF-HEADER", f.part,
                           lead + " resolves to a " + type + " relationship, not a " + std::string(k.label) + " relationship");
      }
    }
  }
}


bool established(const PackageView& view, const std::string& document) {
  return !view.unreliable() && !view.relationships_unreliable(document);
}

bool part_fully_scanned(const XmlScanFacts& facts, const PackageEntry& entry) {
  if (entry.unreadable) return false;
  const auto it = facts.facts.find(normalise_part_name(entry.name));
  return it != facts.facts.end() && !it->second.xml_incomplete;
}

std::optional<std::string_view> entry_text(const PackageEntry& entry) {
  return entry.text();
}

// Step 11: every style the text names must be defined in the styles part of its document.
void check_style_references(const PackageView& view, const XmlScanFacts& facts, const std::vector<DocumentPart>& documents,
                            const StoryFacts& all, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  report.mark_check_run("REF-STYLE");
  std::vector<std::optional<std::unordered_set<std::string>>> entries;
  bool ambiguous = false, selected = false, read = false, entry_budget = false;
  for (const auto& document : documents) {
    std::optional<std::unordered_set<std::string>> entry;
    const Selection selection = select_document_part(view, document.name, "styles", report);
    if (selection.kind == PartSelection::Kind::Ambiguous || selection.kind == PartSelection::Kind::Unknown) ambiguous = true;
    if (selection.kind == PartSelection::Kind::Selected) {
      selected = true;
      const std::string& part = selection.entry->name;
      const auto text = entry_text(*selection.entry);
      if (!part_fully_scanned(facts, *selection.entry)) {
        report.add_coverage_note(part + " was not fully examined; style-reference absence was not checked");
        report.mark_incomplete();
      } else if (text) {
        const StyleRead styles = read_style_definitions(part, *text, limits);
        if (styles.outcome == ReadOutcome::BudgetStop) {
          report.add_coverage_note(part + " exceeded the XML " + styles.budget + " budget; style definitions were not checked");
          report.mark_incomplete();
        } else if (styles.unresolved) {
          report.add_coverage_note(part + " has a style definition whose namespace is not resolved; style-reference absence was not checked");
          report.mark_incomplete();
        } else if (styles.outcome == ReadOutcome::Read) {
          read = true;
          if (styles.entry_budget) {
            entry_budget = true;
            report.add_coverage_note(part + " exceeded the " + std::to_string(limits.max_facts) +
                                     "-entry budget; style-reference absence was not checked");
          } else if (established(view, document.name)) {
            entry.emplace();
            for (const auto& style : styles.styles) {
              if (style.id) entry->insert(*style.id);
            }
          }
        }
      }
    }
    entries.push_back(std::move(entry));
  }
  if (entry_budget) {
    report.add_coverage_note("a styles part exceeded the " + std::to_string(limits.max_facts) +
                             "-entry budget; later style ids were not recorded");
    report.mark_incomplete();
  }
  const auto& references = all.ids[StoryFacts::StyleReferences];
  if (read) {
    std::set<std::pair<std::string, std::string>> reported;
    for (const auto& ref : references) {
      for (std::size_t i = 0; i < documents.size(); ++i) {
        if (!documents[i].owned.contains(normalise_part_name(ref.part)) || !entries[i]) continue;
        if (entries[i]->contains(ref.text) || !reported.insert({ref.text, ref.part}).second) continue;
        report.add_finding("REF-STYLE", ref.part, "style id " + ref.text + " in " + ref.part + " has no definition in the package");
      }
    }
  } else if (!ambiguous && !references.empty()) {
    report.add_coverage_note(selected ? "a styles part is present but does not parse; w:pStyle/w:rStyle references were not checked"
                                      : "no styles part is reachable; w:pStyle/w:rStyle references were not checked");
  }
}

void check_duplicate_names(const PackageEntry& entry, NameMode mode, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  const std::string_view rule = mode == NameMode::Fonts ? "FONT-DUP-NAME" : "PROP-DUP-NAME";
  const auto text = entry_text(entry);
  if (!text) {
    report.add_coverage_note(entry.name + " is present but does not parse; " + std::string(rule) + " was not checked");
    report.mark_incomplete();
    return;
  }
  const NameRead names = read_names(*text, limits, mode);
  if (names.outcome == ReadOutcome::BudgetStop) {
    report.add_coverage_note(entry.name + " exceeded the XML " + names.budget + " budget; " + std::string(rule) + " was not checked");
    report.mark_incomplete();
    return;
  }
  if (names.outcome == ReadOutcome::DoesNotParse) {
    report.add_coverage_note(entry.name + " is present but does not parse; " + std::string(rule) + " was not checked");
    report.mark_incomplete();
    return;
  }
  if (names.entry_budget) {
    report.add_coverage_note(entry.name + " exceeded the " + std::to_string(limits.max_facts) +
                             "-entry budget; later names were not recorded");
    report.mark_incomplete();
  }
  std::unordered_map<std::string, std::pair<std::string, int>> seen;
  for (const auto& name : names.names) {
    auto [it, inserted] = seen.try_emplace(fold_case(name), name, 0);
    if (++it->second.second != 2) continue;
    if (mode == NameMode::Fonts) {
      report.add_finding(rule, entry.name, "font name " + it->second.first + " appears more than once in " + entry.name +
                                               " (again as " + name + ")");
    } else {
      report.add_finding(rule, entry.name,
                         "custom property name " + it->second.first + " appears more than once in " + entry.name +
                             " (again as " + name +
                             "); property names must be case-insensitively unique, and Word shows a corruption notice for "
                             "this collision");
    }
  }
}

// Step 12: the style definitions against Word's limits and reserved names, the font table and
// the custom properties.
void check_style_vocabulary(const PackageView& view, const std::vector<DocumentPart>& documents, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  static const std::map<std::string, std::string_view> kReservedIds{
      {"nolist", "numbering"}, {"tablenormal", "table"}, {"defaultparagraphfont", "character"}};
  for (const auto& document : documents) {
    const Selection styles = select_document_part(view, document.name, "styles", report);
    if (styles.kind == PartSelection::Kind::Selected) {
      const std::string& part = styles.entry->name;
      const auto text = entry_text(*styles.entry);
      StyleRead read;
      if (text) read = read_style_definitions(part, *text, limits);
      else read.outcome = ReadOutcome::DoesNotParse;
      if (read.outcome == ReadOutcome::DoesNotParse) {
        report.add_coverage_note(part + " is present but does not parse; style vocabulary was not checked");
        report.mark_incomplete();
      } else if (read.outcome == ReadOutcome::BudgetStop) {
        report.add_coverage_note(part + " exceeded the XML " + read.budget + " budget; style vocabulary was not checked");
        report.mark_incomplete();
      } else {
        if (read.entry_budget) {
          report.add_coverage_note(part + " exceeded the " + std::to_string(limits.max_facts) +
                                   "-entry budget; later style definitions were not recorded");
          report.mark_incomplete();
        }
        if (read.counted > 4079) {
          report.add_finding("STYLE-COUNT", part,
                             part + " defines " + std::to_string(read.counted) +
                                 " styles; MS-OI29500 states Word does not open a document containing more than 4,079 "
                                 "styles (Word for the web was observed opening 4,080 cleanly)");
        }
        std::unordered_map<std::string, std::string> first_id, first_name;
        std::set<std::pair<std::string, std::string>> reported;
        for (const auto& style : read.styles) {
          if (style.id) {
            const std::string& id = *style.id;
            if (loom::utf8::count_chars(id) > 253) {
              report.add_finding("STYLE-ID-LENGTH", part,
                                 "styleId " + id + " in " + part +
                                     " is longer than 253 characters; MS-OI29500 states Word ignores such a value, leaving "
                                     "the style unreferenceable");
            }
            const std::string lower = fold_case(id);
            auto [it, inserted] = first_id.try_emplace(lower, id);
            if (!inserted && reported.insert({"STYLE-DUP-ID", lower}).second) {
              report.add_finding("STYLE-DUP-ID", part,
                                 "styleId " + it->second + " is defined more than once in " + part + " (again as " + id + ")");
            }
            const auto reserved = kReservedIds.find(lower);
            if (reserved != kReservedIds.end() && style.type && fold_case(*style.type) != reserved->second &&
                reported.insert({"STYLE-RESERVED-ID", lower}).second) {
              report.add_finding("STYLE-RESERVED-ID", part,
                                 "style " + id + " in " + part + " has type " + *style.type +
                                     "; MS-OI29500 documents this id as a " + std::string(reserved->second) +
                                     " style whose child elements Word ignores");
            }
          }
          if (style.name) {
            const std::string trimmed(trim_white_space(*style.name));
            const std::string lower = fold_case(trimmed);
            auto [it, inserted] = first_name.try_emplace(lower, trimmed);
            if (!inserted && reported.insert({"STYLE-DUP-NAME", lower}).second) {
              report.add_finding("STYLE-DUP-NAME", part,
                                 "primary style name " + it->second + " is used by more than one style in " + part +
                                     " (again as " + trimmed + ")");
            }
            const auto required = reserved_style_type(lower);
            if (required && (!style.type || fold_case(*style.type) != *required) &&
                reported.insert({"STYLE-RESERVED-NAME", lower}).second) {
              report.add_finding("STYLE-RESERVED-NAME", part,
                                 "style name " + trimmed + " in " + part + " is a reserved built-in name requiring type " +
                                     std::string(*required) + ", but the style has type " + style.type.value_or("(omitted)") +
                                     "; Word renames the style or changes its type on load");
            }
          }
        }
      }
    }
    const Selection fonts = select_document_part(view, document.name, "fontTable", report);
    if (fonts.kind == PartSelection::Kind::Selected) check_duplicate_names(*fonts.entry, NameMode::Fonts, report);
  }
  // Custom properties: one part for the whole package.
  const PackageEntry* custom = nullptr;
  bool custom_ambiguous = false;
  for (const auto& e : view.entries) {
    if (e.is_directory || view.content_type_of(e.name) != "application/vnd.openxmlformats-officedocument.custom-properties+xml") continue;
    if (custom) custom_ambiguous = true;
    else custom = &e;
  }
  const bool custom_unknown = !custom && (view.unreliable() || !view.content_types_trustworthy() ||
                                          view.content_types.not_fully_examined);
  if (custom_ambiguous) {
    report.add_coverage_note("custom-properties selection is ambiguous (multiple content-type candidates compete); PROP-DUP-NAME was not checked");
    report.mark_incomplete();
  } else if (custom_unknown) {
    report.add_coverage_note("custom-properties selection is unknown (source discovery was not fully examined); PROP-DUP-NAME was not checked");
    report.mark_incomplete();
  } else if (custom) {
    check_duplicate_names(*custom, NameMode::CustomProperties, report);
  }
  for (std::string_view code : {"STYLE-DUP-ID", "STYLE-DUP-NAME", "STYLE-RESERVED-NAME", "STYLE-RESERVED-ID", "STYLE-COUNT",
                                "STYLE-ID-LENGTH", "FONT-DUP-NAME"}) {
    report.mark_check_run(code);
  }
  if (!custom_ambiguous && !custom_unknown) report.mark_check_run("PROP-DUP-NAME");
}

// Step 13: list definitions and the numIds the text and the styles name.
void check_numbering(const PackageView& view, const XmlScanFacts& facts, const std::vector<DocumentPart>& documents,
                     const StoryFacts& all, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  report.mark_check_run("NUM-DANGLING");
  std::map<std::string, std::optional<std::set<Key>>> cache;
  std::vector<std::optional<std::set<Key>>> entries;
  std::vector<std::pair<const PackageEntry*, std::set<Key>>> style_pairs;
  for (const auto& document : documents) {
    std::optional<std::set<Key>> result;
    const Selection selection = select_document_part(view, document.name, "numbering", report);
    if (selection.kind == PartSelection::Kind::Selected) {
      const std::string& part = selection.entry->name;
      if (auto cached = cache.find(part); cached != cache.end()) {
        result = cached->second;
      } else {
        const auto text = entry_text(*selection.entry);
        if (!part_fully_scanned(facts, *selection.entry)) {
          report.add_coverage_note(part + " was not fully examined; list numbering absence was not checked");
          report.mark_incomplete();
        } else if (!text) {
          report.add_coverage_note(part + " could not be read; list numbering references were not checked");
        } else {
          const NumberingRead read = read_numbering_definitions(part, *text, limits);
          if (read.outcome == ReadOutcome::BudgetStop) {
            report.add_coverage_note(part + " exceeded the XML " + read.budget + " budget; list numbering references were not checked");
            report.mark_incomplete();
          } else if (read.unresolved) {
            report.add_coverage_note(part + " has a numbering definition whose namespace is not resolved; list numbering absence was not checked");
            report.mark_incomplete();
          } else if (read.outcome == ReadOutcome::DoesNotParse) {
            report.add_coverage_note(part + " does not parse; list numbering references were not checked");
          } else {
            if (read.entry_budget) {
              report.add_coverage_note(part + " exceeded the " + std::to_string(limits.max_facts) +
                                       "-entry budget; numbering definition absence was not checked");
              report.mark_incomplete();
            }
            auto duplicates = [&](const std::vector<const IdFact*>& ids, std::string_view label) {
              std::map<Key, std::pair<const IdFact*, int>> counts;
              for (const IdFact* f : ids) {
                auto& c = counts.try_emplace({f->kind, f->key}, f, 0).first->second;
                ++c.second;
              }
              for (const auto& [key, c] : counts) {
                if (c.second > 1) {
                  report.add_finding("NUM-DANGLING", part, "duplicate " + std::string(label) + " " + c.first->text + " in " + part);
                }
              }
            };
            std::vector<const IdFact*> num_ids, abstract_ids;
            std::set<Key> abstracts;
            for (const auto& n : read.nums) num_ids.push_back(&n.id);
            for (const auto& a : read.abstract_nums) {
              abstract_ids.push_back(&a);
              abstracts.insert({a.kind, a.key});
            }
            duplicates(num_ids, "w:num numId");
            duplicates(abstract_ids, "w:abstractNum abstractNumId");
            std::set<Key> defined;
            for (const auto& n : read.nums) {
              defined.insert({n.id.kind, n.id.key});
              if (!n.abstract_id) {
                report.add_finding("NUM-DANGLING", part, "w:num numId " + n.id.text + " has no w:abstractNumId");
              } else if (!read.entry_budget && !abstracts.contains({n.abstract_id->kind, n.abstract_id->key})) {
                report.add_finding("NUM-DANGLING", part,
                                   "w:num numId " + n.id.text + " references w:abstractNumId " + n.abstract_id->text +
                                       ", which has no w:abstractNum");
              }
            }
            if (!read.entry_budget) result = std::move(defined);
          }
        }
        cache[part] = result;
      }
    } else if (selection.kind == PartSelection::Kind::Absent && established(view, document.name)) {
      result.emplace();
    }
    if (!established(view, document.name)) result.reset();
    entries.push_back(result);
    const Selection styles = select_document_part(view, document.name, "styles", report);
    if (styles.kind == PartSelection::Kind::Selected && result) style_pairs.emplace_back(styles.entry, *result);
  }
  auto is_zero = [](const IdFact& f) { return f.kind == 0 && f.key == "0"; };
  std::set<std::pair<Key, std::string>> reported;
  for (const auto& ref : all.ids[StoryFacts::NumberingReferences]) {
    if (is_zero(ref)) continue;
    for (std::size_t i = 0; i < documents.size(); ++i) {
      if (!documents[i].owned.contains(normalise_part_name(ref.part)) || !entries[i]) continue;
      const Key key{ref.kind, ref.key};
      if (entries[i]->contains(key) || !reported.insert({key, ref.part}).second) continue;
      report.add_finding("NUM-DANGLING", ref.part, "w:numPr references numId " + ref.text + ", which has no w:num definition");
    }
  }
  for (const auto& [styles, defined] : style_pairs) {
    const auto text = entry_text(*styles);
    if (!text) {
      report.add_coverage_note(styles->name + " could not be read; style numbering references were not checked");
      continue;
    }
    const StyleRead read = read_style_definitions(styles->name, *text, limits);
    if (read.outcome == ReadOutcome::BudgetStop) {
      report.add_coverage_note(styles->name + " exceeded the XML " + read.budget + " budget; style numbering references were not checked");
      report.mark_incomplete();
      continue;
    }
    if (read.outcome == ReadOutcome::DoesNotParse) {
      report.add_coverage_note(styles->name + " does not parse; style numbering references were not checked");
      continue;
    }
    if (read.entry_budget) {
      report.add_coverage_note(styles->name + " exceeded the " + std::to_string(limits.max_facts) +
                               "-entry budget; later numbering references were not recorded");
      report.mark_incomplete();
    }
    std::set<Key> done;
    for (const auto& ref : read.numbering_refs) {
      if (is_zero(ref)) continue;
      const Key key{ref.kind, ref.key};
      if (defined.contains(key) || !done.insert(key).second) continue;
      report.add_finding("NUM-DANGLING", styles->name,
                         "a w:numPr in " + styles->name + " references numId " + ref.text + ", which has no w:num definition");
    }
  }
}

// Step 14: the threading data of modern comments.
void check_comment_threading(const PackageView& view, const XmlScanFacts& facts, const std::vector<DocumentPart>& documents,
                             const StoryFacts& all, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  auto quiet_select = [&](const std::string& owner, std::string_view kind) {
    ReportBuilder scratch(limits);
    return select_document_part(view, owner, kind, scratch);
  };
  bool any = false;
  for (const auto& d : documents) {
    any |= quiet_select(d.name, "commentsExtended").kind != PartSelection::Kind::Absent ||
           quiet_select(d.name, "commentsIds").kind != PartSelection::Kind::Absent;
  }
  if (!any) return;
  report.mark_check_run("COMMENTEX-LINK");
  for (const auto& document : documents) {
    const Selection extended = quiet_select(document.name, "commentsExtended");
    const Selection ids = quiet_select(document.name, "commentsIds");
    if (extended.kind == PartSelection::Kind::Absent && ids.kind == PartSelection::Kind::Absent) continue;
    const Selection comments = select_document_part(view, document.name, "comments", report);
    bool trusted = (comments.kind == PartSelection::Kind::Selected || comments.kind == PartSelection::Kind::Absent) &&
                   established(view, document.name);
    std::optional<std::string> source;
    if (comments.kind == PartSelection::Kind::Selected) {
      source = normalise_part_name(comments.entry->name);
      const auto it = facts.facts.find(*source);
      if (it == facts.facts.end() || it->second.story.stop[StoryFacts::CommentParagraphs]) {
        trusted = false;
        report.add_coverage_note("comment-threading paragraphs for " + document.name + " could not be fully checked: contributing source " +
                                 comments.entry->name + " had unresolved ownership or was not fully examined");
      }
    }
    std::optional<std::set<Key>> paragraphs;
    if (!trusted) {
      report.add_coverage_note("comment-threading paragraphs for " + document.name +
                               " could not be fully checked (comments ownership or source facts were not fully examined)");
      report.mark_incomplete();
    } else {
      paragraphs.emplace();
      for (const auto& f : all.ids[StoryFacts::CommentParagraphs]) {
        if (source && normalise_part_name(f.part) == *source) paragraphs->insert({f.kind, f.key});
      }
    }
    std::optional<std::set<Key>> ex_ids;
    std::optional<CommentLinkRead> ex_read;
    const Selection ex_sel = select_document_part(view, document.name, "commentsExtended", report);
    if (ex_sel.kind == PartSelection::Kind::Selected) {
      const std::string& part = ex_sel.entry->name;
      const auto text = entry_text(*ex_sel.entry);
      if (!part_fully_scanned(facts, *ex_sel.entry)) {
        report.add_coverage_note(part + " was not fully examined; commentEx definition absence was not checked");
        report.mark_incomplete();
      } else if (!text) {
        report.add_coverage_note(part + " could not be read; comment-threading links were not checked");
      } else {
        CommentLinkRead read = read_comment_ex_entries(part, *text, limits);
        if (read.outcome == ReadOutcome::BudgetStop) {
          report.add_coverage_note(part + " exceeded the XML " + read.budget + " budget; comment-threading links were not checked");
          report.mark_incomplete();
        } else if (read.outcome == ReadOutcome::DoesNotParse) {
          report.add_coverage_note(part + " does not parse; comment-threading links were not checked");
        } else {
          if (read.entry_budget) {
            report.add_coverage_note(part + " exceeded the " + std::to_string(limits.max_facts) +
                                     "-entry budget; later commentEx entries were not recorded and commentEx definition "
                                     "absence was not checked");
            report.mark_incomplete();
          } else {
            ex_ids.emplace();
            for (const auto& e : read.entries) ex_ids->insert({e.para_id.kind, e.para_id.key});
          }
          for (const auto& e : read.entries) {
            if (paragraphs && !paragraphs->contains({e.para_id.kind, e.para_id.key})) {
              report.add_finding("COMMENTEX-LINK", part,
                                 "w15:commentEx paraId " + e.para_id.text + " has no paragraph with that w14:paraId in comments.xml");
            }
            if (e.parent && ex_ids && !ex_ids->contains({e.parent->kind, e.parent->key})) {
              report.add_finding("COMMENTEX-LINK", part,
                                 "w15:commentEx paraId " + e.para_id.text + " has paraIdParent " + e.parent->text +
                                     ", which matches no commentEx paraId");
            }
          }
          ex_read = std::move(read);
        }
      }
    }
    const Selection ids_sel = select_document_part(view, document.name, "commentsIds", report);
    if (ids_sel.kind == PartSelection::Kind::Selected) {
      const std::string& part = ids_sel.entry->name;
      const auto text = entry_text(*ids_sel.entry);
      if (!part_fully_scanned(facts, *ids_sel.entry)) {
        report.add_coverage_note(part + " was not fully examined; commentsIds definition absence was not checked");
        report.mark_incomplete();
      } else if (text) {
        const CommentLinkRead read = read_comment_ids(part, *text, limits);
        if (read.outcome == ReadOutcome::BudgetStop) {
          report.add_coverage_note(part + " exceeded the XML " + read.budget + " budget; comment-threading links were not checked");
          report.mark_incomplete();
        } else if (read.outcome == ReadOutcome::Read) {
          if (read.entry_budget) {
            report.add_coverage_note(part + " exceeded the " + std::to_string(limits.max_facts) +
                                     "-entry budget; later paraIds were not recorded and commentsIds definition absence was not checked");
            report.mark_incomplete();
          }
          const bool reliable = established(view, document.name);
          if (reliable && ex_ids) {
            for (const auto& e : read.entries) {
              if (ex_ids->contains({e.para_id.kind, e.para_id.key})) continue;
              report.add_finding("COMMENTEX-LINK", part, "commentsIds paraId " + e.para_id.text + " has no commentEx counterpart");
            }
          }
          if (ex_read && !read.entry_budget && reliable) {
            std::set<Key> listed;
            for (const auto& e : read.entries) listed.insert({e.para_id.kind, e.para_id.key});
            for (const auto& e : ex_read->entries) {
              if (listed.contains({e.para_id.kind, e.para_id.key})) continue;
              report.add_finding("COMMENTEX-LINK", ex_sel.entry->name,
                                 "commentEx paraId " + e.para_id.text + " has no commentsIds paraId counterpart");
            }
          }
        }
      }
    }
  }
}

// Step 15: the schemas that custom XML properties parts declare must be attached in the
// settings part of their document; a missing attachment is an informative note.
void check_custom_xml_schemas(const PackageView& view, const XmlScanFacts& facts, const std::vector<DocumentPart>& documents,
                              ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  constexpr std::string_view kPropsType = "application/vnd.openxmlformats-officedocument.customXmlProperties+xml";
  std::vector<std::optional<std::set<std::string>>> attached;
  for (const auto& document : documents) {
    std::optional<std::set<std::string>> entry;
    if (!established(view, document.name)) {
      bool owns_properties = false;
      for (const auto& e : view.entries) {
        owns_properties |= !e.is_directory && view.content_type_of(e.name) == kPropsType &&
                           document.owned.contains(normalise_part_name(e.name));
      }
      if (owns_properties) {
        report.add_coverage_note(rels_part_name_for(document.name) + " could not be read; custom XML schema references were not checked");
      }
      report.mark_incomplete();
      attached.push_back(std::nullopt);
      continue;
    }
    const Selection settings = select_document_part(view, document.name, "settings", report);
    if (settings.kind == PartSelection::Kind::Absent) {
      entry.emplace();
    } else if (settings.kind == PartSelection::Kind::Selected) {
      const std::string& part = settings.entry->name;
      const auto text = entry_text(*settings.entry);
      if (!part_fully_scanned(facts, *settings.entry)) {
        report.add_coverage_note(part + " was not fully examined; custom XML schema references were not checked");
        report.mark_incomplete();
      } else if (!text) {
        report.add_coverage_note(part + " could not be read; custom XML schema references were not checked");
        report.mark_incomplete();
      } else {
        const ValueRead read = read_attribute_values(*text, limits, kNsW, "attachedSchema", "val");
        if (read.outcome == ReadOutcome::BudgetStop) {
          report.add_coverage_note(part + " exceeded the XML " + read.budget + " budget; custom XML schema references were not checked");
          report.mark_incomplete();
        } else if (read.outcome == ReadOutcome::DoesNotParse) {
          report.add_coverage_note(part + " does not parse; custom XML schema references were not checked");
          report.mark_incomplete();
        } else if (read.unresolved) {
          report.add_coverage_note(part + " has an attached-schema element whose namespace is not resolved; attached-schema absence was not checked");
          report.mark_incomplete();
        } else if (read.entry_budget) {
          report.add_coverage_note(part + " exceeded the " + std::to_string(limits.max_facts) +
                                   "-entry budget; attached-schema absence was not checked");
          report.mark_incomplete();
        } else {
          entry.emplace(read.values.begin(), read.values.end());
        }
      }
    }
    attached.push_back(std::move(entry));
  }
  for (const auto& e : view.entries) {
    if (e.is_directory || view.content_type_of(e.name) != kPropsType) continue;
    std::vector<const std::set<std::string>*> sets;
    for (std::size_t i = 0; i < documents.size(); ++i) {
      if (documents[i].owned.contains(normalise_part_name(e.name)) && attached[i]) sets.push_back(&*attached[i]);
    }
    const auto text = entry_text(e);
    if (sets.empty() || !text) continue;
    const ValueRead refs = read_attribute_values(*text, limits, "http://schemas.openxmlformats.org/officeDocument/2006/customXml",
                                                 "schemaRef", "uri");
    if (refs.outcome == ReadOutcome::BudgetStop) {
      report.add_coverage_note(e.name + " exceeded the XML " + refs.budget + " budget; custom XML schema references were not checked");
      report.mark_incomplete();
      continue;
    }
    if (refs.entry_budget) {
      report.add_coverage_note(e.name + " exceeded the " + std::to_string(limits.max_facts) +
                               "-entry budget; later schema references were not recorded");
      report.mark_incomplete();
    }
    for (const auto& uri : refs.values) {
      for (const auto* set : sets) {
        if (set->contains(uri)) continue;
        if (!report.entries_unexamined()) {
          report.add_coverage_note("custom XML part " + e.name + " declares schema " + uri + ", which is not attached in settings.xml");
        }
        break;
      }
    }
  }
}

}  // namespace

void run_package_checks(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report) {
  const StoryFacts all = aggregate(facts);
  bool walk_budget = false;
  const std::vector<DocumentPart> documents = document_parts(view, facts, &walk_budget);
  if (walk_budget) {
    report.add_coverage_note(
        "the owner graph exceeded its traversal budget; established memberships were retained and unreached memberships "
        "remain unknown");
    report.mark_incomplete();
  }

  // 1. Comment ranges.
  report.mark_check_run("COMMENT-RANGE-COUNT");
  if (all.comment_ranges > kMaxCommentRanges) {
    report.add_finding("COMMENT-RANGE-COUNT", std::nullopt,
                       "the document contains " + std::to_string(all.comment_ranges) +
                           " comment ranges (w:commentRangeStart), more than the 32767 Word will open");
  }
  // 2. Word 97-2003 compatibility limits.
  report.mark_check_run("BOOKMARK-COUNT");
  report.mark_check_run("PERM-COUNT");
  report.mark_check_run("MOVE-RANGE-COUNT");
  if (facts.compat_limits == CompatState::On) {
    if (all.bookmark_starts > kMaxBookmarksCompat) {
      report.add_finding("BOOKMARK-COUNT", std::nullopt,
                         "the document contains " + std::to_string(all.bookmark_starts) +
                             " bookmarks, more than the 16380 documented for Word when uiCompat97to2003 is set");
    }
    if (all.permission_starts > kMaxPermissionsCompat) {
      report.add_finding("PERM-COUNT", std::nullopt,
                         "the document contains " + std::to_string(all.permission_starts) +
                             " range permissions, more than the 32752 documented for Word when uiCompat97to2003 is set");
    }
    if (all.move_ranges > kMaxMoveRangesCompat) {
      report.add_finding("MOVE-RANGE-COUNT", std::nullopt,
                         "the document contains " + std::to_string(all.move_ranges) +
                             " move ranges, more than the 32751 documented for Word when uiCompat97to2003 is set");
    }
  } else if (facts.compat_limits == CompatState::Unknown) {
    report.add_coverage_note(
        "a settings part could not be read, so the Word 97-2003 compatibility limits on bookmarks, range permissions, and "
        "move ranges could not be applied");
    report.mark_incomplete();
  }
  // 3. Comment ids unique within a part.
  report.mark_check_run("ID-COMMENT-DUP");
  report_duplicates_within_part(report, "ID-COMMENT-DUP", all.ids[StoryFacts::Comments], "w:comment id");
  // 4. Comment references.
  const JoinResult comments =
      join_definitions(view, facts, documents, "comments", StoryFacts::Comments, StoryFacts::CommentReferences, report);
  if (comments.checked || !comments.skipped) report.mark_check_run("ID-COMMENT-REF");
  // 5. Comments that no reference of their document names (informative).
  {
    std::vector<std::optional<std::set<Key>>> references;
    for (const auto& document : documents) {
      bool uncertain = false;
      for (const auto& [key, part] : facts.facts) {
        if (document.owned.contains(key) && part.story.stop[StoryFacts::CommentReferences]) uncertain = true;
      }
      const Selection selection = select_document_part(view, document.name, "comments", report);
      if (selection.kind == PartSelection::Kind::Ambiguous || selection.kind == PartSelection::Kind::Unknown) uncertain = true;
      if (uncertain) {
        references.push_back(std::nullopt);
        continue;
      }
      std::set<Key> keys;
      for (const auto& f : all.ids[StoryFacts::CommentReferences]) {
        if (document.owned.contains(normalise_part_name(f.part))) keys.insert({f.kind, f.key});
      }
      references.push_back(std::move(keys));
    }
    std::set<std::pair<std::string, Key>> noted;
    for (const auto& f : all.ids[StoryFacts::Comments]) {
      bool unreferenced = false;
      for (std::size_t i = 0; i < documents.size(); ++i) {
        if (!documents[i].owned.contains(normalise_part_name(f.part))) continue;
        if (!references[i]) {
          unreferenced = false;
          break;
        }
        if (references[i]->contains({f.kind, f.key})) {
          unreferenced = false;
          break;
        }
        unreferenced = true;
      }
      if (unreferenced && noted.insert({f.part, {f.kind, f.key}}).second) {
        report.add_coverage_note("w:comment id " + f.text + " in " + f.part + " is never referenced");
      }
    }
  }
  // 6. Drawing object and bookmark ids unique across the document.
  report.mark_check_run("ID-DOCPR-DUP");
  report_duplicate_ids(report, "ID-DOCPR-DUP", all.ids[StoryFacts::DrawingIds], "wp:docPr id");
  report.mark_check_run("ID-BOOKMARK-DUP");
  report_duplicate_ids(report, "ID-BOOKMARK-DUP", all.ids[StoryFacts::Bookmarks], "w:bookmarkStart id");
  // 7. Rules the part scan decides, and revision ids.
  for (std::string_view code : {"BOOKMARK-UNPAIRED", "COMMENT-RANGE-UNPAIRED", "PARAID-DUP", "PARAID-VALUE"}) {
    report.mark_check_run(code);
  }
  report.mark_check_run("ID-REVISION-DUP");
  report_duplicate_ids(report, "ID-REVISION-DUP", all.ids[StoryFacts::Revisions], "revision id");
  // 8. Note ids unique within a part.
  report.mark_check_run("NOTE-DUP");
  report_duplicates_within_part(report, "NOTE-DUP", all.ids[StoryFacts::Footnotes], "w:footnote id");
  report_duplicates_within_part(report, "NOTE-DUP", all.ids[StoryFacts::Endnotes], "w:endnote id");
  // 9. Note references.
  const JoinResult footnotes = join_definitions(view, facts, documents, "footnotes", StoryFacts::Footnotes,
                                                StoryFacts::FootnoteReferences, report);
  const JoinResult endnotes =
      join_definitions(view, facts, documents, "endnotes", StoryFacts::Endnotes, StoryFacts::EndnoteReferences, report);
  if (footnotes.checked || endnotes.checked || (!footnotes.skipped && !endnotes.skipped)) report.mark_check_run("REF-NOTE");
  // 10. Header and footer references.
  report.mark_check_run("REF-HEADER");
  check_header_references(view, all, report);
  // 11 to 13. Styles, the font table, custom properties and numbering.
  check_style_references(view, facts, documents, all, report);
  check_style_vocabulary(view, documents, report);
  check_numbering(view, facts, documents, all, report);
  // 14. Comment threading.
  check_comment_threading(view, facts, documents, all, report);
  // 15. Rules the part scan decides.
  for (std::string_view code : {"FLD-UNBALANCED", "STRUCT-TC-NO-P", "STRUCT-DELTEXT", "STRUCT-MOVE-UNPAIRED", "CUSTOMXML-SCHEMA"}) {
    report.mark_check_run(code);
  }
  check_custom_xml_schemas(view, facts, documents, report);
  // 16. Parts that no document owns but that carry references.
  if (!walk_budget) {
    std::size_t unowned = 0;
    for (const auto& [key, part] : facts.facts) {
      const bool owned = std::any_of(documents.begin(), documents.end(),
                                     [&](const DocumentPart& d) { return d.owned.contains(key); });
      if (owned) continue;
      for (auto list : {StoryFacts::CommentReferences, StoryFacts::FootnoteReferences, StoryFacts::EndnoteReferences,
                        StoryFacts::StyleReferences, StoryFacts::NumberingReferences}) {
        if (!part.story.ids[list].empty()) {
          ++unowned;
          break;
        }
      }
    }
    if (unowned != 0) {
      report.add_coverage_note(std::to_string(unowned) +
                               " established-unowned parts contain references excluded from owner-local "
                               "note/comment/style/numbering joins (out of scope)");
    }
  }
}

}  // namespace penloom::validate

namespace penloom::validate {

void check_note_listings(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report) {
  report.mark_check_run("NOTE-PR-LISTING");
  report.mark_check_run("NOTE-PR-DANGLING");
  for (const auto& document : document_parts(view, facts)) {
    const Selection settings = select_document_part(view, document.name, "settings", report);
    const Selection footnotes = select_document_part(view, document.name, "footnotes", report);
    const Selection endnotes = select_document_part(view, document.name, "endnotes", report);
    const bool trusted = !view.unreliable() && !view.relationships_unreliable(document.name);
    const PartFacts* settings_facts = nullptr;
    if (settings.kind == PartSelection::Kind::Selected) {
      if (auto it = facts.facts.find(normalise_part_name(settings.entry->name)); it != facts.facts.end()) {
        settings_facts = &it->second;
      }
    }
    auto listing_known = [&]() {
      if (!trusted) return false;
      if (settings.kind == PartSelection::Kind::Absent) return true;
      if (settings.kind != PartSelection::Kind::Selected) return false;
      return part_fully_scanned(facts, *settings.entry) && settings_facts && !settings_facts->note_lists_incomplete;
    };
    auto notes_facts = [&](const Selection& s) -> const PartFacts* {
      if (s.kind != PartSelection::Kind::Selected) return nullptr;
      const auto it = facts.facts.find(normalise_part_name(s.entry->name));
      return it == facts.facts.end() ? nullptr : &it->second;
    };
    auto definitions_known = [&](const Selection& s, StoryFacts::List list) {
      if (s.kind == PartSelection::Kind::Absent) return true;
      if (s.kind != PartSelection::Kind::Selected || !part_fully_scanned(facts, *s.entry)) return false;
      const PartFacts* f = notes_facts(s);
      return f && !f->note_lists_incomplete && !f->story.stop[list];
    };
    const bool listings = listing_known();
    const bool footnote_defs = listings && definitions_known(footnotes, StoryFacts::Footnotes);
    const bool endnote_defs = listings && definitions_known(endnotes, StoryFacts::Endnotes);
    if (!(listings && footnote_defs && endnote_defs)) {
      report.add_coverage_note("the footnotePr/endnotePr listings for " + document.name +
                               " could not be fully joined (ownership, declarations, or source facts were not fully examined)");
      report.mark_incomplete();
    }
    struct NoteKind {
      std::uint8_t kind;
      const Selection* notes;
      StoryFacts::List definitions;
      bool definitions_known;
      const char* word;
    };
    for (const NoteKind& k : {NoteKind{0, &footnotes, StoryFacts::Footnotes, footnote_defs, "footnote"},
                              NoteKind{1, &endnotes, StoryFacts::Endnotes, endnote_defs, "endnote"}}) {
      const std::vector<IdFact> empty;
      const std::vector<IdFact>& listing =
          settings_facts ? (k.kind == 0 ? settings_facts->footnote_listing : settings_facts->endnote_listing) : empty;
      const std::string pr = std::string(k.word) + "Pr";
      // Special notes that the listing does not name.
      const bool usable = listings && (k.notes->kind == PartSelection::Kind::Selected || k.notes->kind == PartSelection::Kind::Absent);
      if (usable) {
        std::set<Key> listed;
        for (const auto& f : listing) listed.insert({f.kind, f.key});
        if (const PartFacts* notes = notes_facts(*k.notes)) {
          for (const auto& special : notes->special_notes) {
            if (special.note_kind != k.kind || listed.contains({special.id.kind, special.id.key})) continue;
            report.add_graded_finding("NOTE-PR-LISTING", Severity::Error, Evidence::Observed, special.id.part,
                                      "the " + std::string(k.word) + " with id " + special.id.text + " in " + special.id.part +
                                          " has type " + special.type + " but is not listed in its owner's " + pr +
                                          "; ECMA-376 says such a note shall not be loaded");
          }
        }
      }
      // Listed ids that no note defines.
      if (k.definitions_known) {
        std::set<Key> defined;
        if (const PartFacts* notes = notes_facts(*k.notes)) {
          for (const auto& f : notes->story.ids[k.definitions]) defined.insert({f.kind, f.key});
        }
        for (const auto& f : listing) {
          if (defined.contains({f.kind, f.key})) continue;
          report.add_finding("NOTE-PR-DANGLING", std::nullopt,
                             "a " + pr + " lists " + k.word + " id " + f.text + ", but no " + k.word +
                                 " with that id is defined for its owner");
        }
      }
    }
  }
}

}  // namespace penloom::validate
