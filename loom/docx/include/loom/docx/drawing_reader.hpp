#pragma once
// Readers of a drawing's wrapper (`wp:inline`, `wp:anchor`) and of the small DrawingML property
// elements that shapes, pictures, groups and charts share. They never fail: what cannot be read
// takes the default the shared model starts with.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "loom/docx/drawingml_writer.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "loom/wordmodel/inline_object.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

// Bounds of what a drawing wrapper holds.
inline constexpr std::size_t kWrapPolygonMaxPoints = 1024;
inline constexpr std::size_t kAltTextMaxChars = 10000;

struct DrawingAnchor {
  xml::XmlElement wrapper;  // the wp:inline or wp:anchor element
  wordmodel::Float float_;
  float w = 0, h = 0;  // extent, points
  bool anchored = false;
};

std::optional<DrawingAnchor> docx_read_drawing_anchor(xml::XmlElement drawing,
                                                      std::optional<uint32_t> relative_height_threshold);
wordmodel::AltText docx_read_alt_text(xml::XmlElement doc_pr);

struct GroupXfrm {
  std::array<float, 2> off{}, ext{};
  std::optional<std::array<float, 2>> ch_off, ch_ext;
  friend bool operator==(const GroupXfrm&, const GroupXfrm&) = default;
};

PackedRotation drawingml_read_xfrm(xml::XmlElement element);
GroupXfrm drawingml_read_group_xfrm(xml::XmlElement sp_pr);
std::optional<int64_t> drawingml_find_adjust(xml::XmlElement element, std::string_view name);
// The colour of an effect element and its transparency in percent.
std::pair<std::optional<wordmodel::Rgb>, float> drawingml_read_effect_colour(xml::XmlElement effect);
wordmodel::ShapeEffects drawingml_read_effects(xml::XmlElement effect_lst);
std::optional<wordmodel::TextWarp> drawingml_read_text_warp(xml::XmlElement prst_tx_warp);
// The `mc:Choice` of an alternate content that holds a chart-extension drawing.
xml::XmlElement docx_find_chartex_choice(xml::XmlElement alternate_content);

}  // namespace loom::docx
