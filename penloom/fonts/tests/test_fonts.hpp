#pragma once
// Helpers shared by the font tests: fresh databases, temporary folders, web font encoders.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <penloom/fonts/font_database.hpp>

namespace penloom::fonts::testing {

// A database that walks only the given folders (none: the compiled-in faces alone).
std::unique_ptr<FontDatabase> fresh_db(std::vector<std::filesystem::path> folders = {});

// The bytes of the compiled-in face of that family and style.
std::vector<uint8_t> compiled_bytes(FontDatabase& db, std::string_view family, std::string_view style = "Regular");

// A system font file installed by the font packages, or nothing when it is missing here.
std::optional<std::filesystem::path> system_font(std::string_view file_name);
std::vector<uint8_t> read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::vector<uint8_t>& bytes);

struct TempDir {
  std::filesystem::path path;
  TempDir();
  ~TempDir();
};

// WOFF 1.0 of an sfnt file (zlib per table).
std::vector<uint8_t> make_woff1(const std::vector<uint8_t>& sfnt);
// WOFF 2.0 of an sfnt file, through the reference encoder.
std::vector<uint8_t> make_woff2(const std::vector<uint8_t>& sfnt);

}  // namespace penloom::fonts::testing
