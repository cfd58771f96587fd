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

inline constexpr lj::Field table_region_json[] = {
    LOOM_JSON_KEY(TableRegion, chr, "chr", dflt) LOOM_JSON_KEY(TableRegion, fill, "fill", dflt)
    LOOM_JSON_KEY(TableRegion, borders, "borders", dflt) LOOM_JSON_KEY(TableRegion, align, "align", dflt)
    LOOM_JSON_KEY(TableRegion, vAlign, "vAlign", dflt)};
constexpr lj::RecordDesc json_record(const TableRegion*) { return lj::record("TableRegion", table_region_json); }

inline constexpr lj::Field table_style_parts_json[] = {
    LOOM_JSON_KEY(TableStyleParts, borders, "borders", dflt) LOOM_JSON_KEY(TableStyleParts, fill, "fill", dflt)
    LOOM_JSON_KEY(TableStyleParts, cellMargins, "cellMargins", dflt) LOOM_JSON_KEY(TableStyleParts, indent, "indent", opt)
    LOOM_JSON_KEY(TableStyleParts, headerFill, "headerFill", dflt) LOOM_JSON_KEY(TableStyleParts, headerChr, "headerChr", dflt)
    LOOM_JSON_KEY(TableStyleParts, headerBorders, "headerBorders", dflt)
    LOOM_JSON_KEY(TableStyleParts, bandFill, "bandFill", dflt) LOOM_JSON_KEY(TableStyleParts, bandChr, "bandChr", dflt)
    LOOM_JSON_KEY(TableStyleParts, bandBorders, "bandBorders", dflt) LOOM_JSON_KEY(TableStyleParts, bandSize, "bandSize", dflt)
    LOOM_JSON_KEY(TableStyleParts, colBandSize, "colBandSize", dflt)
    LOOM_JSON_KEY(TableStyleParts, firstColChr, "firstColChr", dflt) LOOM_JSON_KEY(TableStyleParts, totalChr, "totalChr", dflt)
    LOOM_JSON_KEY(TableStyleParts, totalBorderTop, "totalBorderTop", dflt)
    LOOM_JSON_KEY(TableStyleParts, firstColFill, "firstColFill", dflt)
    LOOM_JSON_KEY(TableStyleParts, firstColBorders, "firstColBorders", dflt)
    LOOM_JSON_KEY(TableStyleParts, lastColFill, "lastColFill", dflt) LOOM_JSON_KEY(TableStyleParts, lastColChr, "lastColChr", dflt)
    LOOM_JSON_KEY(TableStyleParts, lastColBorders, "lastColBorders", dflt)
    LOOM_JSON_KEY(TableStyleParts, totalFill, "totalFill", dflt) LOOM_JSON_KEY(TableStyleParts, totalBorders, "totalBorders", dflt)
    LOOM_JSON_KEY(TableStyleParts, colBandFill, "colBandFill", dflt) LOOM_JSON_KEY(TableStyleParts, colBandChr, "colBandChr", dflt)
    LOOM_JSON_KEY(TableStyleParts, colBandBorders, "colBandBorders", dflt)
    LOOM_JSON_KEY(TableStyleParts, regions, "regions", skip_empty)};
constexpr lj::RecordDesc json_record(const TableStyleParts*) { return lj::record("TableStyleParts", table_style_parts_json); }

inline constexpr lj::Field style_json[] = {
    LOOM_JSON_KEY(Style, id, "id", dflt) LOOM_JSON_KEY(Style, name, "name", dflt)
    LOOM_JSON_KEY(Style, kind, "kind", dflt) LOOM_JSON_KEY(Style, basedOn, "basedOn", dflt)
    LOOM_JSON_KEY(Style, next, "next", dflt) LOOM_JSON_KEY(Style, linked, "linked", dflt)
    LOOM_JSON_KEY(Style, para, "para", dflt) LOOM_JSON_KEY(Style, chr, "chr", dflt)
    LOOM_JSON_KEY(Style, priority, "priority", dflt) LOOM_JSON_KEY(Style, quick, "quick", dflt)
    LOOM_JSON_KEY(Style, hidden, "hidden", dflt) LOOM_JSON_KEY(Style, builtin, "builtin", dflt)
    LOOM_JSON_KEY(Style, locked, "locked", skip_false) LOOM_JSON_KEY(Style, paraChange, "paraChange", opt)
    LOOM_JSON_KEY(Style, chrChange, "chrChange", opt) LOOM_JSON_KEY(Style, default_, "default", skip_false)
    LOOM_JSON_KEY(Style, table, "table", dflt)};
constexpr lj::RecordDesc json_record(const Style*) { return lj::record("Style", style_json); }

inline constexpr lj::Field style_sheet_json[] = {
    LOOM_JSON_KEY(StyleSheet, defaultChr, "defaultChr", dflt) LOOM_JSON_KEY(StyleSheet, defaultPara, "defaultPara", dflt)
    LOOM_JSON_KEY(StyleSheet, defaultParaPresent, "defaultParaPresent", dflt) LOOM_JSON_KEY(StyleSheet, styles, "styles", dflt)
    LOOM_JSON_KEY(StyleSheet, latentStyles, "latentStyles", opt)};
constexpr lj::RecordDesc json_record(const StyleSheet*) { return lj::record("StyleSheet", style_sheet_json); }

inline constexpr lj::Field level_json[] = {
    LOOM_JSON_KEY(Level, start, "start", dflt) LOOM_JSON_KEY(Level, format, "format", dflt)
    LOOM_JSON_KEY(Level, text, "text", dflt) LOOM_JSON_KEY(Level, align, "align", dflt)
    LOOM_JSON_KEY(Level, indent, "indent", dflt) LOOM_JSON_KEY(Level, hanging, "hanging", dflt)
    LOOM_JSON_KEY(Level, suffix, "suffix", dflt) LOOM_JSON_KEY(Level, chr, "chr", dflt)
    LOOM_JSON_KEY(Level, restart, "restart", dflt) LOOM_JSON_KEY(Level, restartAfter, "restartAfter", opt)
    LOOM_JSON_KEY(Level, tab, "tab", opt) LOOM_JSON_KEY(Level, legal, "legal", dflt)
    LOOM_JSON_KEY(Level, style, "style", dflt)};
constexpr lj::RecordDesc json_record(const Level*) { return lj::record("Level", level_json); }

inline constexpr lj::Field abstract_num_json[] = {
    LOOM_JSON_KEY(AbstractNum, id, "id", dflt) LOOM_JSON_KEY(AbstractNum, name, "name", dflt)
    LOOM_JSON_KEY(AbstractNum, levels, "levels", dflt) LOOM_JSON_KEY(AbstractNum, nsid, "nsid", opt)
    LOOM_JSON_KEY(AbstractNum, tmpl, "tmpl", opt) LOOM_JSON_KEY(AbstractNum, multi_level_type, "multi_level_type", opt)
    LOOM_JSON_KEY(AbstractNum, restart_after_section_break, "restart_after_section_break", skip_false)};
constexpr lj::RecordDesc json_record(const AbstractNum*) { return lj::record("AbstractNum", abstract_num_json); }
inline constexpr lj::Field num_json[] = {
    LOOM_JSON_KEY(Num, id, "id", dflt) LOOM_JSON_KEY(Num, abstractId, "abstractId", dflt)
    LOOM_JSON_KEY(Num, startOverrides, "startOverrides", dflt) LOOM_JSON_KEY(Num, levelOverrides, "levelOverrides", skip_empty)};
constexpr lj::RecordDesc json_record(const Num*) { return lj::record("Num", num_json); }
inline constexpr lj::Field numbering_json[] = {LOOM_JSON_KEY(Numbering, abstracts, "abstracts", dflt)
                                               LOOM_JSON_KEY(Numbering, nums, "nums", dflt)};
constexpr lj::RecordDesc json_record(const Numbering*) { return lj::record("Numbering", numbering_json); }

inline constexpr lj::Field comment_json[] = {LOOM_JSON_KEY(Comment, part, "part", dflt) LOOM_JSON_KEY(Comment, author, "author", dflt)
                                             LOOM_JSON_KEY(Comment, initials, "initials", dflt)
                                             LOOM_JSON_KEY(Comment, date, "date", dflt)
                                             LOOM_JSON_KEY(Comment, parent, "parent", opt)};
constexpr lj::RecordDesc json_record(const Comment*) { return lj::record("Comment", comment_json); }

inline constexpr lj::Field revision_json[] = {LOOM_JSON_KEY(Revision, kind, "kind", dflt) LOOM_JSON_KEY(Revision, author, "author", dflt)
                                              LOOM_JSON_KEY(Revision, date, "date", dflt)};
constexpr lj::RecordDesc json_record(const Revision*) { return lj::record("Revision", revision_json); }

inline constexpr lj::Field settings_json[] = {
    LOOM_JSON_KEY(Settings, majorFont, "majorFont", dflt)
    LOOM_JSON_KEY(Settings, minorFont, "minorFont", dflt)
    LOOM_JSON_KEY(Settings, themeColors, "themeColors", dflt)
    LOOM_JSON_KEY(Settings, themeName, "themeName", dflt)
    LOOM_JSON_KEY(Settings, defaultTab, "defaultTab", dflt)
    LOOM_JSON_KEY(Settings, hyphenationZone, "hyphenationZone", dflt)
    LOOM_JSON_KEY(Settings, trackChanges, "trackChanges", dflt)
    LOOM_JSON_KEY(Settings, trackMoves, "trackMoves", dflt)
    LOOM_JSON_KEY(Settings, evenOddHeaders, "evenOddHeaders", dflt)
    LOOM_JSON_KEY(Settings, mirrorMargins, "mirrorMargins", dflt)
    LOOM_JSON_KEY(Settings, gutterAtTop, "gutterAtTop", dflt)
    LOOM_JSON_KEY(Settings, autoHyphenation, "autoHyphenation", dflt)
    LOOM_JSON_KEY(Settings, hyphenateCaps, "hyphenateCaps", dflt)
    LOOM_JSON_KEY(Settings, consecutiveHyphenLimit, "consecutiveHyphenLimit", dflt)
    LOOM_JSON_KEY(Settings, footnotePr, "footnotePr", dflt)
    LOOM_JSON_KEY(Settings, endnotePr, "endnotePr", dflt)
    LOOM_JSON_KEY(Settings, footnoteFormat, "footnoteFormat", dflt)
    LOOM_JSON_KEY(Settings, endnoteFormat, "endnoteFormat", dflt)
};
constexpr lj::RecordDesc json_record(const Settings*) {
  return lj::record("Settings", settings_json, &lj::default_record<Settings, &Settings::new_default>);
}

inline constexpr lj::Field core_props_json[] = {
    LOOM_JSON_KEY(CoreProps, title, "title", dflt) LOOM_JSON_KEY(CoreProps, subject, "subject", dflt)
    LOOM_JSON_KEY(CoreProps, creator, "creator", dflt) LOOM_JSON_KEY(CoreProps, keywords, "keywords", dflt)
    LOOM_JSON_KEY(CoreProps, description, "description", dflt) LOOM_JSON_KEY(CoreProps, lastModifiedBy, "lastModifiedBy", dflt)
    LOOM_JSON_KEY(CoreProps, created, "created", dflt) LOOM_JSON_KEY(CoreProps, modified, "modified", dflt)
    LOOM_JSON_KEY(CoreProps, revision, "revision", dflt)};
constexpr lj::RecordDesc json_record(const CoreProps*) { return lj::record("CoreProps", core_props_json); }

inline constexpr lj::Field source_json[] = {LOOM_JSON_KEY(Source, tag, "tag", dflt) LOOM_JSON_KEY(Source, xml, "xml", dflt)};
constexpr lj::RecordDesc json_record(const Source*) { return lj::record("Source", source_json); }

inline constexpr lj::Field custom_prop_json[] = {
    LOOM_JSON_KEY(CustomProp, name, "name", dflt) LOOM_JSON_KEY(CustomProp, kind, "kind", dflt)
    LOOM_JSON_KEY(CustomProp, value, "value", dflt) LOOM_JSON_KEY(CustomProp, linkTarget, "linkTarget", dflt)
    LOOM_JSON_KEY(CustomProp, odfUserField, "odfUserField", dflt)};
constexpr lj::RecordDesc json_record(const CustomProp*) { return lj::record("CustomProp", custom_prop_json); }

inline constexpr lj::Field note_separators_json[] = {
    LOOM_JSON_KEY(NoteSeparators, separator, "separator", dflt)
    LOOM_JSON_KEY(NoteSeparators, continuationSeparator, "continuationSeparator", dflt)
    LOOM_JSON_KEY(NoteSeparators, continuationNotice, "continuationNotice", dflt)};
constexpr lj::RecordDesc json_record(const NoteSeparators*) { return lj::record("NoteSeparators", note_separators_json); }

inline constexpr lj::Field building_block_json[] = {
    LOOM_JSON_KEY(BuildingBlock, name, "name", dflt) LOOM_JSON_KEY(BuildingBlock, gallery, "gallery", dflt)
    LOOM_JSON_KEY(BuildingBlock, category, "category", dflt) LOOM_JSON_KEY(BuildingBlock, blocks, "blocks", dflt)};
constexpr lj::RecordDesc json_record(const BuildingBlock*) { return lj::record("BuildingBlock", building_block_json); }

inline constexpr lj::Field fit_state_json[] = {
    LOOM_JSON_KEY(FitState, cumDelta, "cumDelta", dflt) LOOM_JSON_KEY(FitState, cumSpace, "cumSpace", dflt)
    LOOM_JSON_KEY(FitState, reducedFontSizes, "reducedFontSizes", dflt)
    LOOM_JSON_KEY(FitState, reducedLineSpacings, "reducedLineSpacings", dflt)
    LOOM_JSON_KEY(FitState, reducedParagraphSpacings, "reducedParagraphSpacings", dflt)
    LOOM_JSON_KEY(FitState, originalFontSizes, "originalFontSizes", dflt)
    LOOM_JSON_KEY(FitState, originalLineSpacings, "originalLineSpacings", dflt)
    LOOM_JSON_KEY(FitState, originalParagraphSpacings, "originalParagraphSpacings", dflt)
    LOOM_JSON_KEY(FitState, originalFontLocations, "originalFontLocations", dflt)
    LOOM_JSON_KEY(FitState, originalLineSpacingLocations, "originalLineSpacingLocations", dflt)
    LOOM_JSON_KEY(FitState, originalParagraphSpacingLocations, "originalParagraphSpacingLocations", dflt)};
constexpr lj::RecordDesc json_record(const FitState*) { return lj::record("FitState", fit_state_json); }

inline constexpr lj::Field text_body_json[] = {
    LOOM_JSON_KEY(TextBody, vert, "vert", dflt) LOOM_JSON_KEY(TextBody, anchor, "anchor", dflt)
    LOOM_JSON_KEY(TextBody, next, "next", dflt) LOOM_JSON_KEY(TextBody, inset, "inset", dflt)
    LOOM_JSON_KEY(TextBody, autoFit, "autoFit", dflt) LOOM_JSON_KEY(TextBody, autoColor, "autoColor", opt)};
constexpr lj::RecordDesc json_record(const TextBody*) { return lj::record("TextBody", text_body_json); }

inline constexpr lj::Field part_json[] = {LOOM_JSON_KEY(Part, kind, "kind", dflt) LOOM_JSON_KEY(Part, blocks, "blocks", dflt)
                                          LOOM_JSON_KEY(Part, body, "body", dflt)};
constexpr lj::RecordDesc json_record(const Part*) { return lj::record("Part", part_json); }

inline bool no_separators(const NoteSeparators& s) { return s.all_absent(); }
inline bool no_footnote_separators(const Document& d) { return no_separators(d.footnoteSeparators); }
inline bool no_endnote_separators(const Document& d) { return no_separators(d.endnoteSeparators); }
inline constexpr lj::Field document_json[] = {
    LOOM_JSON_KEY(Document, body, "body", dflt)
    LOOM_JSON_KEY(Document, lastSection, "lastSection", dflt)
    LOOM_JSON_KEY(Document, parts, "parts", dflt)
    LOOM_JSON_KEY(Document, styles, "styles", dflt)
    LOOM_JSON_KEY(Document, numbering, "numbering", dflt)
    LOOM_JSON_KEY(Document, comments, "comments", dflt)
    LOOM_JSON_KEY(Document, revisions, "revisions", dflt)
    LOOM_JSON_KEY(Document, settings, "settings", dflt)
    LOOM_JSON_KEY(Document, core, "core", dflt)
    LOOM_JSON_KEY(Document, sources, "sources", dflt)
    LOOM_JSON_KEY(Document, customProps, "customProps", dflt)
    lj::field_if<&Document::footnoteSeparators, &no_footnote_separators>("footnoteSeparators"),
    lj::field_if<&Document::endnoteSeparators, &no_endnote_separators>("endnoteSeparators"),
    LOOM_JSON_KEY(Document, media, "media", skip_empty)
    LOOM_JSON_KEY(Document, passthrough, "passthrough", skip_empty)
    LOOM_JSON_KEY(Document, glossary, "glossary", skip_empty)
    LOOM_JSON_KEY(Document, fitState, "fitState", opt)
};
constexpr lj::RecordDesc json_record(const Document*) { return lj::record("Document", document_json); }

}  // namespace penloom::doc
