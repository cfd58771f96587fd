// WebP through libwebp: the caller's limits and a cap relative to the file's length are applied
// before any pixel is decoded; animations are read as their first frame (composited by the
// animation decoder), with a frame-count note.
#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>
#include <fmt/format.h>

#include "backend.hpp"
#include "loom/image_codecs/limits.hpp"

namespace loom::image_codecs {
namespace {

CodecError malformed(std::string text) { return CodecError::malformed(ImageFormat::WebP, std::move(text)); }
uint32_t le24(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
uint32_t le32(const uint8_t* p) { return le24(p) | (uint32_t(p[3]) << 24); }

struct Demux {
  WebPDemuxer* d = nullptr;
  ~Demux() {
    if (d) WebPDemuxDelete(d);
  }
};

struct Opened {
  uint32_t width = 0, height = 0;
  bool alpha = false, animated = false;
  uint32_t frames = 1;
};

CodecResult<Opened> open(Demux& dm, std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  // The header alone gives the canvas: the limits are applied before anything else is parsed.
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
    return fail(malformed("cannot read the bitstream header"));
  Opened o;
  o.width = uint32_t(features.width);
  o.height = uint32_t(features.height);
  o.alpha = features.has_alpha;
  o.animated = features.has_animation;
  if (auto c = image_check_dimensions(limits, o.width, o.height); !c) return fail(c.error());
  uint64_t need = saturating_mul(uint64_t(o.width) * o.height, o.alpha ? 4 : 3);
  if (need > limits.max_alloc) return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", need, limits.max_alloc)));
  if (bytes.size() < limits::kWebpUncappedInput)
    if (auto c = image_check_file_capacity(need, bytes.size(), limits::kWebpInputFactor); !c) return fail(c.error());
  WebPData data{bytes.data(), bytes.size()};
  dm.d = WebPDemux(&data);
  if (!dm.d) return fail(malformed("not a complete WebP file"));
  o.frames = WebPDemuxGetI(dm.d, WEBP_FF_FRAME_COUNT);
  return o;
}

std::optional<std::vector<uint8_t>> chunk(WebPDemuxer* d, const char* fourcc) {
  WebPChunkIterator it;
  if (!WebPDemuxGetChunk(d, fourcc, 1, &it)) return std::nullopt;
  std::vector<uint8_t> out(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
  WebPDemuxReleaseChunkIterator(&it);
  return out;
}

}  // namespace

bool webp_first_frame_mismatch(std::span<const uint8_t> b) {
  if (b.size() < 12) return false;
  uint64_t p = 12;
  while (b.size() - p >= 8) {
    uint64_t size = le32(b.data() + p + 4);
    if (std::memcmp(b.data() + p, "ANMF", 4) == 0) {
      uint64_t f = std::min<uint64_t>(8 + size, b.size() - p);
      if (f % 2) return true;
      if (f < 32 || std::memcmp(b.data() + p + 24, "ALPH", 4) != 0) return false;
      uint64_t alph = le32(b.data() + p + 28);
      uint64_t sub = 32 + alph + (alph & 1);
      if (f < sub || f - sub < 8) return true;
      uint64_t sub_size = le32(b.data() + p + sub + 4);
      if (std::min<uint64_t>(8 + sub_size, f - sub) < 18) return true;
      const uint8_t* vp8 = b.data() + p + sub + 8;
      if ((vp8[0] & 1) != 0 || vp8[3] != 0x9D || vp8[4] != 0x01 || vp8[5] != 0x2A) return true;
      uint32_t w = (vp8[6] | (vp8[7] << 8)) & 0x3FFF, h = (vp8[8] | (vp8[9] << 8)) & 0x3FFF;
      uint32_t fw = le24(b.data() + p + 8 + 6) + 1, fh = le24(b.data() + p + 8 + 9) + 1;
      return w != fw || h != fh;
    }
    uint64_t next = p + 8 + size + (size & 1);
    if (next > b.size()) return false;
    p = next;
  }
  return false;
}

CodecResult<bool> webp_alpha_probe(std::span<const uint8_t> b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WEBP", 4) != 0)
    return fail(malformed("bad signature"));
  if (b.size() < 16 || std::memcmp(b.data() + 12, "VP8", 3) != 0) return fail(malformed("no image data"));
  switch (b[15]) {
    case ' ': return false;
    case 'L':
      if (b.size() >= 25 && b[20] == 0x2F) return (b[24] & 0x10) != 0;
      return fail(malformed("bad VP8L header"));
    case 'X':
      if (b.size() < 21) return fail(malformed("truncated VP8X"));
      return (b[20] & 0x10) != 0;
    default: return fail(malformed("no image data"));
  }
}

CodecResult<BackendProbe> webp_probe(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  Demux dm;
  auto o = open(dm, bytes, limits);
  if (!o) return fail(o.error());
  return BackendProbe{o->width, o->height, chunk(dm.d, "EXIF"), 0};
}

CodecResult<ImageBuffer> webp_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  Demux dm;
  auto o = open(dm, bytes, limits);
  if (!o) return fail(o.error());
  if (o->animated && webp_first_frame_mismatch(bytes))
    return fail(malformed("an animation frame's picture is not the size its frame header gives"));
  const unsigned channels = o->alpha ? 4 : 3;
  uint64_t size;
  if (__builtin_mul_overflow(uint64_t(o->width) * o->height, uint64_t(channels), &size))
    return fail(malformed("image too large"));
  auto pixels = image_alloc_zeroed(size);
  if (!pixels) return fail(pixels.error());
  if (o->animated) {
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoder* anim = WebPAnimDecoderNew(&data, &options);
    if (!anim) return fail(malformed("cannot open the animation"));
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    bool ok = WebPAnimDecoderGetNext(anim, &canvas, &timestamp);
    if (ok) {
      for (uint64_t i = 0; i < uint64_t(o->width) * o->height; ++i)
        std::memcpy(pixels->data() + i * channels, canvas + i * 4, channels);
    }
    WebPAnimDecoderDelete(anim);
    if (!ok) return fail(malformed("the first frame cannot be decoded"));
  } else {
    const int stride = int(o->width * channels);
    uint8_t* got = o->alpha ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), pixels->data(), pixels->size(), stride)
                            : WebPDecodeRGBInto(bytes.data(), bytes.size(), pixels->data(), pixels->size(), stride);
    if (!got) return fail(malformed("the bitstream cannot be decoded"));
  }
  auto image = image_from_raw_buffer(o->width, o->height, o->alpha ? ColorModel::Rgba : ColorModel::Rgb, SampleType::U8,
                                     std::move(*pixels));
  if (!image) return image;
  image->icc_profile = chunk(dm.d, "ICCP");
  image->metadata.exif = chunk(dm.d, "EXIF");
  if (auto xmp = chunk(dm.d, "XMP ")) {
    std::string text(xmp->begin(), xmp->end());
    // Attached only when it is valid UTF-8.
    bool valid = true;
    for (std::size_t i = 0; i < text.size() && valid;) {
      unsigned char c = text[i];
      std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
      valid = n && i + n <= text.size();
      for (std::size_t k = 1; valid && k < n; ++k) valid = (uint8_t(text[i + k]) & 0xC0) == 0x80;
      i += n ? n : 1;
    }
    if (valid) image->metadata.xmp = std::move(text);
  }
  if (o->animated && o->frames >= 2)
    image->notes.push_back({.kind = uint8_t(DecodeNoteKind::FrameCount), .a = 1, .b = o->frames});
  return image;
}

}  // namespace loom::image_codecs
