#pragma once
// Font bytes in every container become plain sfnt bytes, or a named refusal.
//
// `font_data_load` is the one place where containers are recognised (TrueType, OpenType,
// collections, WOFF, WOFF2) and where the size limits of font data are enforced; every refusal is
// a `FontFileError` whose `message()` is the text shown to the user. Input is bounded before
// anything is allocated; web fonts are unpacked under declared-size checks, and a WOFF2 stream
// that inflates past (or short of) what its directory declares is refused.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <loom/base/result.hpp>

namespace penloom::fonts {

enum class FontKind : uint8_t { TrueType = 0, OpenType = 1, Collection = 2, Woff = 3, Woff2 = 4 };

inline constexpr uint64_t FONT_FILE_LIMIT = 52'428'800;       // data handed to font_data_load
inline constexpr uint64_t FONT_UNPACKED_LIMIT = 134'217'728;  // unpacked web font (and WOFF estimate)
inline constexpr uint64_t FONT_READ_LIMIT = 41'943'040;       // a font file read from disk
inline constexpr uint64_t WOFF2_COLLECTION_DIRECTORY_LIMIT = 16'777'216;
inline constexpr uint32_t WOFF2_GLYPH_POINT_LIMIT = 65'536;
inline constexpr uint32_t USER_FONT_RECORD_LIMIT = 1000;
inline constexpr uint32_t USER_FONT_FACE_LIMIT = 256;

struct FontFileError {
  struct Empty {};
  struct TooLarge { uint64_t size = 0; };
  struct NotAFont {};
  struct WebFont { std::string detail; };
  struct Unreadable { std::string detail; };
  struct AlreadyAvailable { std::vector<std::string> families; };
  struct TooManyAdded {};
  struct NotAdded { std::string name; };
  using Kind = std::variant<Empty, TooLarge, NotAFont, WebFont, Unreadable, AlreadyAvailable, TooManyAdded, NotAdded>;

  Kind kind;
  std::string message() const;
};

std::optional<FontKind> font_kind_sniff(std::span<const uint8_t> data);

// Plain sfnt bytes (a copy of plain input, the unpacked data of a web font) or a refusal.
loom::Result<std::vector<uint8_t>, FontFileError> font_data_load(std::span<const uint8_t> data);

// The whole file, when it can be read and is at most FONT_READ_LIMIT bytes; nothing otherwise.
std::optional<std::vector<uint8_t>> font_file_read(const std::filesystem::path& path);

// The decompression callback handed to the WOFF2 decoder: inflates the Brotli stream to exactly
// `expected_size` bytes and checks the transformed glyph table's point counts against the file.
// On a glyph check failure `glyph_flag` is set to 1.
loom::Result<std::vector<uint8_t>, std::string> woff2_decompress_checked(std::span<const uint8_t> compressed,
                                                                         uint64_t expected_size,
                                                                         std::span<const uint8_t> whole_file,
                                                                         uint8_t& glyph_flag);

}  // namespace penloom::fonts
