// Chart legend layout: swatches and series names at one side of the chart, the rest for the plot.
#include <algorithm>
#include <cmath>

#include "loom/docx/chart_text.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

constexpr float kLineHeight = 1.3f;    // row height, in font sizes
constexpr float kSwatch = 7;           // swatch side
constexpr float kTextGap = 4;          // between swatch and name
constexpr float kEntryLead = kSwatch + kTextGap;
constexpr float kEntryGap = 10;        // between entries of one row
constexpr float kPlotMargin = 6;       // between legend and plot
constexpr std::size_t kMaxRows = 3;
constexpr float kNameShare = 0.4f;     // of the rectangle's width, for one name

struct Placed {
  std::string name;
  wm::Rgb color;
  float t = 0;  // text width
};

void push_entry(std::vector<wm::GraphicItem>& items, const Placed& e, float sx, float row_top, float text_w, float g,
                float size) {
  wm::ItemShape swatch;
  swatch.rect = {sx, row_top + (g - kSwatch) / 2, kSwatch, kSwatch};
  swatch.kind = wm::ShapeKind::Rectangle;
  swatch.fill = e.color;
  swatch.stroke_width = 0;
  swatch.alpha = 1;
  items.emplace_back(std::move(swatch));
  push_text_item(items, {sx + kEntryLead, row_top, text_w, g}, e.name, size, wm::ItemAlign::Left, false, 0);
}

// Whole rows that fit in `limit`, clamped to [lo, hi]; NaN counts as lo.
std::size_t count_fitting(float value, std::size_t lo, std::size_t hi) {
  const float f = std::floor(value);
  if (!(f >= static_cast<float>(lo))) return lo;
  if (f >= static_cast<float>(hi)) return hi;
  return static_cast<std::size_t>(f);
}

wm::Rect4 layout_rows(std::vector<wm::GraphicItem>& items, const std::vector<Placed>& entries, bool top,
                      wm::Rect4 rect, float size, float g) {
  const auto [x, y, width, height] = rect;
  const std::size_t max_rows = count_fitting(0.5f * height / g, 1, kMaxRows);
  std::vector<std::vector<std::size_t>> rows;
  float row_width = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const float need = entries[i].t + kEntryLead;
    if (!rows.empty() && !rows.back().empty() && width >= row_width + kEntryGap + need) {
      rows.back().push_back(i);
      row_width += kEntryGap + need;
      continue;
    }
    if (rows.size() == max_rows) break;  // the rest are left out
    rows.push_back({i});
    row_width = need;
  }
  const float n = static_cast<float>(rows.size());
  const float first_top = top ? y : y + height - n * g;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const float row_top = first_top + static_cast<float>(k) * g;
    float total = kEntryGap * static_cast<float>(rows[k].size() - 1);
    for (std::size_t i : rows[k]) total += entries[i].t + kEntryLead;
    float sx = x + std::max((width - total) / 2, 0.0f);
    for (std::size_t i : rows[k]) {
      push_entry(items, entries[i], sx, row_top, entries[i].t + 2, g, size);
      sx += entries[i].t + kEntryLead + kEntryGap;
    }
  }
  const float legend_h = n * g + kPlotMargin;
  const float rest = std::max(height - legend_h, 1.0f);
  return top ? wm::Rect4{x, y + legend_h, width, rest} : wm::Rect4{x, y, width, rest};
}

wm::Rect4 layout_column(std::vector<wm::GraphicItem>& items, const std::vector<Placed>& entries, bool left,
                        wm::Rect4 rect, float size, float g) {
  const auto [x, y, width, height] = rect;
  const std::size_t shown = count_fitting(height / g, 0, entries.size());
  if (shown == 0) return rect;
  float widest = 0;
  for (std::size_t k = 0; k < shown; ++k) widest = std::max(widest, entries[k].t);
  const float legend_w = widest + kEntryLead;
  const float cx = left ? x : x + width - legend_w;
  const float first_top = y + std::max((height - static_cast<float>(shown) * g) / 2, 0.0f);
  for (std::size_t k = 0; k < shown; ++k)
    push_entry(items, entries[k], cx, first_top + static_cast<float>(k) * g, widest + 2, g, size);
  const float rest = std::max(width - (legend_w + kPlotMargin), 1.0f);
  return left ? wm::Rect4{x + legend_w + kPlotMargin, y, rest, height} : wm::Rect4{x, y, rest, height};
}

}  // namespace

std::vector<LegendEntry> legend_entry_labels(std::span<const LegendEntry> entries, wm::Rect4 rect, float font_size) {
  std::vector<LegendEntry> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back({truncate_label_to_width(e.name, kNameShare * rect[2], font_size), e.color});
  return out;
}

wm::Rect4 layout_chart_legend(std::vector<wm::GraphicItem>& items, std::span<const LegendEntry> entries,
                              wm::LegendPos position, wm::Rect4 rect, float font_size) {
  if (entries.empty()) return rect;
  const float g = kLineHeight * font_size;
  std::vector<Placed> placed;
  placed.reserve(entries.size());
  for (auto& e : legend_entry_labels(entries, rect, font_size)) {
    const float t = estimate_text_width(e.name, font_size);
    placed.push_back({std::move(e.name), e.color, t});
  }
  switch (position) {
    case wm::LegendPos::Top: return layout_rows(items, placed, true, rect, font_size, g);
    case wm::LegendPos::Bottom: return layout_rows(items, placed, false, rect, font_size, g);
    case wm::LegendPos::Left: return layout_column(items, placed, true, rect, font_size, g);
    case wm::LegendPos::Right: return layout_column(items, placed, false, rect, font_size, g);
  }
  return rect;
}

}  // namespace loom::docx
