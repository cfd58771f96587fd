// PLC and STTB readers, the font table, note ranges and bookmarks.
#include "loom/msdoc/tables.hpp"

#include <algorithm>

#include "le.hpp"
#include "loom/base/saturating.hpp"
#include "loom/base/utf8.hpp"
#include "loom/msdoc/code_pages.hpp"
#include "loom/msdoc/fib.hpp"

namespace loom::msdoc {
namespace {

// The table's bytes when fc + lcb lies inside the stream.
std::optional<std::span<const uint8_t>> slice(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb) {
  if (static_cast<uint64_t>(fc) + lcb > table.size()) return std::nullopt;
  return table.subspan(fc, lcb);
}

// UTF-16 little-endian bytes into text: at most max_chars characters (a surrogate pair counts
// one), unpaired surrogates as U+FFFD; optionally ending before the first 0 unit.
std::string utf16_text(std::span<const uint8_t> bytes, std::size_t max_units, bool until_nul) {
  std::vector<uint16_t> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const uint16_t u = le::u16(bytes, i);
    if (until_nul && u == 0) break;
    units.push_back(u);
  }
  return until_nul ? decode_utf16_until_nul(units) : decode_utf16_text(units, max_units);
}

}  // namespace

std::optional<std::vector<uint32_t>> read_plc_cps(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb, uint32_t cb_data) {
  if (lcb < 4) return std::nullopt;
  auto s = slice(table, fc, lcb);
  if (!s) return std::nullopt;
  const uint64_t l = lcb, c = cb_data;
  if (l < c || l - c < c + 4) return std::nullopt;
  const uint64_t n = (l - c) / (c + 4);
  if (n > kMaxPlcElements) return std::nullopt;
  const uint64_t count = std::min<uint64_t>(n + 1, l / 4);
  std::vector<uint32_t> cps;
  cps.reserve(count);
  for (uint64_t i = 0; i < count; ++i) cps.push_back(le::u32(*s, 4 * i));
  return cps;
}

std::optional<std::vector<std::string>> read_sttb(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb, std::size_t max_chars) {
  if (lcb < 2) return std::nullopt;
  auto s = slice(table, fc, lcb);
  if (!s) return std::nullopt;
  const bool extended = le::u16(*s, 0) == 0xFFFF;
  const uint64_t header = extended ? 6 : 4;
  if (lcb < header) return std::nullopt;
  const uint32_t count = extended ? le::u16(*s, 2) : le::u16(*s, 0);
  const uint64_t extra = extended ? le::u16(*s, 4) : le::u16(*s, 2);
  if (count > kMaxSttbStrings) return std::nullopt;
  std::vector<std::string> out;
  uint64_t o = header;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t field = extended ? 2 : 1;
    if (o + field > lcb) break;
    const uint64_t units = extended ? le::u16(*s, o) : (*s)[o];
    const uint64_t bytes = extended ? 2 * units : units;
    const uint64_t start = o + field;
    if (start + bytes > lcb || start + bytes + extra > lcb) break;
    const auto data = s->subspan(start, bytes);
    if (extended) {
      out.push_back(utf16_text(data, max_chars, false));
    } else {
      out.push_back(decode_cp1252_text(data.first(std::min<std::size_t>(data.size(), max_chars))));
    }
    o = start + bytes + extra;
  }
  return out;
}

std::vector<std::string> read_font_table(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb) {
  std::vector<std::string> names;
  if (lcb < 2) return names;
  auto s = slice(table, fc, lcb);
  if (!s) return names;
  const bool extended = le::u16(*s, 0) == 0xFFFF;
  uint32_t count;
  uint64_t extra, o;
  if (extended) {
    count = lcb >= 4 ? le::u16(*s, 2) : 0;
    extra = lcb >= 6 ? le::u16(*s, 4) : 0;
    o = 6;
  } else {
    count = le::u16(*s, 0);
    extra = lcb >= 4 ? le::u16(*s, 2) : 0;
    o = 4;
  }
  const uint64_t entries = std::min<uint64_t>(count, kMaxFonts);
  for (uint64_t i = 0; i < entries; ++i) {
    const uint64_t field = extended ? 2 : 1;
    if (saturating_add(o, field) > lcb) break;
    const uint64_t length = extended ? 2 * static_cast<uint64_t>(le::u16(*s, o)) : (*s)[o];
    const uint64_t data_start = o + field;
    const uint64_t data_end = saturating_add(data_start, length);
    std::span<const uint8_t> usable;
    if (data_start <= lcb) usable = s->subspan(data_start, std::min<uint64_t>(data_end, lcb) - data_start);
    const std::size_t skip = std::min<std::size_t>(usable.size(), 39);
    auto rest = usable.subspan(skip);
    rest = rest.first(rest.size() & ~std::size_t{1});
    std::vector<uint16_t> units;
    for (std::size_t k = 0; k + 1 < rest.size() && units.size() < kMaxFontNameUnits; k += 2) {
      const uint16_t u = le::u16(rest, k);
      if (u == 0) break;
      units.push_back(u);
    }
    std::string name = decode_utf16_text(units, kMaxFontNameUnits);
    bool controls_only = !name.empty();
    for (char32_t c : utf8::CodePoints(name)) {
      if (!(c <= 0x1F || c == 0x7F)) controls_only = false;
    }
    // A name stored as 8-bit text reads as control characters in UTF-16.
    if (controls_only) name = decode_cp1252_until_nul(usable.subspan(skip), kMaxFontNameUnits);
    names.push_back(std::move(name));
    o = saturating_add(data_end, extra);
  }
  return names;
}

std::vector<NoteRange> read_note_ranges(std::span<const uint8_t> table, std::span<const uint32_t> fc_lcb, std::size_t ref_pair,
                                        std::size_t text_pair) {
  std::vector<NoteRange> out;
  auto ref = fc_lcb_pair(fc_lcb, ref_pair);
  auto text = fc_lcb_pair(fc_lcb, text_pair);
  if (!ref || !text) return out;
  auto refs = read_plc_cps(table, ref->first, ref->second, 2);
  auto texts = read_plc_cps(table, text->first, text->second, 0);
  if (!refs || !texts || refs->empty()) return out;
  uint32_t last_end = 0;
  for (std::size_t i = 0; i + 1 < refs->size(); ++i) {
    if (i + 1 >= texts->size()) break;
    const uint32_t a = (*texts)[i], b = (*texts)[i + 1];
    if (a < b && a >= last_end) {
      out.push_back({(*refs)[i], a, b});
      last_end = b;
    }
  }
  return out;
}

std::vector<BookmarkEvent> read_bookmarks(std::span<const uint8_t> table, std::span<const uint32_t> fc_lcb) {
  std::vector<BookmarkEvent> events;
  auto names_pair = fc_lcb_pair(fc_lcb, 21), starts_pair = fc_lcb_pair(fc_lcb, 22), ends_pair = fc_lcb_pair(fc_lcb, 23);
  if (!names_pair || !starts_pair || !ends_pair) return events;
  auto names = read_sttb(table, names_pair->first, names_pair->second, kMaxBookmarkName);
  auto starts = read_plc_cps(table, starts_pair->first, starts_pair->second, 4);
  // The end table holds CPs only: a PLC without data elements.
  auto ends = read_plc_cps(table, ends_pair->first, ends_pair->second, 0);
  if (!names || !starts || !ends || starts->empty() || ends->empty()) return events;
  const std::size_t count = std::min({names->size(), starts->size() - 1, ends->size() - 1, kMaxBookmarks});
  for (std::size_t i = 0; i < count; ++i) {
    if ((*ends)[i] < (*starts)[i] || (*names)[i].empty()) continue;
    events.push_back({(*starts)[i], BookmarkEvent::Kind::Start, (*names)[i]});
    events.push_back({(*ends)[i], BookmarkEvent::Kind::End, (*names)[i]});
  }
  // By CP, a start before an end at the same CP, otherwise in the order made.
  std::vector<std::size_t> order(events.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const auto& a = events[x];
    const auto& b = events[y];
    if (a.cp != b.cp) return a.cp < b.cp;
    if (a.kind != b.kind) return a.kind == BookmarkEvent::Kind::Start;
    return x < y;
  });
  std::vector<BookmarkEvent> sorted;
  sorted.reserve(events.size());
  for (std::size_t i : order) sorted.push_back(std::move(events[i]));
  return sorted;
}

}  // namespace loom::msdoc
