#pragma once
// The members of the content controls, their kinds and the small drawing records that both
// models hold, listed once, in JSON order, as rows `X(T, member, "key", rule)` in the manner of
// props_keys.hpp.
//
// Columns:
//   BOTH         both models hold the member with the same key and rule;
//   SHARED_ONLY  only the shared model holds it;
//   CHAR         one character, which each model reads through its own codec as a text of
//                exactly one character.
// This header includes nothing: it is only the rows.

// ---- content controls
#define LOOM_LIST_ITEM_KEYS(T, BOTH) BOTH(T, display, "display", dflt) BOTH(T, value, "value", dflt)

#define LOOM_CONTROL_WRAP_KEYS(T, BOTH) BOTH(T, open, "open", dflt) BOTH(T, close, "close", dflt)

#define LOOM_CONTENT_CONTROL_KEYS(T, BOTH, SHARED_ONLY)                                              \
  BOTH(T, id, "id", opt) BOTH(T, tag, "tag", dflt) BOTH(T, title, "title", dflt)                     \
  BOTH(T, lock, "lock", dflt) BOTH(T, placeholder, "placeholder", dflt)                              \
  BOTH(T, showingPlaceholder, "showingPlaceholder", dflt) BOTH(T, temporary, "temporary", dflt)      \
  BOTH(T, kind, "kind", dflt) SHARED_ONLY(T, radio, "radio", opt)                                    \
  BOTH(T, placeholderText, "placeholderText", dflt) BOTH(T, block, "block", dflt)                    \
  BOTH(T, rprXml, "rprXml", skip_empty) BOTH(T, runProps, "runProps", opt)                           \
  BOTH(T, extra, "extra", skip_empty) BOTH(T, endPrXml, "endPrXml", skip_empty)                      \
  BOTH(T, formSize, "formSize", opt) BOTH(T, formRaise, "formRaise", opt)                            \
  BOTH(T, formXml, "formXml", skip_empty)

// The kinds of control that carry data. A check box and a list name every key they need.
#define LOOM_CONTROL_TEXT_KEYS(T, BOTH) BOTH(T, multiLine, "multiLine", dflt)
#define LOOM_CONTROL_CHECK_BOX_KEYS(T, BOTH, CHAR)                                                   \
  BOTH(T, checked, "checked", req) CHAR(T, checkedChar, "checkedChar", req)                          \
  BOTH(T, checkedFont, "checkedFont", req) CHAR(T, uncheckedChar, "uncheckedChar", req)              \
  BOTH(T, uncheckedFont, "uncheckedFont", req)
#define LOOM_CONTROL_LIST_KEYS(T, BOTH) BOTH(T, items, "items", req) BOTH(T, lastValue, "lastValue", dflt)
#define LOOM_CONTROL_DATE_KEYS(T, BOTH)                                                              \
  BOTH(T, fullDate, "fullDate", dflt) BOTH(T, format, "format", dflt) BOTH(T, lid, "lid", dflt)      \
  BOTH(T, calendar, "calendar", dflt) BOTH(T, storeAs, "storeAs", dflt)
#define LOOM_CONTROL_GALLERY_KEYS(T, BOTH)                                                           \
  BOTH(T, list, "list", dflt) BOTH(T, gallery, "gallery", dflt) BOTH(T, category, "category", dflt)  \
  BOTH(T, unique, "unique", dflt)
#define LOOM_CONTROL_REPEATING_SECTION_KEYS(T, BOTH) \
  BOTH(T, title, "title", dflt) BOTH(T, noInsertDelete, "noInsertDelete", dflt)

// ---- drawings
#define LOOM_ALT_TEXT_KEYS(T, BOTH) \
  BOTH(T, text, "text", skip_empty) BOTH(T, title, "title", skip_empty) BOTH(T, decorative, "decorative", skip_false)
#define LOOM_WRAP_POLYGON_KEYS(T, BOTH) BOTH(T, edited, "edited", dflt) BOTH(T, points, "points", dflt)
#define LOOM_TEXT_WARP_KEYS(T, BOTH) BOTH(T, preset, "preset", req) BOTH(T, adj, "adj", skip_empty)
#define LOOM_ARROW_STYLE_KEYS(T, BOTH) \
  BOTH(T, kind, "kind", dflt) BOTH(T, width, "width", dflt) BOTH(T, length, "length", dflt)
#define LOOM_CONN_END_KEYS(T, BOTH) BOTH(T, id, "id", req) BOTH(T, site, "site", req)
#define LOOM_HORIZONTAL_RULE_KEYS(T, BOTH) \
  BOTH(T, pct, "pct", dflt) BOTH(T, align, "align", dflt) BOTH(T, standard, "standard", dflt)
