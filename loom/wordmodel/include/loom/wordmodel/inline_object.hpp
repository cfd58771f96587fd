#pragma once
// Inline objects: everything in a paragraph that is not plain text. Each occupies one U+FFFC
// character of the paragraph text; the n-th U+FFFC anchors the n-th object.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/base/owned.hpp"
#include "loom/math/tree.hpp"
#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/content_control.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "loom/wordmodel/enums.hpp"

namespace loom::wordmodel {

struct AltText {
  std::string text, title;
  bool decorative = false;
  bool is_empty() const { return text.empty() && title.empty() && !decorative; }
  friend bool operator==(const AltText&, const AltText&) = default;
};

// Placement of a drawing object.
struct Float {
  WrapKind wrap = WrapKind::Inline;
  WrapSide wrap_text = WrapSide::BothSides;
  AnchorBase h_rel = AnchorBase::Column, v_rel = AnchorBase::Paragraph;
  float x = 0, y = 0;
  std::optional<AnchorAlign> h_align, v_align;
  float dist = 0, dist_top = 0, dist_bottom = 0;
  std::array<float, 4> effect{};
  float rot = 0;
  bool flip_h = false, flip_v = false;
  Owned<WrapPolygon> wrap_polygon;
  AltText alt;
  bool hidden = false, outside_cell = false;
  uint32_t z = 0, page = 0;
  bool bare_turn = false;
  // How far an object turned by `rot` degrees reaches beyond its w x h frame (points), horizontally
  // and vertically; negative when the turned box is smaller. Near 90 and 270 degrees the frame
  // counts as lying on its side (h wide, w high), as the drawing formats store it.
  static std::array<float, 2> rotated_overhang(float rot, float w, float h);
  friend bool operator==(const Float&, const Float&) = default;
};

// The wrap side of a DrawingML ("bothSides") or VML ("both") name, trimmed and in any ASCII case.
std::optional<WrapSide> wrap_side_from_name(std::string_view name);

// Equations are the equation model's trees.
using loom::math::Math;
using loom::math::MNode;
using loom::math::MRun;
using MathJc = loom::math::Jc;

struct InlineObject;

struct ObjImage {
  std::string media;
  float w = 0, h = 0;
  std::string alt;
  Float float_;
  std::array<float, 4> crop{};
  PicFx fx;
  std::optional<Arc<Embedded>> ole;
  friend bool operator==(const ObjImage& a, const ObjImage& b) {
    bool ole_eq = (!a.ole && !b.ole) || (a.ole && b.ole && **a.ole == **b.ole);
    return ole_eq && a.media == b.media && a.w == b.w && a.h == b.h && a.alt == b.alt && a.float_ == b.float_ &&
           a.crop == b.crop && a.fx == b.fx;
  }
};
struct ObjGraphic {
  float w = 0, h = 0;
  std::string alt;
  Float float_;
  Owned<Graphic> graphic;
  friend bool operator==(const ObjGraphic&, const ObjGraphic&) = default;
};
struct ObjShape {
  ShapeKind kind = ShapeKind::Rectangle;
  float w = 0, h = 0;
  std::optional<Fill> fill;
  std::optional<Rgb> stroke;
  float stroke_width = 0;
  Float float_;
  std::optional<uint32_t> story;
  Owned<Freeform> freeform;
  ShapeEffects effects;
  ShapeExtra extra;
  friend bool operator==(const ObjShape&, const ObjShape&) = default;
};
struct GroupChild;
struct ObjGroup {
  float w = 0, h = 0;
  Float float_;
  float ch_w = 0, ch_h = 0;
  std::vector<GroupChild> children;
  std::optional<CanvasStyle> canvas;
  friend bool operator==(const ObjGroup&, const ObjGroup&);
};
struct ObjField {
  std::string instr, result;
  bool locked = false, dirty = false, code = false;
  std::string form;
  friend bool operator==(const ObjField&, const ObjField&) = default;
};
struct ObjFieldStart {
  std::string instr;
  bool locked = false, dirty = false;
  friend bool operator==(const ObjFieldStart&, const ObjFieldStart&) = default;
};
struct ObjFieldEnd { friend bool operator==(const ObjFieldEnd&, const ObjFieldEnd&) = default; };
struct ObjControlStart {
  Owned<ContentControl> control;
  friend bool operator==(const ObjControlStart&, const ObjControlStart&) = default;
};
struct ObjControlEnd { friend bool operator==(const ObjControlEnd&, const ObjControlEnd&) = default; };
struct ObjNoteRef {
  NoteKind kind = NoteKind::Footnote;
  uint32_t id = 0;
  std::string custom;
  friend bool operator==(const ObjNoteRef&, const ObjNoteRef&) = default;
};
struct ObjBookmarkStart { std::string name; friend bool operator==(const ObjBookmarkStart&, const ObjBookmarkStart&) = default; };
struct ObjBookmarkEnd { std::string name; friend bool operator==(const ObjBookmarkEnd&, const ObjBookmarkEnd&) = default; };
struct ObjCommentStart { uint32_t id = 0; friend bool operator==(const ObjCommentStart&, const ObjCommentStart&) = default; };
struct ObjCommentEnd { uint32_t id = 0; friend bool operator==(const ObjCommentEnd&, const ObjCommentEnd&) = default; };
struct ObjPermStart {
  uint32_t id = 0;
  std::string group, editor;
  friend bool operator==(const ObjPermStart&, const ObjPermStart&) = default;
};
struct ObjPermEnd { uint32_t id = 0; friend bool operator==(const ObjPermEnd&, const ObjPermEnd&) = default; };
struct ObjEquation {
  std::string linear;
  bool display = false;
  Math math;
  friend bool operator==(const ObjEquation&, const ObjEquation&) = default;
};
struct ObjRuby {
  std::string base, ruby;
  RubyAlign align = RubyAlign::Center;
  float size = 0, raise = 0, base_size = 0;
  std::string lang;
  Owned<CharProps> props;
  friend bool operator==(const ObjRuby&, const ObjRuby&) = default;
};
struct ObjPositionalTab {
  PosTabAlign align = PosTabAlign::Left;
  PosTabBase relative_to = PosTabBase::Margin;
  TabLeader leader = TabLeader::None;
  friend bool operator==(const ObjPositionalTab&, const ObjPositionalTab&) = default;
};
struct ObjOpaque {
  std::string format, xml, text;
  friend bool operator==(const ObjOpaque&, const ObjOpaque&) = default;
};

struct InlineObject {
  using Value = std::variant<ObjImage, ObjGraphic, ObjShape, ObjGroup, ObjField, ObjFieldStart, ObjFieldEnd,
                             ObjControlStart, ObjControlEnd, ObjNoteRef, ObjBookmarkStart, ObjBookmarkEnd,
                             ObjCommentStart, ObjCommentEnd, ObjPermStart, ObjPermEnd, ObjEquation, ObjRuby,
                             ObjPositionalTab, ObjOpaque>;
  Value value;

  InlineObject() = default;
  template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, InlineObject>>>
  InlineObject(T&& v) : value(std::forward<T>(v)) {}
  // Copied, destroyed and compared out of line: inline, every file holding a paragraph would
  // compile these for all twenty kinds of object.
  InlineObject(const InlineObject&);
  InlineObject(InlineObject&&) noexcept;
  InlineObject& operator=(const InlineObject&);
  InlineObject& operator=(InlineObject&&) noexcept;
  ~InlineObject();

  template <class T> T* get_if() { return std::get_if<T>(&value); }
  template <class T> const T* get_if() const { return std::get_if<T>(&value); }
  // The text the object stands for in plain text (field result, equation's linear form, ruby
  // base, a tab for a positional tab, kept text of opaque markup); empty for the rest.
  std::string_view text() const;
  // Sets the alternative text of a drawing object (at most 10000 characters kept); false for
  // kinds without one.
  bool set_alt_text(std::string_view text);
  // Text-box story references: a shape's `story`, and those of shapes in groups (groups at a
  // depth above 8 are not opened; `budget` counts the group children visited). `story_ids`
  // appends the ids present; `story_slots` every shape's member, present or not, for rewriting.
  void story_ids(uint32_t depth, uint32_t& budget, std::vector<uint32_t>& out) const;
  void story_slots(uint32_t depth, uint32_t& budget, std::vector<std::optional<uint32_t>*>& out);
  friend bool operator==(const InlineObject&, const InlineObject&);
};

inline constexpr std::array<std::string_view, 20> kInlineObjectTypes = {
    "image", "graphic", "shape", "group", "field", "fieldStart", "fieldEnd", "controlStart", "controlEnd", "noteRef",
    "bookmarkStart", "bookmarkEnd", "commentStart", "commentEnd", "permStart", "permEnd", "equation", "ruby",
    "positionalTab", "opaque"};

struct GroupChild {
  float x = 0, y = 0;
  InlineObject obj;
  std::optional<std::string> link;
  friend bool operator==(const GroupChild&, const GroupChild&) = default;
};

inline bool operator==(const ObjGroup& a, const ObjGroup& b) {
  return a.w == b.w && a.h == b.h && a.float_ == b.float_ && a.ch_w == b.ch_w && a.ch_h == b.ch_h &&
         a.children == b.children && a.canvas == b.canvas;
}

}  // namespace loom::wordmodel
