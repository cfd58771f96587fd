#pragma once
// The style sheet (STSH) of a Word 97-2003 document, read into one entry per style index
// (istd) with the name, kind, based-on index and the two property modifier lists; and the
// built-in English style names by sti. Bounded: 4096 entries, names of 256 units, 3 UPXs.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/msdoc/doc_error.hpp"

namespace loom::msdoc {

inline constexpr std::size_t kMaxStyles = 4096;
inline constexpr std::size_t kMaxStyleNameUnits = 256;
inline constexpr uint16_t kNoBaseStyle = 0x0FFF;

struct StdEntry {
  std::string name;                // empty for an empty slot
  std::vector<uint8_t> papx;       // paragraph modifiers, without the leading istd
  std::vector<uint8_t> chpx;       // character modifiers
  uint16_t istd_base = 0;          // 0x0FFF: none
  uint8_t sgc = 0;                 // 1 paragraph, 2 character, 3 table, 4 numbering; 0 an empty slot
  bool operator==(const StdEntry&) const = default;
};

struct StshDefaultFonts {
  std::optional<uint16_t> ascii, far_east, other, complex;
  bool operator==(const StshDefaultFonts&) const = default;
};

// What a Word 6.0/95 style's character modifiers say of its font and language, before their
// translation, for the choice of code pages.
struct StyleFontInfo {
  bool has_ftc = false;
  uint16_t ftc = 0;
  bool has_lid = false;
  uint16_t lid = 0;
  uint16_t istd_base = kNoBaseStyle;
  bool operator==(const StyleFontInfo&) const = default;
};

inline constexpr std::size_t kMaxWord6Styles = 4094;

struct Word6StyleSheet {
  std::vector<StdEntry> entries;       // modifiers translated to Word 97 form
  std::vector<StyleFontInfo> fonts;    // one per entry
};

// The Word 6.0/95 style sheet, which lies in the WordDocument stream; never fails.
Word6StyleSheet read_word6_stsh(std::span<const uint8_t> word_document, uint32_t fc, uint32_t lcb);

Result<std::vector<StdEntry>, DocBinaryError> read_stsh(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb);
StshDefaultFonts read_stsh_default_fonts(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb);
std::optional<std::string_view> builtin_style_name(uint16_t sti);

}  // namespace loom::msdoc
