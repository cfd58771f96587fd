#pragma once
// TIFF and BigTIFF writing: one directory for the picture (extra planes interleaved after its
// channels, CIELab chroma stored signed), its metadata carried into tags, an optional chain of
// reduced-resolution levels, and LZW, Deflate or PackBits compression. A classic file is
// chosen when the estimated size fits 32-bit offsets, and retried once as BigTIFF when it
// turns out not to.

#include <cstdint>
#include <span>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct EncodeOptions;

CodecResult<std::vector<uint8_t>> tiff_encode(const ImageBuffer& image, SampleType type, ColorModel model,
                                              const EncodeOptions& options);
// BigTIFF from a size estimate of 4 GiB up, or when asked for.
bool tiff_choose_bigtiff(uint64_t estimate, bool force);
// The next pyramid level: half the size (rounded up), a 2 x 2 box filter weighting colour by
// alpha, the same layout, no extra planes, the ICC profile kept.
CodecResult<ImageBuffer> tiff_reduce_level(const ImageBuffer& image);
// a* and b* of Lab samples, from the unsigned offset form to TIFF's signed CIELab, in place.
void tiff_lab_chroma_to_signed(std::vector<uint8_t>& samples, unsigned channels, unsigned bits);

// Sample byte writers: append every sample in a fixed storage form.
void append_f32_as_u16_le(std::span<const float> samples, std::vector<uint8_t>& out);
void append_f32_le(std::span<const float> samples, std::vector<uint8_t>& out);
void append_u16_shifted_be(std::span<const uint16_t> samples, std::vector<uint8_t>& out);
void append_u16_be(std::span<const uint16_t> samples, std::vector<uint8_t>& out);

}  // namespace loom::image_codecs
