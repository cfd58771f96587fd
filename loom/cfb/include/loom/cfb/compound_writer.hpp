#pragma once
// Writing compound files from streams named by paths.
//
// The output depends only on the input: no clock, no random number, every timestamp, state
// field and class identifier zero, so equal input gives equal bytes. Entries are numbered in
// depth-first pre-order; streams of 4096 bytes or more take regular sectors, smaller ones the
// mini stream; the children of each storage form a balanced red-black tree in the name order.
// Cost: each stream's bytes are copied once in and once out; the output is reserved whole.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/cfb/compound_file.hpp"

namespace loom::cfb {

enum class CompoundFileVersion : uint8_t { V3 = 0, V4 = 1 };

// Name keys are UTF-16 units; hashed for the child index of each storage.
struct NameKeyHash {
  std::size_t operator()(const std::u16string& key) const noexcept;
};

struct WriterEntry {
  std::string name;
  std::vector<uint8_t> data;
  std::vector<uint32_t> children;  // creation order
  std::unordered_map<std::u16string, uint32_t, NameKeyHash> child_index;
  std::array<uint8_t, 16> clsid{};
  EntryKind kind = EntryKind::Stream;
};

class CompoundFileWriter {
 public:
  explicit CompoundFileWriter(CompoundFileVersion version);

  // Creates the storages on the way; nothing is ever replaced.
  Result<void, CompoundFileError> add_stream(std::string_view path, std::vector<uint8_t> data);
  // kind is Storage or Stream.
  Result<uint32_t, CompoundFileError> add_entry(uint32_t parent, std::string_view name, EntryKind kind,
                                                const std::array<uint8_t, 16>& clsid, std::vector<uint8_t> data);
  std::vector<uint8_t> finish() &&;

 private:
  std::vector<WriterEntry> entries_;
  CompoundFileVersion version_;
};

Result<std::vector<uint8_t>, CompoundFileError> write_compound_file(
    CompoundFileVersion version, std::span<const std::pair<std::string, std::span<const uint8_t>>> streams);

}  // namespace loom::cfb
