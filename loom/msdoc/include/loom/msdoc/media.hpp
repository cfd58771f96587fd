#pragma once
// Pictures of a read: BLIP records decoded within a media budget and a decode budget, stored
// under unique names, and the inline pictures of the Data stream (PICF) cached by offset.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "loom/wordmodel/document.hpp"

namespace loom::msdoc {

inline constexpr uint64_t kMediaBudget = 268'435'456;
inline constexpr uint64_t kMaxMetafileBytes = 67'108'864;
inline constexpr std::size_t kMaxPictures = 4999;
inline constexpr uint32_t kInlineShapeRecords = 10'000;
inline constexpr float kMaxPicturePoints = 1584;

struct DecodeBudget {
  uint64_t remaining = 0;
  uint64_t warnings = 0;
  bool take(uint64_t need, std::string_view kind);
};

struct DecodedPicture {
  std::vector<uint8_t> bytes;
  std::string extension;
  bool cannot_draw = false;
};

struct InlinePicture {
  std::string media_name;
  std::string alt_text;
  float crop[4] = {0, 0, 0, 0};
  float width_pt = 0, height_pt = 0;
};

class MediaStore {
 public:
  explicit MediaStore(uint64_t stream_bytes);
  uint64_t remaining_media_budget() const { return bytes_used_ >= kMediaBudget ? 0 : kMediaBudget - bytes_used_; }
  std::optional<std::string> register_picture(std::vector<uint8_t> bytes, std::string_view extension, bool cannot_draw);
  std::optional<std::string> read_fbse_picture(std::span<const uint8_t> fbse, std::span<const uint8_t> delay);
  // Entry `pib` (1-based) of the drawing's BLIP store, its BLIP embedded or in `delay`.
  std::optional<std::string> picture_for_pib(uint32_t pib, std::span<const std::span<const uint8_t>> blip_store,
                                             std::span<const uint8_t> delay);
  std::optional<InlinePicture> inline_picture_at(std::span<const uint8_t> data, uint32_t offset);
  std::map<std::string, wordmodel::SharedBytes> take_media() && { return std::move(media_); }
  const std::map<std::string, wordmodel::SharedBytes>& media() const { return media_; }
  DecodeBudget& decode_budget() { return decode_; }
  uint64_t dropped_warnings = 0;

 private:
  std::map<std::string, wordmodel::SharedBytes> media_;
  uint64_t bytes_used_ = 0;
  DecodeBudget decode_;
  uint64_t undrawable_warnings_ = 0;
  std::map<std::tuple<const uint8_t*, uint32_t, uint64_t>, std::optional<std::string>> blip_cache_;
  std::map<uint32_t, std::optional<InlinePicture>> picf_cache_;
  std::map<uint32_t, std::optional<std::string>> pib_cache_;
};

std::optional<DecodedPicture> decode_blip(std::span<const uint8_t> body, uint16_t instance, uint16_t type, uint64_t limit,
                                          DecodeBudget& budget);
std::optional<std::size_t> find_picture_start(std::span<const uint8_t> bytes);
std::string_view picture_extension(std::span<const uint8_t> bytes);

}  // namespace loom::msdoc
