#pragma once
// The small picture formats a document may carry and the codecs read or write wholly on their
// own: Netpbm (PBM, PGM, PPM, PAM, PFM), XPM, PCX and Targa output. Each reader checks the
// declared size against the caller's DecodeLimits and against the bytes the file holds before
// it reserves pixel memory; each writer receives the layout encode_target_layout chose and
// returns the whole file or an error, never part of one.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

// Netpbm: P1 to P7, Pf and PF in; P5, P6, P7 or PFM out.
CodecResult<ImageBuffer> pnm_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<std::vector<uint8_t>> pnm_encode(const ImageBuffer& image, SampleType type, ColorModel model);

// X PixMap, C-source (XPM3) and plain (XPM2) forms, into 8-bit RGBA. Read only.
CodecResult<ImageBuffer> xpm_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);
// A palette colour value: "none", "#rgb" forms or an X11 colour name; nothing when unknown.
std::optional<std::array<uint8_t, 4>> xpm_parse_colour(std::string_view value);

// ZSoft PCX, run-length encoded, 1 to 4 planes of 1, 2, 4 or 8 bits. Read only.
bool pcx_header_valid(std::span<const uint8_t> bytes);
CodecResult<ImageBuffer> pcx_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);

// Run-length Targa with the version 2.0 footer, from 8-bit Gray, GrayA, Rgb or Rgba.
CodecResult<std::vector<uint8_t>> tga_encode(const ImageBuffer& image);

}  // namespace loom::image_codecs
