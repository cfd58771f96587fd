#pragma once
// Every count, size, depth and budget that bounds the decoding of one metafile picture.
//
// Picture bytes come from documents made elsewhere, so every count read from them is capped here
// before it sizes a read, a loop or an allocation. Each limit says what it protects.

#include <cstdint>

namespace loom::metafile {

// Nesting of pictures inside pictures (WMF carrying an EMF, EMF+ image objects): depths 0 to 3.
inline constexpr uint8_t kMaxNestingDepth = 3;

// Per-thread pixel budget that a top-level caller sets before each decode; nested pictures share it.
inline constexpr uint64_t kPixelBudgetPerPicture = 0x10000000;
// One decoded bitmap (DIB, embedded PNG/JPEG, EMF+ raw bitmap) may hold at most this many pixels.
inline constexpr uint64_t kMaxBitmapPixels = 40'000'000;
// A cropped bitmap side, and an embedded picture's side after decoding.
inline constexpr uint64_t kMaxCroppedSide = 30'000;
// Dimensions and memory the raster decoder may use for one embedded picture.
inline constexpr uint32_t kMaxEmbeddedSide = 32'768;
inline constexpr uint64_t kMaxEmbeddedDecodeBytes = 160'000'000;

// Canvas: memory charged by items, patterns and clip paths (together with the EMF+ object table).
inline constexpr uint64_t kCanvasMemoryBudget = 0x10000000;
inline constexpr std::size_t kMaxCanvasItems = 200'000;
inline constexpr std::size_t kMaxSavedStates = 1024;
inline constexpr std::size_t kMaxGdiObjectSlots = 4096;
inline constexpr std::size_t kMaxClipPaths = 32;
inline constexpr std::size_t kMaxClipRects = 64;
inline constexpr std::size_t kMaxPathSegments = 2'000'000;
// Points of one GDI point record, and polygons (and their summed points) of one poly-polygon.
inline constexpr uint32_t kMaxRecordPoints = 2'000'000;
// Characters of one GDI text record.
inline constexpr uint32_t kMaxTextChars = 16'384;
// Dash entries of an extended pen.
inline constexpr uint32_t kMaxPenDashes = 16;
// Face name code units of a LOGFONT.
inline constexpr std::size_t kMaxFaceNameUnits = 32;
// Pattern brush bitmaps: 1 to 256 pixels a side.
inline constexpr uint32_t kMaxPatternSide = 256;
// Embedded EMF carried in WMF comment records.
inline constexpr uint32_t kMaxEmbeddedEmfBytes = 0x1000000;

// Convex clipping work: Sutherland-Hodgman / Cyrus-Beck steps per emitted item, per clip computation.
inline constexpr uint64_t kItemClipBudget = 1'000'000;
inline constexpr uint64_t kRegionClipBudget = 4'000'000;
// Clip polygon work of one whole picture (point tests, cutting steps, clip copies and combinations).
// The per-item and per-computation budgets alone let a picture of many small records under a clip
// of 100,000 points run for minutes.
inline constexpr uint64_t kCanvasClipWork = 100'000'000;
// Samples of gradient and texture fills in one picture: the memory budget caps the fills that are
// kept, this caps those computed and then clipped away.
inline constexpr uint64_t kCanvasSampleWork = 16'777'216;  // about a thousand full 129 x 129 fills
// Items plus path segments of nested pictures replayed into one picture: a short record can replay
// a whole nested drawing, so the records alone do not bound the work.
inline constexpr uint64_t kCanvasReplayWork = 10'000'000;
// Per-pixel masking of a bitmap under a non-rectangular clip: pixels x clip points.
inline constexpr uint64_t kMaxMaskTests = 5'000'000;

// EMF+.
inline constexpr std::size_t kEmfPlusObjectSlots = 64;
inline constexpr std::size_t kEmfPlusSaveDepth = 64;
inline constexpr uint32_t kEmfPlusMaxContinuedObject = 0x4000000;
inline constexpr uint32_t kEmfPlusMaxPoints = 100'000;
inline constexpr uint32_t kEmfPlusMaxRects = 50'000;
inline constexpr uint32_t kEmfPlusMaxStops = 256;
inline constexpr uint32_t kEmfPlusMaxCustomCap = 0x100000;
inline constexpr std::size_t kEmfPlusMaxFamilyUnits = 64;
inline constexpr uint32_t kEmfPlusMaxStringUnits = 32'768;
inline constexpr uint32_t kEmfPlusMaxRegionDepth = 32;
inline constexpr uint32_t kEmfPlusMaxRegionNodes = 100'000;
inline constexpr double kEmfPlusMaxPenWidth = 100'000.0;

// PICT.
inline constexpr uint32_t kPictMaxOpcodes = 0x400000;
inline constexpr uint64_t kPictRegionBudget = 0x10000000;
inline constexpr uint64_t kPictPixelDataBudget = 0x40000000;
inline constexpr uint64_t kPictImagePixelBudget = 40'000'000;
inline constexpr uint64_t kPictMaxUnpackedBytes = 0x10000000;
inline constexpr std::size_t kPictMaxRegionRects = 65'536;
inline constexpr uint64_t kPictMaxPatternPixels = 65'536;
inline constexpr uint64_t kPictMaxPatternBytes = 1'048'576;

// Painting a drawing: elements of painted outlines and clip paths, and the coordinate range the
// geometry facilities accept.
inline constexpr uint64_t kMaxPaintedElements = 500'000;
inline constexpr double kMaxPaintCoordinate = 1'000'000.0;

}  // namespace loom::metafile
