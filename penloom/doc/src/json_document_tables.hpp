#pragma once
// The family's JSON tables, private to its source file; everyone else calls the compiled
// entry points of the public header of the same name.
//
// JSON form of the whole document. A document read from JSON must be repaired
// (`Document::repair`, then `ensure_final_paragraphs`) before it is edited: `read_document_json`
// does both.

#include <string>
#include <string_view>

#include "json_color.hpp"
// The content records are reached through their compiled entry points (content_json.hpp), not
// their tables: instantiating those here too made this the slowest unit to compile.
#include "json_props_tables.hpp"
#include "loom/wordmodel/document_keys.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::doc {

inline constexpr lj::Field table_region_json[] = {
    LOOM_JSON_KEY(TableRegion, chr, "chr", dflt) lj::field<&TableRegion::fill, OptRgbCodec>("fill"),
    LOOM_JSON_KEY(TableRegion, borders, "borders", dflt) LOOM_JSON_KEY(TableRegion, align, "align", dflt)
    LOOM_JSON_KEY(TableRegion, vAlign, "vAlign", dflt)};
// Messages call a region's formatting by the name of its JSON form.
constexpr lj::RecordDesc json_record(const TableRegion*) { return lj::record("PartFormat", table_region_json); }

inline constexpr lj::Field table_style_parts_json[] = {
    LOOM_JSON_KEY(TableStyleParts, borders, "borders", dflt) lj::field<&TableStyleParts::fill, OptRgbCodec>("fill"),
    LOOM_JSON_KEY(TableStyleParts, cellMargins, "cellMargins", dflt) LOOM_JSON_KEY(TableStyleParts, indent, "indent", opt)
    lj::field<&TableStyleParts::headerFill, OptRgbCodec>("headerFill"), LOOM_JSON_KEY(TableStyleParts, headerChr, "headerChr", dflt)
    LOOM_JSON_KEY(TableStyleParts, headerBorders, "headerBorders", dflt)
    lj::field<&TableStyleParts::bandFill, OptRgbCodec>("bandFill"), LOOM_JSON_KEY(TableStyleParts, bandChr, "bandChr", dflt)
    LOOM_JSON_KEY(TableStyleParts, bandBorders, "bandBorders", dflt) LOOM_JSON_KEY(TableStyleParts, bandSize, "bandSize", dflt)
    LOOM_JSON_KEY(TableStyleParts, colBandSize, "colBandSize", dflt)
    LOOM_JSON_KEY(TableStyleParts, firstColChr, "firstColChr", dflt) LOOM_JSON_KEY(TableStyleParts, totalChr, "totalChr", dflt)
    LOOM_JSON_KEY(TableStyleParts, totalBorderTop, "totalBorderTop", dflt)
    lj::field<&TableStyleParts::firstColFill, OptRgbCodec>("firstColFill"),
    LOOM_JSON_KEY(TableStyleParts, firstColBorders, "firstColBorders", dflt)
    lj::field<&TableStyleParts::lastColFill, OptRgbCodec>("lastColFill"), LOOM_JSON_KEY(TableStyleParts, lastColChr, "lastColChr", dflt)
    LOOM_JSON_KEY(TableStyleParts, lastColBorders, "lastColBorders", dflt)
    lj::field<&TableStyleParts::totalFill, OptRgbCodec>("totalFill"), LOOM_JSON_KEY(TableStyleParts, totalBorders, "totalBorders", dflt)
    lj::field<&TableStyleParts::colBandFill, OptRgbCodec>("colBandFill"), LOOM_JSON_KEY(TableStyleParts, colBandChr, "colBandChr", dflt)
    LOOM_JSON_KEY(TableStyleParts, colBandBorders, "colBandBorders", dflt)
    LOOM_JSON_KEY(TableStyleParts, regions, "regions", skip_empty)};
constexpr lj::RecordDesc json_record(const TableStyleParts*) { return lj::record("TableStyleParts", table_style_parts_json); }

inline constexpr lj::Field style_json[] = {LOOM_STYLE_HEAD_KEYS(Style, LOOM_JSON_KEY) LOOM_STYLE_CHANGE_KEYS(Style, LOOM_JSON_KEY)
    LOOM_STYLE_TAIL_KEYS(Style, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const Style*) { return lj::record("Style", style_json); }

// A member read over a record that already holds values (a default record's): the value given
// replaces the held one whole instead of being laid over it.
template <class T> struct Fresh {
  static bool read(lj::In& in, T& v) {
    v = T{};
    return lj::Codec<T>::read(in, v);
  }
  static void write(lj::Writer& w, const T& v) { lj::Codec<T>::write(w, v); }
};
#define DOC_JSON_FRESH(T, member, key, rule) \
  lj::field<&T::member, Fresh<std::remove_cvref_t<decltype(T::member)>>>(key, lj::rule),

inline constexpr lj::Field style_sheet_json[] = {
    LOOM_STYLE_SHEET_KEYS(StyleSheet, LOOM_JSON_KEY, DOC_JSON_FRESH)};
// Keys a style sheet leaves out take the built-in sheet's values.
constexpr lj::RecordDesc json_record(const StyleSheet*) {
  return lj::record("StyleSheet", style_sheet_json, &lj::default_record<StyleSheet, &StyleSheet::builtin>);
}

inline constexpr lj::Field level_json[] = {LOOM_LEVEL_KEYS(Level, LOOM_JSON_KEY, LOOM_JSON_KEY)};
// What a level that leaves keys out takes for them (a fresh level in memory starts from zero).
inline Level level_json_default() {
  Level l;
  l.text = "%1.";
  l.indent = 36;
  l.hanging = 18;
  return l;
}
constexpr lj::RecordDesc json_record(const Level*) {
  return lj::record("Level", level_json, &lj::default_record<Level, &level_json_default>);
}

inline constexpr lj::Field abstract_num_json[] = {
    LOOM_ABSTRACT_NUM_KEYS(AbstractNum, LOOM_JSON_KEY, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const AbstractNum*) { return lj::record("AbstractNum", abstract_num_json); }
inline constexpr lj::Field num_json[] = {
    LOOM_JSON_KEY(Num, id, "id", dflt) LOOM_JSON_KEY(Num, abstractId, "abstractId", dflt)
    LOOM_JSON_KEY(Num, startOverrides, "startOverrides", dflt) LOOM_JSON_KEY(Num, levelOverrides, "levelOverrides", skip_empty)};
constexpr lj::RecordDesc json_record(const Num*) { return lj::record("Num", num_json); }
inline constexpr lj::Field numbering_json[] = {LOOM_NUMBERING_KEYS(Numbering, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const Numbering*) { return lj::record("Numbering", numbering_json); }

inline constexpr lj::Field comment_json[] = {
    LOOM_COMMENT_KEYS(Comment, LOOM_JSON_KEY, LOOM_JSON_NO_KEY, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const Comment*) { return lj::record("Comment", comment_json); }

inline constexpr lj::Field revision_json[] = {
    LOOM_JSON_KEY(Revision, kind, "kind", dflt) LOOM_JSON_KEY(Revision, author, "author", dflt)
    LOOM_JSON_KEY(Revision, date, "date", dflt) LOOM_JSON_KEY(Revision, move_name, "move_name", opt)
    LOOM_JSON_KEY(Revision, date_utc, "date_utc", opt)};
constexpr lj::RecordDesc json_record(const Revision*) { return lj::record("Revision", revision_json); }

inline constexpr lj::Field math_props_json[] = {
    LOOM_JSON_KEY(MathProps, brkBin, "brkBin", dflt) LOOM_JSON_KEY(MathProps, brkBinSub, "brkBinSub", dflt)
    LOOM_JSON_KEY(MathProps, wrapIndent, "wrapIndent", dflt) LOOM_JSON_KEY(MathProps, wrapRight, "wrapRight", dflt)};
constexpr lj::RecordDesc json_record(const MathProps*) { return lj::record("MathProps", math_props_json); }

inline constexpr lj::Field page_picture_json[] = {LOOM_PAGE_PICTURE_KEYS(PagePicture, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const PagePicture*) { return lj::record("PagePicture", page_picture_json); }

inline constexpr lj::Field watermark_json[] = {LOOM_WATERMARK_KEYS(Watermark, LOOM_JSON_KEY, DOC_JSON_RGB)};
constexpr lj::RecordDesc json_record(const Watermark*) { return lj::record("Watermark", watermark_json); }

// `fit` may be left out of the object, but the array form needs both elements.
inline constexpr lj::Field zoom_json[] = {LOOM_JSON_KEY(Zoom, percent, "percent", req)
                                          lj::field<&Zoom::fit>("fit", lj::Rule{lj::Absent::optional, lj::Omit::never})};
constexpr lj::RecordDesc json_record(const Zoom*) { return lj::record("Zoom", zoom_json); }

inline constexpr lj::Field odf_layout_json[] = {LOOM_JSON_KEY(OdfLayout, tabsFromIndent, "tabsFromIndent", dflt)};
constexpr lj::RecordDesc json_record(const OdfLayout*) { return lj::record("OdfLayout", odf_layout_json); }

// Unset optionals of the page background are written as null; the switches that are rarely set,
// the lists that are usually empty and the note properties without a value are left out.
#define DOC_JSON_RGB_LIST(T, member, key, rule) lj::field<&T::member, RgbListCodec>(key, lj::rule),
inline constexpr lj::Field settings_json[] = {LOOM_SETTINGS_KEYS(Settings, LOOM_JSON_KEY, LOOM_JSON_NO_KEY, LOOM_JSON_KEY,
                                                                 DOC_JSON_OPT_RGB, DOC_JSON_RGB_LIST, LOOM_JSON_KEY,
                                                                 LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const Settings*) {
  return lj::record("Settings", settings_json, &lj::default_record<Settings, &Settings::new_default>);
}

inline constexpr lj::Field core_props_json[] = {LOOM_CORE_PROPS_KEYS(CoreProps, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const CoreProps*) { return lj::record("CoreProps", core_props_json); }

inline constexpr lj::Field source_json[] = {LOOM_SOURCE_KEYS(Source, LOOM_JSON_KEY)};
#undef PENLOOM_SOURCE_KEY
constexpr lj::RecordDesc json_record(const Source*) { return lj::record("Source", source_json); }

inline constexpr lj::Field custom_prop_json[] = {
    LOOM_CUSTOM_PROP_KEYS(CustomProp, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const CustomProp*) { return lj::record("CustomProp", custom_prop_json); }

inline constexpr lj::Field note_separators_json[] = {
    LOOM_NOTE_SEPARATORS_KEYS(NoteSeparators, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const NoteSeparators*) { return lj::record("NoteSeparators", note_separators_json); }

inline constexpr lj::Field building_block_json[] = {
    LOOM_BUILDING_BLOCK_KEYS(BuildingBlock, LOOM_JSON_KEY, LOOM_JSON_KEY)};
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
    LOOM_TEXT_BODY_KEYS(TextBody, LOOM_JSON_KEY, DOC_JSON_OPT_RGB)};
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
