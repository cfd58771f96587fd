#pragma once
// A little-endian TIFF 6.0 and BigTIFF writer into memory: image directories with their
// structural tags, typed and raw tag values, separate raw directories (Exif, GPS), and strips
// compressed with LZW, Deflate or PackBits, optionally after horizontal differencing. Classic
// files that outgrow 32-bit offsets fail with a size error, so the caller can retry as BigTIFF.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "loom/base/result.hpp"

namespace loom::image_codecs {

struct TiffEncodeError {
  enum class Kind : uint8_t { Size, Io };
  Kind kind = Kind::Io;
  std::string text;
  const std::string& message() const { return text; }
};
template <class T> using TiffEncodeResult = Result<T, TiffEncodeError>;

struct TiffRawEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint64_t count = 0;
  std::vector<uint8_t> value;  // little-endian, count * type size bytes
};

struct TiffSampleLayout {
  uint16_t photometric = 1;
  uint16_t samples = 1;
  uint16_t bits = 8;
  uint16_t format = 1;  // 1 unsigned integer, 3 IEEE float
};

enum : uint16_t { kTiffByte = 1, kTiffAscii = 2, kTiffShort = 3, kTiffLong = 4, kTiffRational = 5, kTiffUndefined = 7,
                  kTiffLong8 = 16 };

unsigned tiff_type_size(uint16_t type);

class TiffFileWriter {
 public:
  TiffFileWriter(bool big, std::vector<uint8_t> buffer);

  bool big() const { return big_; }
  // Starts an image directory: the structural tags and the default resolution 1/1, unit 1.
  void begin_image(uint32_t width, uint32_t height, const TiffSampleLayout& layout, uint16_t compression,
                   uint16_t predictor);
  // Sets (or replaces) a tag of the open directory.
  void set_tag(TiffRawEntry entry);
  void set_short(uint16_t tag, uint16_t v);
  void set_shorts(uint16_t tag, std::span<const uint16_t> v);
  void set_long(uint16_t tag, uint32_t v);
  void set_offset(uint16_t tag, uint64_t v);  // LONG in classic files, LONG8 in BigTIFF
  void set_rational(uint16_t tag, uint32_t numerator, uint32_t denominator);
  void set_ascii(uint16_t tag, std::string_view text);
  void set_bytes(uint16_t tag, uint16_t type, std::span<const uint8_t> bytes);
  // Writes a directory of raw entries (no next link) and returns its offset.
  TiffEncodeResult<uint64_t> write_raw_directory(std::span<const TiffRawEntry> entries);
  // Compresses the whole image's samples into strips and closes the directory.
  TiffEncodeResult<void> finish_image(std::span<const uint8_t> samples);
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  TiffEncodeResult<uint64_t> write_directory(const std::map<uint16_t, TiffRawEntry>& entries, bool link);
  void align(unsigned n);

  std::vector<uint8_t> out_;
  std::map<uint16_t, TiffRawEntry> tags_;
  uint64_t link_at_ = 0;  // where the next directory's offset goes
  uint32_t width_ = 0, height_ = 0;
  TiffSampleLayout layout_;
  uint16_t compression_ = 1, predictor_ = 1;
  bool big_ = false;
};

// The codecs, exposed for the tests and the benchmark.
std::vector<uint8_t> tiff_lzw_compress(std::span<const uint8_t> data);
std::vector<uint8_t> tiff_packbits_compress(std::span<const uint8_t> data);

}  // namespace loom::image_codecs
