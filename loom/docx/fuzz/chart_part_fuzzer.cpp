// Chart part readers over arbitrary XML: the reading must end; a chart record the part reader
// accepts must write a part that it accepts again as the same record; every plot element
// is read as plot series.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "loom/docx/chart_part.hpp"
#include "loom/docx/chart_plot.hpp"
#include "loom/xml/tree.hpp"

namespace {

const std::vector<loom::wordmodel::Rgb> kTheme = {{0, 0, 0}, {255, 255, 255}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}};

void plots(loom::xml::XmlElement e, int depth) {
  if (!e || depth > 64) return;
  if (const auto kind = loom::docx::docx_chart_plot_kind(e.name())) {
    const bool xy = *kind == 5 || *kind == 7;
    const auto series = loom::docx::docx_read_plot_series_list(e, xy, kTheme);
    for (const auto& c : e.children())
      if (c.element()) {
        std::vector<loom::wordmodel::GraphicItem> items;
        loom::docx::chart_series_shape_item(items, c.element(), kTheme, {0, 0, 1, 1}, loom::wordmodel::ShapeKind::Rectangle);
      }
    (void)series;
  }
  for (const auto& c : e.children()) plots(c.element(), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  loom::xml::XmlReadOptions options;
  options.max_bytes = 1 << 20;
  options.max_depth = 128;
  auto doc = loom::xml::xml_parse_document(options, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  plots(doc->root(), 0);
  const auto spec = loom::docx::docx_read_chart_space(doc->root());
  if (!spec) return 0;
  const auto written = loom::docx::docx_write_chart_space(*spec);
  auto again = loom::xml::xml_parse_document(loom::xml::xml_default_options(), written.xml);
  if (!again) std::abort();
  const auto back = loom::docx::docx_read_chart_space(again->root());
  if (!back || !(*back == *spec)) std::abort();
  return 0;
}
