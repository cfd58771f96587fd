#pragma once
// Writing ZIP archives in memory, reproducibly.
//
// Every entry gets the same time stamp (1 January 1980, 00:00:00 unless the caller gives
// another), no encryption, no permissions and no alignment padding, and the central directory
// lists the entries in the order they were added, so the same entries give the same bytes on
// every run. Names that could escape a folder when unpacked are refused. Data is compressed
// straight from the caller's buffer into the archive buffer, in blocks of 256 KiB each primed
// with the 32 KiB before it and ended on a byte boundary (one deflate stream per entry), so that
// a large entry can be compressed on several threads with the same bytes.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/zip/archive_error.hpp"

namespace loom::zip {

enum class EntryCompression {
  Stored,   // method 0
  Deflate,  // method 8, level 6
};

struct WriterOptions {
  // MS-DOS date and time words written into every entry: 1980-01-01 00:00:00 by default.
  uint16_t dos_date = 0x0021;
  uint16_t dos_time = 0x0000;

  // The words for a time given in seconds since 1970 (UTC), clamped to the range the MS-DOS
  // format can hold (1980 to 2107). For callers that take the time from the environment.
  static WriterOptions from_unix_time(int64_t seconds);
};

struct EntryToWrite;

class ArchiveWriter {
 public:
  explicit ArchiveWriter(WriterOptions options = {});
  ArchiveWriter(ArchiveWriter&&) noexcept;
  ArchiveWriter& operator=(ArchiveWriter&&) noexcept;
  ~ArchiveWriter();

 private:
  friend Result<void, ArchiveError> zip_add_entry(ArchiveWriter&, std::string_view, std::span<const uint8_t>,
                                                  EntryCompression, bool);
  friend Result<void, ArchiveError> zip_add_entries(ArchiveWriter&, std::span<const EntryToWrite>, unsigned);
  friend Result<std::vector<uint8_t>, ArchiveError> zip_finish(ArchiveWriter&&);

 public:
  // Implementation records, named here so that the writer's helpers can reach them.
  struct Central;
  struct Deflater;

 private:

  WriterOptions options_;
  std::vector<uint8_t> buffer_;
  std::vector<Central> central_;
  std::unique_ptr<Deflater> deflater_;
};

ArchiveWriter zip_writer_new(WriterOptions options = {});

// Adds one complete entry. After an error the writer must be abandoned.
Result<void, ArchiveError> zip_add_entry(ArchiveWriter& writer, std::string_view name, std::span<const uint8_t> data,
                                         EntryCompression compression, bool large_file);

// One entry of `zip_add_entries`; the views must outlive the call.
struct EntryToWrite {
  std::string_view name;
  std::span<const uint8_t> data;
  EntryCompression compression = EntryCompression::Deflate;
  bool large_file = false;
};

// Compressed entries smaller than this are not worth a thread of their own; archives whose
// compressed entries together are smaller than the second are written on the calling thread
// (starting threads costs more than it saves).
inline constexpr std::size_t kParallelEntryMinBytes = 16 * 1024;
inline constexpr uint64_t kParallelArchiveMinBytes = 256 * 1024;
// At most this many threads compress at once.
inline constexpr std::size_t kMaxWriterThreads = 8;

// Adds the entries in order, exactly as `zip_add_entry` would one after the other (the same
// bytes for any thread count): the larger compressed entries are deflated on up to `threads`
// threads (0: one per processor), a large one in blocks side by side. Every entry is checked
// before any is written; after an error the writer must be abandoned. Costs the compressed bytes
// of those entries once more in memory while they wait for their place.
Result<void, ArchiveError> zip_add_entries(ArchiveWriter& writer, std::span<const EntryToWrite> entries,
                                           unsigned threads = 0);

// Writes the central directory and the end records and hands over the archive.
Result<std::vector<uint8_t>, ArchiveError> zip_finish(ArchiveWriter&& writer);

}  // namespace loom::zip
