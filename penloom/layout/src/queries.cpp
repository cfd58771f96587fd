// Queries on a laid-out paragraph: caret x of an offset, offset at an x, caret stops, range
// spans and joined item widths. All are total: indices past the end give a neutral answer.

#include <algorithm>
#include <limits>

#include <penloom/layout/para_layout.hpp>

namespace penloom::layout {

namespace {
bool is_break_item(const LayoutItem& it) {
  return it.kind == LayoutItemKind::lineBreak || it.kind == LayoutItemKind::pageBreak ||
         it.kind == LayoutItemKind::columnBreak;
}
}  // namespace

bool ParaLayout::is_continuation(uint64_t offset) const {
  return !continuation_offsets.empty() &&
         std::binary_search(continuation_offsets.begin(), continuation_offsets.end(), offset);
}

std::optional<float> ParaLayout::caret_x_on_line(uint64_t line, uint64_t offset) const {
  if (line >= lines.size()) return std::nullopt;
  if (is_continuation(offset)) {
    auto it = std::lower_bound(items.begin(), items.end(), offset,
                               [](const LayoutItem& i, uint64_t v) { return i.start < v; });
    size_t k = size_t(it - items.begin());
    uint64_t found = 0;
    while (k-- > 0)
      if (!is_continuation(items[k].start)) {
        found = items[k].start;
        break;
      }
    offset = found;
  }
  uint64_t cursor = lines[line].first_item;
  return line_scan(lines[line], offset, cursor);
}

std::optional<float> ParaLayout::line_scan(const ParaLine& line, uint64_t offset, uint64_t& cursor) const {
  if (!line.visual.empty()) {
    for (uint64_t i = cursor; i < line.end_item; ++i) {
      if (i >= items.size()) continue;
      const auto& it = items[i];
      if (!(offset < it.end || offset <= it.start)) continue;
      cursor = i;
      uint64_t k = i - line.first_item;
      if (k >= line.visual.size()) return std::nullopt;
      const auto& e = line.visual[k];
      if (k == 0 || offset > it.start) return e.x + (e.rtl & 1 ? e.width : 0);
      const auto& prev = line.visual[k - 1];
      if (prev.rtl > e.rtl) return prev.x;
      return e.x + (e.rtl & 1 ? e.width : 0);
    }
    cursor = line.end_item;
    float t = line.hyphen ? line.hyphen->advance : 0;
    const auto& last = line.visual.back();
    return (last.rtl & 1) ? last.x - t : last.x + last.width + t;
  }
  for (uint64_t i = cursor; i < line.end_item; ++i) {
    if (i >= items.size()) return std::nullopt;
    const auto& it = items[i];
    if (offset <= it.start || offset < it.end) {
      cursor = i;
      uint64_t k = i - line.first_item;
      if (k < line.item_xs.size()) return line.item_xs[k];
      return std::nullopt;
    }
  }
  cursor = line.end_item;
  if (line.item_xs.empty()) return std::nullopt;
  return line.item_xs.back();
}

std::vector<uint64_t> ParaLayout::caret_stops(uint64_t line_index) const {
  std::vector<uint64_t> out;
  if (line_index >= lines.size()) return out;
  const auto& line = lines[line_index];
  for (uint64_t i = line.first_item; i < line.end_item && i < items.size(); ++i)
    if (!is_continuation(items[i].start)) out.push_back(items[i].start);
  bool last_line = line_index + 1 == lines.size();
  bool end_kind = line.end_kind != LineEnd::wrapped;
  if (line.end_item <= line.first_item) {
    out.push_back(line.end_offset);
  } else if (uint64_t k = line.end_item - 1; k >= items.size()) {
    if (end_kind || last_line) out.push_back(line.end_offset);
  } else if (end_kind) {
    if (!is_break_item(items[k])) out.push_back(line.end_offset);
  } else if (last_line && !is_break_item(items[k])) {
    out.push_back(line.end_offset);
  }
  return out;
}

uint64_t ParaLayout::offset_at_x(uint64_t line_index, float x) const {
  if (line_index >= lines.size()) return end_offset;
  const auto& line = lines[line_index];
  uint64_t answer = line.start_offset;
  float best = std::numeric_limits<float>::max();
  if (!line.visual.empty()) {
    uint64_t cursor = line.first_item, prev = 0;
    bool have_prev = false;
    for (uint64_t stop : caret_stops(line_index)) {
      if (have_prev && stop < prev) cursor = line.first_item;
      prev = stop;
      have_prev = true;
      auto sx = line_scan(line, stop, cursor);
      if (!sx) continue;
      float d = std::abs(*sx - x);
      if (d < best) {
        best = d;
        answer = stop;
      }
    }
    return answer;
  }
  bool last_line = line_index + 1 == lines.size();
  for (uint64_t p = line.first_item; p <= line.end_item; ++p) {
    if (p - line.first_item >= line.item_xs.size()) break;
    uint64_t off = (p < line.end_item && p < items.size()) ? items[p].start : line.end_offset;
    if (is_continuation(off) && p < line.end_item) continue;
    if (p == line.end_item && line.end_item > line.first_item) {
      uint64_t k = line.end_item - 1;
      if (k < items.size() && is_break_item(items[k])) continue;
      if (line.end_kind == LineEnd::wrapped && !last_line) continue;
    }
    float d = std::abs(line.item_xs[p - line.first_item] - x);
    if (d < best) {
      best = d;
      answer = off;
    }
  }
  return answer;
}

std::vector<std::pair<float, float>> ParaLayout::item_spans(uint64_t line_index, uint64_t a, uint64_t b) const {
  std::vector<std::pair<float, float>> out;
  if (line_index >= lines.size()) return out;
  const auto& line = lines[line_index];
  a = std::max<uint64_t>(a, line.first_item);
  b = std::min<uint64_t>(b, line.end_item);
  if (!line.visual.empty()) {
    for (uint64_t i = a; i < b; ++i) {
      uint64_t k = i - line.first_item;
      if (k < line.visual.size()) out.push_back({line.visual[k].x, line.visual[k].x + line.visual[k].width});
    }
    std::sort(out.begin(), out.end());
    std::vector<std::pair<float, float>> merged;
    for (const auto& s : out) {
      if (!merged.empty() && s.first <= merged.back().second + 0.01f) merged.back().second = std::max(merged.back().second, s.second);
      else merged.push_back(s);
    }
    return merged;
  }
  uint64_t ka = a - line.first_item;
  if (ka >= line.item_xs.size()) return out;
  uint64_t kb = b - line.first_item;
  float end = kb < line.item_xs.size() ? line.item_xs[kb] : line.item_xs.back();
  out.push_back({line.item_xs[ka], end});
  return out;
}

std::vector<std::pair<float, float>> ParaLayout::range_spans(uint64_t line_index, uint64_t start, uint64_t end) const {
  std::vector<std::pair<float, float>> out;
  if (line_index >= lines.size()) return out;
  const auto& line = lines[line_index];
  if (!line.visual.empty()) {
    uint64_t first = UINT64_MAX, last = 0;
    for (uint64_t i = line.first_item; i < line.end_item && i < items.size(); ++i)
      if (items[i].start < end && start < items[i].end) {
        first = std::min(first, i);
        last = i;
      }
    if (first == UINT64_MAX) return out;
    return item_spans(line_index, first, last + 1);
  }
  auto a = caret_x_on_line(line_index, start);
  auto b = caret_x_on_line(line_index, end);
  if (a && b) out.push_back({*a, *b});
  return out;
}

float ParaLayout::item_width_joined(uint64_t item) const {
  if (item >= items.size()) return 0;
  float w = items[item].width;
  if (is_continuation(items[item].start)) return w;
  for (uint64_t k = item + 1; k < items.size() && is_continuation(items[k].start); ++k) w += items[k].width;
  return w;
}

size_t ParaLayout::memory_bytes() const {
  size_t b = sizeof(ParaLayout);
  b += items.capacity() * sizeof(LayoutItem) + glyphs.capacity() * sizeof(GlyphRecord);
  b += fonts.capacity() * sizeof(ItemFont) + run_styles.capacity() * sizeof(run_styles[0]);
  b += continuation_offsets.capacity() * sizeof(uint64_t) + levels.capacity();
  b += lines.capacity() * sizeof(ParaLine);
  for (const auto& l : lines)
    b += l.item_xs.capacity() * sizeof(float) + l.visual.capacity() * sizeof(LineVisualEntry) +
         l.visual_order.capacity() * sizeof(uint32_t);
  b += hyphen_points.capacity() * sizeof(uint32_t) + rubies.capacity() * sizeof(RubyRecord);
  return b;
}

}  // namespace penloom::layout
