#pragma once
// Legacy VML drawings (`w:pict`, `w:object`, the VML fallback of a drawing) into the model's
// pictures, shapes, text boxes, WordArt, freeforms, lines, horizontal rules and groups. Nothing
// here fails or warns: what cannot be read gives no object.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "read_internal.hpp"

namespace loom::docx::read {

// Objects of one container: at most this many for a `w:pict`, and in all the groups of one
// top-level group.
inline constexpr std::size_t kVmlContainerObjects = 1000;
inline constexpr std::size_t kVmlGroupObjects = 1000;

struct VmlReadContext {
  Reader& r;
  const opc::OpcRels& rels;
  // Reads a `w:txbxContent` into a new text-box story one level deeper; nothing when it cannot.
  std::function<std::optional<uint32_t>(xml::XmlElement content)> text_box;
};

// An object with the text of its click link.
using VmlObject = std::pair<wm::InlineObject, std::optional<std::string>>;

// The VML objects of a container in document order; `group_links` keeps the links of group
// children (and keeps linked inner groups as groups).
std::vector<VmlObject> read_vml_objects(VmlReadContext& c, xml::XmlElement container, std::size_t limit, bool group_links);
// One VML element other than a group; `scale` is present for children of a group.
std::optional<wm::InlineObject> read_vml_shape(VmlReadContext& c, xml::XmlElement container, xml::XmlElement shape,
                                               std::optional<std::array<float, 2>> scale);
// A `w:pict` that holds only a signature-line shape: its picture, keeping the `w:pict`.
std::optional<VmlObject> read_signature_line(VmlReadContext& c, xml::XmlElement pict);

}  // namespace loom::docx::read
