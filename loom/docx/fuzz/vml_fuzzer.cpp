// VML readers over arbitrary XML: every element is read as a shape (style, anchor, strokes,
// shape type, fill, path outline, link, text box, watermark written back) against the shapetype
// index of its parent; each read must end, whatever the markup.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/docx/values.hpp"
#include "loom/docx/vml_reader.hpp"
#include "loom/xml/tree.hpp"

namespace {

void visit(loom::xml::XmlElement e, const loom::docx::VmlShapetypeIndex& index, loom::docx::VmlLinkState& links, int depth) {
  if (!e || depth > 64) return;
  const std::string_view style = loom::docx::docx_xml_attr(e, "style").value_or(std::string_view());
  (void)loom::docx::vml_read_float(e, style, depth % 2 == 0);
  (void)loom::docx::css_unescape(style);
  (void)loom::docx::vml_attr_pair(e, "coordsize");
  (void)loom::docx::vml_stroke_attr(e, loom::docx::docx_xml_child(e, "v:shapetype"), "color", "strokecolor");
  (void)loom::docx::vml_shape_type_number(e, {}, loom::docx::docx_xml_attr(e, "type").value_or(std::string_view()));
  (void)loom::docx::vml_shape_link(index, links, e);
  (void)loom::docx::vml_find_textbox(e);
  if (const auto mark = loom::docx::vml_read_watermark(e)) (void)loom::docx::docx_write_watermark(*mark, 1);
  (void)loom::docx::vml_read_fill(e, loom::docx::docx_xml_child(e, "v:shapetype"));
  if (const auto spt = loom::docx::vml_shape_type_number(e, {}, "")) (void)loom::docx::vml_preset_from_spt(*spt);
  if (const auto path = loom::docx::docx_xml_attr(e, "path"))
    (void)loom::docx::vml_path_to_freeform(*path, loom::docx::docx_xml_attr(e, "coordsize"),
                                     loom::docx::docx_xml_attr(e, "coordorigin"), 100, 50);
  const auto inner = loom::docx::vml_shapetype_index(e, true);
  for (const auto& child : e.children()) visit(child.element(), inner, links, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  loom::xml::XmlReadOptions options;
  options.max_bytes = 1 << 20;
  options.max_depth = 128;
  auto doc = loom::xml::xml_parse_document(options, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  loom::docx::VmlLinkState links;
  visit(doc->root(), loom::docx::vml_shapetype_index(doc->root(), true), links, 0);
  return 0;
}
