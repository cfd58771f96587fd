#pragma once
// Bounds-checked reading of sfnt structures straight from font bytes: the table directory
// (plain fonts and collections), the name table, character maps and the variation axes.
// Every read checks its bounds; a structure that does not fit reads as absent or empty.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <penloom/fonts/font_face.hpp>

namespace penloom::fonts::sfnt {

using Bytes = std::span<const uint8_t>;

constexpr uint32_t tag(const char (&t)[5]) {
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
         uint32_t(uint8_t(t[3]));
}
inline uint32_t tag_of(std::string_view t) {
  if (t.size() != 4) return 0;
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
         uint32_t(uint8_t(t[3]));
}

inline bool fits(Bytes b, uint64_t off, uint64_t len) { return off <= b.size() && len <= b.size() - off; }
inline uint8_t u8(Bytes b, size_t off) { return off < b.size() ? b[off] : 0; }
inline uint16_t u16(Bytes b, size_t off) {
  return fits(b, off, 2) ? uint16_t((b[off] << 8) | b[off + 1]) : 0;
}
inline int16_t i16(Bytes b, size_t off) { return int16_t(u16(b, off)); }
inline uint32_t u32(Bytes b, size_t off) {
  return fits(b, off, 4) ? (uint32_t(b[off]) << 24) | (uint32_t(b[off + 1]) << 16) | (uint32_t(b[off + 2]) << 8) | b[off + 3]
                         : 0;
}
inline Bytes sub(Bytes b, uint64_t off, uint64_t len) {
  if (!fits(b, off, len)) return {};
  return b.subspan(size_t(off), size_t(len));
}

struct TableRecord {
  uint32_t tag = 0, checksum = 0, offset = 0, length = 0;
};

// The table directory of one face of the data.
struct FontView {
  Bytes data;
  uint32_t flavor = 0;
  std::vector<TableRecord> tables;

  const TableRecord* record(uint32_t t) const;
  // The table's bytes; empty when absent or out of bounds.
  Bytes table(uint32_t t) const;
};

// Number of faces: a collection's declared count (0 when its offsets don't fit), 1 for a plain
// font whose directory reads, 0 otherwise.
uint32_t face_count(Bytes data);
// The directory of face `index`; nothing when it cannot be read or lacks the tables every face needs.
std::optional<FontView> open(Bytes data, uint32_t index);

// Names.
struct NameRecord {
  uint16_t platform = 0, encoding = 0, language = 0, name_id = 0;
  std::optional<std::string> text;  // decoded UTF-8; absent when the encoding is not understood
  std::string language_tag;         // BCP 47 tag, lower case; empty when unknown
};
std::vector<NameRecord> read_name_table(Bytes name);
// The first non-empty name for the ids in order, English preferred within an id.
std::optional<std::string> name_by_ids(const std::vector<NameRecord>& names, std::initializer_list<uint16_t> ids);

// Character maps: the preferred Unicode subtable.
struct CharMap {
  Bytes table;      // the whole cmap table
  Bytes subtable;   // the chosen subtable
  uint16_t format = 0;
  bool symbol = false;
  bool valid() const { return !subtable.empty(); }
};
CharMap choose_cmap(Bytes cmap);
uint32_t cmap_lookup(const CharMap& map, uint32_t c);
// Calls `f(code point, glyph)` for every mapping, in subtable order. Stops when f returns false.
void cmap_for_each(const CharMap& map, const std::function<bool(uint32_t, uint32_t)>& f);

// Variation axes and named instances.
struct Axis {
  uint32_t tag = 0;
  float min = 0, def = 0, max = 0;
};
struct NamedInstance {
  uint16_t subfamily_name_id = 0;
  std::vector<float> coords;
};
std::vector<Axis> read_axes(Bytes fvar);
std::vector<NamedInstance> read_instances(Bytes fvar, size_t limit);
// Normalised 2.14 coordinates for the settings (avar applied); empty when no setting applies.
std::vector<int16_t> normalize_coords(Bytes fvar, Bytes avar, const std::vector<Variation>& settings);

}  // namespace penloom::fonts::sfnt
