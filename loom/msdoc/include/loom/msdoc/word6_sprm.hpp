#pragma once
// Word 6.0/95 property modifiers: the walk over one-byte sprm codes (the first code outside the
// known set ends a list), and their translation into the Word 97 sprms the rest of the reader
// applies, keeping a small fixed set and dropping the others.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace loom::msdoc {

struct Word6Sprm {
  uint8_t code = 0;
  std::span<const uint8_t> operand;
};

// The next modifier of the bytes not yet walked, moving past it; nothing ends the walk.
std::optional<Word6Sprm> next_word6_sprm(std::span<const uint8_t>& cursor);

std::vector<uint8_t> translate_word6_chpx(std::span<const uint8_t> grpprl);
std::vector<uint8_t> translate_word6_papx(std::span<const uint8_t> grpprl);
// Character modifiers first, then paragraph and table modifiers.
std::vector<uint8_t> translate_word6_grpprl(std::span<const uint8_t> grpprl);

}  // namespace loom::msdoc
