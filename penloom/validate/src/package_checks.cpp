// Package-wide checks over the scan facts: document-wide counts, identifier uniqueness, the
// comment and note joins, and header and footer references. Absence is concluded only from
// complete information; otherwise a coverage note says what was skipped.

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "checks.hpp"
#include "loom/base/ascii.hpp"
#include "names.hpp"

namespace penloom::validate {

namespace {

// Word's limits on document-wide counts.
constexpr std::uint64_t kMaxCommentRanges = 32'767;
constexpr std::uint64_t kMaxBookmarksCompat = 16'380;
constexpr std::uint64_t kMaxPermissionsCompat = 32'752;
constexpr std::uint64_t kMaxMoveRangesCompat = 32'751;

using Key = std::pair<std::uint32_t, std::string>;

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

// A document part whose stories the joins follow: the main document, then the glossary.
struct DocumentPart {
  std::string name;
  // Normalised names of the story parts it owns.
  std::unordered_set<std::string> owned;
};

std::vector<DocumentPart> document_parts(const PackageView& view, const XmlScanFacts& facts) {
  std::vector<DocumentPart> out;
  std::unordered_set<std::string> glossary_owned;
  if (view.glossary.selected()) {
    DocumentPart glossary{view.glossary.value, {normalise_part_name(view.glossary.value)}};
    if (const RelsPart* rels = view.rels_part_of(view.glossary.value)) {
      for (const auto& rel : rels->relationships) {
        if (rel.target) glossary.owned.insert(normalise_part_name(*rel.target));
      }
    }
    glossary_owned = glossary.owned;
    if (view.main.selected()) {
      DocumentPart main{view.main.value, {}};
      for (const auto& [key, part] : facts.facts) {
        if (!glossary_owned.contains(key)) main.owned.insert(key);
      }
      out.push_back(std::move(main));
    }
    out.push_back(std::move(glossary));
    return out;
  }
  if (view.main.selected()) {
    DocumentPart main{view.main.value, {}};
    for (const auto& [key, part] : facts.facts) main.owned.insert(key);
    out.push_back(std::move(main));
  }
  return out;
}

StoryFacts aggregate(const XmlScanFacts& facts) {
  StoryFacts all;
  for (const auto& [key, part] : facts.facts) {
    for (std::size_t i = 0; i < StoryFacts::kCount; ++i) {
      all.ids[i].insert(all.ids[i].end(), part.story.ids[i].begin(), part.story.ids[i].end());
      if (part.story.stop[i]) all.stop[i] = part.story.stop[i];
    }
    all.comment_ranges = add_saturating(all.comment_ranges, part.story.comment_ranges);
    all.bookmark_starts = add_saturating(all.bookmark_starts, part.story.bookmark_starts);
    all.permission_starts = add_saturating(all.permission_starts, part.story.permission_starts);
    all.move_ranges = add_saturating(all.move_ranges, part.story.move_ranges);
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

}  // namespace

void run_package_checks(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report) {
  const StoryFacts all = aggregate(facts);
  const std::vector<DocumentPart> documents = document_parts(view, facts);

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
  // 6. Drawing object and bookmark ids unique across the document.
  report.mark_check_run("ID-DOCPR-DUP");
  report_duplicate_ids(report, "ID-DOCPR-DUP", all.ids[StoryFacts::DrawingIds], "wp:docPr id");
  report.mark_check_run("ID-BOOKMARK-DUP");
  report_duplicate_ids(report, "ID-BOOKMARK-DUP", all.ids[StoryFacts::Bookmarks], "w:bookmarkStart id");
  // 7. Revision ids.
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
}

}  // namespace penloom::validate
