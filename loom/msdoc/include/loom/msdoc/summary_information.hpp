#pragma once
// The summary information property set of a legacy document (title, author, dates ...) as the
// shared model's core properties. Never fails: a missing or damaged stream gives nothing, a
// damaged property an empty field. The stream is read up to 2 MiB, each text up to 64 KiB.

#include <optional>

#include "loom/cfb/compound_file.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::msdoc {

inline constexpr uint64_t kMaxSummaryStreamBytes = 2'097'152;
inline constexpr uint64_t kMaxSummaryStringBytes = 65'536;
inline constexpr uint32_t kMaxSummaryProperties = 4096;

std::optional<wordmodel::CoreProps> read_summary_information(const cfb::CompoundFile& file);

}  // namespace loom::msdoc
