#pragma once
// Reading ZIP archives held in memory.
//
// This is the only way the package readers reach ZIP data, so it is where hostile archives are
// stopped. What it guarantees:
//   - An archive that declares more entries than the caller allows is refused by a scan of its
//     end records before any entry table is built.
//   - Entry names that could escape a folder when unpacked ("..", absolute paths, drive
//     letters, zero bytes) and names that are not UTF-8 are never listed and never read by
//     index: the entries are passed over, not errors.
//   - Every read is capped twice: by the caller's per-read limit and by the archive's expansion
//     budget, which may stand inside the budget of an outer read (see expansion_budget.hpp). Buffers start at 64 KiB at most and grow with the bytes really produced, so an
//     entry that lies about its size costs only the data it holds, and one byte past the cap
//     is enough to tell.
//   - Opening never copies the archive bytes.
// Cost: opening is linear in the central directory plus one look at each local header; a read
// is one pass of inflate with a CRC-32 over its output.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/base/result.hpp"
#include "loom/zip/archive_error.hpp"
#include "loom/zip/entry_name.hpp"
#include "loom/zip/expansion_budget.hpp"
#include "loom/zip/zip_reader.hpp"

namespace loom::zip {

// The bytes of an archive: borrowed (the caller keeps them alive as long as the archive) or a
// shared buffer that the archive holds a reference to.
class ArchiveBytes {
 public:
  static ArchiveBytes borrowed(std::span<const uint8_t> bytes) { return ArchiveBytes(bytes, std::nullopt); }
  static ArchiveBytes shared(loom::Arc<std::vector<uint8_t>> buffer) {
    std::span<const uint8_t> view(*buffer);
    return ArchiveBytes(view, std::move(buffer));
  }
  std::span<const uint8_t> view() const noexcept { return view_; }

 private:
  ArchiveBytes(std::span<const uint8_t> view, std::optional<loom::Arc<std::vector<uint8_t>>> keep)
      : view_(view), keep_(std::move(keep)) {}
  std::span<const uint8_t> view_;
  std::optional<loom::Arc<std::vector<uint8_t>>> keep_;
};

struct Archive {
  ZipReader reader;
  // What reads through this archive may produce in all; successful reads are charged to it.
  loom::Arc<ExpansionBudget> budget;
  // True when the central directory names one entry more than once.
  bool repeats_names = false;
  ArchiveBytes bytes;

  std::size_t entry_count() const noexcept { return reader.size(); }
  // The most bytes that reads through this archive may produce in all.
  uint64_t expansion_limit() const noexcept { return budget->limit(); }
  // Bytes produced by successful reads so far (saturating).
  uint64_t expanded() const noexcept { return budget->used(); }
};

// Opens an archive with a budget of its own of `expansion_limit` bytes.
Result<Archive, ArchiveError> zip_open_archive(ArchiveBytes bytes, uint64_t entry_limit, uint64_t expansion_limit);
// Opens an archive whose reads draw on `budget`, which the caller may share with other archives
// (an archive read from inside another passes the outer one's budget, or a budget inside it).
Result<Archive, ArchiveError> zip_open_archive(ArchiveBytes bytes, uint64_t entry_limit, loom::Arc<ExpansionBudget> budget);

// The scan of the end records alone: fails only with TooManyEntries or TooManyEndRecords.
Result<void, ArchiveError> zip_check_declared_entries(std::span<const uint8_t> bytes, uint64_t entry_limit);

// The entry's usable name: leading slashes dropped, safe and valid UTF-8; else nothing.
std::optional<std::string> zip_entry_name(const Archive& archive, std::size_t index);
// The declared uncompressed size, or nothing when the entry has no usable name.
std::optional<uint64_t> zip_entry_size_at(const Archive& archive, std::size_t index);
// The entry's bytes; nothing when it has no usable name.
Result<std::optional<ByteBuffer>, ArchiveError> zip_read_entry_at(Archive& archive, std::size_t index,
                                                                            uint64_t limit);

// The entry with this name, also when it was stored as UTF-8 without the UTF-8 flag.
std::optional<std::size_t> zip_find_entry(const Archive& archive, std::string_view name);
// The declared uncompressed size of the named entry once its local header is found; nothing
// when the name is unsafe, absent, or its header is bad.
std::optional<uint64_t> zip_entry_size(const Archive& archive, std::string_view name);
// The named entry's bytes; nothing when the name is unsafe or absent.
Result<std::optional<ByteBuffer>, ArchiveError> zip_read_entry_by_name(Archive& archive,
                                                                                std::string_view name, uint64_t limit);

}  // namespace loom::zip
