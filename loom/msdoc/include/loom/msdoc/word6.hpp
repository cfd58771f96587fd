#pragma once
// The Word 6.0/95 tables of a file: fonts with their charsets, property runs, the style sheet,
// the code pages of the 8-bit text, and the piece table, all in Word 97 form.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/msdoc/bin_table.hpp"
#include "loom/msdoc/doc_error.hpp"
#include "loom/msdoc/fib.hpp"
#include "loom/msdoc/clx.hpp"
#include "loom/msdoc/style_sheet.hpp"

namespace loom::msdoc {

inline constexpr std::size_t kMaxWord6Fonts = 65'536;

struct Word6Font {
  std::string name;
  uint8_t charset = 0;
};

struct Word6Tables {
  PieceTable pieces;
  BinTable chpx, papx;
  std::vector<StdEntry> styles;
  std::vector<std::string> fonts;
};

std::optional<uint16_t> charset_code_page(uint8_t charset);
uint16_t language_code_page(uint16_t lid);
uint16_t word6_code_page(std::span<const Word6Font> fonts, std::span<const StyleFontInfo> styles, uint16_t istd,
                         std::optional<uint16_t> ftc, std::optional<uint16_t> lid);
std::vector<Word6Font> read_word6_fonts(std::span<const uint8_t> word_document, uint32_t fc, uint32_t lcb);
Result<Word6Tables, DocBinaryError> read_word6_document(std::span<const uint8_t> word_document, const Word6Fib& fib);

}  // namespace loom::msdoc
