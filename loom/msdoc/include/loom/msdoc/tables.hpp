#pragma once
// Small tables of the Table stream: the generic PLC (CPs) and STTB (strings) readers, the font
// table, note ranges and bookmarks. None of them fails: a table that is absent, lies outside
// the stream or is damaged gives an empty or shorter result. Each keeps its own count cap.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace loom::msdoc {

// Most fonts kept, and most elements of a PLC or strings of an STTB read.
inline constexpr std::size_t kMaxFonts = 1024;
inline constexpr uint32_t kMaxPlcElements = 10'000;
inline constexpr uint32_t kMaxSttbStrings = 10'000;
// Longest font name kept, in UTF-16 units (or bytes for the 8-bit fallback).
inline constexpr std::size_t kMaxFontNameUnits = 64;
inline constexpr std::size_t kMaxBookmarkName = 40;
inline constexpr std::size_t kMaxBookmarks = 10'000;

std::optional<std::vector<uint32_t>> read_plc_cps(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb, uint32_t cb_data);
std::optional<std::vector<std::string>> read_sttb(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb, std::size_t max_chars);
std::vector<std::string> read_font_table(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb);

struct NoteRange {
  uint32_t ref_cp = 0;
  uint32_t text_start = 0;
  uint32_t text_end = 0;
  bool operator==(const NoteRange&) const = default;
};

struct BookmarkEvent {
  enum class Kind : uint8_t { Start, End };
  uint32_t cp = 0;
  Kind kind = Kind::Start;
  std::string name;
  bool operator==(const BookmarkEvent&) const = default;
};

// Footnotes: pairs 2 and 3; endnotes: pairs 46 and 47.
std::vector<NoteRange> read_note_ranges(std::span<const uint8_t> table, std::span<const uint32_t> fc_lcb, std::size_t ref_pair,
                                        std::size_t text_pair);
std::vector<BookmarkEvent> read_bookmarks(std::span<const uint8_t> table, std::span<const uint32_t> fc_lcb);

}  // namespace loom::msdoc
