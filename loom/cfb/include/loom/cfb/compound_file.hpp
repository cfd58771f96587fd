#pragma once
// Compound files (OLE structured storage): the container of legacy Office documents and of
// password-protected Office packages.
//
// Guarantees: nothing in the file is trusted. Every sector number, chain, count and size is
// tested against the file length and the tables before use; every walk has a step budget known
// before it starts; a cycle anywhere (FAT, DIFAT, mini FAT, directory tree) ends in an `Invalid`
// error, never a loop. Memory is bounded by the caller's limits: the directory by
// max_entries x 128 bytes, a stream by min(limit, max_stream_bytes) and the file length.
// Cost: the FAT, mini FAT and directory are read once at open; a lookup is one binary search per
// path component over children pre-sorted by the compound file name order; a stream read copies
// its bytes once. The file's bytes are viewed, never copied.
//
// Damage to the mini stream's own chain does not fail the open: it is kept and returned by every
// later read of a small stream, while large streams stay readable.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "loom/base/result.hpp"

namespace loom::cfb {

// Sector marks.
inline constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr uint32_t kDifSect = 0xFFFFFFFC;
inline constexpr uint32_t kFatSect = 0xFFFFFFFD;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFreeSect = 0xFFFFFFFF;
inline constexpr uint32_t kNoStream = 0xFFFFFFFF;

// The limits every caller in the system opens with.
// 1 GiB: no real stream of a document comes near; a larger one is a lie or a bomb.
inline constexpr uint64_t kDefaultMaxStreamBytes = 1'073'741'824;
// About a million entries: far beyond any real storage tree (128 MiB of directory).
inline constexpr uint64_t kDefaultMaxEntries = 1'048'576;

struct CompoundFileError {
  enum class Kind : uint8_t { Io = 0, NotCompoundFile = 1, Invalid = 2, NotFound = 3, InvalidName = 4, LimitExceeded = 5 };
  Kind kind = Kind::Invalid;
  std::string text;  // the message, or the name/text that NotFound and InvalidName quote

  static CompoundFileError not_compound_file() { return {Kind::NotCompoundFile, {}}; }
  static CompoundFileError invalid(std::string m) { return {Kind::Invalid, std::move(m)}; }
  static CompoundFileError not_found(std::string t) { return {Kind::NotFound, std::move(t)}; }
  static CompoundFileError invalid_name(std::string t) { return {Kind::InvalidName, std::move(t)}; }
  static CompoundFileError limit_exceeded(std::string m) { return {Kind::LimitExceeded, std::move(m)}; }

  // "not a compound file", "invalid compound file: ...", "no entry \"x\"", ...
  std::string message() const;
  bool operator==(const CompoundFileError&) const = default;
};

// A text between double quotes with quotes, backslashes and control characters escaped
// (U+0005 is written \u{5}).
std::string quote_name(std::string_view text);

enum class EntryKind : uint8_t { Root = 0, Storage = 1, Stream = 2, Empty = 3 };

struct DirEntry {
  std::optional<uint32_t> parent;
  std::string name;
  std::vector<uint32_t> children;         // the file's tree order
  std::vector<uint32_t> sorted_children;  // by compare_entry_names; lookups use this
  std::array<uint8_t, 16> clsid{};
  uint64_t created = 0;
  uint64_t modified = 0;
  uint64_t size = 0;
  uint32_t state_bits = 0;
  uint32_t start_sector = kEndOfChain;
  uint32_t left = kNoStream;
  uint32_t right = kNoStream;
  uint32_t child = kNoStream;
  EntryKind kind = EntryKind::Empty;
};

class CompoundFile {
 public:
  // Opens the caller's bytes; the caller keeps them alive while the CompoundFile lives.
  static Result<CompoundFile, CompoundFileError> open(std::span<const uint8_t> source, uint64_t max_stream_bytes,
                                                      uint64_t max_entries);

  std::span<const DirEntry> entries() const noexcept { return entries_; }
  // A child of `parent` with this name (letter case ignored as the format does), or nothing.
  std::optional<uint32_t> find_child(uint32_t parent, std::string_view name) const;
  // Components separated by '/'; empty components are skipped; the empty path is the root.
  Result<uint32_t, CompoundFileError> find_path(std::string_view path) const;
  Result<std::vector<uint8_t>, CompoundFileError> read_stream(uint32_t id, uint64_t limit) const;

  const std::array<uint8_t, 16>& clsid() const noexcept { return clsid_; }
  uint64_t sector_size() const noexcept { return sector_size_; }
  uint64_t mini_stream_cutoff() const noexcept { return mini_stream_cutoff_; }
  uint16_t major_version() const noexcept { return major_version_; }
  uint64_t max_stream_bytes() const noexcept { return max_stream_bytes_; }
  uint64_t max_entries() const noexcept { return max_entries_; }

 private:
  Result<std::span<const uint8_t>, CompoundFileError> read_mini_sector(uint32_t m, uint64_t want) const;
  Result<std::vector<uint8_t>, CompoundFileError> read_mini(uint32_t start, uint64_t size) const;

  std::variant<std::vector<uint32_t>, CompoundFileError> mini_stream_sectors_;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> mini_fat_;
  std::vector<DirEntry> entries_;
  std::vector<std::u16string> keys_;  // name keys by stream ID
  std::span<const uint8_t> source_;
  uint64_t max_stream_bytes_ = 0;
  uint64_t max_entries_ = 0;
  std::array<uint8_t, 16> clsid_{};
  uint64_t sector_size_ = 512;
  uint64_t mini_stream_cutoff_ = 4096;
  uint16_t major_version_ = 3;
};

// The compound file name order: fewer UTF-16 units first, then unit by unit on upper-cased units.
int compare_entry_names(std::string_view a, std::string_view b);
// Same length and equal upper-cased units.
bool same_entry_name(std::string_view a, std::string_view b);
// The name's UTF-16 units, each upper-cased by the format's rule: the key of the name order.
std::u16string entry_name_key(std::string_view name);
int compare_entry_keys(std::u16string_view a, std::u16string_view b);

}  // namespace loom::cfb
