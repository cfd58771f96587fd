#include "loom/opc/package_writer.hpp"
#include "loom/base/ascii.hpp"

#include <array>

namespace loom::opc {

namespace {
// Formats that compress their own data: deflating them again costs time and saves nothing.
constexpr std::array<std::string_view, 19> kPrecompressed = {
    "png", "jpg", "jpeg", "gif", "webp", "mp4", "m4v", "m4a", "mov", "mp3",
    "wmv", "wma", "avi", "ogg", "webm", "zip", "docx", "xlsx", "pptx",
};
// Parts from this size on are written with ZIP64 sizes.
constexpr uint64_t kLargeFileFrom = 2'147'483'647;

}  // namespace

bool opc_is_precompressed_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = name.substr(dot + 1);
  for (std::string_view known : kPrecompressed)
    if (loom::ascii_iequals(ext, known)) return true;
  return false;
}

Result<std::vector<uint8_t>, OpcError> opc_write_package(std::span<const OpcPartToWrite> parts,
                                                         zip::WriterOptions options) {
  std::vector<zip::EntryToWrite> entries;
  entries.reserve(parts.size());
  for (const OpcPartToWrite& part : parts) {
    const auto compression = opc_is_precompressed_name(part.name) ? zip::EntryCompression::Stored : zip::EntryCompression::Deflate;
    entries.push_back({part.name, part.bytes, compression, part.bytes.size() >= kLargeFileFrom});
  }
  auto writer = zip::zip_writer_new(options);
  if (auto r = zip::zip_add_entries(writer, entries); !r) return fail(OpcError::from_archive(r.error()));
  auto bytes = zip::zip_finish(std::move(writer));
  if (!bytes) return fail(OpcError::from_archive(bytes.error()));
  return std::move(*bytes);
}

}  // namespace loom::opc
