#pragma once
// OfficeArt drawing records of a Word 97-2003 document: the picture store (FBSE bodies) and, for
// the main document and the headers, the shapes and groups by shape id. Never fails and never
// reads outside the bytes given; every split record takes one unit of a shared allowance
// (200,000 for a document's drawing range), so deep or huge record trees stay bounded.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loom/wordmodel/color.hpp"

namespace loom::msdoc {

inline constexpr uint32_t kOfficeArtRecordAllowance = 200'000;
inline constexpr std::size_t kMaxBlips = 10'000;
inline constexpr uint32_t kMaxGroupDepth = 11;
inline constexpr std::size_t kMaxAltTextUnits = 4096;

struct OfficeArtRecord {
  std::span<const uint8_t> body;
  uint16_t instance = 0;
  uint16_t record_type = 0;
};

struct Rect32 {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect32&) const = default;
};

struct ShapeRecord {
  std::string alt_text;
  std::optional<uint32_t> pib, line_width, posh, posrelh, posv, posrelv;
  std::optional<uint32_t> wrap_distances[4];  // left, top, right, bottom
  float crop[4] = {0, 0, 0, 0};               // left, top, right, bottom
  std::optional<wordmodel::Rgb> fill_color, line_color;
  float rotation = 0;
  std::optional<bool> filled, stroked, layout_in_cell;
  std::optional<Rect32> child_anchor, group_rect;
  uint32_t spid = 0;
  uint32_t flags = 0;
  uint16_t shape_type = 0;
  bool has_client_textbox = false;
};

struct ShapeNode {
  ShapeRecord shape;
  bool group = false;
  std::vector<ShapeNode> children;  // groups only
};

struct OfficeArtData {
  std::vector<std::span<const uint8_t>> blip_store;  // FBSE bodies; pib n names entry n - 1
  std::map<uint32_t, ShapeNode> main_shapes;
  std::map<uint32_t, ShapeNode> header_shapes;
};

std::vector<OfficeArtRecord> split_records(std::span<const uint8_t> bytes, uint32_t& allowance);
OfficeArtData read_officeart_data(std::span<const uint8_t> range);
std::optional<ShapeNode> read_group_container(std::span<const uint8_t> body, uint32_t depth, uint32_t& allowance);
ShapeRecord read_shape_container(std::span<const uint8_t> body, uint32_t& allowance);

}  // namespace loom::msdoc
