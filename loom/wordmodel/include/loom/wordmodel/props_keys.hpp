#pragma once
// The members of the property records that both models hold, listed once, in JSON order, as
// rows `X(T, member, "key", rule)`. Each model expands the rows into its JSON table (with
// LOOM_JSON_KEY, or LOOM_JSON_NO_KEY for the keys it lacks) and into its overlays, so that a
// member added here reaches the reader, the writer and `apply` of both models at once.
//
// Every row stands under one column macro, which says what the models may treat differently:
//   BOTH         both models hold the member and overlay it plainly (a set member wins);
//   SHARED_ONLY  only the shared model holds it;
//   COLOR        an RGB colour, which each model writes through its own colour form;
//   GROUPED      (character rows) a member whose overlay goes with others, by each model's rule
//                (font names with their theme slots, links, text effects);
//   KEPT         (paragraph rows) a member the shared model's overlay never touches (change
//                records and the list item), which the product model's overlay takes.
// The shared model's character theme slots and link details are SHARED_ONLY and grouped too.
// This header includes nothing: it is only the rows.

#define LOOM_CHAR_PROPS_KEYS(T, BOTH, SHARED_ONLY, COLOR, GROUPED)                                   \
  BOTH(T, style, "style", opt) GROUPED(T, font, "font", opt)                                         \
  SHARED_ONLY(T, fontAsciiTheme, "fontAsciiTheme", opt) SHARED_ONLY(T, fontHansiTheme, "fontHansiTheme", opt) \
  BOTH(T, symFont, "symFont", opt) BOTH(T, size, "size", opt) BOTH(T, bold, "bold", opt)             \
  BOTH(T, italic, "italic", opt) BOTH(T, underline, "underline", opt)                                \
  COLOR(T, underlineColor, "underlineColor", opt) BOTH(T, strike, "strike", opt)                     \
  BOTH(T, doubleStrike, "doubleStrike", opt) BOTH(T, color, "color", opt)                            \
  BOTH(T, highlight, "highlight", opt) COLOR(T, shading, "shading", opt) BOTH(T, border, "border", opt) \
  BOTH(T, vertAlign, "vertAlign", opt) BOTH(T, caps, "caps", opt) BOTH(T, smallCaps, "smallCaps", opt) \
  BOTH(T, hidden, "hidden", opt) BOTH(T, webHidden, "webHidden", opt)                                \
  BOTH(T, snapToGrid, "snapToGrid", opt) BOTH(T, spacing, "spacing", opt) BOTH(T, scale, "scale", opt) \
  BOTH(T, position, "position", opt) BOTH(T, kern, "kern", opt) BOTH(T, emphasis, "emphasis", opt)   \
  BOTH(T, ligatures, "ligatures", opt) BOTH(T, outline, "outline", opt) BOTH(T, shadow, "shadow", opt) \
  BOTH(T, emboss, "emboss", opt) BOTH(T, engrave, "engrave", opt)                                    \
  GROUPED(T, textEffects, "textEffects", opt) BOTH(T, lang, "lang", opt)                             \
  BOTH(T, noProof, "noProof", opt) BOTH(T, rtl, "rtl", opt) BOTH(T, cs, "cs", opt)                   \
  GROUPED(T, fontCs, "fontCs", opt) GROUPED(T, fontEa, "fontEa", opt)                                \
  GROUPED(T, fontEaTheme, "fontEaTheme", opt) SHARED_ONLY(T, fontCsTheme, "fontCsTheme", opt)        \
  BOTH(T, sizeCs, "sizeCs", opt) BOTH(T, boldCs, "boldCs", opt) BOTH(T, italicCs, "italicCs", opt)   \
  BOTH(T, langBidi, "langBidi", opt) BOTH(T, langEa, "langEa", opt)                                  \
  BOTH(T, eastAsianLayout, "eastAsianLayout", opt) GROUPED(T, link, "link", opt)                     \
  SHARED_ONLY(T, linkTooltip, "linkTooltip", opt) SHARED_ONLY(T, linkHistory, "linkHistory", opt)    \
  BOTH(T, ins, "ins", opt) BOTH(T, del, "del", opt) BOTH(T, fmtChange, "fmtChange", opt)

#define LOOM_PARA_PROPS_KEYS(T, BOTH, SHARED_ONLY, COLOR, KEPT)                                      \
  BOTH(T, style, "style", opt) BOTH(T, align, "align", opt) SHARED_ONLY(T, kashida, "kashida", opt)  \
  BOTH(T, indentLeft, "indentLeft", opt) BOTH(T, indentRight, "indentRight", opt)                    \
  BOTH(T, indentFirst, "indentFirst", opt) BOTH(T, indentLeftChars, "indentLeftChars", opt)          \
  BOTH(T, indentRightChars, "indentRightChars", opt) BOTH(T, indentFirstChars, "indentFirstChars", opt) \
  BOTH(T, spaceBefore, "spaceBefore", opt) BOTH(T, spaceAfter, "spaceAfter", opt)                    \
  BOTH(T, spaceBeforeAuto, "spaceBeforeAuto", opt) BOTH(T, spaceAfterAuto, "spaceAfterAuto", opt)    \
  BOTH(T, lineSpacing, "lineSpacing", opt) BOTH(T, contextualSpacing, "contextualSpacing", opt)      \
  BOTH(T, mirrorIndents, "mirrorIndents", opt) BOTH(T, adjustRightIndent, "adjustRightIndent", opt)  \
  BOTH(T, keepNext, "keepNext", opt) BOTH(T, keepLines, "keepLines", opt)                            \
  BOTH(T, pageBreakBefore, "pageBreakBefore", opt) BOTH(T, widowControl, "widowControl", opt)        \
  BOTH(T, outlineLevel, "outlineLevel", opt) BOTH(T, numbering, "numbering", opt)                    \
  BOTH(T, tabs, "tabs", opt) COLOR(T, shading, "shading", opt) BOTH(T, borders, "borders", opt)      \
  BOTH(T, suppressHyphens, "suppressHyphens", opt) BOTH(T, suppressLineNumbers, "suppressLineNumbers", opt) \
  BOTH(T, bidi, "bidi", opt) BOTH(T, textDirection, "textDirection", opt)                            \
  BOTH(T, dropCap, "dropCap", opt) BOTH(T, dropCapMargin, "dropCapMargin", opt)                      \
  BOTH(T, dropCapDistance, "dropCapDistance", opt) BOTH(T, dropCapFont, "dropCapFont", opt)          \
  BOTH(T, frame, "frame", opt) BOTH(T, kinsoku, "kinsoku", opt) BOTH(T, wordWrap, "wordWrap", opt)   \
  BOTH(T, overflowPunct, "overflowPunct", opt) BOTH(T, topLinePunct, "topLinePunct", opt)            \
  BOTH(T, autoSpaceDE, "autoSpaceDE", opt) BOTH(T, autoSpaceDN, "autoSpaceDN", opt)                  \
  KEPT(T, numChange, "numChange", opt) KEPT(T, fmtChange, "fmtChange", opt)                          \
  BOTH(T, snapToGrid, "snapToGrid", opt) BOTH(T, textAlignment, "textAlignment", opt)                \
  KEPT(T, listItem, "listItem", opt)

// Row expanders of the overlays, for a function whose record being changed is `b` and whose
// record laid over it is `o` (fields are std::optional or a boxed `Owned`: both test as bool).
#define LOOM_PROPS_TAKE(T, member, key, rule) \
  if (o.member) b.member = o.member;
#define LOOM_PROPS_SKIP(T, member, key, rule)
