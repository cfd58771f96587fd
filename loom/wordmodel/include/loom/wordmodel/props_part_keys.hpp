#pragma once
// The members of the smaller records that both models hold inside their paragraph and character
// properties (tab stops, numbering references, text frames, borders, ligatures, East Asian
// layout, numbering changes) and the parts of text effects, listed once, in JSON order, as rows
// `X(T, member, "key", rule)` in the manner of props_keys.hpp.
//
// Columns:
//   BOTH   both models hold the member with the same key and rule;
//   COLOR  an RGB colour, which each model writes through its own colour form.
// This header includes nothing: it is only the rows.

#define LOOM_TAB_STOP_KEYS(T, BOTH) \
  BOTH(T, pos, "pos", req) BOTH(T, align, "align", dflt) BOTH(T, leader, "leader", dflt)

#define LOOM_NUM_REF_KEYS(T, BOTH) BOTH(T, num, "num", req) BOTH(T, level, "level", req)

#define LOOM_NUM_CHANGE_KEYS(T, BOTH) BOTH(T, rev, "rev", dflt) BOTH(T, original, "original", dflt)

#define LOOM_TEXT_FRAME_KEYS(T, BOTH)                                                                \
  BOTH(T, w, "w", dflt) BOTH(T, h, "h", dflt) BOTH(T, hExact, "hExact", dflt) BOTH(T, x, "x", dflt)  \
  BOTH(T, y, "y", dflt) BOTH(T, xAlign, "xAlign", dflt) BOTH(T, yAlign, "yAlign", dflt)              \
  BOTH(T, hAnchor, "hAnchor", dflt) BOTH(T, vAnchor, "vAnchor", dflt) BOTH(T, wrap, "wrap", dflt)    \
  BOTH(T, anchorLock, "anchorLock", opt) BOTH(T, hSpace, "hSpace", dflt) BOTH(T, vSpace, "vSpace", dflt)

#define LOOM_BORDER_KEYS(T, BOTH, COLOR)                                                             \
  BOTH(T, style, "style", dflt) BOTH(T, width, "width", dflt) COLOR(T, color, "color", dflt)         \
  BOTH(T, space, "space", dflt)

#define LOOM_BORDERS_KEYS(T, BOTH)                                                                   \
  BOTH(T, top, "top", dflt) BOTH(T, left, "left", dflt) BOTH(T, bottom, "bottom", dflt)              \
  BOTH(T, right, "right", dflt) BOTH(T, between, "between", dflt) BOTH(T, inside_v, "inside_v", dflt)

#define LOOM_LIGATURES_KEYS(T, BOTH)                                                                 \
  BOTH(T, standard, "standard", dflt) BOTH(T, contextual, "contextual", dflt)                        \
  BOTH(T, historical, "historical", dflt) BOTH(T, discretional, "discretional", dflt)

#define LOOM_EAST_ASIAN_LAYOUT_KEYS(T, BOTH)                                                         \
  BOTH(T, id, "id", opt) BOTH(T, combine, "combine", opt) BOTH(T, combineBrackets, "combineBrackets", opt) \
  BOTH(T, vert, "vert", opt) BOTH(T, vertCompress, "vertCompress", opt)

// ---- text effects
#define LOOM_GRAD_STOP_KEYS(T, BOTH, COLOR)                                                          \
  BOTH(T, pos, "pos", req) COLOR(T, color, "color", req) BOTH(T, transparency, "transparency", dflt)

#define LOOM_TEXT_FILL_SOLID_KEYS(T, BOTH, COLOR) \
  COLOR(T, color, "color", req) BOTH(T, transparency, "transparency", dflt)

#define LOOM_TEXT_FILL_GRADIENT_KEYS(T, BOTH) BOTH(T, stops, "stops", req) BOTH(T, angle, "angle", dflt)

#define LOOM_TEXT_OUTLINE_KEYS(T, BOTH, COLOR) \
  COLOR(T, color, "color", dflt) BOTH(T, width, "width", dflt) BOTH(T, transparency, "transparency", dflt)

#define LOOM_SHADOW_KEYS(T, BOTH, COLOR)                                                             \
  COLOR(T, color, "color", dflt) BOTH(T, transparency, "transparency", dflt) BOTH(T, blur, "blur", dflt) \
  BOTH(T, distance, "distance", dflt) BOTH(T, angle, "angle", dflt)                                  \
  BOTH(T, rotWithShape, "rotWithShape", dflt)

#define LOOM_GLOW_KEYS(T, BOTH, COLOR) \
  COLOR(T, color, "color", dflt) BOTH(T, size, "size", dflt) BOTH(T, transparency, "transparency", dflt)

#define LOOM_REFLECTION_KEYS(T, BOTH)                                                                \
  BOTH(T, transparency, "transparency", dflt) BOTH(T, size, "size", dflt)                            \
  BOTH(T, distance, "distance", dflt) BOTH(T, blur, "blur", dflt)

#define LOOM_TEXT_EFFECTS_KEYS(T, BOTH)                                                              \
  BOTH(T, fill, "fill", opt) BOTH(T, outline, "outline", opt) BOTH(T, shadow, "shadow", opt)         \
  BOTH(T, glow, "glow", opt) BOTH(T, reflection, "reflection", opt)
