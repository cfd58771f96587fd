// Chart part reader over arbitrary XML: the reading must end, and a specification it accepts
// must write a part that it accepts again as the same specification.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "loom/docx/chart_part.hpp"
#include "loom/xml/tree.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  loom::xml::XmlReadOptions options;
  options.max_bytes = 1 << 20;
  options.max_depth = 128;
  auto doc = loom::xml::xml_parse_document(options, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  const auto spec = loom::docx::docx_read_chart_space(doc->root());
  if (!spec) return 0;
  const auto written = loom::docx::docx_write_chart_space(*spec);
  auto again = loom::xml::xml_parse_document(loom::xml::xml_default_options(), written.xml);
  if (!again) std::abort();
  const auto back = loom::docx::docx_read_chart_space(again->root());
  if (!back || !(*back == *spec)) std::abort();
  return 0;
}
