#pragma once
// OpenEXR reading through OpenEXRCore, loaded on first use: header checks and a memory budget
// over all parts before any pixel, the part and channels that make the best picture, and the
// decode of that scan-line part onto its display window. Deep and tiled parts are refused.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct ExrArrangement {
  ColorModel model = ColorModel::Gray;
  std::vector<std::size_t> indices;  // channel positions filling the model, in its order
};

// Preview attributes that promise more pixels than they hold.
CodecResult<void> exr_check_previews(std::span<const uint8_t> bytes);
std::optional<ExrArrangement> exr_choose_channels(const std::vector<std::string>& names);
std::size_t exr_choose_part(const std::vector<std::vector<std::string>>& parts);
CodecResult<std::pair<uint32_t, uint32_t>> exr_probe_dimensions(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<ImageBuffer> exr_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);

}  // namespace loom::image_codecs
