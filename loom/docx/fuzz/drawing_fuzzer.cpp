// Drawing wrapper and DrawingML property readers over arbitrary XML: every element is read as
// each of them; each read must end, whatever the markup.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/docx/custom_geometry.hpp"
#include "loom/docx/drawing_reader.hpp"
#include "loom/xml/tree.hpp"

namespace {

void visit(loom::xml::XmlElement e, int depth) {
  if (!e || depth > 64) return;
  (void)loom::docx::docx_read_drawing_anchor(e, 100);
  (void)loom::docx::docx_read_drawing_anchor(e, std::nullopt);
  (void)loom::docx::docx_read_alt_text(e);
  (void)loom::docx::drawingml_read_xfrm(e);
  (void)loom::docx::drawingml_read_group_xfrm(e);
  (void)loom::docx::drawingml_find_adjust(e, "adj");
  (void)loom::docx::drawingml_read_effects(e);
  (void)loom::docx::drawingml_read_text_warp(e);
  (void)loom::docx::docx_find_chartex_choice(e);
  (void)loom::docx::custom_geometry_freeform(e, 100, 50);
  (void)loom::docx::fill_alpha_opacity(e);
  (void)loom::docx::ink_tool_from_name(e.name());
  (void)loom::docx::ink_stroke_order_from_name(e.name());
  for (const auto& child : e.children()) visit(child.element(), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  loom::xml::XmlReadOptions options;
  options.max_bytes = 1 << 20;
  options.max_depth = 128;
  auto doc = loom::xml::xml_parse_document(options, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  visit(doc->root(), 0);
  return 0;
}
