#pragma once
// Font-free chart text metrics, the graphic item builders of chart drawing, and the legend
// layout. Every character is 0.55 of the font size wide and a line 1.3 of it high, so charts
// are measured while a document is read, without loading fonts.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/wordmodel/drawing.hpp"

namespace loom::docx {

// Text colour of chart labels.
inline constexpr wordmodel::Rgb kChartLabelColor{0x59, 0x59, 0x59};

// Characters (Unicode scalar values) x size x 0.55.
float estimate_text_width(std::string_view text, float font_size);
// The widest estimate of the list (0 when empty); estimates that are not numbers are ignored.
float max_label_width(std::span<const std::string> texts, float font_size);
// The text cut to the characters that fit `width`, ending in "…" when shortened.
std::string truncate_label_to_width(std::string_view text, float width, float font_size);

void push_text_item(std::vector<wordmodel::GraphicItem>& items, wordmodel::Rect4 rect, std::string text, float size,
                    wordmodel::ItemAlign align, bool bold, float angle);
// A label centred horizontally on x, its top at y.
void push_centred_label(std::vector<wordmodel::GraphicItem>& items, float x, float y, std::string text, float size);
std::vector<wordmodel::PathSeg> line_segments(float x1, float y1, float x2, float y2);
// Both append nothing for an empty segment list.
void push_filled_path(std::vector<wordmodel::GraphicItem>& items, std::vector<wordmodel::PathSeg> segs,
                      wordmodel::Rgb color);
void push_stroked_path(std::vector<wordmodel::GraphicItem>& items, std::vector<wordmodel::PathSeg> segs,
                       wordmodel::Rgb color, float width);

struct LegendEntry {
  std::string name;
  wordmodel::Rgb color;
  friend bool operator==(const LegendEntry&, const LegendEntry&) = default;
};
// Each entry's name shortened to 0.4 of the legend rectangle's width; colours unchanged.
std::vector<LegendEntry> legend_entry_labels(std::span<const LegendEntry> entries, wordmodel::Rect4 rect,
                                             float font_size);
// Appends a swatch and a name per shown entry at the `position` side of `rect`; returns the
// rectangle left for the plot (never narrower or lower than 1).
wordmodel::Rect4 layout_chart_legend(std::vector<wordmodel::GraphicItem>& items, std::span<const LegendEntry> entries,
                                     wordmodel::LegendPos position, wordmodel::Rect4 rect, float font_size);

}  // namespace loom::docx
