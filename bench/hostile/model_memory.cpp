// hostile_model_memory [n]: the heap each model of the document roads holds for a document of n
// one-word paragraphs (default 1,000,000), per paragraph: the shared model as the DOCX reader
// builds it, the product document the bridge makes of it, the shared model made again from the
// product document (what `text` and `convert` to DOCX write from), and the flow document of the
// text road. Each figure is the growth of the allocator's bytes in use while that model is built
// and kept; the reference is the package's own XML, per paragraph.

#include <fmt/format.h>
#include <malloc.h>

#include <cstdlib>

#include "loom/docx/read_entry.hpp"
#include "loom/flow/from_wordmodel.hpp"
#include "loom/testsupport/hostile_docx.hpp"
#include "penloom/formats/model_bridge.hpp"

namespace {
double in_use() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}
}  // namespace

int main(int argc, char** argv) {
  const uint32_t n = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000000;
  const auto bytes = loom::testsupport::hostile_docx(loom::testsupport::HostileShape::paragraphs, n);
  fmt::print("{} paragraphs, package {} bytes, document XML {:.0f} bytes a paragraph\n", n, bytes.size(),
             std::string_view("<w:p><w:r><w:t>w</w:t></w:r></w:p>").size() * 1.0);
  double at = in_use();
  auto step = [&](const char* what) {
    const double now = in_use();
    fmt::print("  {:<42} {:>8.0f} bytes a paragraph\n", what, (now - at) / n);
    at = now;
  };
  auto shared = loom::docx::read_docx_bytes(bytes, {});
  if (!shared) return 1;
  step("shared model, read from DOCX");
  auto product = penloom::formats::wordmodel_to_document(*shared);
  if (!product) return 1;
  step("product document (bridge)");
  auto again = penloom::formats::document_to_wordmodel(*product);
  if (!again) return 1;
  step("shared model, from the product document");
  auto flow = loom::flow::wordmodel_to_flow(*again, {});
  step("flow document (text road)");
  return 0;
}
