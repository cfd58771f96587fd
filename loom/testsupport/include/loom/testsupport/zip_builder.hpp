#pragma once
// Hand-built ZIP archives for tests of every layer that reads them: every field can be made to
// lie.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace loom::testsupport {

std::vector<uint8_t> bytes_of(std::string_view s);
std::vector<uint8_t> deflate_raw(std::span<const uint8_t> data);

struct RawEntry {
  RawEntry(std::string name_, std::vector<uint8_t> content_, uint16_t method_ = 0)
      : name(std::move(name_)), content(std::move(content_)), method(method_) {}
  RawEntry& with_flags(uint16_t f) { flags = f; return *this; }
  RawEntry& declaring(uint32_t size) { declared_size = size; return *this; }
  RawEntry& with_crc(uint32_t c) { crc = c; return *this; }
  RawEntry& pointing_at(uint32_t offset) { central_offset = offset; return *this; }
  RawEntry& without_local_header() { write_local = false; return *this; }

  std::string name;
  std::vector<uint8_t> content;  // uncompressed
  uint16_t method = 0;           // 0 stored, 8 deflated from `content`
  uint16_t flags = 0;
  std::optional<uint32_t> declared_size;   // uncompressed size in both headers
  std::optional<uint32_t> crc;             // else the real one
  std::optional<uint32_t> central_offset;  // local header offset in the central record
  bool write_local = true;                 // false: the record points at another entry's header
};

struct RawOptions {
  std::optional<uint16_t> declared_total;
  std::optional<uint32_t> cd_offset;
};

std::vector<uint8_t> build_zip(const std::vector<RawEntry>& entries, const RawOptions& options = {});

// Writes bytes to a temporary file and returns its path.
std::string write_temp(std::span<const uint8_t> bytes, const std::string& suffix);

}  // namespace loom::testsupport
