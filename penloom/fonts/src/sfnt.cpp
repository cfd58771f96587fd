#include "sfnt.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <unicode/ucnv.h>

#include <loom/base/utf8.hpp>

namespace penloom::fonts::sfnt {

const TableRecord* FontView::record(uint32_t t) const {
  for (const auto& r : tables)
    if (r.tag == t) return &r;
  return nullptr;
}

Bytes FontView::table(uint32_t t) const {
  const TableRecord* r = record(t);
  if (!r) return {};
  return sub(data, r->offset, r->length);
}

namespace {

// A face directory at `offset`: 12-byte header and 16-byte records, all inside the data.
std::optional<FontView> read_directory(Bytes data, uint64_t offset) {
  if (!fits(data, offset, 12)) return std::nullopt;
  uint32_t flavor = u32(data, offset);
  if (flavor != 0x00010000 && flavor != tag("OTTO") && flavor != tag("true") && flavor != tag("typ1"))
    return std::nullopt;
  uint16_t count = u16(data, offset + 4);
  if (!fits(data, offset + 12, uint64_t(count) * 16)) return std::nullopt;
  FontView view;
  view.data = data;
  view.flavor = flavor;
  view.tables.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    size_t at = offset + 12 + size_t(i) * 16;
    view.tables.push_back({u32(data, at), u32(data, at + 4), u32(data, at + 8), u32(data, at + 12)});
  }
  return view;
}

}  // namespace

uint32_t face_count(Bytes data) {
  if (data.size() < 12) return 0;
  if (u32(data, 0) == tag("ttcf")) {
    uint64_t n = u32(data, 8);
    if (uint64_t(data.size()) < 12 + 4 * n) return 0;
    return uint32_t(n);
  }
  return open(data, 0) ? 1 : 0;
}

std::optional<FontView> open(Bytes data, uint32_t index) {
  if (data.size() < 12) return std::nullopt;
  uint64_t offset = 0;
  if (u32(data, 0) == tag("ttcf")) {
    uint64_t n = u32(data, 8);
    if (index >= n || uint64_t(data.size()) < 12 + 4 * n) return std::nullopt;
    offset = u32(data, 12 + size_t(index) * 4);
  } else if (index != 0) {
    return std::nullopt;
  }
  auto view = read_directory(data, offset);
  if (!view) return std::nullopt;
  // A face needs a head table that fits and names a units-per-em.
  Bytes head = view->table(tag("head"));
  if (head.size() < 54) return std::nullopt;
  return view;
}

// ---- names ----

namespace {

void append_utf16be(std::string& out, Bytes b) {
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    uint32_t u = (uint32_t(b[i]) << 8) | b[i + 1];
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
      uint32_t lo = (uint32_t(b[i + 2]) << 8) | b[i + 3];
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      } else {
        u = 0xFFFD;
      }
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    loom::utf8::append(out, char32_t(u));
  }
}

std::optional<std::string> decode_mac_roman(Bytes b) {
  bool ascii = std::all_of(b.begin(), b.end(), [](uint8_t c) { return c < 0x80; });
  if (ascii) return std::string(b.begin(), b.end());
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open("macintosh", &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Mac Roman -> UTF-16 -> UTF-8 through ICU's converter.
  std::vector<UChar> u16(b.size() + 1);
  int32_t n = ucnv_toUChars(conv, u16.data(), int32_t(u16.size()), reinterpret_cast<const char*>(b.data()),
                            int32_t(b.size()), &status);
  ucnv_close(conv);
  if (U_FAILURE(status)) return std::nullopt;
  std::string result;
  for (int32_t i = 0; i < n; ++i) loom::utf8::append(result, char32_t(u16[size_t(i)]));
  return result;
}

struct LangName {
  uint16_t id;
  const char* tag;
};
// Windows language ids of the languages whose fonts carry translated family names.
constexpr LangName kWindowsLanguages[] = {
    {0x0401, "ar-sa"}, {0x0402, "bg-bg"}, {0x0403, "ca-es"}, {0x0404, "zh-tw"}, {0x0405, "cs-cz"},
    {0x0406, "da-dk"}, {0x0407, "de-de"}, {0x0408, "el-gr"}, {0x0409, "en-us"}, {0x040A, "es-es"},
    {0x040B, "fi-fi"}, {0x040C, "fr-fr"}, {0x040D, "he-il"}, {0x040E, "hu-hu"}, {0x0410, "it-it"},
    {0x0411, "ja-jp"}, {0x0412, "ko-kr"}, {0x0413, "nl-nl"}, {0x0414, "nb-no"}, {0x0415, "pl-pl"},
    {0x0416, "pt-br"}, {0x0419, "ru-ru"}, {0x041D, "sv-se"}, {0x041E, "th-th"}, {0x041F, "tr-tr"},
    {0x0422, "uk-ua"}, {0x0429, "fa-ir"}, {0x042A, "vi-vn"}, {0x0439, "hi-in"}, {0x0804, "zh-cn"},
    {0x0809, "en-gb"}, {0x0816, "pt-pt"}, {0x0C04, "zh-hk"}, {0x0C09, "en-au"}, {0x0C0A, "es-es"},
    {0x1004, "zh-sg"}, {0x1009, "en-ca"}, {0x1404, "zh-mo"},
};
constexpr LangName kMacLanguages[] = {
    {0, "en"},  {1, "fr"},  {2, "de"},  {3, "it"},     {4, "nl"},     {5, "sv"},  {6, "es"},  {7, "da"},
    {8, "pt"},  {9, "no"},  {10, "he"}, {11, "ja"},    {12, "ar"},    {13, "fi"}, {14, "el"}, {17, "tr"},
    {19, "zh-hant"}, {21, "hi"}, {22, "th"}, {23, "ko"}, {25, "pl"}, {32, "ru"}, {33, "zh-hans"},
};

std::string language_tag(uint16_t platform, uint16_t language) {
  if (platform == 3) {
    for (const auto& l : kWindowsLanguages)
      if (l.id == language) return l.tag;
    if ((language & 0x3FF) == 0x09) return "en";
    return {};
  }
  if (platform == 1) {
    for (const auto& l : kMacLanguages)
      if (l.id == language) return l.tag;
  }
  return {};
}

bool is_english(const NameRecord& r) {
  return (r.platform == 3 && (r.language & 0x3FF) == 0x09) || (r.platform == 1 && r.language == 0);
}

}  // namespace

std::vector<NameRecord> read_name_table(Bytes name) {
  std::vector<NameRecord> out;
  if (name.size() < 6) return out;
  uint16_t count = u16(name, 2);
  uint16_t storage = u16(name, 4);
  for (uint16_t i = 0; i < count; ++i) {
    size_t at = 6 + size_t(i) * 12;
    if (!fits(name, at, 12)) break;
    NameRecord r;
    r.platform = u16(name, at);
    r.encoding = u16(name, at + 2);
    r.language = u16(name, at + 4);
    r.name_id = u16(name, at + 6);
    uint16_t length = u16(name, at + 8), offset = u16(name, at + 10);
    Bytes text = sub(name, uint64_t(storage) + offset, length);
    if (text.empty() && length != 0) {
      out.push_back(std::move(r));
      continue;
    }
    if (r.platform == 0 || (r.platform == 3 && (r.encoding == 0 || r.encoding == 1 || r.encoding == 10))) {
      std::string s;
      append_utf16be(s, text);
      r.text = std::move(s);
    } else if (r.platform == 1 && r.encoding == 0) {
      r.text = decode_mac_roman(text);
    }
    r.language_tag = language_tag(r.platform, r.language);
    out.push_back(std::move(r));
  }
  return out;
}

std::optional<std::string> name_by_ids(const std::vector<NameRecord>& names, std::initializer_list<uint16_t> ids) {
  for (uint16_t id : ids) {
    const NameRecord* first = nullptr;
    const NameRecord* english = nullptr;
    for (const auto& r : names) {
      if (r.name_id != id || !r.text) continue;
      if (!first) first = &r;
      if (!english && is_english(r)) english = &r;
      if (english && english->platform == 3) break;
    }
    // Prefer a Windows English string over a Macintosh one when both exist.
    if (english && english->platform != 3) {
      for (const auto& r : names)
        if (r.name_id == id && r.text && r.platform == 3 && (r.language & 0x3FF) == 0x09) {
          english = &r;
          break;
        }
    }
    const NameRecord* pick = english ? english : first;
    if (pick && !pick->text->empty()) return *pick->text;
  }
  return std::nullopt;
}

// ---- character maps ----

CharMap choose_cmap(Bytes cmap) {
  CharMap best;
  best.table = cmap;
  if (cmap.size() < 4) return best;
  uint16_t count = u16(cmap, 2);
  int best_rank = 1000;
  for (uint16_t i = 0; i < count; ++i) {
    size_t at = 4 + size_t(i) * 8;
    if (!fits(cmap, at, 8)) break;
    uint16_t platform = u16(cmap, at), encoding = u16(cmap, at + 2);
    uint32_t offset = u32(cmap, at + 4);
    if (!fits(cmap, offset, 4)) continue;
    uint16_t format = u16(cmap, offset);
    int rank = 1000;
    if (platform == 3 && encoding == 10) rank = 0;
    else if (platform == 0 && (encoding == 6 || encoding == 4)) rank = 1;
    else if (platform == 3 && encoding == 1) rank = 2;
    else if (platform == 0 && encoding <= 3) rank = 3;
    else if (platform == 3 && encoding == 0) rank = 4;
    if (rank >= best_rank) continue;
    if (format != 0 && format != 4 && format != 6 && format != 12 && format != 13) continue;
    uint64_t length = 0;
    if (format == 12 || format == 13) length = u32(cmap, offset + 4);
    else length = u16(cmap, offset + 2);
    Bytes subtable = sub(cmap, offset, std::min<uint64_t>(length, cmap.size() - offset));
    if (subtable.size() < 6) continue;
    best.subtable = subtable;
    best.format = format;
    best.symbol = rank == 4;
    best_rank = rank;
  }
  return best;
}

namespace {

uint32_t lookup_raw(const CharMap& m, uint32_t c) {
  Bytes s = m.subtable;
  switch (m.format) {
    case 0:
      return c < 256 ? u8(s, 6 + c) : 0;
    case 4: {
      if (c > 0xFFFF) return 0;
      uint16_t segx2 = u16(s, 6);
      size_t ends = 14, starts = 16 + segx2, deltas = starts + segx2, ranges = deltas + segx2;
      size_t segs = segx2 / 2;
      // Binary search over the end codes.
      size_t lo = 0, hi = segs;
      while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (u16(s, ends + mid * 2) < c) lo = mid + 1;
        else hi = mid;
      }
      if (lo >= segs) return 0;
      uint16_t start = u16(s, starts + lo * 2);
      if (c < start) return 0;
      uint16_t delta = u16(s, deltas + lo * 2);
      uint16_t range = u16(s, ranges + lo * 2);
      if (range == 0) return uint16_t(c + delta);
      size_t at = ranges + lo * 2 + range + (c - start) * 2;
      uint16_t g = u16(s, at);
      return g == 0 ? 0 : uint16_t(g + delta);
    }
    case 6: {
      uint16_t first = u16(s, 6), count = u16(s, 8);
      if (c < first || c >= uint32_t(first) + count) return 0;
      return u16(s, 10 + (c - first) * 2);
    }
    case 12:
    case 13: {
      uint32_t groups = u32(s, 12);
      uint64_t fit = (s.size() - std::min<size_t>(s.size(), 16)) / 12;
      if (groups > fit) groups = uint32_t(fit);
      size_t lo = 0, hi = groups;
      while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (u32(s, 16 + mid * 12 + 4) < c) lo = mid + 1;
        else hi = mid;
      }
      if (lo >= groups) return 0;
      size_t at = 16 + lo * 12;
      uint32_t start = u32(s, at), glyph = u32(s, at + 8);
      if (c < start) return 0;
      return m.format == 12 ? glyph + (c - start) : glyph;
    }
    default:
      return 0;
  }
}

}  // namespace

uint32_t cmap_lookup(const CharMap& m, uint32_t c) {
  if (!m.valid()) return 0;
  uint32_t g = lookup_raw(m, c);
  if (g == 0 && m.symbol && c <= 0xFF) g = lookup_raw(m, 0xF000 + c);
  return g;
}

void cmap_for_each(const CharMap& m, const std::function<bool(uint32_t, uint32_t)>& f) {
  if (!m.valid()) return;
  Bytes s = m.subtable;
  switch (m.format) {
    case 0:
      for (uint32_t c = 0; c < 256 && 6 + c < s.size(); ++c)
        if (!f(c, s[6 + c])) return;
      return;
    case 4: {
      uint16_t segx2 = u16(s, 6);
      size_t segs = segx2 / 2;
      size_t ends = 14, starts = 16 + segx2, deltas = starts + segx2, ranges = deltas + segx2;
      if (!fits(s, ranges, segx2)) return;
      for (size_t i = 0; i < segs; ++i) {
        uint32_t start = u16(s, starts + i * 2), end = u16(s, ends + i * 2);
        uint16_t delta = u16(s, deltas + i * 2), range = u16(s, ranges + i * 2);
        if (start > end) continue;
        for (uint32_t c = start; c <= end; ++c) {
          uint32_t g;
          if (range == 0) {
            g = uint16_t(c + delta);
          } else {
            size_t at = ranges + i * 2 + range + (c - start) * 2;
            if (!fits(s, at, 2)) break;
            uint16_t raw = u16(s, at);
            g = raw == 0 ? 0 : uint16_t(raw + delta);
          }
          if (!f(c, g)) return;
          if (c == 0xFFFF) break;
        }
      }
      return;
    }
    case 6: {
      uint16_t first = u16(s, 6), count = u16(s, 8);
      for (uint32_t i = 0; i < count && fits(s, 10 + i * 2, 2); ++i)
        if (!f(first + i, u16(s, 10 + i * 2))) return;
      return;
    }
    case 12:
    case 13: {
      uint32_t groups = u32(s, 12);
      for (uint32_t i = 0; i < groups; ++i) {
        size_t at = 16 + size_t(i) * 12;
        if (!fits(s, at, 12)) return;
        uint32_t start = u32(s, at), end = std::min<uint32_t>(u32(s, at + 4), 0x10FFFF), glyph = u32(s, at + 8);
        for (uint64_t c = start; c <= end; ++c)
          if (!f(uint32_t(c), m.format == 12 ? uint32_t(glyph + (c - start)) : glyph)) return;
      }
      return;
    }
    default:
      return;
  }
}

// ---- variations ----

namespace {
float fixed_16_16(Bytes b, size_t at) { return float(int32_t(u32(b, at))) / 65536.0f; }
}  // namespace

std::vector<Axis> read_axes(Bytes fvar) {
  std::vector<Axis> out;
  if (fvar.size() < 16) return out;
  uint16_t axes_offset = u16(fvar, 4), axis_count = u16(fvar, 8), axis_size = u16(fvar, 10);
  if (axis_size < 20) return out;
  for (uint16_t i = 0; i < axis_count; ++i) {
    size_t at = axes_offset + size_t(i) * axis_size;
    if (!fits(fvar, at, 20)) break;
    out.push_back({u32(fvar, at), fixed_16_16(fvar, at + 4), fixed_16_16(fvar, at + 8), fixed_16_16(fvar, at + 12)});
  }
  return out;
}

std::vector<NamedInstance> read_instances(Bytes fvar, size_t limit) {
  std::vector<NamedInstance> out;
  if (fvar.size() < 16) return out;
  uint16_t axes_offset = u16(fvar, 4), axis_count = u16(fvar, 8), axis_size = u16(fvar, 10);
  uint16_t instance_count = u16(fvar, 12), instance_size = u16(fvar, 14);
  if (instance_size == 0 || instance_size < 4 + 4 * size_t(axis_count)) return out;
  size_t first = axes_offset + size_t(axis_count) * axis_size;
  for (uint16_t i = 0; i < instance_count && out.size() < limit; ++i) {
    size_t at = first + size_t(i) * instance_size;
    if (!fits(fvar, at, instance_size)) continue;
    NamedInstance inst;
    inst.subfamily_name_id = u16(fvar, at);
    for (uint16_t a = 0; a < axis_count; ++a) inst.coords.push_back(fixed_16_16(fvar, at + 4 + a * 4));
    out.push_back(std::move(inst));
  }
  return out;
}

std::vector<int16_t> normalize_coords(Bytes fvar, Bytes avar, const std::vector<Variation>& settings) {
  if (settings.empty() || fvar.size() < 16) return {};
  std::vector<Axis> axes = read_axes(fvar);
  if (axes.empty()) return {};
  std::vector<int16_t> out(axes.size(), 0);
  for (size_t i = 0; i < axes.size(); ++i) {
    const Axis& axis = axes[i];
    const Variation* set = nullptr;
    for (const auto& v : settings)
      if (tag_of(std::string_view(v.tag.data(), 4)) == axis.tag) {
        set = &v;
        break;
      }
    if (!set) continue;
    float v = std::clamp(set->value, std::min(axis.min, axis.def), std::max(axis.max, axis.def));
    float n = 0;
    if (v < axis.def && axis.def > axis.min) n = (v - axis.def) / (axis.def - axis.min);
    else if (v > axis.def && axis.max > axis.def) n = (v - axis.def) / (axis.max - axis.def);
    out[i] = int16_t(std::lround(std::clamp(n, -1.0f, 1.0f) * 16384));
  }
  // avar segment maps, one per axis in order.
  if (avar.size() >= 8) {
    size_t at = 8;
    uint16_t count = u16(avar, 6);
    for (uint16_t a = 0; a < count && a < out.size(); ++a) {
      uint16_t pairs = u16(avar, at);
      if (!fits(avar, at + 2, size_t(pairs) * 4)) break;
      int32_t v = out[a];
      for (uint16_t p = 1; p < pairs; ++p) {
        int32_t from_lo = i16(avar, at + 2 + (p - 1) * 4), to_lo = i16(avar, at + 4 + (p - 1) * 4);
        int32_t from_hi = i16(avar, at + 2 + p * 4), to_hi = i16(avar, at + 4 + p * 4);
        if (v <= from_hi) {
          if (from_hi == from_lo) v = to_hi;
          else v = to_lo + (v - from_lo) * (to_hi - to_lo) / (from_hi - from_lo);
          break;
        }
      }
      out[a] = int16_t(std::clamp(v, -16384, 16384));
      at += 2 + size_t(pairs) * 4;
    }
  }
  return out;
}

}  // namespace penloom::fonts::sfnt
