// Reads arbitrary bytes as a package, then its content types and every relationships part.
#include <cstddef>
#include <cstdint>

#include "loom/opc/opc.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace loom::opc;
  const OpcReadLimits limits{1000, 4 << 20, 16 << 20, 16 << 20, false};
  auto package = opc_read_package({data, size}, limits);
  if (!package) {
    (void)package.error().message();
  } else {
    auto types = opc_read_content_types(*package);
    for (const auto& [name, bytes] : package->parts()) {
      (void)opc_content_type(types, name);
      for (const auto& rel : opc_part_rels(*package, name).list) (void)opc_find_part(*package, rel.target_part);
    }
    (void)opc_part_rels(*package, "");
  }
  auto archive = opc_archive_open(loom::zip::ArchiveBytes::borrowed({data, size}), limits);
  if (archive) {
    (void)opc_archive_part_rels(*archive, "word/document.xml");
    (void)opc_archive_read_xml(*archive, "[Content_Types].xml", loom::xml::xml_default_options());
  }
  return 0;
}
