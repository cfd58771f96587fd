#pragma once
// Writing packages: a finished list of parts becomes ZIP bytes. Parts go in the order given;
// already-compressed media are stored and everything else is deflated at level 6; every entry
// has the same time stamp, so the same parts give the same bytes on every run.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/opc/error.hpp"
#include "loom/zip/zip_writer.hpp"

namespace loom::opc {

struct OpcPartToWrite {
  std::string name;  // as it goes into the archive, without a leading '/'
  std::vector<uint8_t> bytes;
};

Result<std::vector<uint8_t>, OpcError> opc_write_package(std::span<const OpcPartToWrite> parts,
                                                         zip::WriterOptions options = {});

// True when the text after the name's last '.' is one of the already-compressed extensions
// (png, jpg, mp4, zip, docx, ...), in any ASCII case.
bool opc_is_precompressed_name(std::string_view name);

}  // namespace loom::opc
