#pragma once
// Header-level probes of a picture that a media part really holds: the walk of its TIFF
// directories, how many leading bytes form its stream, why the decoder would decline it, and
// how much working memory decoding it would take. None of them decodes a pixel.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace penloom::validate {

using PictureBytes = std::span<const std::uint8_t>;

// Format codes shared with the picture codecs: 0 PNG, 1 JPEG, 2 TIFF, 3 WebP, 4 GIF, 5 BMP.
inline constexpr int kPictureFormatPng = 0;
inline constexpr int kPictureFormatJpeg = 1;
inline constexpr int kPictureFormatTiff = 2;
inline constexpr int kPictureFormatWebP = 3;
inline constexpr int kPictureFormatGif = 4;
inline constexpr int kPictureFormatBmp = 5;

std::uint64_t picture_stream_extent(int format, PictureBytes data);
std::optional<std::string_view> declined_layout_reason(int format, PictureBytes data);
std::optional<std::uint32_t> vp8_frame_tag(PictureBytes data, std::uint64_t start, std::uint64_t end);

// The two counters every structure read on behalf of an alternate image is charged to.
struct AlternateImageBudget {
  std::uint64_t picture = 0;
  std::uint64_t total = 0;
  bool charge(std::uint64_t n) {
    if (n > picture || n > total) return false;
    picture -= n;
    total -= n;
    return true;
  }
};

struct TiffHeader {
  bool big_endian = false;
  bool big_tiff = false;
  std::uint64_t first_directory = 0;
};
std::optional<TiffHeader> read_tiff_header(PictureBytes data, bool extended);

struct TiffEntry {
  std::uint64_t count = 0;
  std::uint64_t value_position = 0;
  std::uint64_t value_size = 0;
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
};
std::optional<TiffEntry> read_tiff_entry(PictureBytes data, std::uint64_t position, bool big_endian, bool big_tiff);
std::optional<std::uint64_t> tiff_entry_value(PictureBytes data, bool big_endian, std::uint64_t value_position,
                                              std::uint16_t type, std::uint64_t index);

struct TiffWalkLimits {
  std::uint64_t max_directories = 1024;
  std::uint64_t max_depth = 10;
  std::uint64_t max_entries_per_directory = 8192;
  std::uint64_t max_total_entries = 65536;
};

struct WalkItem {
  std::uint64_t offset = 0;
  bool chain = false;
  std::uint64_t depth = 0;
};

struct TiffDirectory {
  std::map<std::uint16_t, TiffEntry> entries;
  std::uint64_t next = 0;
};

struct TiffWalk {
  TiffWalkLimits limits;
  PictureBytes data;
  bool big_endian = false;
  bool big_tiff = false;
  std::unordered_map<std::uint64_t, TiffDirectory> directory_cache;
  std::set<std::uint64_t> parsed;
  std::unordered_map<std::uint64_t, std::optional<std::string>> failures;
  std::unordered_map<std::uint64_t, std::uint64_t> value_coverage;
  std::deque<WalkItem> queue;
  std::optional<std::string> stop_reason;
  std::set<std::pair<std::uint64_t, bool>> visited;
  std::unordered_map<std::uint64_t, std::uint64_t> depths;
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> child_lists;
  std::set<std::uint64_t> pending_chains;
  std::unordered_map<std::uint64_t, std::uint64_t> next_links;
  std::uint64_t total_entries = 0;
  std::uint64_t extent = 0;
  std::uint64_t first_directory = 0;
  bool malformed = false;
};

struct TiffWalkCompleted {
  std::vector<std::uint64_t> pages;
  PictureBytes data;
  std::uint64_t extent = 0;
};
struct TiffWalkMalformedOrCyclic {
  std::optional<std::string> stop_reason;
};
struct TiffWalkBounded {
  std::string stop_reason;
};
struct TiffWalkSuspended {
  TiffWalk walk;
};
struct TiffWalkRejected {
  std::string message;
};
using TiffWalkOutcome =
    std::variant<TiffWalkCompleted, TiffWalkMalformedOrCyclic, TiffWalkBounded, TiffWalkSuspended, TiffWalkRejected>;

TiffWalkOutcome tiff_walk_start(PictureBytes data, AlternateImageBudget& budget);
TiffWalkOutcome tiff_walk_resume(TiffWalk walk, AlternateImageBudget& budget);
TiffWalkOutcome tiff_walk_finish(TiffWalk walk);
void tiff_link_chain(TiffWalk& walk, std::uint64_t offset);
std::vector<std::uint64_t> tiff_directory_children(const TiffWalk& walk, std::uint64_t offset);

}  // namespace penloom::validate

namespace penloom::validate {

// One page of a TIFF picture: the directory facts the estimates and the strip checks read.
struct TiffPageInfo {
  std::uint64_t directory_offset = 0;
  std::uint16_t sample_format = 1;
  std::uint16_t photometric = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t samples_per_pixel = 1;
  std::uint16_t bits_per_sample = 1;
  std::uint16_t compression = 1;
  bool tiled = false;
};
std::optional<TiffPageInfo> read_tiff_page(PictureBytes data, std::uint64_t directory_offset);

struct TiffChunk {
  std::uint64_t offset = 0;
  std::uint64_t byte_count = 0;
};

struct JpegScan {
  bool frame_found = false;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint8_t sampling[8] = {};
  std::uint8_t sampled_components = 0;
  std::uint8_t frame_marker = 0;
  std::uint8_t precision = 0;
  std::uint8_t component_count = 0;
  std::uint64_t progressive_estimate = 0;
  bool scan_count_known = false;
  std::uint8_t scan_components = 0;
  std::uint8_t pending = 0;
  std::uint8_t pending_marker = 0;
  bool done = false;
  bool failed = false;
};

struct JpegFrameWorkspace {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint8_t component_count = 0;
  std::uint64_t workspace = 0;
};

enum class TiffJpegLayout { Assessable, Declined, InspectionLimit };

// Chunk lists are read up to this many strips or tiles; one more means the page is beyond the
// validator's header inspection.
inline constexpr std::uint64_t kTiffChunkListLimit = 65536;

std::pair<std::uint64_t, std::uint64_t> tiff_chunk_dimensions(PictureBytes data, const TiffPageInfo& page);
std::uint64_t tiff_directory_estimate(PictureBytes data, const TiffPageInfo& page);
std::vector<TiffChunk> tiff_chunk_list(PictureBytes data, const TiffPageInfo& page, std::uint64_t limit);
std::optional<PictureBytes> tiff_jpeg_tables(PictureBytes data, const TiffPageInfo& page);
std::uint64_t jpeg_scan_markers(JpegScan& scan, PictureBytes first, PictureBytes second, std::uint64_t position,
                                bool final);
std::optional<JpegFrameWorkspace> jpeg_frame_workspace(const JpegScan& scan);
TiffJpegLayout check_tiff_jpeg_layout(PictureBytes data, const TiffPageInfo& page);

// Working memory a decode of the picture would need; not ok only for a JPEG-compressed TIFF page
// with more strips than the header inspection reads.
struct DecodeEstimate {
  bool ok = true;
  std::uint64_t bytes = 0;
};
DecodeEstimate estimate_decode_workspace(int format, PictureBytes data, std::uint64_t width, std::uint64_t height,
                                         const std::optional<TiffPageInfo>& page);

}  // namespace penloom::validate
