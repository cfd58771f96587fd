#pragma once
// The members of the styles, style sheets, numbering, document settings, comments, properties,
// sources and page furniture that both models hold, listed once, in JSON order, as rows
// `X(T, member, "key", rule)` in the manner of props_keys.hpp.
//
// Columns:
//   BOTH          both models hold the member with the same key and rule;
//   SHARED_ONLY   only the shared model holds it;
//   PRODUCT_ONLY  only the product model holds it;
//   COLOR         an RGB colour (COLORS: a list of them), which each model writes through its own
//                 colour form;
//   NOTES         note properties, which each model leaves out by its own test of "unset";
//   OWN_RULE      both hold it, each reading and leaving it out by its own rule; the row's rule
//                 is the product model's;
//   FRESH         document defaults, which replace the held ones whole when given (each model
//                 has its own codec for that);
//   HELD_EMPTY    a text the shared model holds empty when absent (null read as absent) and the
//                 product model as an optional; the row's rule is the product model's;
//   NAME          a list name, which the shared model reads through its own codec;
//   RUN_PROPS     a numbering level's character properties, which the shared model holds as
//                 `runProps`.
// This header includes nothing: it is only the rows.

// A style: the models write the two change records at different places, so the rows come in
// three runs that each model puts in its own order.
#define LOOM_STYLE_HEAD_KEYS(T, BOTH)                                                                \
  BOTH(T, id, "id", dflt) BOTH(T, name, "name", dflt) BOTH(T, kind, "kind", dflt)                    \
  BOTH(T, basedOn, "basedOn", dflt) BOTH(T, next, "next", dflt) BOTH(T, linked, "linked", dflt)      \
  BOTH(T, para, "para", dflt) BOTH(T, chr, "chr", dflt) BOTH(T, priority, "priority", dflt)          \
  BOTH(T, quick, "quick", dflt) BOTH(T, hidden, "hidden", dflt) BOTH(T, builtin, "builtin", dflt)    \
  BOTH(T, locked, "locked", skip_false)
#define LOOM_STYLE_CHANGE_KEYS(T, BOTH) BOTH(T, paraChange, "paraChange", opt) BOTH(T, chrChange, "chrChange", opt)
#define LOOM_STYLE_TAIL_KEYS(T, BOTH) BOTH(T, default_, "default", skip_false) BOTH(T, table, "table", dflt)

#define LOOM_SETTINGS_KEYS(T, BOTH, SHARED_ONLY, PRODUCT_ONLY, COLOR, COLORS, NOTES, OWN_RULE)       \
  BOTH(T, trackChanges, "trackChanges", dflt) BOTH(T, trackMoves, "trackMoves", dflt)                \
  BOTH(T, defaultTab, "defaultTab", dflt) BOTH(T, evenOddHeaders, "evenOddHeaders", dflt)            \
  BOTH(T, mirrorMargins, "mirrorMargins", dflt) BOTH(T, gutterAtTop, "gutterAtTop", dflt)            \
  BOTH(T, autoHyphenation, "autoHyphenation", dflt) BOTH(T, hyphenationZone, "hyphenationZone", dflt) \
  BOTH(T, hyphenateCaps, "hyphenateCaps", dflt)                                                      \
  BOTH(T, consecutiveHyphenLimit, "consecutiveHyphenLimit", dflt) COLOR(T, pageColor, "pageColor", dflt) \
  BOTH(T, pagePicture, "pagePicture", dflt) BOTH(T, watermark, "watermark", dflt)                    \
  BOTH(T, majorFont, "majorFont", dflt) BOTH(T, minorFont, "minorFont", dflt)                        \
  SHARED_ONLY(T, themeEaScript, "themeEaScript", opt) COLORS(T, themeColors, "themeColors", dflt)    \
  BOTH(T, themeName, "themeName", dflt) BOTH(T, footnoteFormat, "footnoteFormat", dflt)              \
  BOTH(T, endnoteFormat, "endnoteFormat", dflt) NOTES(T, footnotePr, "footnotePr", skip_default)     \
  NOTES(T, endnotePr, "endnotePr", skip_default) BOTH(T, protection, "protection", dflt)             \
  BOTH(T, protectFormatting, "protectFormatting", skip_false)                                        \
  BOTH(T, protectHash, "protectHash", skip_empty) OWN_RULE(T, compatMode, "compatMode", dflt)        \
  BOTH(T, romanFonts, "romanFonts", skip_empty) PRODUCT_ONLY(T, modernFonts, "modernFonts", skip_empty) \
  PRODUCT_ONLY(T, fontAltNames, "fontAltNames", skip_empty)                                          \
  BOTH(T, sumParagraphSpacing, "sumParagraphSpacing", skip_false)                                    \
  BOTH(T, doNotExpandShiftReturn, "doNotExpandShiftReturn", skip_false)                              \
  BOTH(T, allowSpaceOfSameStyleInTable, "allowSpaceOfSameStyleInTable", dflt)                        \
  PRODUCT_ONLY(T, doNotSuppressIndentation, "doNotSuppressIndentation", skip_false)                  \
  BOTH(T, gridH, "gridH", dflt) BOTH(T, gridV, "gridV", dflt) BOTH(T, math, "math", opt)             \
  BOTH(T, bibStyle, "bibStyle", opt) BOTH(T, attachedTemplate, "attachedTemplate", opt)              \
  BOTH(T, linkStyles, "linkStyles", dflt) BOTH(T, zoom, "zoom", opt)                                 \
  BOTH(T, removePersonalInfo, "removePersonalInfo", skip_false)                                      \
  BOTH(T, removeDateTime, "removeDateTime", skip_false)                                              \
  BOTH(T, hideSpellingErrors, "hideSpellingErrors", skip_false)                                      \
  BOTH(T, hideGrammarErrors, "hideGrammarErrors", skip_false) BOTH(T, odf, "odf", opt)

#define LOOM_CORE_PROPS_KEYS(T, BOTH)                                                                \
  BOTH(T, title, "title", dflt) BOTH(T, subject, "subject", dflt) BOTH(T, creator, "creator", dflt)  \
  BOTH(T, keywords, "keywords", dflt) BOTH(T, description, "description", dflt)                      \
  BOTH(T, category, "category", dflt) BOTH(T, lastModifiedBy, "lastModifiedBy", dflt)                \
  BOTH(T, created, "created", dflt) BOTH(T, modified, "modified", dflt) BOTH(T, revision, "revision", dflt)

#define LOOM_STYLE_SHEET_KEYS(T, BOTH, FRESH)                                                        \
  FRESH(T, defaultChr, "defaultChr", dflt) FRESH(T, defaultPara, "defaultPara", dflt)                \
  BOTH(T, defaultParaPresent, "defaultParaPresent", dflt) BOTH(T, styles, "styles", dflt)            \
  BOTH(T, latentStyles, "latentStyles", opt)

#define LOOM_LEVEL_KEYS(T, BOTH, RUN_PROPS)                                                          \
  BOTH(T, start, "start", dflt) BOTH(T, format, "format", dflt) BOTH(T, text, "text", dflt)          \
  BOTH(T, align, "align", dflt) BOTH(T, indent, "indent", dflt) BOTH(T, hanging, "hanging", dflt)    \
  BOTH(T, suffix, "suffix", dflt) RUN_PROPS(T, chr, "chr", dflt) BOTH(T, restart, "restart", dflt)   \
  BOTH(T, restartAfter, "restartAfter", opt) BOTH(T, tab, "tab", opt) BOTH(T, legal, "legal", dflt)  \
  BOTH(T, style, "style", dflt)

#define LOOM_NUMBERING_KEYS(T, BOTH) BOTH(T, abstracts, "abstracts", dflt) BOTH(T, nums, "nums", dflt)

#define LOOM_COMMENT_KEYS(T, BOTH, SHARED_ONLY, HELD_EMPTY)                                          \
  BOTH(T, author, "author", dflt) BOTH(T, initials, "initials", dflt) BOTH(T, date, "date", dflt)    \
  BOTH(T, parent, "parent", dflt) BOTH(T, resolved, "resolved", dflt) BOTH(T, part, "part", dflt)    \
  HELD_EMPTY(T, durableId, "durableId", opt) HELD_EMPTY(T, dateUtc, "dateUtc", opt)                  \
  SHARED_ONLY(T, extensions, "extensions", opt)

#define LOOM_CUSTOM_PROP_KEYS(T, BOTH, HELD_EMPTY)                                                   \
  BOTH(T, name, "name", dflt) BOTH(T, kind, "kind", dflt) BOTH(T, value, "value", dflt)              \
  HELD_EMPTY(T, linkTarget, "linkTarget", opt) BOTH(T, odfUserField, "odfUserField", skip_false)

#define LOOM_SOURCE_KEYS(T, BOTH)                                                                    \
  BOTH(T, tag, "tag", dflt) BOTH(T, kind, "kind", dflt) BOTH(T, author, "author", dflt)              \
  BOTH(T, corporate, "corporate", dflt) BOTH(T, title, "title", dflt) BOTH(T, year, "year", dflt)    \
  BOTH(T, publisher, "publisher", dflt) BOTH(T, city, "city", dflt) BOTH(T, journal, "journal", dflt) \
  BOTH(T, volume, "volume", dflt) BOTH(T, pages, "pages", dflt) BOTH(T, url, "url", dflt)            \
  BOTH(T, editor, "editor", dflt) BOTH(T, edition, "edition", dflt) BOTH(T, issue, "issue", dflt)    \
  BOTH(T, month, "month", dflt) BOTH(T, day, "day", dflt) BOTH(T, accessed, "accessed", dflt)        \
  BOTH(T, doi, "doi", dflt)

#define LOOM_NOTE_SEPARATORS_KEYS(T, BOTH)                                                           \
  BOTH(T, separator, "separator", dflt) BOTH(T, continuationSeparator, "continuationSeparator", dflt) \
  BOTH(T, continuationNotice, "continuationNotice", dflt)

#define LOOM_PAGE_PICTURE_KEYS(T, BOTH) \
  BOTH(T, media, "media", dflt) BOTH(T, fill_type, "fill_type", dflt) BOTH(T, title, "title", dflt)

#define LOOM_WATERMARK_KEYS(T, BOTH, COLOR)                                                          \
  BOTH(T, text, "text", dflt) BOTH(T, font, "font", dflt) COLOR(T, color, "color", dflt)             \
  BOTH(T, diagonal, "diagonal", dflt) BOTH(T, semitransparent, "semitransparent", dflt)              \
  BOTH(T, size, "size", opt)

#define LOOM_ABSTRACT_NUM_KEYS(T, BOTH, PRODUCT_ONLY, NAME)                                          \
  BOTH(T, id, "id", dflt) NAME(T, name, "name", dflt) BOTH(T, levels, "levels", dflt)                \
  BOTH(T, nsid, "nsid", opt) BOTH(T, tmpl, "tmpl", opt) BOTH(T, multi_level_type, "multi_level_type", opt) \
  PRODUCT_ONLY(T, restart_after_section_break, "restart_after_section_break", skip_false)

// The shared model writes the empty texts and lists of a building block; the product leaves
// them out (OWN_RULE).
#define LOOM_BUILDING_BLOCK_KEYS(T, BOTH, OWN_RULE)                                                  \
  BOTH(T, name, "name", dflt) BOTH(T, gallery, "gallery", dflt) BOTH(T, category, "category", dflt)  \
  OWN_RULE(T, description, "description", skip_empty) OWN_RULE(T, guid, "guid", skip_empty)         \
  OWN_RULE(T, types, "types", skip_empty) OWN_RULE(T, behaviors, "behaviors", skip_empty)            \
  BOTH(T, blocks, "blocks", dflt)

#define LOOM_TEXT_BODY_KEYS(T, BOTH, COLOR)                                                          \
  BOTH(T, vert, "vert", dflt) BOTH(T, anchor, "anchor", dflt) BOTH(T, next, "next", dflt)            \
  BOTH(T, inset, "inset", dflt) BOTH(T, autoFit, "autoFit", dflt) COLOR(T, autoColor, "autoColor", opt)
