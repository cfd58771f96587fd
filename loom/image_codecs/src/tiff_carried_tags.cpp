#include "tiff_carried_tags.hpp"

#include <algorithm>
#include <array>

namespace loom::image_codecs {
namespace {

constexpr std::size_t kCarriedMaxEntries = 1024;
constexpr uint64_t kCarriedMaxBytes = uint64_t{4} << 20;
constexpr uint16_t kExifPointer = 34665, kGpsPointer = 34853, kInteropPointer = 40965;
constexpr std::array<uint16_t, 7> kDescriptiveTags = {270, 271, 272, 305, 306, 315, 33432};

unsigned type_size(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
  }
}

struct Reader {
  std::span<const uint8_t> b;
  bool little;
  bool has(uint64_t at, uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
  uint64_t get(uint64_t at, unsigned n) const {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= uint64_t(b[at + i]) << (little ? 8 * i : 8 * (n - 1 - i));
    return v;
  }
};

struct RawEntry {
  uint16_t tag, type;
  uint64_t count, value_at;  // where the value's bytes start (inline or not)
};

// A classic directory's entries; none when the directory does not lie within the structure.
std::optional<std::vector<RawEntry>> read_entries(const Reader& r, uint64_t offset) {
  if (!r.has(offset, 2)) return std::nullopt;
  const uint64_t n = r.get(offset, 2);
  if (!r.has(offset + 2, n * 12)) return std::nullopt;
  std::vector<RawEntry> out;
  for (uint64_t i = 0; i < n; ++i) {
    const uint64_t at = offset + 2 + 12 * i;
    RawEntry e{uint16_t(r.get(at, 2)), uint16_t(r.get(at + 2, 2)), r.get(at + 4, 4), at + 8};
    const uint64_t size = type_size(e.type);
    if (size != 0 && e.count <= UINT32_MAX && e.count * size > 4) e.value_at = r.get(at + 8, 4);
    out.push_back(e);
  }
  return out;
}

// Copies the entry when it is well formed and fits the budget.
void carry(const Reader& r, const RawEntry& e, uint64_t& budget, std::vector<TiffTagEntry>& out) {
  const uint64_t size = type_size(e.type);
  if (size == 0 || e.count > UINT32_MAX) return;
  const uint64_t bytes = e.count * size;  // below 2^35: no overflow
  if (!r.has(e.value_at, bytes) || bytes > budget) return;
  budget -= bytes;
  out.push_back(TiffTagEntry{std::vector<uint8_t>(r.b.begin() + e.value_at, r.b.begin() + e.value_at + bytes),
                             uint32_t(e.count), e.tag, e.type});
}

std::vector<TiffTagEntry> collect_sub_ifd(const Reader& r, const std::vector<RawEntry>& ifd0, uint64_t ifd0_offset,
                                          uint16_t pointer, uint64_t& budget) {
  std::vector<TiffTagEntry> out;
  const auto it = std::find_if(ifd0.begin(), ifd0.end(), [&](const RawEntry& e) { return e.tag == pointer; });
  if (it == ifd0.end() || it->count == 0 || !(it->type == 4 || it->type == 13 || it->type == 3)) return out;
  const unsigned size = type_size(it->type);
  if (!r.has(it->value_at, size)) return out;
  const uint64_t offset = r.get(it->value_at, size);
  if (offset == ifd0_offset) return out;
  const auto entries = read_entries(r, offset);
  if (!entries) return out;
  for (const RawEntry& e : *entries) {
    if (e.tag == kExifPointer || e.tag == kGpsPointer || e.tag == kInteropPointer) continue;
    if (out.size() >= kCarriedMaxEntries) break;
    carry(r, e, budget, out);
  }
  return out;
}

void put(std::vector<uint8_t>& out, uint64_t v, unsigned n, bool little) {
  for (unsigned i = 0; i < n; ++i) out.push_back(uint8_t(v >> (little ? 8 * i : 8 * (n - 1 - i))));
}

uint64_t out_of_line_size(const std::vector<TiffTagEntry>& list) {
  uint64_t size = 0;
  for (const auto& e : list)
    if (e.value.size() > 4) size += (e.value.size() + 1) & ~uint64_t{1};
  return size;
}

uint64_t directory_size(const std::vector<TiffTagEntry>& list) { return 2 + 12 * list.size() + 4 + out_of_line_size(list); }

void write_ifd(bool little, std::vector<uint8_t>& out, std::vector<TiffTagEntry> list) {
  std::stable_sort(list.begin(), list.end(), [](const TiffTagEntry& a, const TiffTagEntry& b) { return a.tag < b.tag; });
  const uint64_t start = out.size();
  put(out, list.size(), 2, little);
  uint64_t position = start + 2 + 12 * list.size() + 4;
  std::vector<uint8_t> area;
  for (const auto& e : list) {
    put(out, e.tag, 2, little);
    put(out, e.value_type, 2, little);
    put(out, e.count, 4, little);
    if (e.value.size() > 4) {
      put(out, position, 4, little);
      area.insert(area.end(), e.value.begin(), e.value.end());
      if (e.value.size() % 2) area.push_back(0);
      position += (e.value.size() + 1) & ~uint64_t{1};
    } else {
      out.insert(out.end(), e.value.begin(), e.value.end());
      out.insert(out.end(), 4 - e.value.size(), 0);
    }
  }
  put(out, 0, 4, little);
  out.insert(out.end(), area.begin(), area.end());
}

}  // namespace

std::optional<TiffCarriedTags> tiff_parse_metadata_block(std::span<const uint8_t> bytes) {
  if (bytes.size() < 2 || !((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M'))) return std::nullopt;
  const Reader r{bytes, bytes[0] == 'I'};
  if (!r.has(2, 2)) return std::nullopt;
  const uint64_t magic = r.get(2, 2);
  if (magic == 42 && bytes.size() >= 8) return tiff_collect_carried_tags(bytes, r.little, false, r.get(4, 4));
  if (magic == 43 && bytes.size() >= 16 && r.get(4, 2) == 8 && r.get(6, 2) == 0)
    return tiff_collect_carried_tags(bytes, r.little, true, r.get(8, 8));
  return std::nullopt;
}

std::optional<TiffCarriedTags> tiff_collect_carried_tags(std::span<const uint8_t> bytes, bool little_endian,
                                                         bool big_tiff, uint64_t ifd0) {
  if (big_tiff) return std::nullopt;
  const Reader r{bytes, little_endian};
  const auto entries = read_entries(r, ifd0);
  if (!entries) return std::nullopt;
  uint64_t budget = std::min<uint64_t>(bytes.size(), kCarriedMaxBytes);
  TiffCarriedTags out;
  out.little_endian = little_endian;
  for (const RawEntry& e : *entries) {
    if (std::find(kDescriptiveTags.begin(), kDescriptiveTags.end(), e.tag) == kDescriptiveTags.end()) continue;
    if (out.tags.size() >= kCarriedMaxEntries) break;
    carry(r, e, budget, out.tags);
  }
  out.gps = collect_sub_ifd(r, *entries, ifd0, kGpsPointer, budget);
  out.exif = collect_sub_ifd(r, *entries, ifd0, kExifPointer, budget);
  return out;
}

std::vector<uint8_t> tiff_write_metadata_block(const TiffCarriedTags& carried) {
  const bool little = carried.little_endian;
  std::vector<TiffTagEntry> ifd0 = carried.tags;
  const std::size_t exif_at = ifd0.size();
  if (!carried.exif.empty()) ifd0.push_back(TiffTagEntry{std::vector<uint8_t>(4, 0), 1, kExifPointer, 4});
  const std::size_t gps_at = ifd0.size();
  if (!carried.gps.empty()) ifd0.push_back(TiffTagEntry{std::vector<uint8_t>(4, 0), 1, kGpsPointer, 4});
  const uint64_t exif_offset = 8 + directory_size(ifd0);
  const uint64_t gps_offset = exif_offset + (carried.exif.empty() ? 0 : directory_size(carried.exif));
  auto set_offset = [&](std::size_t at, uint64_t offset) {
    std::vector<uint8_t> v;
    put(v, offset, 4, little);
    ifd0[at].value = v;
  };
  if (!carried.exif.empty()) set_offset(exif_at, exif_offset);
  if (!carried.gps.empty()) set_offset(gps_at, gps_offset);
  std::vector<uint8_t> out;
  out.push_back(little ? 'I' : 'M');
  out.push_back(little ? 'I' : 'M');
  put(out, 42, 2, little);
  put(out, 8, 4, little);
  write_ifd(little, out, std::move(ifd0));
  if (!carried.exif.empty()) write_ifd(little, out, carried.exif);
  if (!carried.gps.empty()) write_ifd(little, out, carried.gps);
  return out;
}

}  // namespace loom::image_codecs
