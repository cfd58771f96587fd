// DICOM (PS3.10 files) with uncompressed pixel data: the meta group picks the encoding, one
// pass over the top-level data set records element offsets, and the first frame is read in
// place with its bits stretched to the output's full range.
#include <cmath>
#include <cstring>
#include <map>

#include <fmt/format.h>

#include "loom/base/utf8.hpp"
#include "loom/image_codecs/dicom.hpp"

namespace loom::image_codecs {
namespace {

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Dicom, std::move(m)); }
CodecError unsupported(std::string m) { return CodecError::unsupported(ImageFormat::Dicom, std::move(m)); }

constexpr uint32_t kUndefined = 0xFFFFFFFF;

struct Cursor {
  std::span<const uint8_t> b;
  uint64_t position = 0;
  bool big_endian = false;

  std::optional<uint32_t> read(unsigned n) {
    if (position > b.size() || b.size() - position < n) return std::nullopt;
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= uint32_t(b[position + i]) << (big_endian ? 8 * (n - 1 - i) : 8 * i);
    position += n;
    return v;
  }
};

struct Header {
  uint16_t group = 0, element = 0;
  char vr[2] = {0, 0};
  uint32_t length = 0;
};

CodecResult<Header> read_header(Cursor& c, bool explicit_vr) {
  Header h;
  auto g = c.read(2);
  if (!g) return fail(bad("truncated element tag"));
  auto e = c.read(2);
  if (!e) return fail(bad("truncated element tag"));
  h.group = uint16_t(*g), h.element = uint16_t(*e);
  if (h.group == 0xFFFE) {
    auto l = c.read(4);
    if (!l) return fail(bad("truncated item length"));
    h.length = *l;
    return h;
  }
  if (!explicit_vr) {
    auto l = c.read(4);
    if (!l) return fail(bad("truncated length"));
    h.length = *l;
    return h;
  }
  if (c.position > c.b.size() || c.b.size() - c.position < 2) return fail(bad("truncated VR"));
  h.vr[0] = char(c.b[c.position]), h.vr[1] = char(c.b[c.position + 1]);
  c.position += 2;
  static constexpr const char* kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "UC", "UN", "UR", "UT"};
  const bool long_form = std::any_of(std::begin(kLong), std::end(kLong), [&](const char* v) { return v[0] == h.vr[0] && v[1] == h.vr[1]; });
  if (long_form) {
    if (c.b.size() - c.position < 2) return fail(bad("truncated VR"));
    c.position += 2;
    auto l = c.read(4);
    if (!l) return fail(bad("truncated length"));
    h.length = *l;
  } else {
    auto l = c.read(2);
    if (!l) return fail(bad("truncated length"));
    h.length = *l;
  }
  return h;
}

struct Record {
  uint64_t offset = 0, length = 0;
};

}  // namespace

std::string dicom_text_value(std::span<const uint8_t> bytes) {
  std::string s = loom::utf8::to_valid(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  while (!s.empty() && (s.back() == '\0' || s.back() == ' ')) s.pop_back();
  return s;
}

CodecResult<ImageBuffer> dicom_read_image(std::span<const uint8_t> b, const DecodeLimits& limits) {
  if (b.size() < 132 || std::memcmp(b.data() + 128, "DICM", 4) != 0) return fail(bad("not a DICOM file (no DICM magic)"));
  Cursor meta{b, 132, false};
  uint64_t data_start = b.size();
  std::optional<std::string> syntax;
  while (b.size() - meta.position >= 8) {
    const uint64_t at = meta.position;
    auto h = read_header(meta, true);
    if (!h) return fail(h.error());
    if (h->group != 0x0002) {
      data_start = at;
      break;
    }
    if (h->length == kUndefined) return fail(unsupported("undefined-length meta element"));
    if (b.size() - meta.position < h->length) return fail(bad("a meta element runs past the end of the file"));
    if (h->element == 0x0010) syntax = dicom_text_value(b.subspan(meta.position, h->length));
    meta.position += h->length;
  }
  bool explicit_vr = false, big_endian = false;
  if (syntax) {
    if (*syntax == "1.2.840.10008.1.2") {
    } else if (*syntax == "1.2.840.10008.1.2.1") {
      explicit_vr = true;
    } else if (*syntax == "1.2.840.10008.1.2.2") {
      explicit_vr = big_endian = true;
    } else {
      return fail(unsupported(fmt::format("transfer syntax {} (only uncompressed is read)", *syntax)));
    }
  }
  std::map<std::pair<uint16_t, uint16_t>, Record> table;
  Cursor c{b, data_start, big_endian};
  while (c.position < b.size()) {
    auto h = read_header(c, explicit_vr);
    if (!h) return fail(h.error());
    if (h->length == kUndefined) {
      if (h->group == 0x7FE0 && h->element == 0x0010) return fail(unsupported("encapsulated (compressed) pixel data"));
      uint64_t depth = 1;
      while (depth > 0) {
        auto inner = read_header(c, explicit_vr);
        if (!inner) return fail(inner.error());
        if (inner->group == 0xFFFE && (inner->element == 0xE00D || inner->element == 0xE0DD)) {
          --depth;
        } else if (inner->length == kUndefined) {
          ++depth;
        } else {
          if (b.size() - c.position < inner->length) return fail(bad("a value runs past the end of the file"));
          c.position += inner->length;
        }
      }
      continue;
    }
    if (b.size() - c.position < h->length) return fail(bad("an element value runs past the end of the file"));
    table.emplace(std::pair{h->group, h->element}, Record{c.position, h->length});
    c.position += h->length;
  }
  auto attribute = [&](uint16_t element) -> std::optional<uint16_t> {
    auto it = table.find({0x0028, element});
    if (it == table.end() || it->second.offset + 2 > b.size()) return std::nullopt;
    const uint8_t* p = b.data() + it->second.offset;
    return big_endian ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
  };
  auto rows = attribute(0x0010);
  if (!rows) return fail(bad("missing Rows (0028,0010)"));
  auto columns = attribute(0x0011);
  if (!columns) return fail(bad("missing Columns (0028,0011)"));
  const uint16_t samples = attribute(0x0002).value_or(1);
  auto allocated = attribute(0x0100);
  if (!allocated) return fail(bad("missing BitsAllocated (0028,0100)"));
  const uint16_t stored = attribute(0x0101).value_or(*allocated);
  const uint16_t high = attribute(0x0102).value_or(stored == 0 ? 0 : uint16_t(stored - 1));
  if (high >= *allocated) return fail(bad("HighBit is outside the allocated bits"));
  const bool is_signed = attribute(0x0103) == 1;
  const bool planar = attribute(0x0006) == 1;
  std::optional<std::string> photometric;
  if (auto it = table.find({0x0028, 0x0004}); it != table.end()) photometric = dicom_text_value(b.subspan(it->second.offset, it->second.length));
  if (!photometric) return fail(bad("missing PhotometricInterpretation (0028,0004)"));
  auto pixel = table.find({0x7FE0, 0x0010});
  if (pixel == table.end()) return fail(unsupported("no pixel data (7FE0,0010)"));
  if ((*allocated != 8 && *allocated != 16) || stored < 1 || stored > 16)
    return fail(unsupported(fmt::format("{}-bit allocated / {}-bit stored samples", *allocated, stored)));
  const std::string& pi = *photometric;
  const bool mono = pi == "MONOCHROME1" || pi == "MONOCHROME2";
  if (!mono && pi != "RGB" && pi != "YBR_FULL") return fail(unsupported(fmt::format("photometric interpretation {}", pi)));
  if (samples != (mono ? 1 : 3)) return fail(unsupported(fmt::format("{} samples per pixel with {}", samples, pi)));
  if (pi == "YBR_FULL" && *allocated != 8) return fail(unsupported(fmt::format("{}-bit {} (8-bit only)", *allocated, pi)));
  const ColorModel model = mono ? ColorModel::Gray : ColorModel::Rgb;
  const SampleType type = *allocated == 8 ? SampleType::U8 : SampleType::U16;
  if (auto r = image_check_raw_size(limits, *columns, *rows, model, type); !r) return fail(r.error());
  const unsigned bytes = *allocated / 8;
  const uint64_t count = uint64_t(*rows) * *columns;
  const uint64_t stored_bytes = count * samples * bytes;
  const uint64_t offset = pixel->second.offset;
  if (offset + stored_bytes > b.size()) return fail(bad("pixel data is truncated"));
  std::vector<uint8_t> out;
  try {
    out.reserve(count * samples * bytes);
  } catch (const std::exception&) {
    return fail(CodecError::limit("cannot allocate the image"));
  }
  const uint8_t* data = b.data() + offset;
  auto fetch = [&](uint64_t p, uint64_t ch) -> uint32_t {
    const uint64_t index = planar ? p + ch * count : p * samples + ch;
    const uint8_t* s = data + index * bytes;
    if (bytes == 1) return s[0];
    return big_endian ? uint32_t((s[0] << 8) | s[1]) : uint32_t(s[0] | (s[1] << 8));
  };
  auto push = [&](double x) {
    if (bytes == 1) {
      out.push_back(uint8_t(std::clamp(std::round(x * 255), 0.0, 255.0)));
    } else {
      const uint16_t v = uint16_t(std::clamp(std::round(x * 65535), 0.0, 65535.0));
      out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
    }
  };
  const unsigned shift = high + 1u < stored ? 0u : high + 1u - stored;
  const uint32_t mask = (uint32_t{1} << stored) - 1;
  const uint32_t sign = is_signed ? uint32_t{1} << (stored - 1) : 0;
  for (uint64_t p = 0; p < count; ++p) {
    if (pi == "YBR_FULL") {
      const double y = fetch(p, 0), cb = fetch(p, 1), cr = fetch(p, 2);
      const double rgb[3] = {y + 1.402 * (cr - 128), y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128), y + 1.772 * (cb - 128)};
      for (double v : rgb) push(std::clamp(v, 0.0, 255.0) / 255.0);
      continue;
    }
    for (uint64_t ch = 0; ch < samples; ++ch) {
      const uint32_t v = ((fetch(p, ch) >> shift) & mask) ^ sign;
      double x = std::min(double(v) / double(mask), 1.0);
      if (pi == "MONOCHROME1") x = 1 - x;
      push(x);
    }
  }
  return image_from_raw_buffer(*columns, *rows, model, type, std::move(out));
}

std::string text_to_printable_ascii(std::string_view text) {
  std::string out;
  for (char32_t c : loom::utf8::CodePoints(text)) out += c >= 0x20 && c <= 0x7E ? char(c) : '?';
  return out;
}

}  // namespace loom::image_codecs
