#pragma once
// The low-level ZIP reader under `Archive`: it parses the end records and the central
// directory of an archive held in memory and decompresses single entries (stored or deflate,
// through zlib's raw inflate). It keeps every record's raw name, flags, sizes and local header
// offset so that the layer above can apply its own rules to them.
//
// Guarantees: the bytes are only read, never copied; every table grows with records that are
// really present, never with a count the archive declares; every offset is checked before use;
// entries whose local header and data would share bytes with another entry are refused at
// opening (a file whose entries overlap is how the worst decompression bombs are built).
// Names are decoded as UTF-8 when the UTF-8 flag is set or when the bytes are valid UTF-8
// (many writers leave the flag out), and as code page 437 otherwise; two records whose names
// decode alike are one entry, the first in directory order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/zip/byte_buffer.hpp"

namespace loom::zip {

struct ZipEntryRecord {
  std::string raw_name;      // the name bytes as stored
  std::string decoded_name;  // see the header comment
  bool utf8_flag = false;    // general-purpose flag bit 11
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;

  bool encrypted() const noexcept { return (flags & 1) != 0; }
};

// Decodes code page 437 bytes into UTF-8.
std::string cp437_to_utf8(std::string_view bytes);

class ZipReader {
 public:
  // Fails with a message when the bytes hold no readable central directory.
  static Result<ZipReader, std::string> open(std::span<const uint8_t> bytes);

  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  std::span<const uint8_t> bytes() const noexcept { return bytes_; }
  std::size_t size() const noexcept { return entries_.size(); }
  const ZipEntryRecord& entry(std::size_t index) const { return entries_.at(index); }
  const std::vector<ZipEntryRecord>& entries() const noexcept { return entries_; }
  // Where the central directory starts, as the end record gives it.
  uint64_t central_directory_offset() const noexcept { return cd_offset_; }
  // Records in the central directory, repeated names included.
  uint64_t record_count() const noexcept { return record_count_; }

  // The entry whose decoded name is `name`.
  std::optional<std::size_t> index_of(std::string_view name) const;

  // Where the entry's data begins, after checking its local header and that the data lies
  // before the central directory.
  Result<uint64_t, std::string> data_start(std::size_t index) const;

  // What reading the entry needs first: its data start, as above, and a method this reader
  // supports without encryption. Gives the data start.
  Result<uint64_t, std::string> prepare(std::size_t index) const;

  // Decompresses the entry into `out` (replacing its contents), producing at most `cap` + 1
  // bytes: `out.size() > cap` means the stream goes on past `cap`, and nothing is checked
  // then. Otherwise the length and the CRC-32 are checked against the directory. The buffer
  // starts at no more than 64 KiB and grows with the data produced.
  Result<void, std::string> read(std::size_t index, uint64_t cap, ByteBuffer& out);

 private:
  struct Inflater;
  ZipReader() = default;

  std::span<const uint8_t> bytes_;
  std::vector<ZipEntryRecord> entries_;
  std::unordered_map<std::string, std::size_t> index_;
  uint64_t cd_offset_ = 0;
  uint64_t cd_end_ = 0;
  uint64_t record_count_ = 0;
  std::unique_ptr<Inflater> inflater_;
};

}  // namespace loom::zip
