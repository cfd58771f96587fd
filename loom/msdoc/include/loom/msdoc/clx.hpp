#pragma once
// The piece table: which bytes of the WordDocument stream hold each character position (CP),
// in which encoding. Read from the Clx of the table stream, or made for a Word 6.0/95 file
// without one. Lookups are binary searches and allocate nothing; text the stream does not
// hold is a gap, never an error. At most a million pieces and a million GrpPrls are held.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/msdoc/doc_error.hpp"

namespace loom::msdoc {

inline constexpr uint32_t kMaxPieces = 1'000'000;
inline constexpr std::size_t kMaxGrpprls = 1'000'000;

enum class TextEncoding : uint8_t { Utf16 = 0, Compressed = 1, CodePage8 = 2 };
enum class ClxTextMode : uint8_t { Word6SingleByte = 0, Word6DoubleByte = 1, Word97 = 2 };

struct Piece {
  bool own_code_page = false;
  uint16_t code_page = 0;
  uint32_t fc = 0;
  uint16_t prm = 0;
  TextEncoding encoding = TextEncoding::Utf16;
};

struct CodePageRange {
  uint32_t start_fc = 0;
  uint32_t end_fc = 0;  // exclusive
  uint16_t code_page = 0;
};

struct CharAt {
  struct Char {
    char32_t value;
    uint8_t width;  // CPs taken: 2 only for a surrogate pair
  };
  struct Gap {
    std::optional<uint32_t> next_cp;
  };
  std::variant<Char, Gap> result;
};

struct PieceTable {
  std::vector<uint32_t> cps;  // one more than pieces, never decreasing
  std::vector<Piece> pieces;
  std::vector<std::vector<uint8_t>> grpprls;
  std::vector<CodePageRange> code_page_ranges;
  uint16_t default_code_page = 1252;
};

Result<PieceTable, DocBinaryError> read_piece_table(std::span<const uint8_t> table_stream, uint32_t fc_clx, uint32_t lcb_clx,
                                                    ClxTextMode mode);
PieceTable single_piece_table(uint32_t fc, uint32_t cp_count, ClxTextMode mode, std::vector<CodePageRange> ranges,
                              uint16_t default_code_page);
CharAt char_at_cp(const PieceTable& table, std::span<const uint8_t> word_document, uint32_t cp);
std::optional<uint32_t> fc_at_cp(const PieceTable& table, uint32_t cp);
// As fc_at_cp, for a CP already known to lie in `piece` (saves the search in per-character walks).
std::optional<uint32_t> fc_in_piece(const PieceTable& table, std::size_t piece, uint32_t cp);
uint16_t code_page_at_fc(const PieceTable& table, uint32_t fc);
char32_t decode_piece_byte(uint16_t code_page, uint8_t byte);

}  // namespace loom::msdoc
