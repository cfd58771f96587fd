#pragma once
// The flow document: the light model that every text-flow converter shares (HTML, Markdown,
// RTF, LaTeX, OpenDocument text and plain text). A list of blocks (paragraphs and tables) with
// inline content, much flatter than the shared model: what a text format can say sits in plain
// fields, and what it cannot say is kept in optional boxes holding shared-model records, so that
// the writers that need them can use them while the others ignore them.
//
// Records are plain values with one owner. Copying one copies everything it owns except what it
// holds through reference-counted handles (shared texts, kept markup, picture bytes, embedded
// objects), which both copies share.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/base/owned.hpp"
#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/color.hpp"
#include "loom/wordmodel/content_control.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "loom/wordmodel/inline_object.hpp"
#include "loom/wordmodel/para_props.hpp"
#include "loom/wordmodel/section.hpp"

namespace loom::flow {

namespace wm = loom::wordmodel;

using SharedText = Arc<std::string>;
using SharedBytes = Arc<std::vector<uint8_t>>;
using Rgb = wm::Rgb;

struct FlowBlock;
struct FlowInline;
using FlowBlocks = std::vector<FlowBlock>;

// A tracked change: who and when. `known` is 1 when `revision` was found in the document's
// revision list (the texts then come from it), 0 otherwise.
struct FlowRevisionMark {
  std::string author, date;
  int32_t known = 0;
  uint32_t revision = 0;
  friend bool operator==(const FlowRevisionMark&, const FlowRevisionMark&) = default;
};

// Three states of a run flag: a format may say "bold off" as well as "bold on".
enum class FlowTri : uint8_t { Unset = 0, On = 1, Off = 2 };

struct FlowFormerStyle;

// Revision marks live in allocations of their own: most runs have none, and a run style is held
// by every text inline of a document.
struct FlowRunStyle {
  Owned<FlowRevisionMark> inserted, deleted;
  std::optional<float> size;
  std::optional<SharedText> link, font;
  Owned<FlowFormerStyle> former;
  Owned<wm::CharProps> char_props;
  std::optional<Rgb> color, background;
  FlowTri bold = FlowTri::Unset, italic = FlowTri::Unset, strike = FlowTri::Unset;
  bool underline = false, monospace = false, superscript = false, subscript = false;

  bool is_bold() const { return bold == FlowTri::On; }
  bool is_italic() const { return italic == FlowTri::On; }
  bool is_strike() const { return strike == FlowTri::On; }
};
// Field by field; shared texts by content, sizes as numbers (a NaN size equals nothing).
bool operator==(const FlowRunStyle& a, const FlowRunStyle& b);

struct FlowFormerStyle {
  FlowRevisionMark mark;
  FlowRunStyle style;
  friend bool operator==(const FlowFormerStyle&, const FlowFormerStyle&) = default;
};

// How a list level shows its label: the number format, the literal text around the number, and
// how many levels of the number it shows (or, for bullets, the bullet in `prefix`).
struct FlowListMarker {
  uint8_t format = 0;        // the shared model's number format code; 9 bullet, 10 none
  std::string prefix, suffix;  // at most 8 bytes each, no control characters, no "%"
  uint8_t display_levels = 1;  // 1-9
  uint8_t align = 255;         // the shared model's level alignment, 255 unset
  friend bool operator==(const FlowListMarker&, const FlowListMarker&) = default;
};

enum class FlowIndentState : uint8_t { Absent = 0, Present = 1, Withheld = 2 };

struct FlowListInfo {
  uint32_t start = 0;   // the level's first number (on import: the item's number)
  uint32_t num_id = 0;  // numbering instance; 0 when the list identity was not kept (anonymous)
  FlowIndentState indent_state = FlowIndentState::Absent;
  int16_t indent = 0;  // twentieths of a point, meaningful when present
  std::optional<int16_t> hanging;
  uint8_t suffix = 0;
  std::optional<FlowListMarker> marker;
  bool ordered = false;
  uint8_t level = 0;
  friend bool operator==(const FlowListInfo&, const FlowListInfo&) = default;
};

using FlowBorders = wm::Borders;

struct FlowKeptMarkup {
  SharedText markup = SharedText::make();
  uint64_t block_count = 0;
};
struct FlowKeptParts {
  std::vector<SharedText> texts;
  uint32_t number = 0;
};
struct FlowKeptListRef {
  std::vector<std::pair<std::string, uint64_t>> entries;
  std::optional<uint32_t> number;
};

enum class FlowParaKind : uint8_t { Normal = 0, Heading = 1, Title = 2, Quote = 3, Code = 4, Rule = 5 };

struct FlowParagraph;
struct FlowParaChange;

// What most paragraphs lack (list data, borders, sections, revision marks, kept markup) is held in
// allocations of its own, so that a document of plain paragraphs costs little more than its text.
struct FlowParagraph {
  std::vector<FlowInline> inlines;
  Owned<FlowListInfo> list;
  Owned<FlowBorders> borders;
  Owned<wm::SectionProps> section;
  Owned<FlowRevisionMark> mark_insert, mark_delete;
  Owned<FlowParaChange> prop_change;
  Owned<wm::ParaProps> kept_props;
  Owned<wm::CharProps> mark_props;
  std::optional<SharedText> kept_markup;
  Owned<FlowKeptParts> kept_parts;
  Owned<FlowKeptMarkup> kept_run;
  Owned<FlowKeptListRef> kept_list_ref;
  std::optional<float> space_before, space_after;
  std::optional<float> indent_left, indent_right, indent_first;
  std::optional<wm::LineSpacing> line_spacing;
  bool space_before_auto = false, space_after_auto = false;
  bool list_continuation = false;
  uint8_t list_continuation_level = 0;
  FlowParaKind kind = FlowParaKind::Normal;
  uint8_t heading_level = 0;
  bool rtl = false, page_break_before = false, keep_next = false;
  std::optional<uint8_t> align;
};

struct FlowParaChange {
  FlowRevisionMark mark;
  FlowParagraph former;
};

struct FlowComment {
  std::string author, initials, date;
  FlowBlocks blocks;
  uint32_t reply = 0;   // 1 for a reply
  uint32_t thread = 0;  // for a reply: the id of the thread's first comment
  bool resolved = false;
};

// An embedded OpenDocument object (formula, chart, OLE object) kept whole.
struct FlowOdfFile {
  std::string name;
  SharedBytes data = SharedBytes::make();
};
struct FlowOdfObject {
  std::string mime;
  std::vector<FlowOdfFile> files;
  std::optional<SharedBytes> replacement;
  bool ole = false;
};
using SharedOdfObject = Arc<FlowOdfObject>;

using FlowSize = std::array<float, 2>;  // width, height in points

struct FlowStroke {
  Rgb color;
  float width = 0;
  friend bool operator==(const FlowStroke&, const FlowStroke&) = default;
};
struct FlowFrameNames {
  std::string name;
  std::optional<std::string> next;
  friend bool operator==(const FlowFrameNames&, const FlowFrameNames&) = default;
};

// A shape's look, as far as the text-flow writers use it; `extra` carries the shared model's
// outline details (dash, arrows, connections, kept OpenDocument geometry) unchanged.
struct FlowShapeStyle {
  std::optional<wm::Fill> fill;
  std::optional<FlowStroke> stroke;
  std::optional<std::array<float, 4>> insets;  // left, top, right, bottom, points
  Owned<FlowFrameNames> frame_names;
  Owned<wm::ShapeExtra> extra;  // in an allocation of its own: it would make every inline as large
  bool auto_fit = false;
  uint8_t vert = 0;
};

struct FlowDrawingItem;

namespace inl {
struct Text {
  FlowRunStyle style;
  std::string text;
};
struct Image {
  std::string format;
  std::string alt;
  std::optional<std::string> link;
  SharedBytes media = SharedBytes::make();
  Owned<wm::Float> float_;
  std::optional<SharedOdfObject> embedded;
  std::array<float, 4> crop{};
  FlowSize size{};
};
struct BookmarkStart {
  std::string name;
};
struct BookmarkEnd {
  std::string name;
};
struct AltText {
  std::string text;
};
struct GraphicPicture {
  std::string alt;
  SharedBytes picture = SharedBytes::make();
  Owned<wm::Float> float_;
  std::optional<SharedOdfObject> embedded;
  FlowSize size{};
};
struct Control {
  Owned<wm::ContentControl> control;
  FlowRunStyle style;
  std::string text;
};
struct Equation {
  bool display = false;
  std::string text;
};
struct Ruby {
  FlowRunStyle style;
  std::string base, ruby;
};
struct Field {
  bool locked = false;
  FlowRunStyle style;
  std::string instr, result;
};
struct NoteRef {
  uint8_t note_kind = 0;  // 0 footnote, 1 endnote
  FlowRunStyle style;
  std::string custom;
  FlowBlocks blocks;
};
struct Comment {
  uint32_t id = 0;
  Owned<FlowComment> comment;
};
struct CommentEnd {
  uint32_t id = 0;
};
struct Shape {
  uint8_t geometry = 0;  // the shared model's shape kind
  FlowSize size{};
  Owned<wm::Float> float_;
  std::optional<Arc<wm::Freeform>> freeform;
  FlowShapeStyle style;
  std::optional<std::string> link;
  FlowBlocks blocks;  // text-box content
};
struct FieldStart {
  std::string instr;
};
struct FieldEnd {};
struct Drawing {
  FlowSize size{};
  Owned<wm::Float> float_;
  std::optional<std::string> link;
  std::vector<FlowDrawingItem> items;
};
}  // namespace inl

// The seventeen inline kinds, in their numbered order.
enum class FlowInlineKind : uint8_t {
  Text, Image, BookmarkStart, BookmarkEnd, AltText, GraphicPicture, Control, Equation, Ruby, Field, NoteRef,
  Comment, CommentEnd, Shape, FieldStart, FieldEnd, Drawing
};

struct FlowInline {
  using Value = std::variant<inl::Text, inl::Image, inl::BookmarkStart, inl::BookmarkEnd, inl::AltText,
                             inl::GraphicPicture, inl::Control, inl::Equation, inl::Ruby, inl::Field, inl::NoteRef,
                             inl::Comment, inl::CommentEnd, inl::Shape, inl::FieldStart, inl::FieldEnd, inl::Drawing>;
  Value value;

  FlowInline() = default;
  template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, FlowInline>>>
  FlowInline(T&& v) : value(std::forward<T>(v)) {}
  // Copied and destroyed out of line: inline, every file that holds a paragraph would compile
  // the copy and destruction of every kind of inline, and through them of nested blocks.
  FlowInline(const FlowInline&);
  FlowInline(FlowInline&&) noexcept;
  FlowInline& operator=(const FlowInline&);
  FlowInline& operator=(FlowInline&&) noexcept;
  ~FlowInline();

  FlowInlineKind kind() const { return static_cast<FlowInlineKind>(value.index()); }
  template <class T> T* get_if() { return std::get_if<T>(&value); }
  template <class T> const T* get_if() const { return std::get_if<T>(&value); }
};

struct FlowDrawingItem {
  std::optional<std::string> link;
  Owned<FlowInline> inline_;
  std::array<float, 2> offset{};
};

struct FlowRowHeight {
  float height = 0;
  uint8_t rule = 2;  // 0 at least, 1 exact, 2 none
};

struct FlowTableLayout {
  std::vector<FlowRowHeight> row_heights;
  std::vector<bool> row_cant_split;
  std::optional<float> width, width_pct, space_before, space_after;
  uint64_t header_rows = 0;
  bool fixed = false;
  std::optional<uint8_t> align;
};

struct FlowCellPicture {
  inl::Image image;
  std::string media_name;
  std::array<float, 2> size{};
  std::array<float, 2> align{};
  wm::PictureRepeat repeat = wm::PictureRepeat::None;
};

struct FlowCell {
  FlowBlocks blocks;
  std::optional<float> width;
  Owned<FlowBorders> borders;  // rare and large: in an allocation of its own
  Owned<FlowCellPicture> picture;
  std::optional<std::array<float, 4>> margins;  // top, left, bottom, right
  std::optional<Rgb> shading;
  uint32_t col_span = 1;
  uint32_t row_span = 1;
  bool merged_from_above = false;  // continues a vertical merge from the row above
  bool header = false;
  bool merge_start = false;
  bool span_filler = false;          // added by the row-span fill
  bool trust_continuations = false;  // read on a spanning cell by the row-span fill
  wm::TextFlowDirection text_direction = wm::TextFlowDirection::Horizontal;
  std::optional<wm::CellVAlign> valign;
};

struct FlowRow {
  std::vector<FlowCell> cells;
};

struct FlowTable {
  std::vector<FlowRow> rows;
  std::vector<float> column_widths;
  Owned<FlowTableLayout> layout;
  std::optional<SharedText> kept_markup;
  Owned<FlowKeptParts> kept_parts;
  bool borderless = false;
};

struct FlowBlock {
  std::variant<FlowParagraph, FlowTable> value;
  FlowBlock() = default;
  FlowBlock(FlowParagraph p) : value(std::move(p)) {}
  FlowBlock(FlowTable t) : value(std::move(t)) {}
  // Out of line for the same reason as FlowInline's.
  FlowBlock(const FlowBlock&);
  FlowBlock(FlowBlock&&) noexcept;
  FlowBlock& operator=(const FlowBlock&);
  FlowBlock& operator=(FlowBlock&&) noexcept;
  ~FlowBlock();
  FlowParagraph* para() { return std::get_if<FlowParagraph>(&value); }
  const FlowParagraph* para() const { return std::get_if<FlowParagraph>(&value); }
  FlowTable* table() { return std::get_if<FlowTable>(&value); }
  const FlowTable* table() const { return std::get_if<FlowTable>(&value); }
};

struct FlowDocument {
  FlowBlocks blocks;
  std::string title, author, subject, keywords, description, created;
};

// The eight switches of the conversion from the shared model, numbered 0-7.
struct FlowExportOptions {
  bool revisions = false;      // 0
  bool fields = false;         // 1
  bool notes = false;          // 2
  bool comments = false;       // 3
  bool drawings = false;       // 4
  bool run_fidelity = false;   // 5
  bool fidelity = false;       // 6
  bool list_identity = false;  // 7
  static FlowExportOptions all() { return {true, true, true, true, true, true, true, true}; }
};

struct FlowExportCache;

// Bytes of link texts kept during one conversion, and what the conversion remembers between
// paragraphs (the flow styles of the run formats it has met).
struct FlowTextBudget {
  static constexpr uint64_t kLimit = 67108864;
  uint64_t used = 0;
  std::shared_ptr<FlowExportCache> cache;
};

}  // namespace loom::flow
