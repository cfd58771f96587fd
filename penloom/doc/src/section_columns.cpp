// The horizontal spans of a section's text columns.

#include <algorithm>

#include "penloom/doc/section_props.hpp"

namespace penloom::doc {

namespace {
// Word's limits: at most 45 columns, none narrower than 18 points.
constexpr uint32_t kMaxColumns = 45;
constexpr float kMinColumnWidth = 18;
}  // namespace

std::vector<std::pair<float, float>> SectionProps::column_spans() const {
  const uint32_t count = std::clamp<uint32_t>(columns.count, 1, kMaxColumns);
  const float usable = std::max(pageW - marginLeft - marginRight - gutter, kMinColumnWidth);
  std::vector<std::pair<float, float>> spans;
  if (!columns.widths.empty() && columns.widths.size() == count) {
    float x = 0;
    for (const auto& [w, after] : columns.widths) {
      spans.emplace_back(x, std::max(w, kMinColumnWidth));
      x += w + after;
    }
  } else {
    const float space = std::max(columns.space, 0.0f);
    const float n = static_cast<float>(count);
    const float width = std::max((usable - (n - 1) * space) / n, kMinColumnWidth);
    for (uint32_t i = 0; i < count; ++i) spans.emplace_back(static_cast<float>(i) * (width + space), width);
  }
  if (rtl)
    for (auto& [x, w] : spans) x = usable - x - w;
  return spans;
}

}  // namespace penloom::doc
