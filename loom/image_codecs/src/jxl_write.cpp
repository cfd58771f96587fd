// JPEG XL writing through libjxl, loaded on the first picture that needs it (Debian ships no
// static archive, and start-up must not pay for it). Lossless, bare codestream. A 16-bit RGBA
// codestream whose alpha channel is declared with the default (8-bit) description gets that
// declaration rewritten to 16 bits.
#include <cstring>
#include <mutex>

#include <fmt/format.h>
#include <jxl/encode.h>

#include "loom/image_codecs/jxl.hpp"
#include "loom/image_codecs/picture.hpp"
#include "dynamic_library.hpp"
#include "writer_layout.hpp"

namespace loom::image_codecs {
namespace {

CodecError failed(std::string m) { return CodecError::encode_failed(ImageFormat::Jxl, std::move(m)); }

struct JxlApi {
  decltype(&JxlEncoderCreate) create = nullptr;
  decltype(&JxlEncoderDestroy) destroy = nullptr;
  decltype(&JxlEncoderFrameSettingsCreate) settings = nullptr;
  decltype(&JxlEncoderSetFrameLossless) lossless = nullptr;
  decltype(&JxlEncoderInitBasicInfo) init_info = nullptr;
  decltype(&JxlEncoderSetBasicInfo) set_info = nullptr;
  decltype(&JxlEncoderSetColorEncoding) set_colour = nullptr;
  decltype(&JxlColorEncodingSetToSRGB) srgb = nullptr;
  decltype(&JxlEncoderAddImageFrame) add_frame = nullptr;
  decltype(&JxlEncoderCloseInput) close_input = nullptr;
  decltype(&JxlEncoderProcessOutput) process = nullptr;
  decltype(&JxlEncoderGetError) get_error = nullptr;
  decltype(&JxlEncoderInitExtraChannelInfo) init_extra = nullptr;
  bool ok = false;
};

const JxlApi& jxl_api() {
  static const JxlApi api = [] {
    JxlApi a;
    void* lib = open_first_library(
        {"libjxl.so.0.7", "libjxl.so.0.8", "libjxl.so.0.9", "libjxl.so.0.10", "libjxl.so.0.11", "libjxl.so"});
    if (!lib) return a;
    auto load = [&](auto& fn, const char* name) { return load_symbol(lib, fn, name); };
    a.ok = load(a.create, "JxlEncoderCreate") && load(a.destroy, "JxlEncoderDestroy") &&
           load(a.settings, "JxlEncoderFrameSettingsCreate") && load(a.lossless, "JxlEncoderSetFrameLossless") &&
           load(a.init_info, "JxlEncoderInitBasicInfo") && load(a.set_info, "JxlEncoderSetBasicInfo") &&
           load(a.set_colour, "JxlEncoderSetColorEncoding") && load(a.srgb, "JxlColorEncodingSetToSRGB") &&
           load(a.add_frame, "JxlEncoderAddImageFrame") && load(a.close_input, "JxlEncoderCloseInput") &&
           load(a.process, "JxlEncoderProcessOutput") && load(a.get_error, "JxlEncoderGetError") &&
           load(a.init_extra, "JxlEncoderInitExtraChannelInfo");
    return a;
  }();
  return api;
}

struct BitReader {
  std::span<const uint8_t> b;
  uint64_t pos = 0;
  std::optional<uint32_t> get(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++pos) {
      if (pos / 8 >= b.size()) return std::nullopt;
      v |= uint32_t((b[pos / 8] >> (pos % 8)) & 1) << i;
    }
    return v;
  }
};

struct BitWriter {
  std::vector<uint8_t>& out;
  uint64_t pos = 0;
  void put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i, ++pos) {
      if (pos % 8 == 0) out.push_back(0);
      out.back() |= uint8_t(((v >> i) & 1) << (pos % 8));
    }
  }
};

// libjxl wraps codestreams that need conformance level 10 (16-bit lossless) in the ISO BMFF
// container; the export is a bare codestream, so the jxlc box (or the jxlp parts) is taken out.
std::optional<std::vector<uint8_t>> unwrap_container(std::span<const uint8_t> b) {
  static constexpr uint8_t kSignature[12] = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  if (b.size() < 12 || std::memcmp(b.data(), kSignature, 12) != 0) return std::vector<uint8_t>(b.begin(), b.end());
  std::vector<uint8_t> out;
  uint64_t at = 0;
  while (b.size() - at >= 8) {
    uint64_t size = (uint64_t(b[at]) << 24) | (uint64_t(b[at + 1]) << 16) | (uint64_t(b[at + 2]) << 8) | b[at + 3];
    uint64_t header = 8;
    if (size == 1) {
      if (b.size() - at < 16) return std::nullopt;
      size = 0;
      for (int i = 0; i < 8; ++i) size = (size << 8) | b[at + 8 + i];
      header = 16;
    } else if (size == 0) {
      size = b.size() - at;
    }
    if (size < header || size > b.size() - at) return std::nullopt;
    const char* type = reinterpret_cast<const char*>(b.data() + at + 4);
    if (std::memcmp(type, "jxlc", 4) == 0) out.insert(out.end(), b.begin() + at + header, b.begin() + at + size);
    if (std::memcmp(type, "jxlp", 4) == 0 && size >= header + 4) out.insert(out.end(), b.begin() + at + header + 4, b.begin() + at + size);
    at += size;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace

bool jxl_available() { return jxl_api().ok; }

// The codestream with its default 8-bit alpha description replaced by an explicit 16-bit one;
// the codestream itself when the encoder declared the channel explicitly.
CodecResult<std::vector<uint8_t>> jxl_declare_alpha_16(std::span<const uint8_t> cs, uint32_t width, uint32_t height) {
  auto unexpected = [] { return fail(failed("the encoder's header for 16-bit alpha is not the expected one")); };
  if (cs.size() < 3 || cs[0] != 0xFF || cs[1] != 0x0A) return unexpected();
  BitReader r{cs, 16};
  static constexpr int kWidths[] = {9, 13, 18, 30};
  auto div8 = r.get(1);
  if (!div8) return unexpected();
  // The size header in either form; its end is where the image metadata starts.
  if (*div8) {
    auto h8 = r.get(5);
    auto ratio = r.get(3);
    if (!h8 || !ratio || (*h8 + 1) * 8 != height) return unexpected();
    if (*ratio == 0) {
      auto w8 = r.get(5);
      if (!w8 || (*w8 + 1) * 8 != width) return unexpected();
    }
  } else {
    auto hsel = r.get(2);
    if (!hsel) return unexpected();
    auto h = r.get(kWidths[*hsel]);
    auto ratio = r.get(3);
    if (!h || !ratio || *h + 1 != height) return unexpected();
    if (*ratio == 0) {
      auto wsel = r.get(2);
      if (!wsel) return unexpected();
      auto w = r.get(kWidths[*wsel]);
      if (!w || *w + 1 != width) return unexpected();
    }
  }
  auto expect = [&](int n, uint32_t v) {
    auto x = r.get(n);
    return x && *x == v;
  };
  if (!expect(1, 0) || !expect(1, 0) || !expect(1, 0) || !expect(2, 3) || !expect(6, 15) || !expect(1, 0) || !expect(2, 1))
    return unexpected();
  const uint64_t alpha_at = r.pos;
  auto d_alpha = r.get(1);
  if (!d_alpha) return unexpected();
  if (*d_alpha == 0) return std::vector<uint8_t>(cs.begin(), cs.end());
  if (!expect(1, 0) || !expect(1, 1) || !expect(2, 0) || !expect(1, 1)) return unexpected();
  const uint64_t end = (r.pos + 7) / 8 * 8;
  for (uint64_t i = r.pos; i < end; ++i)
    if (!expect(1, 0)) return unexpected();
  if (end / 8 > cs.size()) return unexpected();
  std::vector<uint8_t> out;
  out.reserve(cs.size() + 2);
  BitWriter w{out};
  BitReader copy{cs, 0};
  for (uint64_t i = 0; i < alpha_at; ++i) w.put(*copy.get(1), 1);
  w.put(0, 1);   // d_alpha: described explicitly
  w.put(0, 2);   // type: alpha
  w.put(0, 1);   // integer samples
  w.put(3, 2);   // bits_per_sample: explicit ...
  w.put(15, 6);  // ... 16
  w.put(0, 2);   // dim_shift 0
  w.put(0, 2);   // no name
  w.put(0, 1);   // not premultiplied
  copy.pos = alpha_at + 1;
  for (uint64_t i = alpha_at + 1; i < end; ++i) w.put(*copy.get(1), 1);
  if (w.pos != end + 16) return fail(failed("JPEG XL alpha header alignment mismatch"));
  out.insert(out.end(), cs.begin() + std::ptrdiff_t(end / 8), cs.end());
  return out;
}

CodecResult<std::vector<uint8_t>> jxl_encode(const ImageBuffer& source, SampleType type, ColorModel model) {
  ImageBuffer converted;
  const ImageBuffer* image = &in_layout(source, model, type, converted);
  const ColorModel m = image->color_model;
  if (m != ColorModel::Gray && m != ColorModel::GrayA && m != ColorModel::Rgb && m != ColorModel::Rgba)
    return fail(CodecError::unsupported(ImageFormat::Jxl, "JPEG XL export supports grayscale and RGB, with optional alpha"));
  const SampleType t = image->sample_type;
  if (t != SampleType::U8 && t != SampleType::U16)
    return fail(CodecError::unsupported(ImageFormat::Jxl, "JPEG XL lossless export supports 8 or 16-bit integer pixels"));
  const unsigned channels = channel_count(m), bytes = t == SampleType::U16 ? 2 : 1;
  const unsigned __int128 expected = (unsigned __int128)image->width * image->height * channels * bytes;
  if (expected > UINT64_MAX) return fail(failed("image dimensions overflow the buffer size"));
  if (image->pixels.size() != uint64_t(expected)) return fail(CodecError::invalid_image("incorrect JPEG XL pixel buffer length"));
  if (image->width < 2) return fail(failed("The width is less than 2\n"));
  if (image->height < 2) return fail(failed("The height is less than 2\n"));
  const JxlApi& api = jxl_api();
  if (!api.ok) return fail(CodecError::unsupported(ImageFormat::Jxl, "JPEG XL support isn't included in this build"));
  JxlEncoder* enc = api.create(nullptr);
  if (!enc) return fail(failed("the JPEG XL encoder could not be created"));
  struct Guard {
    const JxlApi& api;
    JxlEncoder* e;
    ~Guard() { api.destroy(e); }
  } guard{api, enc};
  auto error = [&](const char* what) { return fail(failed(fmt::format("{} (libjxl error {})", what, int(api.get_error(enc))))); };
  JxlBasicInfo info;
  api.init_info(&info);
  info.xsize = image->width;
  info.ysize = image->height;
  info.bits_per_sample = bytes * 8;
  info.num_color_channels = m == ColorModel::Gray || m == ColorModel::GrayA ? 1 : 3;
  info.num_extra_channels = has_alpha(m) ? 1 : 0;
  info.alpha_bits = has_alpha(m) ? bytes * 8 : 0;
  info.uses_original_profile = JXL_TRUE;
  if (api.set_info(enc, &info) != JXL_ENC_SUCCESS) return error("the picture's description was refused");
  JxlColorEncoding colour;
  api.srgb(&colour, info.num_color_channels == 1);
  if (api.set_colour(enc, &colour) != JXL_ENC_SUCCESS) return error("the colour encoding was refused");
  JxlEncoderFrameSettings* settings = api.settings(enc, nullptr);
  if (!settings || api.lossless(settings, JXL_TRUE) != JXL_ENC_SUCCESS) return error("lossless coding was refused");
  const JxlPixelFormat format{channels, bytes == 2 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN, 0};
  if (api.add_frame(settings, &format, image->pixels.data(), image->pixels.size()) != JXL_ENC_SUCCESS)
    return error("the pixels were refused");
  api.close_input(enc);
  std::vector<uint8_t> out(64 * 1024);
  uint8_t* next = out.data();
  std::size_t avail = out.size();
  for (;;) {
    const JxlEncoderStatus s = api.process(enc, &next, &avail);
    if (s == JXL_ENC_SUCCESS) break;
    if (s != JXL_ENC_NEED_MORE_OUTPUT) return error("encoding failed");
    const std::size_t used = std::size_t(next - out.data());
    out.resize(out.size() * 2);
    next = out.data() + used;
    avail = out.size() - used;
  }
  out.resize(std::size_t(next - out.data()));
  auto bare = unwrap_container(out);
  if (!bare) return fail(failed("the encoder's container holds no codestream"));
  if (t == SampleType::U16 && m == ColorModel::Rgba) return jxl_declare_alpha_16(*bare, image->width, image->height);
  return std::move(*bare);
}

}  // namespace loom::image_codecs
