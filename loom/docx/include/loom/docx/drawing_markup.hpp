#pragma once
// Bringing kept drawing markup up to date before it goes back into a package: extents and VML
// geometry from the current object, alternative text, and the relationship ids of the parts it
// points to (which change when those parts are added to the new package). Kept markup is
// edited as a small element tree of its own; nothing here fails.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/xml/tree.hpp"

namespace loom::docx {

// An editable element tree: elements with their attributes in document order, and texts.
struct EditNode {
  bool is_text = false;
  std::string name;  // the element's qualified name, or the text of a text node
  std::vector<std::pair<std::string, std::string>> attrs;
  std::vector<EditNode> children;
};

// A copy of a parsed element (at most 256 levels deep) and its markup.
EditNode edit_node_from(xml::XmlElement element);
std::string edit_node_xml(const EditNode& node);

// Whether attribute `attr` of element `element` holds a relationship id.
bool docx_is_rel_attr(std::string_view element, std::string_view attr);

// Lengths: EMU (points clamped to ±14400, × 12700, halves away from zero) appended as text, and
// points with at most two decimals ("12", "12.5", "0.33").
void docx_push_emu(std::string& out, float points);
std::string docx_fmt_pt(float points);

// "cx" and "cy" of an extent element rewritten from a width and height in points.
void docx_set_extent(EditNode& element, float width, float height);
// Replaces the first attribute of that name, or appends it (not when the value is empty).
void xml_node_set_attr(EditNode& element, std::string_view name, std::string_view value);

// The geometry of a drawing object as a VML style knows it.
struct VmlGeometry {
  float x = 0, y = 0, rotation = 0;
  bool flip_h = false, flip_v = false;
};
std::string vml_style_with_geometry(std::string_view style, float width, float height, const VmlGeometry& object);
bool vml_style_keep_decl(std::string_view decl, bool absolute);

// Relationship ids of a tree (to depth 256): collected, or replaced through a map.
void docx_collect_rel_ids(const EditNode& element, std::set<std::string>& ids, int depth = 0);
void docx_remap_rel_ids(EditNode& element, const std::map<std::string, std::string>& map, int depth = 0);
// Raw kept markup: the values of relId="..." replaced through the map.
std::string docx_remap_relid_text(std::string_view text, const std::map<std::string, std::string>& map);

}  // namespace loom::docx
