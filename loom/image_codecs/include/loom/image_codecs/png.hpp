#pragma once
// PNG reading and writing. Reading goes through libpng with memory defences around it: the
// compressed size must be able to make the declared image, the pixel buffer grows with the rows
// actually delivered, text chunks are gathered from the raw bytes under a budget. Writing has
// its own striped path: large images are cut into stripes filtered and deflated on several
// threads and joined into one zlib stream, with bytes that do not depend on the thread count.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"
#include "loom/image_codecs/picture.hpp"

namespace loom::image_codecs {

struct PngHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t bit_depth = 0;
  uint8_t color_type = 0;
  bool transparency = false;  // a tRNS chunk before the first IDAT
};
// Reads the header and walks the chunks to the first IDAT without decompressing anything.
CodecResult<PngHeader> png_header_probe(std::span<const uint8_t> bytes);
// The image-data bytes the file declares (IDAT lengths, cut to what the file holds).
uint64_t png_idat_bytes(std::span<const uint8_t> bytes);

struct PngProbe {
  uint32_t width = 0;
  uint32_t height = 0;
  std::optional<std::vector<uint8_t>> exif;
};
CodecResult<PngProbe> png_probe_dimensions(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<ImageBuffer> png_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);

// The row filter of the writer: appends a filter-type byte and the row filtered with the type
// whose bytes, read as signed, have the smallest sum of magnitudes.
void png_filter_row(std::span<const uint8_t> row, std::span<const uint8_t> above, uint64_t bytes_per_pixel,
                    std::span<uint8_t> scratch, std::vector<uint8_t>& out);

struct CompressedStripe {
  std::vector<uint8_t> compressed;  // raw deflate, ending in a sync flush or the final block
  uint64_t filtered_length = 0;
  uint32_t adler32 = 0;
};
// Filters and deflates stripes of `rows_per_stripe` rows; with threads > 1 and two or more
// stripes, on min(threads, stripes) workers. Nothing when any stripe failed.
std::optional<std::vector<CompressedStripe>> png_compress_stripes(std::span<const uint8_t> pixels,
                                                                  uint64_t image_bytes,
                                                                  std::optional<std::span<const uint8_t>> row_above,
                                                                  uint64_t row_bytes, uint64_t bytes_per_pixel,
                                                                  uint64_t rows_per_stripe, int level, bool finish,
                                                                  unsigned threads);
uint32_t adler32_combine(uint32_t first, uint32_t second, uint64_t second_length);

// `threads` 0 means the machine's processor count (clamped to 1..32).
CodecResult<std::vector<uint8_t>> png_encode(const ImageBuffer& image, SampleType type, ColorModel model,
                                             const EncodeOptions& options, unsigned threads = 0);

}  // namespace loom::image_codecs
