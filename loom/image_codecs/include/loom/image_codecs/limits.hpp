#pragma once
// Every size, count and ratio the picture codecs hold hostile input to, in one place. A reader
// checks a picture's declared size against these (and against the caller's DecodeLimits)
// before it reserves any pixel memory.

#include <cstdint>

namespace loom::image_codecs::limits {

// The header-only probe has no caller budget of its own: a gigapixel is larger than any page
// picture a document needs, and 8 GiB is the most one decode may ever ask for.
inline constexpr uint64_t kProbeMaxPixels = uint64_t{1} << 30;
inline constexpr uint64_t kProbeMaxAlloc = uint64_t{8} << 30;
inline constexpr uint32_t kProbeMaxSide = 262'144;

// Slack added to every "this file can hold at most N bytes" test, so that tiny files with
// legitimately large, highly compressible pictures still pass.
inline constexpr uint64_t kFileCapacitySlack = 1'048'576;

// PNG: deflate can expand at most about 1032:1, so an IDAT total that cannot make the declared
// image is a bomb; the header probe gives up after this many chunks without image data.
inline constexpr uint64_t kPngInflateRatio = 1'032;
inline constexpr uint32_t kPngMaxChunksBeforeIdat = 65'536;
// The PNG writer's striped path: images from 4 MiB of pixels up are cut into stripes of about
// 512 KiB of filtered rows, compressed on at most 32 threads; IDAT chunks hold at most 1 GiB.
inline constexpr uint64_t kPngStripedMinBytes = 4'194'304;
inline constexpr uint64_t kPngStripeBytes = 524'288;
inline constexpr unsigned kPngMaxThreads = 32;
inline constexpr uint64_t kPngMaxIdatChunk = 1'073'741'824;

// Formats read through the picture libraries (GIF, BMP): a file may claim at most 16,384 bytes
// of pixels per byte it holds; run-length BMPs and GIF frames beyond the first get 256 MiB of
// grace, since they legitimately compress far better.
inline constexpr uint64_t kBackendInputFactor = 16'384;
inline constexpr uint64_t kBackendRleAllowance = 268'435'456;

// WebP: lossless VP8L compresses flat pictures extremely well, hence the larger factor.
inline constexpr uint64_t kWebpInputFactor = 65'536;
// Inputs this large are never capped by their length (the product would overflow the test).
inline constexpr uint64_t kWebpUncappedInput = uint64_t{1} << 48;

// Largest sides each writer can store.
inline constexpr uint32_t kJpegMaxSide = 65'535;
inline constexpr uint32_t kGifMaxSide = 65'535;
inline constexpr uint32_t kWebpMaxSide = 16'384;
inline constexpr uint32_t kIcoMaxSide = 256;

// TIFF directories: a walk reads at most one entry per 12 bytes of file, plus this many.
inline constexpr uint64_t kTiffEntryBudgetSlack = 64;
// The directory walk stops at this many directories, whatever the entry budget leaves.
inline constexpr uint64_t kTiffMaxPages = 10'000;
// SubIFDs followed per directory, and how deep SubIFDs of SubIFDs are followed.
inline constexpr uint64_t kTiffMaxSubIfds = 256;
inline constexpr unsigned kTiffMaxSubIfdDepth = 4;
// ExtraSamples values listed per directory: the decoder takes at most 64 samples a pixel, and a
// bound here keeps ten thousand directories sharing one huge table cheap to walk.
inline constexpr uint64_t kTiffMaxExtraSamplesListed = 64;
// Extra samples kept as planes of a decoded TIFF page; the rest are counted in a note.
inline constexpr std::size_t kTiffMaxExtraPlanes = 16;
// Decoded bytes a TIFF page may have beyond what its compressed data could expand to.
inline constexpr uint64_t kTiffPlausibilitySlack = 1'048'576;
// TIFF strips and tiles: a file cannot hold more strips than it has bytes for their offsets;
// the libtiff adapter refuses directories whose strip count exceeds this before reading them.
inline constexpr uint64_t kTiffMaxStrips = 16'777'216;

// No allocation this large can succeed on x86-64 (user space is 128 TiB): refused without asking,
// so that no allocator is ever handed a size from a hostile header.
inline constexpr uint64_t kMaxAddressable = uint64_t{1} << 47;

// Reorientation works in tiles of 64 x 64 output pixels.
inline constexpr uint64_t kOrientTile = 64;

}  // namespace loom::image_codecs::limits
