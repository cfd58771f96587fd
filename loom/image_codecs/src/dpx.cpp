// DPX reading (either byte order; 8, 10, 12 and 16-bit luma, RGB and RGBA) and big-endian DPX
// writing. Header fields are read through bounds-tested reads, the decoded size is held to the
// caller's limits and the stored lines to the file's length before anything is allocated.
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "loom/image_codecs/dpx.hpp"
#include "loom/image_codecs/header_fields.hpp"
#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/tiff_write.hpp"
#include "film_file.hpp"
#include "writer_layout.hpp"

namespace loom::image_codecs {
namespace {

constexpr uint64_t kDpxHeader = 2048;
constexpr uint32_t kUndefined = 0xFFFFFFFF;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Dpx, std::move(m)); }
CodecError unsupported(std::string m) { return CodecError::unsupported(ImageFormat::Dpx, std::move(m)); }
CodecError failed(std::string m) { return CodecError::encode_failed(ImageFormat::Dpx, std::move(m)); }

struct Reader {
  std::span<const uint8_t> b;
  bool le;
  uint32_t u32(uint64_t at) const {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + i]) << (le ? 8 * i : 8 * (3 - i));
    return v;
  }
  uint16_t u16(uint64_t at) const { return le ? uint16_t(b[at] | (b[at + 1] << 8)) : uint16_t((b[at] << 8) | b[at + 1]); }
};

std::string trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string shortest_float(float f) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  (void)ec;
  return std::string(buf, end);
}

std::optional<uint64_t> parse_unsigned(std::string_view s, int base, uint64_t max) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v * uint64_t(base) + uint64_t(d);
    if (v > max) return std::nullopt;
  }
  return v;
}

const std::string* property(const ImageBuffer& image, std::string_view key) {
  for (const auto& e : image.metadata.text_entries)
    if (e.key == key) return &e.value;
  return nullptr;
}

}  // namespace

uint64_t dpx_line_bytes(uint64_t n, uint8_t bits, uint16_t packing) {
  if (bits == 10 && (packing == 1 || packing == 2)) return (n + 2) / 3 * 4;
  if (bits == 12 && (packing == 1 || packing == 2)) return (n + 1) / 2 * 4;
  return (n * bits + 31) / 32 * 4;
}

CodecResult<void> dpx_unpack_line(std::span<const uint8_t> b, bool le, uint8_t bits, uint16_t packing,
                                  std::span<uint16_t> out, ImageFormat format) {
  const Reader r{b, le};
  const uint64_t n = out.size();
  auto truncated = [&] { return fail(CodecError::malformed(format, "truncated image data")); };
  if (bits == 8) {
    if (b.size() < n) return truncated();
    for (uint64_t i = 0; i < n; ++i) out[i] = b[i];
  } else if (bits == 16 || (bits == 12 && (packing == 1 || packing == 2))) {
    if (b.size() / 2 < n) return truncated();
    for (uint64_t i = 0; i < n; ++i) {
      const uint16_t h = r.u16(2 * i);
      out[i] = bits == 16 ? h : packing == 1 ? uint16_t((h >> 4) & 0xFFF) : uint16_t(h & 0xFFF);
    }
  } else if (bits == 10 && (packing == 1 || packing == 2)) {
    if (b.size() / 4 < (n + 2) / 3) return truncated();
    const unsigned base = packing == 1 ? 22 : 20;
    for (uint64_t i = 0; i < n; ++i) out[i] = uint16_t((r.u32(4 * (i / 3)) >> (base - 10 * (i % 3))) & 0x3FF);
  } else {
    // Packing 0: one bit stream over 32-bit words, most significant bit first.
    if (b.size() / 4 < (n * bits + 31) / 32) return truncated();
    for (uint64_t i = 0; i < n; ++i) {
      uint32_t v = 0;
      for (uint64_t bit = i * bits; bit < (i + 1) * bits; ++bit) v = (v << 1) | ((r.u32(4 * (bit / 32)) >> (31 - bit % 32)) & 1);
      out[i] = uint16_t(v);
    }
  }
  return {};
}

CodecResult<ImageBuffer> dpx_read_image(std::span<const uint8_t> b, const DecodeLimits& limits, uint16_t* orientation) {
  if (b.size() < 4 || (std::memcmp(b.data(), "SDPX", 4) != 0 && std::memcmp(b.data(), "XPDS", 4) != 0))
    return fail(bad("missing SDPX/XPDS magic number"));
  const Reader r{b, b[0] == 'X'};
  auto need = [&](uint64_t n, const char* what) -> CodecResult<void> {
    if (b.size() < n) return fail(bad(fmt::format("the header ends before {}", what)));
    return {};
  };
  if (auto c = need(8, "the image data offset"); !c) return fail(c.error());
  uint64_t offset = r.u32(4);
  if (auto c = need(770, "the orientation"); !c) return fail(c.error());
  if (orientation) *orientation = r.u16(768);
  if (auto c = need(772, "the element count"); !c) return fail(c.error());
  const uint16_t elements = r.u16(770);
  if (elements == 0 || elements > 8) return fail(bad(fmt::format("invalid number of image elements {}", elements)));
  if (auto c = need(776, "the line length"); !c) return fail(c.error());
  const uint32_t width = r.u32(772);
  if (auto c = need(780, "the line count"); !c) return fail(c.error());
  const uint32_t height = r.u32(776);
  if (auto c = need(816, "image element 1"); !c) return fail(c.error());
  if (uint32_t o = r.u32(808); o != 0 && o != kUndefined) offset = o;
  uint64_t padding = r.u32(812);
  if (padding == kUndefined) padding = 0;
  const uint32_t sign = r.u32(780);
  const uint8_t descriptor = b[800], transfer = b[801], colorimetric = b[802], bits = b[803];
  const uint16_t packing = r.u16(804), encoding = r.u16(806);
  if (descriptor != 6 && descriptor != 50 && descriptor != 51)
    return fail(unsupported(fmt::format("descriptor {} is not supported (only 6 luma, 50 RGB and 51 RGBA)", descriptor)));
  if (sign == 1) return fail(unsupported("data sign 1 (signed samples) is not supported"));
  if (encoding != 0) return fail(unsupported(fmt::format("encoding {} (run-length encoded data) is not supported", encoding)));
  if (bits != 8 && bits != 10 && bits != 12 && bits != 16)
    return fail(unsupported(fmt::format("bit size {} is not supported (only 8, 10, 12 and 16)", bits)));
  if (((bits == 8 || bits == 16) && packing != 0) || (bits == 10 && packing > 2) || (bits == 12 && packing > 1))
    return fail(unsupported(fmt::format("packing {} is not supported at {} bits", packing, bits)));
  const ColorModel model = descriptor == 6 ? ColorModel::Gray : descriptor == 50 ? ColorModel::Rgb : ColorModel::Rgba;
  const unsigned channels = channel_count(model);
  if (auto c = image_check_dimensions(limits, width, height); !c) return fail(c.error());
  const uint64_t decoded = saturating_mul(saturating_mul(uint64_t(width) * height, channels), bits == 8 ? 1 : 2);
  if (decoded > limits.max_alloc)
    return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", decoded, limits.max_alloc)));
  if (offset > b.size()) return fail(bad("the image data offset is past the end of the file"));
  const uint64_t available = b.size() - offset;
  using U = unsigned __int128;
  const uint64_t n = uint64_t(channels) * width;
  uint64_t line = dpx_line_bytes(n, bits, packing);
  U stride = U(line) + padding;
  auto span_of = [&](U s, uint64_t l) { return s * (height - 1) + l; };
  if ((bits == 8 || bits == 16) && padding == 0) {
    const uint64_t natural = n * bits / 8;
    if (line != natural && span_of(stride, line) > available) line = natural, stride = natural;
  }
  const U total = span_of(stride, line);
  if (total > UINT64_MAX) return fail(CodecError::limit("image too large"));
  if (total > available) return fail(bad("truncated image data"));
  std::vector<uint16_t> samples(n * height);
  for (uint64_t y = 0; y < height; ++y) {
    const uint64_t start = offset + uint64_t(stride) * y;
    if (auto c = dpx_unpack_line(b.subspan(start), r.le, bits, packing, std::span(samples).subspan(y * n, n), ImageFormat::Dpx); !c)
      return fail(c.error());
  }
  std::vector<uint8_t> pixels;
  SampleType type;
  if (bits == 8) {
    type = SampleType::U8;
    pixels.assign(samples.begin(), samples.end());
  } else {
    type = SampleType::U16;
    pixels.resize(samples.size() * 2);
    const uint64_t m = (uint64_t{1} << bits) - 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const uint64_t v = bits == 16 ? samples[i] : std::min<uint64_t>((uint64_t(samples[i]) * 131070 + m) / (2 * m), 65535);
      pixels[2 * i] = uint8_t(v), pixels[2 * i + 1] = uint8_t(v >> 8);
    }
  }
  auto image = image_from_raw_buffer(width, height, model, type, std::move(pixels));
  if (!image) return image;
  auto& props = image->metadata.text_entries;
  auto text_field = [&](uint64_t at, uint64_t w) -> std::optional<std::string> {
    if (at + w > b.size()) return std::nullopt;
    std::string s;
    for (uint64_t i = 0; i < w && b[at + i] != 0; ++i)
      if (b[at + i] >= 0x20 && b[at + i] <= 0x7E) s += char(b[at + i]);
    s = trim(s);
    if (s.empty()) return std::nullopt;
    return s;
  };
  static constexpr struct {
    const char* key;
    uint64_t at, width;
  } kTexts[] = {{"DPX:Creator", 160, 100}, {"DPX:Project", 260, 200}, {"DPX:Copyright", 460, 200}, {"DPX:CreationTime", 136, 24}};
  for (const auto& t : kTexts)
    if (auto v = text_field(t.at, t.width)) props.push_back({t.key, *v});
  if (transfer != 255) props.push_back({"DPX:Transfer", std::to_string(transfer)});
  if (colorimetric != 255) props.push_back({"DPX:Colorimetric", std::to_string(colorimetric)});
  if (b.size() >= kDpxHeader && r.u32(28) != 0 && r.u32(28) != kUndefined) {
    if (uint32_t v = r.u32(1712); v != kUndefined) props.push_back({"DPX:FramePosition", std::to_string(v)});
    if (uint32_t bitsf = r.u32(1724); bitsf != kUndefined) {
      float f;
      std::memcpy(&f, &bitsf, 4);
      if (std::isfinite(f)) props.push_back({"DPX:FrameRate", shortest_float(f)});
    }
    if (uint32_t tc = r.u32(1920); tc != kUndefined) {
      bool digits = true;
      for (int i = 0; i < 8; ++i) digits = digits && ((tc >> (4 * i)) & 15) < 10;
      props.push_back({"DPX:TimeCode", digits ? fmt::format("{:02x}:{:02x}:{:02x}:{:02x}", tc >> 24, (tc >> 16) & 255, (tc >> 8) & 255, tc & 255)
                                              : fmt::format("0x{:08x}", tc)});
    }
  }
  return image;
}

CodecResult<ImageBuffer> dpx_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  uint16_t code = 0;
  auto image = dpx_read_image(bytes, limits, &code);
  if (!image || limits.keep_orientation) return image;
  static constexpr uint16_t kExif[] = {1, 2, 4, 3, 5, 6, 8, 7};
  if (code == 0 || code > 7) return image;
  return image_apply_orientation(std::move(*image), kExif[code]);
}

uint8_t dpx_property_code(const EncodeOptions& options, const ImageBuffer& image, std::string_view key) {
  if (!options.write_metadata) return 255;
  const std::string* v = property(image, key);
  if (!v) return 255;
  auto n = parse_unsigned(trim(*v), 10, 255);
  return n ? uint8_t(*n) : 255;
}

CodecResult<std::vector<uint8_t>> dpx_write_image(const ImageBuffer& source, SampleType type, ColorModel model,
                                                  const EncodeOptions& options) {
  ImageBuffer converted;
  const ImageBuffer* image = &in_layout(source, model, type, converted);
  const ColorModel m = image->color_model;
  if (m != ColorModel::Gray && m != ColorModel::Rgb && m != ColorModel::Rgba)
    return fail(failed(fmt::format("DPX cannot store {}", color_model_name(m))));
  const uint8_t depth = options.dpx_bit_depth;
  uint8_t bits = depth == 0 ? 8 : depth == 1 ? 10 : depth == 2 ? 12 : depth == 3 ? 16 : image->sample_type == SampleType::U8 ? 8 : 16;
  const bool pairs = image->sample_type == SampleType::U8 ? bits == 8 : image->sample_type == SampleType::U16 && bits != 8;
  if (!pairs) return fail(failed(fmt::format("cannot write {} samples at {} bits", sample_type_name(image->sample_type), bits)));
  const unsigned channels = channel_count(m);
  const uint64_t n = uint64_t(channels) * image->width;
  const uint64_t count = n * image->height;
  if (image->pixels.size() != count * (bits == 8 ? 1 : 2)) return fail(failed("the image has the wrong number of samples"));
  const uint64_t line = dpx_line_bytes(n, bits, bits == 10 || bits == 12 ? 1 : 0);
  const unsigned __int128 data = (unsigned __int128)line * image->height;
  auto started = film_file_start(ImageFormat::Dpx, "DPX", kDpxHeader, data);
  if (!started) return fail(started.error());
  std::vector<uint8_t> out = std::move(*started);
  auto put32 = [&](uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * (3 - i)));
  };
  auto put16 = [&](uint64_t at, uint16_t v) { out[at] = uint8_t(v >> 8), out[at + 1] = uint8_t(v); };
  auto ff = [&](uint64_t at, uint64_t len) { std::memset(out.data() + at, 0xFF, len); };
  auto text = [&](uint64_t at, uint64_t width, std::string_view s) {
    auto bytes = dpx_header_text(s, width - 1);
    std::memcpy(out.data() + at, bytes.data(), bytes.size());
  };
  auto kept = [&](std::string_view key) -> std::optional<std::string> {
    if (!options.write_metadata) return std::nullopt;
    const std::string* v = property(*image, key);
    if (!v) return std::nullopt;
    std::string t = trim(*v);
    if (t.empty()) return std::nullopt;
    return t;
  };
  std::memcpy(out.data(), "SDPX", 4);
  put32(4, kDpxHeader);
  text(8, 8, "V2.0");
  put32(16, uint32_t(kDpxHeader + data));
  put32(20, 1), put32(24, 1664), put32(28, 384), put32(32, 0);
  if (auto v = kept("DPX:CreationTime")) text(136, 24, *v);
  text(160, 100, kept("DPX:Creator").value_or("PrismLoom"));
  if (auto v = kept("DPX:Project")) text(260, 200, *v);
  if (auto v = kept("DPX:Copyright")) text(460, 200, *v);
  ff(660, 4);
  put16(768, 0), put16(770, 1);
  put32(772, image->width), put32(776, image->height), put32(780, 0), put32(784, 0);
  ff(788, 4);
  put32(792, uint32_t((uint64_t{1} << bits) - 1));
  ff(796, 4);
  out[800] = m == ColorModel::Gray ? 6 : m == ColorModel::Rgb ? 50 : 51;
  out[801] = dpx_property_code(options, *image, "DPX:Transfer");
  out[802] = dpx_property_code(options, *image, "DPX:Colorimetric");
  out[803] = bits;
  put16(804, bits == 10 || bits == 12 ? 1 : 0);
  put16(806, 0);
  put32(808, kDpxHeader), put32(812, 0), put32(816, 0);
  ff(852, 504), ff(1408, 24), ff(1620, 24), ff(1712, 24), ff(1920, 52);
  if (auto v = kept("DPX:FramePosition"))
    if (auto p = parse_unsigned(*v, 10, UINT32_MAX)) put32(1712, uint32_t(*p));
  if (auto v = kept("DPX:FrameRate")) {
    float f = 0;
    const char* first = v->data() + (v->front() == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, v->data() + v->size(), f);
    if (ec == std::errc() && end == v->data() + v->size() && std::isfinite(f)) {
      uint32_t u;
      std::memcpy(&u, &f, 4);
      put32(1724, u);
    }
  }
  if (auto v = kept("DPX:TimeCode")) {
    std::optional<uint64_t> tc;
    if (v->size() >= 2 && v->compare(0, 2, "0x") == 0) {
      tc = parse_unsigned(std::string_view(*v).substr(2), 16, UINT32_MAX);
    } else if (v->size() == 11 && (*v)[2] == ':' && (*v)[5] == ':' && (*v)[8] == ':') {
      uint64_t value = 0;
      bool ok = true;
      for (int part = 0; part < 4; ++part)
        for (int k = 0; k < 2; ++k) {
          const char c = (*v)[part * 3 + k];
          ok = ok && c >= '0' && c <= '9';
          value = (value << 4) | uint64_t(c - '0');
        }
      if (ok) tc = value;
    }
    if (tc) put32(1920, uint32_t(*tc));
  }
  const auto& px = image->pixels;
  auto sample16 = [&](uint64_t i) { return uint32_t(px[2 * i] | (px[2 * i + 1] << 8)); };
  auto scaled = [&](uint64_t i) {
    const uint64_t max = (uint64_t{1} << bits) - 1;
    return uint32_t((2 * uint64_t(sample16(i)) * max + 65534) / 131070);
  };
  for (uint64_t y = 0; y < image->height; ++y) {
    const uint64_t first = y * n, start = out.size();
    if (bits == 8) {
      out.insert(out.end(), px.begin() + first, px.begin() + first + n);
    } else if (bits == 10) {
      for (uint64_t i = 0; i < n; i += 3) {
        uint32_t word = 0;
        for (uint64_t k = 0; k < 3 && i + k < n; ++k) word |= scaled(first + i + k) << (22 - 10 * k);
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(word >> s));
      }
    } else {
      for (uint64_t i = 0; i < n; ++i) {
        const uint32_t v = bits == 12 ? scaled(first + i) << 4 : sample16(first + i);
        out.push_back(uint8_t(v >> 8)), out.push_back(uint8_t(v));
      }
    }
    out.resize(start + line, 0);
  }
  return out;
}

CodecResult<std::vector<uint8_t>> film_file_start(ImageFormat format, std::string_view name, uint64_t header,
                                                  unsigned __int128 data) {
  auto failed = [&](std::string m) { return CodecError::encode_failed(format, std::move(m)); };
  if (data > UINT64_MAX) return fail(failed("image too large"));
  if (data + header >= (uint64_t{1} << 32)) return fail(failed(fmt::format("image too large for a {} file (4 GiB)", name)));
  std::vector<uint8_t> out;
  try {
    out.reserve(header + uint64_t(data));
  } catch (const std::exception&) {
    return fail(failed("out of memory"));
  }
  out.assign(header, 0);
  return out;
}

}  // namespace loom::image_codecs
