#include <cmath>
#include <cstring>

#include "loom/image_metadata/metadata.hpp"

namespace loom::image_metadata {
namespace {

struct Reader {
  Bytes b;
  bool big;
  bool has(uint64_t at, uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
  uint64_t get(uint64_t at, unsigned n) const {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
      unsigned shift = big ? 8 * (n - 1 - i) : 8 * i;
      v |= uint64_t(b[at + i]) << shift;
    }
    return v;
  }
};
void put(uint8_t* p, uint64_t v, unsigned n, bool big) {
  for (unsigned i = 0; i < n; ++i) p[i] = uint8_t(v >> (big ? 8 * (n - 1 - i) : 8 * i));
}

constexpr uint16_t kShort = 3, kLong = 4, kRational = 5;
constexpr uint16_t kTagOrientation = 274, kTagXRes = 282, kTagYRes = 283, kTagResUnit = 296;

bool valid(double v) { return std::isfinite(v) && v > 0 && v <= kMaxResolution; }

}  // namespace

Bytes exif_strip_prefix(Bytes exif, std::size_t* prefix_length) {
  static constexpr uint8_t kPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};
  std::size_t p = exif.size() >= 6 && std::memcmp(exif.data(), kPrefix, 6) == 0 ? 6 : 0;
  if (prefix_length) *prefix_length = p;
  return exif.subspan(p);
}

std::optional<TiffDirectoryLocation> tiff_locate_first_directory(Bytes t) {
  if (t.size() < 4) return std::nullopt;
  TiffDirectoryLocation loc;
  if (t[0] == 'I' && t[1] == 'I' && t[2] == 42 && t[3] == 0) {
  } else if (t[0] == 'M' && t[1] == 'M' && t[2] == 0 && t[3] == 42) {
    loc.big_endian = true;
  } else if (t[0] == 'I' && t[1] == 'I' && t[2] == 43 && t[3] == 0) {
    loc.big_tiff = true;
  } else if (t[0] == 'M' && t[1] == 'M' && t[2] == 0 && t[3] == 43) {
    loc.big_tiff = loc.big_endian = true;
  } else {
    return std::nullopt;
  }
  Reader r{t, loc.big_endian};
  uint64_t width;
  if (!loc.big_tiff) {
    if (t.size() < 8) return std::nullopt;
    uint64_t o = r.get(4, 4);
    if (o < 8 || !r.has(o, 2)) return std::nullopt;
    loc.entry_count = r.get(o, 2);
    loc.entries_offset = o + 2;
    loc.entry_size = 12;
    width = 4;
  } else {
    if (t.size() < 6 || r.get(4, 2) != 8) return std::nullopt;
    if (t.size() < 8 || r.get(6, 2) != 0) return std::nullopt;
    if (t.size() < 16) return std::nullopt;
    uint64_t o = r.get(8, 8);
    if (o < 16 || !r.has(o, 8)) return std::nullopt;
    loc.entry_count = r.get(o, 8);
    loc.entries_offset = o + 8;
    loc.entry_size = 20;
    width = 8;
  }
  if (loc.entry_count > (t.size() / loc.entry_size) + 1) return std::nullopt;
  if (!r.has(loc.entries_offset, loc.entry_count * loc.entry_size + width)) return std::nullopt;
  return loc;
}

uint16_t exif_read_orientation(Bytes exif) {
  Bytes t = exif_strip_prefix(exif);
  auto loc = tiff_locate_first_directory(t);
  if (!loc) return 1;
  Reader r{t, loc->big_endian};
  for (uint64_t i = 0; i < loc->entry_count; ++i) {
    uint64_t e = loc->entries_offset + i * loc->entry_size;
    if (r.get(e, 2) != kTagOrientation) continue;
    uint64_t count = loc->big_tiff ? r.get(e + 4, 8) : r.get(e + 4, 4);
    uint64_t type = r.get(e + 2, 2);
    if (count != 1 || (type != kShort && type != kLong)) return 1;
    uint64_t at = e + (loc->big_tiff ? 12 : 8);
    uint64_t v = type == kShort ? r.get(at, 2) : (r.get(at, 4) & 0xFFFF);
    return v >= 1 && v <= 8 ? uint16_t(v) : 1;
  }
  return 1;
}

std::optional<std::vector<uint8_t>> exif_reset_orientation(Bytes exif) {
  std::size_t p = 0;
  Bytes t = exif_strip_prefix(exif, &p);
  auto loc = tiff_locate_first_directory(t);
  if (!loc) return std::nullopt;
  Reader r{t, loc->big_endian};
  struct Slot {
    uint64_t at;
    unsigned width;
  };
  std::vector<Slot> slots;
  bool all_one = true;
  for (uint64_t i = 0; i < loc->entry_count; ++i) {
    uint64_t e = loc->entries_offset + i * loc->entry_size;
    if (r.get(e, 2) != kTagOrientation) continue;
    uint64_t count = loc->big_tiff ? r.get(e + 4, 8) : r.get(e + 4, 4);
    uint64_t type = r.get(e + 2, 2);
    if (count != 1 || (type != kShort && type != kLong)) continue;
    Slot s{e + (loc->big_tiff ? 12 : 8), type == kShort ? 2u : 4u};
    if (!r.has(s.at, s.width)) continue;
    if (r.get(s.at, s.width) != 1) all_one = false;
    slots.push_back(s);
  }
  if (slots.empty() || all_one) return std::nullopt;
  std::vector<uint8_t> out(exif.begin(), exif.end());
  for (const Slot& s : slots) put(out.data() + p + s.at, 1, s.width, loc->big_endian);
  return out;
}

std::optional<Resolution> exif_read_resolution(Bytes exif) {
  Bytes t = exif_strip_prefix(exif);
  auto loc = tiff_locate_first_directory(t);
  if (!loc) return std::nullopt;
  Reader r{t, loc->big_endian};
  double factor = 1;
  bool unit_seen = false;
  std::optional<double> values[2];
  bool seen[2] = {false, false};
  for (uint64_t i = 0; i < loc->entry_count; ++i) {
    uint64_t e = loc->entries_offset + i * loc->entry_size;
    uint64_t tag = r.get(e, 2);
    if (tag != kTagXRes && tag != kTagYRes && tag != kTagResUnit) continue;
    uint64_t type = r.get(e + 2, 2);
    uint64_t count = loc->big_tiff ? r.get(e + 4, 8) : r.get(e + 4, 4);
    uint64_t field = e + (loc->big_tiff ? 12 : 8);
    if (tag == kTagResUnit) {
      if (unit_seen) continue;
      unit_seen = true;
      if (type != kShort || count != 1) return std::nullopt;
      uint64_t v = r.get(field, 2);
      if (v == 2) factor = 1;
      else if (v == 3) factor = 2.54;
      else return std::nullopt;
      continue;
    }
    int axis = tag == kTagXRes ? 0 : 1;
    if (seen[axis]) continue;
    seen[axis] = true;
    if (type != kRational || count != 1) return std::nullopt;
    uint64_t at = loc->big_tiff ? field : r.get(field, 4);
    if (!r.has(at, 8)) return std::nullopt;
    uint64_t num = r.get(at, 4), den = r.get(at + 4, 4);
    if (den == 0) return std::nullopt;
    values[axis] = double(num) / double(den);
  }
  if (!values[0] || !values[1]) return std::nullopt;
  double x = *values[0] * factor, y = *values[1] * factor;
  if (!valid(x) || !valid(y)) return std::nullopt;
  return Resolution{float(x), float(y)};
}

std::optional<Resolution> photoshop_resources_read_resolution(Bytes b) {
  uint64_t at = 0;
  const uint64_t n = b.size();
  auto be = [&](uint64_t o, unsigned w) {
    uint64_t v = 0;
    for (unsigned i = 0; i < w; ++i) v = (v << 8) | b[o + i];
    return v;
  };
  while (at + 7 <= n) {
    uint64_t id = be(at + 4, 2);
    uint64_t name_len = b[at + 6];
    uint64_t size_at = at + 6 + (name_len & ~uint64_t{1}) + 2;
    if (size_at + 4 > n) return std::nullopt;
    uint64_t s = be(size_at, 4);
    uint64_t data = size_at + 4;
    if (id == 1005 && std::memcmp(b.data() + at, "8BIM", 4) == 0) {
      if (s < 16 || data + 16 > n) return std::nullopt;
      double x = double(be(data, 4)) / 65536.0, y = double(be(data + 8, 4)) / 65536.0;
      if (!(x > 0 && x <= kMaxResolution && y > 0 && y <= kMaxResolution)) return std::nullopt;
      return Resolution{float(x), float(y)};
    }
    at = data + s + (s & 1);
    if (at >= n) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace loom::image_metadata
