#pragma once
// The members of the table, row, cell and section records that both models hold, listed once,
// in JSON order, as rows `X(T, member, "key", rule)` in the manner of props_keys.hpp. What a
// model reads for an absent key (a table's default look, a grid's line pitch) stays with that
// model's table: only the keys are shared.
//
// Columns:
//   BOTH          both models hold the member with the same key and rule;
//   COLOR         an RGB colour, which each model writes through its own colour form;
//   PRODUCT_ONLY  only the product model holds it.
// This header includes nothing: it is only the rows.

// ---- tables, rows and cells
#define LOOM_TABLE_FLOAT_KEYS(T, BOTH)                                                               \
  BOTH(T, hRel, "hRel", dflt) BOTH(T, vRel, "vRel", dflt) BOTH(T, x, "x", dflt) BOTH(T, y, "y", dflt) \
  BOTH(T, hAlign, "hAlign", dflt) BOTH(T, vAlign, "vAlign", dflt) BOTH(T, dist, "dist", dflt)        \
  BOTH(T, overlap, "overlap", dflt)

#define LOOM_TABLE_LOOK_KEYS(T, BOTH)                                                                \
  BOTH(T, headerRow, "headerRow", dflt) BOTH(T, totalRow, "totalRow", dflt)                          \
  BOTH(T, bandedRows, "bandedRows", dflt) BOTH(T, firstColumn, "firstColumn", dflt)                  \
  BOTH(T, lastColumn, "lastColumn", dflt) BOTH(T, bandedColumns, "bandedColumns", dflt)

#define LOOM_TABLE_PROPS_KEYS(T, BOTH, COLOR)                                                        \
  BOTH(T, style, "style", dflt) BOTH(T, width, "width", dflt) BOTH(T, widthPct, "widthPct", dflt)    \
  BOTH(T, align, "align", dflt) BOTH(T, indent, "indent", dflt) BOTH(T, borders, "borders", dflt)    \
  BOTH(T, cellMargins, "cellMargins", dflt) BOTH(T, fixed, "fixed", dflt) BOTH(T, look, "look", dflt) \
  COLOR(T, shading, "shading", dflt) BOTH(T, caption, "caption", dflt)                               \
  BOTH(T, description, "description", opt) BOTH(T, float_, "float", opt)                             \
  BOTH(T, fmtChange, "fmtChange", opt) BOTH(T, bidiVisual, "bidiVisual", skip_false)                 \
  BOTH(T, spaceBefore, "spaceBefore", opt) BOTH(T, spaceAfter, "spaceAfter", opt)

#define LOOM_ROW_PROPS_KEYS(T, BOTH)                                                                 \
  BOTH(T, height, "height", dflt) BOTH(T, heightRule, "heightRule", dflt)                            \
  BOTH(T, header, "header", dflt) BOTH(T, cantSplit, "cantSplit", dflt)                              \
  BOTH(T, exceptions, "exceptions", opt) BOTH(T, gridBefore, "gridBefore", skip_zero)                \
  BOTH(T, wBefore, "wBefore", opt) BOTH(T, gridAfter, "gridAfter", skip_zero)                        \
  BOTH(T, wAfter, "wAfter", opt) BOTH(T, fmtChange, "fmtChange", opt)

#define LOOM_CELL_PICTURE_KEYS(T, BOTH)                                                              \
  BOTH(T, media, "media", dflt) BOTH(T, size, "size", dflt) BOTH(T, repeat, "repeat", dflt)          \
  BOTH(T, align, "align", dflt)

#define LOOM_CELL_PROPS_KEYS(T, BOTH, COLOR, PRODUCT_ONLY)                                           \
  BOTH(T, width, "width", dflt) BOTH(T, widthPct, "widthPct", opt) BOTH(T, span, "span", dflt)       \
  BOTH(T, vmerge, "vmerge", dflt) COLOR(T, shading, "shading", dflt) BOTH(T, borders, "borders", dflt) \
  BOTH(T, valign, "valign", opt) BOTH(T, margins, "margins", dflt)                                   \
  BOTH(T, partialMargins, "partialMargins", opt) BOTH(T, textDirection, "textDirection", dflt)       \
  BOTH(T, textDirectionSet, "textDirectionSet", skip_false) BOTH(T, noWrap, "noWrap", dflt)          \
  BOTH(T, hideMark, "hideMark", skip_false) BOTH(T, fmtChange, "fmtChange", opt)                     \
  PRODUCT_ONLY(T, mergeChange, "mergeChange", opt) BOTH(T, picture, "picture", opt)

// ---- sections
#define LOOM_COLUMNS_KEYS(T, BOTH)                                                                   \
  BOTH(T, count, "count", dflt) BOTH(T, space, "space", dflt) BOTH(T, separator, "separator", dflt)  \
  BOTH(T, widths, "widths", dflt)

#define LOOM_HEADER_SET_KEYS(T, BOTH) \
  BOTH(T, default_, "default", dflt) BOTH(T, first, "first", dflt) BOTH(T, even, "even", dflt)

#define LOOM_NOTE_PROPS_KEYS(T, BOTH)                                                                \
  BOTH(T, pos, "pos", opt) BOTH(T, numFmt, "numFmt", opt) BOTH(T, numStart, "numStart", opt)         \
  BOTH(T, numRestart, "numRestart", opt)

#define LOOM_LINE_NUMBERING_KEYS(T, BOTH)                                                            \
  BOTH(T, countBy, "countBy", dflt) BOTH(T, start, "start", dflt) BOTH(T, distance, "distance", dflt) \
  BOTH(T, restart, "restart", dflt)

#define LOOM_DOC_GRID_KEYS(T, BOTH) \
  BOTH(T, type, "type", dflt) BOTH(T, linePitch, "linePitch", dflt) BOTH(T, charSpace, "charSpace", dflt)

#define LOOM_SECTION_PROPS_KEYS(T, BOTH)                                                             \
  BOTH(T, start, "start", dflt) BOTH(T, pageW, "pageW", dflt) BOTH(T, pageH, "pageH", dflt)          \
  BOTH(T, landscape, "landscape", dflt) BOTH(T, marginTop, "marginTop", dflt)                        \
  BOTH(T, marginBottom, "marginBottom", dflt) BOTH(T, marginLeft, "marginLeft", dflt)                \
  BOTH(T, marginRight, "marginRight", dflt) BOTH(T, header, "header", dflt)                          \
  BOTH(T, footer, "footer", dflt) BOTH(T, headerGap, "headerGap", skip_zero)                         \
  BOTH(T, footerGap, "footerGap", skip_zero) BOTH(T, gutter, "gutter", dflt)                         \
  BOTH(T, columns, "columns", dflt) BOTH(T, headers, "headers", dflt) BOTH(T, footers, "footers", dflt) \
  BOTH(T, titlePage, "titlePage", dflt) BOTH(T, pageNumStart, "pageNumStart", dflt)                  \
  BOTH(T, pageNumFormat, "pageNumFormat", dflt) BOTH(T, chapterStyle, "chapterStyle", dflt)          \
  BOTH(T, chapterSep, "chapterSep", dflt) BOTH(T, pageNumSet, "pageNumSet", skip_false)              \
  BOTH(T, lineNumbers, "lineNumbers", dflt) BOTH(T, valign, "valign", dflt)                          \
  BOTH(T, formProt, "formProt", opt) BOTH(T, pageBorders, "pageBorders", dflt)                       \
  BOTH(T, rtl, "rtl", dflt) BOTH(T, textDirection, "textDirection", skip_default)                    \
  BOTH(T, textDirectionSet, "textDirectionSet", skip_false) BOTH(T, fmtChange, "fmtChange", opt)     \
  BOTH(T, docGrid, "docGrid", dflt) BOTH(T, footnotePr, "footnotePr", skip_default)                  \
  BOTH(T, endnotePr, "endnotePr", skip_default) BOTH(T, paperSrcFirst, "paperSrcFirst", dflt)        \
  BOTH(T, paperSrcOther, "paperSrcOther", dflt) BOTH(T, noEndnote, "noEndnote", dflt)                \
  BOTH(T, footnoteColumns, "footnoteColumns", dflt) BOTH(T, balanceColumns, "balanceColumns", opt)
