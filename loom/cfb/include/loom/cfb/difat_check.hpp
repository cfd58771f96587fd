#pragma once
// A quick test of a compound file's DIFAT (the list of FAT sectors), run on raw bytes before a
// file's format is decided. Narrower than opening: reads only the header and the DIFAT sectors,
// never fails, and takes at most one step per sector of the file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace loom::cfb {

// Nothing when the bytes are not a version 3 or 4 compound file or when the DIFAT is sound;
// otherwise what is wrong with it.
std::optional<std::string> check_compound_difat(std::span<const uint8_t> bytes);

}  // namespace loom::cfb
