#pragma once
// Reading a package stored as one XML file (Flat OPC), and telling Flat OPC from Word 2003 XML.
//
// The reader rebuilds the package's parts by name, XML parts byte for byte as they stand in the
// file (with the namespace declarations of the enclosing elements carried onto their root), binary
// parts from Base64. Every count and size is bounded; exceeding a bound ends the read with an
// error, and no partial package is returned.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/docx/package.hpp"
#include "loom/opc/package.hpp"

namespace loom::docx {

enum class WordXmlKind : uint8_t { FlatOpc, WordMl2003, Other };

struct FlatOpcLimits {
  uint32_t max_depth = 260;
  uint32_t max_parts = 20000;               // children of the root
  uint64_t max_elements = 8000002;          // per child of the root
  uint64_t max_part_bytes = 268435456;      // 256 MiB
  uint64_t max_total_bytes = 536870912;     // 512 MiB
  uint32_t max_declarations = 256;          // recorded per element
};

WordXmlKind docx_sniff_xml_kind(std::span<const uint8_t> bytes);

// The parts by name (leading '/' removed), a "[Content_Types].xml" built from the parts' content
// types when the file has none.
Result<std::map<std::string, std::vector<uint8_t>>, DocxError> read_flat_opc_parts(std::span<const uint8_t> bytes,
                                                                                   const FlatOpcLimits& limits = {});
// The same parts as a package, read as a ZIP package would be.
Result<opc::OpcPackage, DocxError> read_flat_opc_package(std::span<const uint8_t> bytes,
                                                         const FlatOpcLimits& limits = {});

}  // namespace loom::docx
