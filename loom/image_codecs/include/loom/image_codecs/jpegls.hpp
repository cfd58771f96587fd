#pragma once
// JPEG-LS (ITU-T T.87): reading of pictures coded one component per scan (lossless or
// near-lossless, with preset parameters), and lossless writing of 8 or 16-bit gray and RGB.

#include <cstdint>
#include <span>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

namespace jpegls {
struct Parameters;
}

// Preset coding parameters of an LSE segment; 0 stands for the default.
struct JpegLsPresets {
  uint16_t maxval = 0, t1 = 0, t2 = 0, t3 = 0, reset = 0;
};

CodecResult<jpegls::Parameters> jpeg_ls_coding_parameters(int bits_per_sample, int near, const JpegLsPresets& presets);
CodecResult<ImageBuffer> jpeg_ls_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<std::vector<uint8_t>> jpeg_ls_encode(const ImageBuffer& image, SampleType type, ColorModel model);

}  // namespace loom::image_codecs
