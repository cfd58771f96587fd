#pragma once
// Paragraphs into lines: the records of a laid-out paragraph.
//
// A `ParaLayout` is what the line builder makes of one paragraph at one width: its measured items
// in text order (one per grapheme cluster of text, one per tab, break or inline object), the
// glyphs the items draw, the font table the items point into, and the lines. It is built once,
// never changed afterwards and shared by reference (the paragraph cache of `LayoutContext` hands
// out the same record on every hit).
//
// Costs: an item is 56 bytes and a glyph 12; offsets are 32-bit because the builder measures at
// most `LayoutLimits::max_paragraph_bytes` of a paragraph (the rest is one ignored item), so every
// result equals what 64-bit offsets would give.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <loom/base/arc.hpp>
#include <penloom/doc/formats.hpp>
#include <penloom/fonts/font_face.hpp>
#include <penloom/layout/equation_box.hpp>

namespace penloom::layout {

// A run's character format with every value present, shared among the items of the run.
using EffectiveCharProps = doc::CharFormat;
// A paragraph's properties with every value present, as the builder adjusted them.
using ResolvedParaProps = doc::ParaFormat;

// Limits of one paragraph's layout. Text beyond `max_paragraph_bytes` is laid out as one
// ignored item (a warning is logged): a paragraph of 1 MB is about 150,000 words, far past any
// real document, and bounds the items (56 bytes each) and glyphs (12 bytes) of one paragraph to
// about 70 MB. A hostile font can turn one character into thousands of glyphs; once a paragraph
// holds `max_glyphs` glyphs, further text is measured from the face's own advances and draws
// nothing, so memory stays bounded whatever the font does.
struct LayoutLimits {
  uint32_t max_paragraph_bytes = 1u << 20;
  uint32_t max_glyphs = 2u << 20;
};

enum class LayoutItemKind : uint8_t { text, space, tab, lineBreak, pageBreak, columnBreak, object, ignored };

// One glyph of an item: x from the item's left edge, y up from the baseline, in points.
struct GlyphRecord {
  uint32_t glyph = 0;
  float x = 0;
  float y = 0;
};

// One entry of the paragraph's font table (a run style): the face glyphs are drawn with, the
// size they are drawn at, the line metrics the run claims and its baseline shift.
struct ItemFont {
  fonts::FaceRef face;
  float size = 11;     // drawing size (points) after super/subscript and small-capitals reduction
  bool bold = false;
  bool italic = false;
  bool synthetic_bold = false;
  bool synthetic_italic = false;
  float ascent = 0;    // points at the metric size (the run's size, reduced for super/subscript)
  float descent = 0;   // the same, positive below the baseline
  float baseline_shift = 0;  // points, positive raises the text
  bool lowered = false;      // the small-capitals part of a run
  uint32_t run_style = 0;    // the run's format in `ParaLayout::run_styles`
};

// A requested family that another face drew.
struct FontSubstitution {
  std::string requested;
  uint32_t face_id = 0;
};

// The faces that stood in for the five families documents most often name.
struct SubstituteFaces {
  std::array<std::optional<uint32_t>, 5> faces;  // Times New Roman, Arial, Courier New, Calibri, Cambria
  bool operator==(const SubstituteFaces&) const = default;
};

// One measured unit of a paragraph (`ParaItem` in the queries).
struct LayoutItem {
  LayoutItemKind kind = LayoutItemKind::text;
  uint8_t break_after = 0;
  uint8_t trailing_punct = 0;
  uint8_t decimal_mark = 0;
  uint32_t object_index = 0;
  uint32_t start = 0, end = 0;
  uint64_t flags = 0;          // font-substitution bits
  float width = 0;
  uint32_t font = 0;           // index into `ParaLayout::fonts`
  uint32_t glyph_start = 0, glyph_end = 0;
  float ascent = 0, descent = 0;
  float kern_adjust = 0;
  uint32_t substitute_faces = 0;  // 0 none, else index + 1 into `ParaLayout::substitute_faces`
};
using ParaItem = LayoutItem;

struct LineVisualEntry {
  float x = 0;
  float width = 0;
  uint8_t rtl = 0;
};

// The hyphen a line shows after its last item.
struct LineHyphen {
  uint32_t font = 0;
  uint32_t glyph = 0;
  float advance = 0;
};

// How a line ends.
enum class LineEnd : uint8_t { wrapped = 0, lineBreak = 1, pageBreak = 2, columnBreak = 3, paragraphEnd = 4 };

struct ParaLine {
  uint32_t first_item = 0, end_item = 0;
  uint32_t start_offset = 0, end_offset = 0;
  float top = 0, height = 0, baseline = 0, ascent = 0, descent = 0;
  float left = 0, right = 0;  // the segment the line was given
  // The x of each item boundary from the line's first item, then the right edge of its last item.
  std::vector<float> item_xs;
  // Per item, when the line holds right-to-left items: where the item stands in visual order.
  std::vector<LineVisualEntry> visual;
  std::optional<LineHyphen> hyphen;
  LineEnd end_kind = LineEnd::wrapped;
  // The items of the line in visual order (indices into the items), empty for all left to right.
  std::vector<uint32_t> visual_order;
};
using LineBox = ParaLine;

// A list label as the line builder places it.
struct ListLabel {
  std::string text;
  EffectiveCharProps props;
  bool bullet = false;           // the level's number format is a bullet
  std::optional<uint8_t> level;  // the paragraph's list level; none without resolved numbering
  doc::Align align = doc::Align::left;
  uint8_t suffix = 0;            // 0 tab, 1 space, 2 nothing
  std::optional<float> tab;      // the level's explicit tab position
  float indent = 0;              // the level's left indent
  float hanging = 0;             // the level's hanging indent
};

// A stretch of the label drawn with one font.
struct LabelRun {
  std::string text;
  uint32_t glyph_start = 0, glyph_end = 0;  // within the paragraph's glyphs
  uint32_t font = 0;
};

// The label after measuring: its glyphs are a range of the paragraph's glyphs, x from its left.
struct PlacedLabel {
  ListLabel label;
  std::string text;     // as drawn (a bullet no face draws becomes a plain one)
  std::vector<LabelRun> runs;
  float width = 0;
  float ascent = 0;
  float x = 0;          // left edge on the first line
  uint32_t font = 0;    // font record of the last label item
  uint64_t flags = 0;   // font-substitution bits of its items
  uint32_t substitute_faces = 0;
  uint32_t glyph_start = 0, glyph_end = 0;
};

struct RubyRecord {
  uint32_t base_first = 0, base_end = 0;   // items of the base text
  uint32_t glyph_start = 0, glyph_end = 0; // glyphs of the ruby text
  uint32_t font = 0;
  float ruby_width = 0;
  float base_width = 0;
  float raise = 0;     // baseline of the ruby text above the base baseline
  float x = 0;         // left of the ruby text relative to the base item's left edge
};

// An equation laid out inside the paragraph: its object and box.
struct InlineEquation {
  uint32_t object_index = 0;
  loom::Arc<MathBox> box;
};

// A display equation among the items, with the equation's justification.
struct DisplayEquation {
  uint32_t item = 0;
  uint8_t justification = 0;
};

struct DropCapInfo {
  bool present = false;
  uint32_t items = 0;
  uint8_t lines = 0;
  float reserved = 0;
};

struct ParaLayout {
  DropCapInfo drop_cap;
  ResolvedParaProps props;
  std::vector<FontSubstitution> font_substitutions;
  std::vector<SubstituteFaces> substitute_faces;
  std::vector<ItemFont> fonts;
  std::vector<loom::Arc<EffectiveCharProps>> run_styles;
  std::vector<GlyphRecord> glyphs;
  std::vector<LayoutItem> items;
  std::vector<ParaLine> lines;
  // Starts of items that do not begin on an extended grapheme cluster boundary.
  std::vector<uint64_t> continuation_offsets;
  std::vector<std::pair<uint64_t, uint32_t>> note_refs;
  std::vector<uint32_t> hyphen_points;
  std::vector<RubyRecord> rubies;
  std::vector<InlineEquation> equations;
  std::vector<uint32_t> check_boxes;  // object indices of form check boxes
  std::vector<DisplayEquation> display_equations;
  uint32_t equation_number_end = 0;  // the running equation number after this paragraph
  std::vector<std::pair<uint32_t, uint32_t>> hidden_ranges;
  std::vector<std::pair<uint32_t, float>> auto_space;  // item index, extra width
  std::vector<uint8_t> levels;  // bidi embedding level per byte; empty when all left to right
  std::optional<PlacedLabel> label;
  uint64_t text_len = 0;
  uint64_t end_offset = 0;
  float drop_cap_width = 0;
  bool page_dependent_fields = false;
  bool in_frame_group = false;
  float natural_height = 0;
  float first_line_height = 0;
  float max_line_width = 0;  // the widest line's content, for preferred widths

  // Queries on the built record (total: an index past the end gives a neutral answer).
  std::optional<float> caret_x_on_line(uint64_t line, uint64_t offset) const;
  std::optional<float> line_scan(const ParaLine& line, uint64_t offset, uint64_t& cursor) const;
  uint64_t offset_at_x(uint64_t line, float x) const;
  std::vector<uint64_t> caret_stops(uint64_t line) const;
  std::vector<std::pair<float, float>> range_spans(uint64_t line, uint64_t start, uint64_t end) const;
  std::vector<std::pair<float, float>> item_spans(uint64_t line, uint64_t a, uint64_t b) const;
  float item_width_joined(uint64_t item) const;
  bool is_continuation(uint64_t offset) const;
  // Bytes held by this record, for the memory figures.
  size_t memory_bytes() const;
};

using SharedParaLayout = loom::Arc<ParaLayout>;

}  // namespace penloom::layout
