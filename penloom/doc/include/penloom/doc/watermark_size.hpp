#pragma once
// The size of a text watermark on a page: the stored size when it has one, else half the page
// width (or diagonal) with a height at which the text fills that width.

#include <array>

#include "penloom/doc/records.hpp"

namespace penloom::doc {

// Width and height of the watermark text in points, for a page of the given size in points.
std::array<float, 2> watermark_text_size(const Watermark& watermark, float page_width, float page_height);

}  // namespace penloom::doc
