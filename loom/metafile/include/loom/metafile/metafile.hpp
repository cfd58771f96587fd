#pragma once
// Metafile pictures: WMF (placeable or plain), EMF with its EMF+ records, and QuickDraw PICT,
// decoded into a `MetafileDrawing` of resolution-independent items.
//
// What it guarantees:
//   - Every input ends in a drawing or a `MetafileError`; nothing throws, and no input can make a
//     decode crash, hang or claim memory beyond the named limits of limits.hpp. The players are
//     tolerant: short, inconsistent or unsupported records are skipped and counted in the
//     drawing's four problem counters; hitting a hard limit stops playback and marks the drawing
//     truncated, keeping what was drawn.
//   - Only two things fail a picture: a header that is not recognised, and a picture with no record
//     after its header (`GivenUp`). Neither carries text.
//   - Pictures nest (a WMF carrying an EMF, an EMF+ image that is itself a metafile) at most four
//     deep; nested pictures share the per-thread pixel budget of the top-level decode.
// What it costs: one pass over the records; the work of each record is bounded by its own size
// and by the per-record caps (points, characters, clip rectangles, clipping steps).
//
// Raster pictures embedded in metafiles (PNG or JPEG in a DIB, EMF+ compressed bitmaps, QuickTime
// JPEG in PICT) are decoded through a hook the caller installs (`set_raster_decoder`); without one
// they are counted as undrawn bitmaps.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/metafile/drawing.hpp"

namespace loom::metafile {

enum class MetafileError : uint8_t { NotMetafile = 0, BadPictHeader = 1, BadHeader = 2, GivenUp = 3 };
const char* metafile_error_name(MetafileError e) noexcept;

// The calling thread's pixel budget. Top-level callers set it to kPixelBudgetPerPicture right
// before each decode; the decode itself never resets it.
uint64_t& metafile_pixel_budget() noexcept;

// EMF or WMF by the first bytes (no decoding, no PICT test).
bool is_metafile(std::span<const uint8_t> bytes) noexcept;
// Decodes a picture at a nesting depth (0 for a picture not inside another).
loom::Result<MetafileDrawing, MetafileError> metafile_decode(std::span<const uint8_t> bytes, uint8_t depth = 0);
// The natural size in points, from the header where it settles it, else from a full decode
// (which sets the calling thread's pixel budget itself).
loom::Result<SizeF, MetafileError> metafile_natural_size(std::span<const uint8_t> bytes);

// ---- embedded raster pictures ----
enum class RasterKind : uint8_t { Unknown, Png, Jpeg, Gif, Bmp, Tiff, Webp };
RasterKind sniff_raster_kind(std::span<const uint8_t> bytes) noexcept;

struct DecodedBitmap {
  std::vector<uint8_t> pixels;  // RGBA, rows top to bottom, straight alpha
  uint64_t width = 0, height = 0;
};

// What the picture layer supplies: the header size alone, and a full decode to 8-bit RGBA. Both
// must respect the side and memory caps they are given.
struct RasterDecoder {
  std::optional<std::pair<uint32_t, uint32_t>> (*probe)(std::span<const uint8_t> bytes, uint64_t max_memory) = nullptr;
  std::optional<DecodedBitmap> (*decode)(std::span<const uint8_t> bytes, uint32_t max_side,
                                         uint64_t max_memory) = nullptr;
};
// Installs the process-wide decoder (nullptr removes it). Set once at start-up.
void set_raster_decoder(const RasterDecoder* decoder) noexcept;

// Decodes a compressed raster picture embedded in a metafile: refuses sizes of 0 or over
// kMaxBitmapPixels and pictures the thread's pixel budget cannot pay for; charges the budget once
// the header reads, before the pixels are decoded.
std::optional<DecodedBitmap> decode_embedded_picture(std::span<const uint8_t> bytes);
std::optional<std::pair<uint32_t, uint32_t>> embedded_picture_size(std::span<const uint8_t> bytes);

}  // namespace loom::metafile
