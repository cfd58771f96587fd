#include "penloom/doc/watermark_size.hpp"

#include <algorithm>
#include <cmath>

#include "loom/base/utf8.hpp"

namespace penloom::doc {

namespace {

// Stored sizes and page sides are limited to this many points.
constexpr float kMaxSide = 4000;
// Characters counted at most; longer texts are sized as if they had this many.
constexpr std::size_t kMaxCountedChars = 200;
// The average character width of the watermark font as a fraction of its size.
constexpr float kAverageWidth = 0.55f;

float page_side(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 72.0f, kMaxSide); }

}  // namespace

std::array<float, 2> watermark_text_size(const Watermark& watermark, float page_width, float page_height) {
  if (auto s = watermark.size; s && std::isfinite((*s)[0]) && std::isfinite((*s)[1]) && (*s)[0] > 0 && (*s)[1] > 0)
    return {std::min((*s)[0], kMaxSide), std::min((*s)[1], kMaxSide)};
  float length = page_side(page_width);
  if (watermark.diagonal) length = std::hypot(length, page_side(page_height));
  float width = std::clamp(length / 2, 36.0f, 2000.0f);
  std::size_t count = std::min(loom::utf8::count_chars(watermark.text), kMaxCountedChars);
  if (count == 0) count = 1;
  float height = std::clamp(width / (static_cast<float>(count) * kAverageWidth), 12.0f, 400.0f);
  return {width, height};
}

}  // namespace penloom::doc
