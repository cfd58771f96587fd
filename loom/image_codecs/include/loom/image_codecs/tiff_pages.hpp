// The image directories of a TIFF or BigTIFF file, main chain and SubIFDs, read without
// decoding pixels.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct TiffPage {
  std::optional<std::size_t> parent;  // index of the page whose SubIFDs list this one
  uint64_t offset = 0;
  uint32_t width = 0, height = 0;
  uint16_t samples_per_pixel = 1, bits_per_sample = 1, sample_format = 1, compression = 1;
  std::optional<uint16_t> photometric;
  struct Pair {
    uint16_t kind = 0, value = 0;
    bool operator==(const Pair&) const = default;
  };
  std::optional<Pair> ink_set;     // kind 0 CMYK, 1 not CMYK, 2 anything else
  std::vector<Pair> extra_samples; // kind min(v, 3), value v
  bool tiled = false, planar = false;
  uint8_t subfile_kind = 0;  // 0 full image, 1 reduced resolution, 2 transparency mask
};

struct TiffPageList {
  std::vector<TiffPage> pages;  // pre-order: a directory, its SubIFD trees, then the next one
  bool big_tiff = false, little_endian = true;
  bool complete = true;  // false when a directory or SubIFD was skipped or cut
};

CodecResult<TiffPageList> tiff_parse_header(std::span<const uint8_t> bytes);

}  // namespace loom::image_codecs
