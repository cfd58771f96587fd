#pragma once
// What kind of writing a character belongs to, defined once for every caller: fallback ranking,
// the face pickers and text shaping all classify characters through these functions.
// All are pure, lock-free and allocation-free except `script_runs`/`direction_runs`.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace penloom::fonts {

// Default emoji presentation (below U+1F000) and the whole blocks U+1F000-U+1F7FF, U+1F900-U+1FAFF.
bool is_emoji_presentation(uint32_t c);
// Bidi class R or AL (from U+0590 on), or any character of the Arabic blocks.
bool is_rtl_char(uint32_t c);
inline bool is_rtl_or_arabic(uint32_t c) { return is_rtl_char(c); }
// The character's script is one of the twenty that need a face made for it.
bool needs_complex_shaping(uint32_t c);
inline bool is_complex_script(uint32_t c) { return needs_complex_shaping(c); }
// Whether the character needs no glyph in fallback (controls, spaces, White_Space).
bool is_blank_for_fallback(uint32_t c);

// The right-to-left family list: position 0-13, 14 when the family is not in it.
uint32_t rtl_family_position(std::string_view family);
// The family's rank in the preference list chosen by the character (smaller is better).
uint32_t script_family_rank(uint32_t c, std::string_view family);
// The script fallback families chosen by the character (emoji, Indic and South-East Asian lists).
const std::vector<std::string_view>& script_fallback_families(uint32_t c);
const std::vector<std::string_view>& rtl_fallback_families();
const std::vector<std::string_view>& general_fallback_families();

struct ScriptRun {
  size_t start = 0;
  size_t end = 0;
  bool operator==(const ScriptRun&) const = default;
};
// Splits UTF-8 text where the script changes; weak characters stay with the run before them.
std::vector<ScriptRun> script_runs(std::string_view text);

struct DirectionRun {
  size_t start = 0;
  size_t end = 0;
  bool rtl = false;
  bool operator==(const DirectionRun&) const = default;
};
std::vector<DirectionRun> direction_runs(std::string_view text);

}  // namespace penloom::fonts
