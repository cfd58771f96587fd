#pragma once
// Turning the raw bytes of an `.aff`/`.dic` pair into UTF-8 texts before they are parsed.
//
// The affix file's SET line names the code page of both files (UTF-8 when absent); 8-bit code
// pages map each byte to one character and never fail. In a UTF-8 pair with single-byte flags
// (no FLAG line, or FLAG DEFAULT), every flag byte is rewritten as the character with that code
// point, so a character-based parser sees the flags a byte-based reader sees; everything else
// must be valid UTF-8. Errors are one text; nothing is logged.

#include <expected>
#include <string>
#include <string_view>

namespace loom::proof {

struct AffixTexts {
  std::string aff;
  std::string dic;
};

std::expected<AffixTexts, std::string> affix_decode_files(std::string_view aff, std::string_view dic);

// The description of the first UTF-8 fault of `bytes`, or nothing when they are valid.
std::string utf8_fault(std::string_view bytes);

}  // namespace loom::proof
