// Opening a legacy document's compound file and reading its root streams.
#include "loom/msdoc/streams.hpp"

namespace loom::msdoc {

Result<cfb::CompoundFile, DocBinaryError> open_compound_file(std::span<const uint8_t> bytes) {
  auto file = cfb::CompoundFile::open(bytes, kMaxStreamBytes, kMaxDirectoryEntries);
  if (!file) return fail(DocBinaryError::not_compound_file(file.error().message()));
  return std::move(*file);
}

Result<std::optional<std::vector<uint8_t>>, DocBinaryError> read_stream(const cfb::CompoundFile& file, std::string_view name) {
  auto id = file.find_child(0, name);
  if (!id) return std::optional<std::vector<uint8_t>>{};
  auto bytes = file.read_stream(*id, kMaxStreamBytes);
  if (bytes) return std::optional<std::vector<uint8_t>>(std::move(*bytes));
  if (bytes.error().kind == cfb::CompoundFileError::Kind::LimitExceeded) {
    return fail(DocBinaryError::limit_exceeded(std::string(name) + " stream: " + bytes.error().message()));
  }
  return std::optional<std::vector<uint8_t>>{};
}

Result<std::vector<uint8_t>, DocBinaryError> read_table_stream(const cfb::CompoundFile& file, bool which_table_stream) {
  const std::string_view preferred = which_table_stream ? "1Table" : "0Table";
  const std::string_view other = which_table_stream ? "0Table" : "1Table";
  for (std::string_view name : {preferred, other}) {
    auto s = read_stream(file, name);
    if (!s) return fail(s.error());
    if (*s) return std::move(**s);
  }
  return std::vector<uint8_t>{};
}

bool doc_is_encrypted(std::span<const uint8_t> bytes) {
  auto file = open_compound_file(bytes);
  if (!file) return false;
  auto s = read_stream(*file, "WordDocument");
  if (!s || !*s) return false;
  const auto& w = **s;
  return w.size() >= 68 && (w[0] | (w[1] << 8)) == 0xA5EC && (w[11] & 0x01) != 0;
}

}  // namespace loom::msdoc
