#pragma once
// MIME messages (RFC 2045/2046, with RFC 2557's multipart/related of web archives) parsed into a
// tree of parts. Bounded: at most 1,000 parts, 20 nested multipart levels and 1 GiB of decoded
// bodies in total; what lies beyond is left out and the context records that the input was cut.
// Parsing never fails.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/base/arc.hpp"

namespace penloom::formats {

inline constexpr std::size_t kMimeMaxParts = 1000;
inline constexpr std::size_t kMimeMaxDepth = 20;
inline constexpr uint64_t kMimeMaxBodyBytes = 1'073'741'824;

struct MimeLimits {
  std::size_t max_parts = kMimeMaxParts;
  std::size_t max_depth = kMimeMaxDepth;
  uint64_t max_body_bytes = kMimeMaxBodyBytes;
};

struct MimeContext {
  MimeLimits limits;
  std::size_t parts = 0;
  uint64_t body_bytes = 0;
  bool cut = false;
};

struct MimePart {
  std::vector<std::pair<std::string, std::string>> headers;  // name as written, value unfolded
  std::string media_type;                                    // "type/subtype" lower-cased, or empty
  std::vector<std::pair<std::string, std::string>> params;   // content-type parameters, names lower-cased
  loom::Arc<std::vector<uint8_t>> body = loom::Arc<std::vector<uint8_t>>::make();  // leaf: decoded bytes
  std::vector<MimePart> children;                            // multipart: its parts
  bool multipart = false;

  // The first header of that name (compared without case).
  std::optional<std::string_view> header(std::string_view name) const;
  std::optional<std::string_view> param(std::string_view name) const;
};

MimePart mime_parse_parts(MimeContext& context, std::span<const uint8_t> message, bool top_level, std::size_t depth);
// The leaf parts in document order (depth first).
std::vector<const MimePart*> mime_collect_leaf_parts(const MimePart& message);
// The leaf whose Content-ID equals the top content type's "start" parameter.
const MimePart* mime_find_start_part(const MimePart& message);
// The media type when it has exactly one "/".
std::optional<std::string> mime_part_media_type(const MimePart& part);
// Content-Location, trimmed, angle brackets removed.
std::optional<std::string> mime_part_location(const MimePart& part);

struct MimeLocationIndex {
  std::map<std::string, const MimePart*> by_location;
  std::map<std::string, const MimePart*> by_id;
};
MimeLocationIndex mime_location_index(const MimePart& message);
// "cid:" references by Content-ID (percent-decoded), others by location as given, then resolved
// against the base location.
const MimePart* mime_resolve_reference(const MimeLocationIndex& index, std::string_view reference,
                                       std::string_view base);

}  // namespace penloom::formats
