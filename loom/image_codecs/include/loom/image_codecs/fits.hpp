#pragma once
// FITS pictures: headers of 80-column cards, the first unit holding an image of two or more
// axes (primary or IMAGE extension) read with BSCALE, BZERO and BLANK applied, and single-unit
// files written bottom-up with their text metadata as cards.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct EncodeOptions;

enum class FitsValueKind : uint8_t { Quoted, Unquoted, Absent };

struct FitsCard {
  FitsValueKind kind = FitsValueKind::Absent;
  std::string value;
  std::string keyword;
  std::string text;
  bool hierarch = false;
};

struct FitsHeader {
  std::vector<FitsCard> cards;
  std::unordered_map<std::string, std::size_t> index;  // first non-HIERARCH card per keyword
  uint64_t data_offset = 0;
};

CodecResult<FitsHeader> fits_read_header(std::span<const uint8_t> bytes, uint64_t start);
std::pair<FitsValueKind, std::string> fits_parse_value(std::string_view text);
const FitsCard* fits_header_card(const FitsHeader& header, std::string_view keyword);
std::optional<int64_t> fits_header_integer(const FitsHeader& header, std::string_view keyword);
std::optional<double> fits_header_real(const FitsHeader& header, std::string_view keyword);
std::optional<std::string> fits_header_row_order(const FitsHeader& header);
CodecResult<std::vector<uint64_t>> fits_axes(const FitsHeader& header);
CodecResult<uint64_t> fits_data_size(const FitsHeader& header, int64_t bitpix);
std::string fits_fortran_exponent(std::string_view text);
bool fits_is_axis_keyword(std::string_view keyword);
bool fits_is_reserved_keyword(std::string_view keyword);
bool fits_is_plain_value(std::string_view value);

CodecResult<ImageBuffer> fits_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<std::vector<uint8_t>> fits_encode(const ImageBuffer& image, SampleType type, ColorModel model,
                                              const EncodeOptions& options);

}  // namespace loom::image_codecs
