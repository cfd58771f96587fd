// Exif resolution writing and the preparation of Exif blocks for re-encoded pictures.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "loom/image_metadata/metadata.hpp"

namespace loom::image_metadata {
namespace {

struct Io {
  std::span<const uint8_t> b;
  bool big;
  bool has(uint64_t at, uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
  uint64_t get(uint64_t at, unsigned n) const {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= uint64_t(b[at + i]) << (big ? 8 * (n - 1 - i) : 8 * i);
    return v;
  }
};
void put(uint8_t* p, uint64_t v, unsigned n, bool big) {
  for (unsigned i = 0; i < n; ++i) p[i] = uint8_t(v >> (big ? 8 * (n - 1 - i) : 8 * i));
}

constexpr uint16_t kShort = 3, kRational = 5;
// Classic directories count their entries in 16 bits; three are added.
constexpr uint64_t kMaxKeptEntries = 65'533;
// The thumbnail check examines at most this many directory entries in all.
constexpr uint64_t kThumbnailWorkLimit = 1'048'576;

bool valid(float v) { return std::isfinite(v) && v > 0 && v <= kMaxResolution; }

std::pair<uint32_t, uint32_t> rational(float value) {
  double v = value, r = std::round(v);
  if (std::fabs(v - r) < kResolutionTolerance) return {uint32_t(std::clamp(r, 0.0, 4294967295.0)), 1};
  return {uint32_t(std::clamp(std::round(v * 1000), 0.0, 4294967295.0)), 1000};
}

unsigned type_size(uint64_t t) {
  static constexpr unsigned kSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return t < 13 ? kSizes[t] : 0;
}

struct ResolutionEntry {
  bool in_bounds = false;
  uint64_t value_at = 0, entry_at = 0, count = 0;
  uint16_t tag = 0, type = 0;
};

std::vector<ResolutionEntry> scan(const Io& io, const TiffDirectoryLocation& loc) {
  std::vector<ResolutionEntry> out;
  for (uint64_t i = 0; i < loc.entry_count; ++i) {
    uint64_t e = loc.entries_offset + i * loc.entry_size;
    uint16_t tag = uint16_t(io.get(e, 2));
    if (tag != 282 && tag != 283 && tag != 296) continue;
    ResolutionEntry r;
    r.tag = tag;
    r.entry_at = e;
    r.type = uint16_t(io.get(e + 2, 2));
    r.count = loc.big_tiff ? io.get(e + 4, 8) : io.get(e + 4, 4);
    if (r.type == kShort || r.type == kRational) {
      uint64_t size;
      if (!__builtin_mul_overflow(r.count, uint64_t(r.type == kShort ? 2 : 8), &size)) {
        const uint64_t field = e + (loc.big_tiff ? 12 : 8);
        r.value_at = size <= (loc.big_tiff ? 8u : 4u) ? field : io.get(field, loc.big_tiff ? 8 : 4);
        r.in_bounds = io.has(r.value_at, size);
      }
    }
    out.push_back(r);
  }
  return out;
}
bool usable_rational(const ResolutionEntry& r, const Io& io) {
  return r.type == kRational && r.count == 1 && r.in_bounds && io.has(r.value_at, 8) && io.get(r.value_at + 4, 4) != 0;
}

void remove_entries(std::vector<uint8_t>& t, const TiffDirectoryLocation& loc, const std::vector<uint64_t>& gone) {
  const unsigned width = loc.big_tiff ? 8 : 4;
  const uint64_t region = loc.entry_count * loc.entry_size + width;
  if (loc.entries_offset + region > t.size()) return;
  std::vector<uint8_t> table;
  uint64_t kept = 0;
  for (uint64_t i = 0; i < loc.entry_count; ++i) {
    uint64_t e = loc.entries_offset + i * loc.entry_size;
    if (std::find(gone.begin(), gone.end(), e) != gone.end()) continue;
    table.insert(table.end(), t.begin() + e, t.begin() + e + loc.entry_size);
    ++kept;
  }
  uint64_t next = loc.entries_offset + loc.entry_count * loc.entry_size;
  table.insert(table.end(), t.begin() + next, t.begin() + next + width);
  table.resize(region, 0);
  put(t.data() + loc.entries_offset - (loc.big_tiff ? 8 : 2), kept, loc.big_tiff ? 8 : 2, loc.big_endian);
  std::memcpy(t.data() + loc.entries_offset, table.data(), region);
}

std::vector<uint8_t> make_entry(bool big, bool big_tiff, uint16_t tag, uint64_t value, std::pair<uint32_t, uint32_t> r) {
  std::vector<uint8_t> e(big_tiff ? 20 : 12, 0);
  put(e.data(), tag, 2, big);
  put(e.data() + 2, tag == 296 ? kShort : kRational, 2, big);
  put(e.data() + 4, 1, big_tiff ? 8 : 4, big);
  uint8_t* field = e.data() + (big_tiff ? 12 : 8);
  if (tag == 296) put(field, value, 2, big);
  else if (!big_tiff) put(field, value, 4, big);
  else put(field, r.first, 4, big), put(field + 4, r.second, 4, big);
  return e;
}

// Whether IFD1's thumbnail bytes are used by nothing else in the block and may be zeroed.
std::optional<std::pair<uint64_t, uint64_t>> zeroable_thumbnail(const Io& io, const TiffDirectoryLocation& loc) {
  const uint64_t ifd0 = loc.entries_offset - 2;
  const uint64_t ifd1 = io.get(loc.entries_offset + loc.entry_count * 12, 4);
  if (!io.has(ifd1, 2)) return std::nullopt;
  const uint64_t n1 = io.get(ifd1, 2);
  std::optional<uint64_t> offset, length;
  for (uint64_t i = 0; i < n1; ++i) {
    uint64_t e = ifd1 + 2 + 12 * i;
    if (!io.has(e, 2)) return std::nullopt;
    uint64_t tag = io.get(e, 2);
    if (tag != 513 && tag != 514) continue;
    if (!io.has(e, 12)) return std::nullopt;
    uint64_t type = io.get(e + 2, 2), count = io.get(e + 4, 4);
    if (count != 1 || (type != 3 && type != 4)) return std::nullopt;
    uint64_t v = type == 3 ? io.get(e + 8, 2) : io.get(e + 8, 4);
    (tag == 513 ? offset : length) = v;
  }
  if (!offset || !length || *offset <= 7) return std::nullopt;
  const uint64_t a = *offset, b = a + *length < a ? UINT64_MAX : a + *length;
  auto overlaps = [&](uint64_t s, uint64_t e) { return s < b && a < e; };
  if (overlaps(ifd0, ifd0 + 2 + 12 * loc.entry_count + 4)) return std::nullopt;
  if (loc.entry_count == 0) return std::pair{a, *length};
  uint64_t budget = kThumbnailWorkLimit > loc.entry_count ? kThumbnailWorkLimit - loc.entry_count : 0;
  // An entry's out-of-line value must not share bytes with the thumbnail.
  auto value_clear = [&](uint64_t e) {
    if (!io.has(e, 12)) return true;
    uint64_t type = io.get(e + 2, 2), count = io.get(e + 4, 4);
    unsigned size = type >= 1 && type <= 12 ? type_size(type) : 0;
    if (size == 0 || count * size <= 4) return true;
    uint64_t at = io.get(e + 8, 4);
    return !overlaps(at, at + count * size);
  };
  // A directory's own bytes and its entries' values; false when it touches the thumbnail.
  auto directory_clear = [&](uint64_t dir, auto&& visit_entry) -> std::optional<bool> {
    if (!io.has(dir, 2)) return std::optional<bool>{};  // passed over
    uint64_t n = io.get(dir, 2);
    if (overlaps(dir, dir + 12 * n + 6)) return false;
    for (uint64_t i = 0; i < n; ++i) {
      uint64_t e = dir + 2 + 12 * i;
      if (budget == 0) return false;
      --budget;
      if (!value_clear(e)) return false;
      if (!visit_entry(e)) return false;
    }
    return true;
  };
  for (uint64_t i = 0; i < loc.entry_count; ++i)
    if (!value_clear(loc.entries_offset + 12 * i)) return std::nullopt;
  for (uint64_t i = 0; i < loc.entry_count; ++i) {
    uint64_t e = loc.entries_offset + 12 * i;
    if (!io.has(e, 12)) continue;
    uint64_t tag = io.get(e, 2);
    if (tag != 34665 && tag != 34853) continue;
    auto ok = directory_clear(io.get(e + 8, 4), [&](uint64_t sub) {
      if (budget == 0) return false;
      --budget;
      if (!io.has(sub, 12) || io.get(sub, 2) != 40965) return true;
      uint64_t interop = io.get(sub + 8, 4);
      if (interop + 2 > io.b.size()) return true;
      auto r = directory_clear(interop, [](uint64_t) { return true; });
      return !r || *r;
    });
    if (ok && !*ok) return std::nullopt;
  }
  return std::pair{a, *length};
}

}  // namespace

std::optional<std::vector<uint8_t>> exif_write_resolution(Bytes exif, float x_dpi, float y_dpi, bool add_missing) {
  if (!valid(x_dpi) || !valid(y_dpi)) return std::nullopt;
  static const std::vector<uint8_t> kMinimal = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const bool empty = exif.empty();
  if (empty && !add_missing) return std::nullopt;
  std::size_t p = 0;
  Bytes t = empty ? Bytes(kMinimal) : exif_strip_prefix(exif, &p);
  auto loc = tiff_locate_first_directory(t);
  if (!loc) return std::nullopt;
  Io io{t, loc->big_endian};
  if (!empty)
    if (auto now = exif_read_resolution(t))
      if (std::fabs(double(now->x) - x_dpi) < kResolutionTolerance && std::fabs(double(now->y) - y_dpi) < kResolutionTolerance)
        return std::nullopt;
  auto entries = scan(io, *loc);
  const auto rx = rational(x_dpi), ry = rational(y_dpi);
  auto first = [&](uint16_t tag) -> const ResolutionEntry* {
    for (const auto& e : entries)
      if (e.tag == tag) return &e;
    return nullptr;
  };
  bool update = !add_missing || (first(282) && usable_rational(*first(282), io) && first(283) &&
                                 usable_rational(*first(283), io));
  std::vector<uint8_t> prefix(exif.begin(), exif.begin() + p);
  if (update) {
    if (entries.empty()) return std::nullopt;
    std::vector<uint8_t> copy(t.begin(), t.end());
    std::vector<uint64_t> gone;
    for (const auto& e : entries) {
      if ((e.tag == 282 || e.tag == 283) && usable_rational(e, io)) {
        auto r = e.tag == 282 ? rx : ry;
        put(copy.data() + e.value_at, r.first, 4, loc->big_endian);
        put(copy.data() + e.value_at + 4, r.second, 4, loc->big_endian);
      } else if (e.tag == 296 && e.type == kShort && e.count == 1 && e.in_bounds) {
        put(copy.data() + e.value_at, 2, 2, loc->big_endian);
      } else {
        gone.push_back(e.entry_at);
      }
    }
    if (!gone.empty()) remove_entries(copy, *loc, gone);
    copy.insert(copy.begin(), prefix.begin(), prefix.end());
    if (std::equal(copy.begin(), copy.end(), exif.begin(), exif.end())) return std::nullopt;
    return copy;
  }
  // Append a new first directory behind the block.
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> kept;
  for (uint64_t i = 0; i < loc->entry_count; ++i) {
    uint64_t e = loc->entries_offset + i * loc->entry_size;
    uint16_t tag = uint16_t(io.get(e, 2));
    if (tag == 282 || tag == 283 || tag == 296) continue;
    kept.emplace_back(tag, std::vector<uint8_t>(t.begin() + e, t.begin() + e + loc->entry_size));
  }
  if (!loc->big_tiff && kept.size() >= kMaxKeptEntries) return std::nullopt;
  const unsigned align = loc->big_tiff ? 8 : 2, count_size = loc->big_tiff ? 8 : 2, width = loc->big_tiff ? 8 : 4;
  const uint64_t a = (t.size() + align - 1) / align * align;
  const uint64_t count = kept.size() + 3;
  uint64_t end_of_dir = a + count_size + count * loc->entry_size + width;
  uint64_t k = loc->big_tiff ? end_of_dir : (end_of_dir + 3) / 4 * 4;
  uint64_t total = loc->big_tiff ? end_of_dir : k + 16;
  if (!loc->big_tiff && total > UINT32_MAX) return std::nullopt;
  kept.emplace_back(296, make_entry(loc->big_endian, loc->big_tiff, 296, 2, {}));
  kept.emplace_back(282, make_entry(loc->big_endian, loc->big_tiff, 282, k, rx));
  kept.emplace_back(283, make_entry(loc->big_endian, loc->big_tiff, 283, k + 8, ry));
  std::stable_sort(kept.begin(), kept.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<uint8_t> out(t.begin(), t.end());
  out.resize(total, 0);
  put(out.data() + a, count, count_size, loc->big_endian);
  for (uint64_t i = 0; i < kept.size(); ++i)
    std::memcpy(out.data() + a + count_size + i * loc->entry_size, kept[i].second.data(), loc->entry_size);
  uint64_t old_next = loc->entries_offset + loc->entry_count * loc->entry_size;
  std::memcpy(out.data() + a + count_size + count * loc->entry_size, t.data() + old_next, width);
  if (!loc->big_tiff) {
    put(out.data() + k, rx.first, 4, loc->big_endian), put(out.data() + k + 4, rx.second, 4, loc->big_endian);
    put(out.data() + k + 8, ry.first, 4, loc->big_endian), put(out.data() + k + 12, ry.second, 4, loc->big_endian);
    put(out.data() + 4, a, 4, loc->big_endian);
  } else {
    put(out.data() + 8, a, 8, loc->big_endian);
  }
  out.insert(out.begin(), prefix.begin(), prefix.end());
  return out;
}

std::optional<std::vector<uint8_t>> exif_prepare_for_writing(Bytes exif, std::optional<Resolution> resolution,
                                                             bool add_missing) {
  auto reset = exif_reset_orientation(exif);
  std::vector<uint8_t> current = reset ? std::move(*reset) : std::vector<uint8_t>(exif.begin(), exif.end());
  bool changed = reset.has_value();
  std::size_t p = 0;
  Bytes t = exif_strip_prefix(current, &p);
  if (auto loc = tiff_locate_first_directory(t)) {
    const uint64_t next = p + loc->entries_offset + loc->entry_count * loc->entry_size;
    const unsigned width = loc->big_tiff ? 8 : 4;
    bool linked = false;
    if (next + width <= current.size())
      for (unsigned i = 0; i < width; ++i) linked |= current[next + i] != 0;
    if (linked) {
      std::optional<std::pair<uint64_t, uint64_t>> thumbnail;
      if (!loc->big_tiff) thumbnail = zeroable_thumbnail(Io{t, loc->big_endian}, *loc);
      std::memset(current.data() + next, 0, width);
      if (thumbnail && p + thumbnail->first <= current.size() && thumbnail->second <= current.size() - p - thumbnail->first)
        std::memset(current.data() + p + thumbnail->first, 0, thumbnail->second);
      changed = true;
    }
  }
  if (resolution)
    if (auto written = exif_write_resolution(current, resolution->x, resolution->y, add_missing)) return written;
  if (!changed) return std::nullopt;
  return current;
}

}  // namespace loom::image_metadata
