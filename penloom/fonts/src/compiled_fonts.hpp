#pragma once
// The font files compiled into the program.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace penloom::fonts {

// The 13 always-present files, in load order.
inline constexpr size_t kCompiledBaseFiles = 13;
// The script faces: {family, style, script tags, file}.
struct CompiledScriptFace {
  std::string_view family;
  std::string_view style;
  std::string_view scripts;  // four-letter tags separated by spaces
  size_t file;
};
std::span<const CompiledScriptFace> compiled_script_faces();
// Bytes of compiled file `i` (0-12 the base files, 13-25 the script files in table order).
std::span<const uint8_t> compiled_font_bytes(size_t i);
inline constexpr size_t kCompiledFileCount = 26;

}  // namespace penloom::fonts
