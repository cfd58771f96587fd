#pragma once
// The family's JSON tables, private to its source file; everyone else calls the compiled
// entry points of the public header of the same name.
//
// JSON form of the whole document. A document read from JSON must be repaired
// (`Document::repair`, then `ensure_final_paragraphs`) before it is edited: `read_document_json`
// does both.

#include <string>
#include <string_view>

#include "json_content_tables.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::doc {

inline constexpr lj::Field style_json[] = {
    J_FIELD(Style, id, "id", dflt),          J_FIELD(Style, name, "name", dflt),
    J_FIELD(Style, kind, "kind", dflt),      J_FIELD(Style, basedOn, "basedOn", opt),
    J_FIELD(Style, next, "next", opt),       J_FIELD(Style, linked, "linked", opt),
    J_FIELD(Style, para, "para", skip_default), J_FIELD(Style, chr, "chr", skip_default),
    J_FIELD(Style, priority, "priority", opt), J_FIELD(Style, quick, "quick", skip_false),
    J_FIELD(Style, hidden, "hidden", skip_false), J_FIELD(Style, builtin, "builtin", skip_false),
    J_FIELD(Style, locked, "locked", skip_false), J_FIELD(Style, default_, "default", skip_false)};
constexpr lj::RecordDesc json_record(const Style*) { return lj::record("Style", style_json); }

inline constexpr lj::Field style_sheet_json[] = {
    J_FIELD(StyleSheet, defaultChr, "defaultChr", dflt), J_FIELD(StyleSheet, defaultPara, "defaultPara", dflt),
    J_FIELD(StyleSheet, defaultParaPresent, "defaultParaPresent", dflt), J_FIELD(StyleSheet, styles, "styles", dflt),
    J_FIELD(StyleSheet, latentStyles, "latentStyles", opt)};
constexpr lj::RecordDesc json_record(const StyleSheet*) { return lj::record("StyleSheet", style_sheet_json); }

inline constexpr lj::Field abstract_num_json[] = {J_FIELD(AbstractNum, id, "id", dflt)};
constexpr lj::RecordDesc json_record(const AbstractNum*) { return lj::record("AbstractNum", abstract_num_json); }
inline constexpr lj::Field num_json[] = {J_FIELD(Num, id, "id", dflt), J_FIELD(Num, abstractId, "abstractId", dflt)};
constexpr lj::RecordDesc json_record(const Num*) { return lj::record("Num", num_json); }
inline constexpr lj::Field numbering_json[] = {J_FIELD(Numbering, abstracts, "abstracts", dflt),
                                               J_FIELD(Numbering, nums, "nums", dflt)};
constexpr lj::RecordDesc json_record(const Numbering*) { return lj::record("Numbering", numbering_json); }

inline constexpr lj::Field comment_json[] = {J_FIELD(Comment, part, "part", dflt), J_FIELD(Comment, author, "author", dflt),
                                             J_FIELD(Comment, initials, "initials", dflt),
                                             J_FIELD(Comment, date, "date", dflt)};
constexpr lj::RecordDesc json_record(const Comment*) { return lj::record("Comment", comment_json); }

inline constexpr lj::Field revision_json[] = {J_FIELD(Revision, kind, "kind", dflt), J_FIELD(Revision, author, "author", dflt),
                                              J_FIELD(Revision, date, "date", dflt)};
constexpr lj::RecordDesc json_record(const Revision*) { return lj::record("Revision", revision_json); }

inline constexpr lj::Field settings_json[] = {
    J_FIELD(Settings, majorFont, "majorFont", dflt),
    J_FIELD(Settings, minorFont, "minorFont", dflt),
    J_FIELD(Settings, themeColors, "themeColors", dflt),
    J_FIELD(Settings, themeName, "themeName", dflt),
    J_FIELD(Settings, defaultTab, "defaultTab", dflt),
    J_FIELD(Settings, hyphenationZone, "hyphenationZone", dflt),
    J_FIELD(Settings, trackChanges, "trackChanges", dflt),
    J_FIELD(Settings, trackMoves, "trackMoves", dflt),
    J_FIELD(Settings, evenOddHeaders, "evenOddHeaders", dflt),
    J_FIELD(Settings, mirrorMargins, "mirrorMargins", dflt),
    J_FIELD(Settings, gutterAtTop, "gutterAtTop", dflt),
    J_FIELD(Settings, autoHyphenation, "autoHyphenation", dflt),
    J_FIELD(Settings, hyphenateCaps, "hyphenateCaps", dflt),
    J_FIELD(Settings, consecutiveHyphenLimit, "consecutiveHyphenLimit", dflt),
    J_FIELD(Settings, footnotePr, "footnotePr", dflt),
    J_FIELD(Settings, endnotePr, "endnotePr", dflt),
    J_FIELD(Settings, footnoteFormat, "footnoteFormat", dflt),
    J_FIELD(Settings, endnoteFormat, "endnoteFormat", dflt),
};
constexpr lj::RecordDesc json_record(const Settings*) {
  return lj::record("Settings", settings_json, &lj::default_record<Settings, &Settings::new_default>);
}

inline constexpr lj::Field core_props_json[] = {
    J_FIELD(CoreProps, title, "title", dflt),     J_FIELD(CoreProps, subject, "subject", dflt),
    J_FIELD(CoreProps, creator, "creator", dflt), J_FIELD(CoreProps, keywords, "keywords", dflt),
    J_FIELD(CoreProps, description, "description", dflt), J_FIELD(CoreProps, lastModifiedBy, "lastModifiedBy", dflt),
    J_FIELD(CoreProps, created, "created", dflt), J_FIELD(CoreProps, modified, "modified", dflt),
    J_FIELD(CoreProps, revision, "revision", dflt)};
constexpr lj::RecordDesc json_record(const CoreProps*) { return lj::record("CoreProps", core_props_json); }

inline constexpr lj::Field source_json[] = {J_FIELD(Source, tag, "tag", dflt), J_FIELD(Source, xml, "xml", dflt)};
constexpr lj::RecordDesc json_record(const Source*) { return lj::record("Source", source_json); }

inline constexpr lj::Field custom_prop_json[] = {
    J_FIELD(CustomProp, name, "name", dflt), J_FIELD(CustomProp, kind, "kind", dflt),
    J_FIELD(CustomProp, value, "value", dflt), J_FIELD(CustomProp, linkTarget, "linkTarget", dflt),
    J_FIELD(CustomProp, odfUserField, "odfUserField", dflt)};
constexpr lj::RecordDesc json_record(const CustomProp*) { return lj::record("CustomProp", custom_prop_json); }

inline constexpr lj::Field note_separators_json[] = {
    J_FIELD(NoteSeparators, separator, "separator", dflt),
    J_FIELD(NoteSeparators, continuationSeparator, "continuationSeparator", dflt),
    J_FIELD(NoteSeparators, continuationNotice, "continuationNotice", dflt)};
constexpr lj::RecordDesc json_record(const NoteSeparators*) { return lj::record("NoteSeparators", note_separators_json); }

inline constexpr lj::Field building_block_json[] = {
    J_FIELD(BuildingBlock, name, "name", dflt), J_FIELD(BuildingBlock, gallery, "gallery", dflt),
    J_FIELD(BuildingBlock, category, "category", dflt), J_FIELD(BuildingBlock, blocks, "blocks", dflt)};
constexpr lj::RecordDesc json_record(const BuildingBlock*) { return lj::record("BuildingBlock", building_block_json); }

inline constexpr lj::Field fit_state_json[] = {J_FIELD(FitState, steps, "steps", dflt)};
constexpr lj::RecordDesc json_record(const FitState*) { return lj::record("FitState", fit_state_json); }

inline constexpr lj::Field text_body_json[] = {
    J_FIELD(TextBody, vert, "vert", opt),       J_FIELD(TextBody, anchor, "anchor", opt),
    J_FIELD(TextBody, next, "next", opt),       J_FIELD(TextBody, inset, "inset", opt),
    J_FIELD(TextBody, autoFit, "autoFit", opt), J_FIELD(TextBody, autoColor, "autoColor", opt)};
constexpr lj::RecordDesc json_record(const TextBody*) { return lj::record("TextBody", text_body_json); }

inline constexpr lj::Field part_json[] = {J_FIELD(Part, kind, "kind", dflt), J_FIELD(Part, blocks, "blocks", dflt),
                                          J_FIELD(Part, body, "body", dflt)};
constexpr lj::RecordDesc json_record(const Part*) { return lj::record("Part", part_json); }

inline bool no_separators(const NoteSeparators& s) { return s.all_absent(); }
inline bool no_footnote_separators(const Document& d) { return no_separators(d.footnoteSeparators); }
inline bool no_endnote_separators(const Document& d) { return no_separators(d.endnoteSeparators); }
inline constexpr lj::Field document_json[] = {
    J_FIELD(Document, body, "body", dflt),
    J_FIELD(Document, lastSection, "lastSection", dflt),
    J_FIELD(Document, parts, "parts", dflt),
    J_FIELD(Document, styles, "styles", dflt),
    J_FIELD(Document, numbering, "numbering", dflt),
    J_FIELD(Document, comments, "comments", dflt),
    J_FIELD(Document, revisions, "revisions", dflt),
    J_FIELD(Document, settings, "settings", dflt),
    J_FIELD(Document, core, "core", dflt),
    J_FIELD(Document, sources, "sources", dflt),
    J_FIELD(Document, customProps, "customProps", dflt),
    lj::field_if<&Document::footnoteSeparators, &no_footnote_separators>("footnoteSeparators"),
    lj::field_if<&Document::endnoteSeparators, &no_endnote_separators>("endnoteSeparators"),
    J_FIELD(Document, media, "media", skip_empty),
    J_FIELD(Document, passthrough, "passthrough", skip_empty),
    J_FIELD(Document, glossary, "glossary", skip_empty),
    J_FIELD(Document, fitState, "fitState", opt),
};
constexpr lj::RecordDesc json_record(const Document*) { return lj::record("Document", document_json); }

}  // namespace penloom::doc
