#pragma once
// The compound file of a legacy binary document and its root streams, opened and read within
// the reader's limits, and the quick encryption test the engine runs before a read.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/cfb/compound_file.hpp"
#include "loom/msdoc/doc_error.hpp"

namespace loom::msdoc {

// The largest stream read, and the most directory entries of the file.
inline constexpr uint64_t kMaxStreamBytes = 1'073'741'824;
inline constexpr uint64_t kMaxDirectoryEntries = 1'048'576;

Result<cfb::CompoundFile, DocBinaryError> open_compound_file(std::span<const uint8_t> bytes);
// A root stream's bytes, or nothing when it is missing, not a stream or unreadable; a stream over
// the limit is an error.
Result<std::optional<std::vector<uint8_t>>, DocBinaryError> read_stream(const cfb::CompoundFile& file, std::string_view name);
// "1Table" when the FIB's choice bit is set, else "0Table"; the other name when the preferred
// stream is missing; empty when both are.
Result<std::vector<uint8_t>, DocBinaryError> read_table_stream(const cfb::CompoundFile& file, bool which_table_stream);
bool doc_is_encrypted(std::span<const uint8_t> bytes);

}  // namespace loom::msdoc
