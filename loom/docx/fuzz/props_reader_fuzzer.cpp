// Property readers over arbitrary XML: every element is read as run properties, paragraph
// properties, a border, shading and a tab stop. Each read must end, whatever the markup.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/docx/props_reader.hpp"
#include "loom/docx/values.hpp"
#include "loom/xml/tree.hpp"

namespace {

void visit(const loom::docx::DocxReadContext& ctx, loom::xml::XmlElement e, int depth) {
  if (!e || depth > 64) return;
  (void)loom::docx::docx_read_run_props(ctx, e);
  (void)loom::docx::docx_read_para_props(ctx, e);
  (void)loom::docx::docx_read_border(ctx, e);
  (void)loom::docx::docx_read_shading(ctx, e);
  (void)loom::docx::docx_read_tab_stop(e);
  (void)loom::docx::docx_read_pic_fx(e);
  for (const auto& child : e.children()) visit(ctx, child.element(), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  loom::xml::XmlReadOptions options;
  options.max_bytes = 1 << 20;
  options.max_depth = 128;
  auto doc = loom::xml::xml_parse_document(options, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  loom::docx::DocxReadContext ctx;
  ctx.theme_colors = {{0, 0, 0}, {255, 255, 255}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  ctx.bidi_script = "Arab";
  visit(ctx, doc->root(), 0);
  return 0;
}
