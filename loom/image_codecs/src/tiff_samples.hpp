// TIFF pages read sample by sample (16-bit, 32/64-bit integers, floats, CMYK, Lab, YCbCr), in place of
// libtiff's 8-bit RGBA reader, for the pages that reader would narrow.
#pragma once
#include <optional>

#include <tiffio.h>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

// Decodes the current directory of `tif` keeping its samples, or answers nothing when the page is
// one for the RGBA reader (YCbCr with subsampled chroma, packed bits, layouts with extra samples first).
std::optional<CodecResult<ImageBuffer>> tiff_decode_samples(TIFF* tif, const DecodeLimits& limits);

// Re-encodes a* and b* of Lab pixels between the file's storage and the buffer's (unsigned,
// centred on 128 or 32896).
void tiff_lab_convert_ab(std::span<uint8_t> pixels, unsigned channels, SampleType type, bool cielab, bool to_file);

}  // namespace loom::image_codecs
