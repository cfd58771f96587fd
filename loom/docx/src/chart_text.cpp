// Chart text metrics and graphic item builders.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "loom/docx/chart_text.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

constexpr float kCharWidth = 0.55f;  // estimated glyph advance, in font sizes
constexpr float kLineHeight = 1.3f;  // in font sizes
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool utf8_lead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::size_t char_count(std::string_view s) { return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), utf8_lead)); }

// Byte length of the first `n` characters.
std::size_t prefix_bytes(std::string_view s, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (utf8_lead(s[i]) && seen++ == n) return i;
  return s.size();
}

}  // namespace

float estimate_text_width(std::string_view text, float font_size) {
  return static_cast<float>(char_count(text)) * font_size * kCharWidth;
}

float max_label_width(std::span<const std::string> texts, float font_size) {
  float widest = 0;
  for (const auto& t : texts) {
    const float w = estimate_text_width(t, font_size);
    if (!std::isnan(w)) widest = std::max(widest, w);
  }
  return widest;
}

std::string truncate_label_to_width(std::string_view text, float width, float font_size) {
  const float ratio = std::floor(width / (font_size * kCharWidth));
  std::size_t max = 0;
  if (std::isnan(ratio) || ratio <= 0) {
    max = 0;
  } else if (ratio >= static_cast<float>(std::numeric_limits<std::size_t>::max())) {
    max = std::numeric_limits<std::size_t>::max();
  } else {
    max = static_cast<std::size_t>(ratio);
  }
  if (char_count(text) <= max) return std::string(text);
  std::string out(text.substr(0, max > 1 ? prefix_bytes(text, max - 1) : 0));
  out += kEllipsis;
  return out;
}

void push_text_item(std::vector<wm::GraphicItem>& items, wm::Rect4 rect, std::string text, float size,
                    wm::ItemAlign align, bool bold, float angle) {
  wm::ItemText item;
  item.rect = rect;
  item.text = std::move(text);
  item.size = size;
  item.color = kChartLabelColor;
  item.bold = bold;
  item.align = align;
  item.angle = angle;
  items.emplace_back(std::move(item));
}

void push_centred_label(std::vector<wm::GraphicItem>& items, float x, float y, std::string text, float size) {
  const float w = estimate_text_width(text, size) + 4;
  push_text_item(items, {x - w / 2, y, w, kLineHeight * size}, std::move(text), size, wm::ItemAlign::Center, false, 0);
}

std::vector<wm::PathSeg> line_segments(float x1, float y1, float x2, float y2) {
  return {wm::PathMove{{x1, y1}}, wm::PathLine{{x2, y2}}};
}

void push_filled_path(std::vector<wm::GraphicItem>& items, std::vector<wm::PathSeg> segs, wm::Rgb color) {
  if (segs.empty()) return;
  wm::ItemPath path;
  path.segs = std::move(segs);
  path.fill = color;
  items.emplace_back(std::move(path));
}

void push_stroked_path(std::vector<wm::GraphicItem>& items, std::vector<wm::PathSeg> segs, wm::Rgb color,
                       float width) {
  if (segs.empty()) return;
  wm::ItemPath path;
  path.segs = std::move(segs);
  path.stroke = color;
  path.stroke_width = width;
  items.emplace_back(std::move(path));
}

}  // namespace loom::docx
