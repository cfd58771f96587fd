#pragma once
// Floating shapes and pictures: the shape anchors of a story (PlcfSpa) joined with their
// OfficeArt shapes, as model objects at their anchor CPs; and the text box story links.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "loom/msdoc/media.hpp"
#include "loom/msdoc/officeart.hpp"
#include "loom/wordmodel/inline_object.hpp"

namespace loom::msdoc {

inline constexpr uint32_t kMaxGroupChildren = 1000;
inline constexpr float kMaxFloatPoints = 1584;

struct AnchoredObject {
  uint32_t cp = 0;
  wordmodel::InlineObject object;
};

struct TextBoxLink {
  uint32_t spid = 0, cp_start = 0, cp_end = 0;
  bool operator==(const TextBoxLink&) const = default;
};

struct FloatingContext {
  std::span<const uint8_t> table;
  std::span<const uint8_t> word_document;  // where BLIPs not in the drawing data lie
  const OfficeArtData* art = nullptr;
  const std::map<uint32_t, uint32_t>* text_boxes = nullptr;  // spid -> part id
  MediaStore* media = nullptr;
};

std::vector<AnchoredObject> read_floating_objects(const FloatingContext& ctx, std::optional<std::pair<uint32_t, uint32_t>> plc,
                                                  uint32_t base_cp, const std::map<uint32_t, ShapeNode>& shapes);
std::vector<TextBoxLink> read_text_box_links(std::span<const uint8_t> table, std::optional<std::pair<uint32_t, uint32_t>> plc);

}  // namespace loom::msdoc
