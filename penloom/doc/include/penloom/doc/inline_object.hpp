#pragma once
// Objects anchored in a paragraph's text, each by one U+FFFC character: the n-th U+FFFC of the
// text anchors the n-th object.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/base/owned.hpp"
#include "loom/math/tree.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "penloom/doc/anchor.hpp"
#include "penloom/doc/basics.hpp"
#include "penloom/doc/char_props.hpp"
#include "penloom/doc/content_control.hpp"
#include "penloom/doc/para_props.hpp"
#include "penloom/doc/shape_extras.hpp"
#include "penloom/doc/text_effects.hpp"

namespace penloom::doc {

using loom::Owned;

enum class ShapeKind : uint8_t {
  rectangle, roundedRectangle, ellipse, flowchartOr, triangle, rightTriangle, diamond, line, arrow, arrowLeft,
  arrowUp, arrowDown, star, heart, frame, textBox, freeform, straightConnector, elbowConnector, curvedConnector
};
LOOM_ENUM_NAMES(ShapeKind, "ShapeKind", "rectangle", "roundedRectangle", "ellipse", "flowchartOr", "triangle",
                "rightTriangle", "diamond", "line", "arrow", "arrowLeft", "arrowUp", "arrowDown", "star",
                "heart", "frame", "textBox", "freeform", "straightConnector", "elbowConnector",
                "curvedConnector");
enum class GraphicKind : uint8_t { chart, diagram, ink };
LOOM_ENUM_NAMES(GraphicKind, "GraphicKind", "chart", "diagram", "ink");
enum class NoteKind : uint8_t { footnote, endnote };
LOOM_ENUM_NAMES(NoteKind, "NoteKind", "footnote", "endnote");
enum class PositionalTabAlign : uint8_t { left, center, right };
LOOM_ENUM_NAMES(PositionalTabAlign, "PositionalTabAlign", "left", "center", "right");
enum class PositionalTabRelativeTo : uint8_t { margin, indent };
LOOM_ENUM_NAMES(PositionalTabRelativeTo, "PositionalTabRelativeTo", "margin", "indent");
enum class RubyAlign : uint8_t { center, distributeLetter, distributeSpace, left, right, rightVertical };
LOOM_ENUM_NAMES(RubyAlign, "RubyAlign", "center", "distributeLetter", "distributeSpace", "left", "right",
                "rightVertical");

// Picture adjustments in percent.
struct PicFx {
  int32_t bright = 0;
  int32_t contrast = 0;
  int32_t transparency = 0;
  bool any() const { return bright != 0 || contrast != 0 || transparency != 0; }
  friend bool operator==(const PicFx&, const PicFx&) = default;
};

// A chart, diagram or ink drawing: its kind, its drawing items and, where it came from a package,
// the chart, the diagram and the embedded source. The item, chart, diagram and embedded records
// are the shared model's own: both models give them the same JSON form.
struct Graphic {
  GraphicKind kind = GraphicKind::chart;
  std::vector<loom::wordmodel::GraphicItem> items;
  float w = 0, h = 0;
  Owned<loom::wordmodel::Embedded> source;
  Owned<loom::wordmodel::SmartArtSpec> smartArt;
  Owned<loom::wordmodel::ChartSpec> chart;
  friend bool operator==(const Graphic&, const Graphic&) = default;
};

struct InlineObject;

namespace object {
struct Image {
  std::string media;
  float w = 0, h = 0;
  std::string alt;
  Float float_;
  std::array<float, 4> crop{};  // fractions cut off at left, top, right, bottom
  PicFx fx;
  // An embedded object the picture shows (its bytes and how it was embedded).
  std::optional<loom::Arc<loom::wordmodel::Embedded>> ole;
  friend bool operator==(const Image& a, const Image& b) {
    const bool ole_eq = (!a.ole && !b.ole) || (a.ole && b.ole && **a.ole == **b.ole);
    return ole_eq && a.media == b.media && a.w == b.w && a.h == b.h && a.alt == b.alt && a.float_ == b.float_ &&
           a.crop == b.crop && a.fx == b.fx;
  }
};
struct Graphic {
  float w = 0, h = 0;
  std::string alt;
  Float float_;
  loom::Arc<doc::Graphic> graphic = loom::Arc<doc::Graphic>::make();
  friend bool operator==(const Graphic& a, const Graphic& b) {
    return a.w == b.w && a.h == b.h && a.alt == b.alt && a.float_ == b.float_ &&
           (ptr_eq(a.graphic, b.graphic) || *a.graphic == *b.graphic);
  }
};
struct Shape {
  ShapeKind kind = ShapeKind::rectangle;
  float w = 0, h = 0;
  std::optional<Fill> fill;
  std::optional<Rgb> stroke;
  float stroke_width = 0;
  Float float_;
  std::optional<uint32_t> story;  // text-box part
  Owned<loom::wordmodel::Freeform> freeform;
  std::optional<ShapeEffects> effects;
  ShapeExtra extra;  // rarer properties: line ends, connector glue, warp, dash...
  friend bool operator==(const Shape&, const Shape&) = default;
};
struct GroupChild;
struct Group {
  float w = 0, h = 0;
  Float float_;
  float ch_w = 0, ch_h = 0;
  std::vector<GroupChild> children;
  std::optional<CanvasStyle> canvas;
  friend bool operator==(const Group&, const Group&);
};
struct Field {
  std::string instr;
  std::string result;
  bool locked = false;
  bool dirty = false;
  bool code = false;
  std::string form;
  friend bool operator==(const Field&, const Field&) = default;
};
struct FieldStart {
  std::string instr;
  bool locked = false;
  bool dirty = false;
  friend bool operator==(const FieldStart&, const FieldStart&) = default;
};
struct FieldEnd {
  friend bool operator==(const FieldEnd&, const FieldEnd&) = default;
};
struct ControlStart {
  Owned<ContentControl> control{ContentControl{}};
  friend bool operator==(const ControlStart&, const ControlStart&) = default;
};
struct ControlEnd {
  friend bool operator==(const ControlEnd&, const ControlEnd&) = default;
};
struct NoteRef {
  NoteKind kind = NoteKind::footnote;
  uint32_t id = 0;  // the note's part
  std::string custom;
  friend bool operator==(const NoteRef&, const NoteRef&) = default;
};
struct BookmarkStart {
  std::string name;
  friend bool operator==(const BookmarkStart&, const BookmarkStart&) = default;
};
struct BookmarkEnd {
  std::string name;
  friend bool operator==(const BookmarkEnd&, const BookmarkEnd&) = default;
};
struct CommentStart {
  uint32_t id = 0;
  friend bool operator==(const CommentStart&, const CommentStart&) = default;
};
struct CommentEnd {
  uint32_t id = 0;
  friend bool operator==(const CommentEnd&, const CommentEnd&) = default;
};
struct PermStart {
  uint32_t id = 0;
  std::string group;
  std::string editor;
  friend bool operator==(const PermStart&, const PermStart&) = default;
};
struct PermEnd {
  uint32_t id = 0;
  friend bool operator==(const PermEnd&, const PermEnd&) = default;
};
struct Equation {
  std::string linear;
  bool display = false;
  loom::math::Math math;  // the equation's tree, when it was read as one
  friend bool operator==(const Equation&, const Equation&) = default;
};
struct Ruby {
  std::string base;
  std::string ruby;
  RubyAlign align = RubyAlign::center;
  float size = 0, raise = 0, base_size = 0;
  std::string lang;
  CharProps props;
  friend bool operator==(const Ruby&, const Ruby&) = default;
};
struct PositionalTab {
  PositionalTabAlign align = PositionalTabAlign::left;
  PositionalTabRelativeTo relative_to = PositionalTabRelativeTo::margin;
  TabLeader leader = TabLeader::none;
  friend bool operator==(const PositionalTab&, const PositionalTab&) = default;
};
struct Opaque {
  std::string format;
  std::string xml;
  std::string text;
  friend bool operator==(const Opaque&, const Opaque&) = default;
};
}  // namespace object

struct InlineObject {
  using Variant = std::variant<object::Image, object::Graphic, object::Shape, object::Group, object::Field,
                               object::FieldStart, object::FieldEnd, object::ControlStart, object::ControlEnd,
                               object::NoteRef, object::BookmarkStart, object::BookmarkEnd, object::CommentStart,
                               object::CommentEnd, object::PermStart, object::PermEnd, object::Equation,
                               object::Ruby, object::PositionalTab, object::Opaque>;
  Variant value;

  InlineObject() = default;
  template <class T>
    requires std::is_constructible_v<Variant, T&&> && (!std::is_same_v<std::decay_t<T>, InlineObject>)
  InlineObject(T&& v) : value(std::forward<T>(v)) {}

  template <class T> bool is() const { return std::holds_alternative<T>(value); }
  template <class T> const T* get() const { return std::get_if<T>(&value); }
  template <class T> T* get() { return std::get_if<T>(&value); }

  // The text this object stands for in the paragraph's display text.
  std::string display_text() const;
  // The text-box parts this object carries: a shape's story; a group's shapes', depth first.
  std::vector<uint32_t> story_ids() const;
  // The same references, for change.
  std::vector<std::optional<uint32_t>*> story_id_slots();

  friend bool operator==(const InlineObject&, const InlineObject&) = default;
};

namespace object {
struct GroupChild {
  float x = 0, y = 0;
  InlineObject obj;
  friend bool operator==(const GroupChild&, const GroupChild&) = default;
};
inline bool operator==(const Group& a, const Group& b) {
  return a.w == b.w && a.h == b.h && a.float_ == b.float_ && a.ch_w == b.ch_w && a.ch_h == b.ch_h &&
         a.children == b.children && a.canvas == b.canvas;
}
}  // namespace object

}  // namespace penloom::doc
