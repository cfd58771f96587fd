// PNG reading over libpng: header probe, plausibility of the compressed size, rows delivered
// into a buffer that grows with them, and the metadata chunks.
#include <csetjmp>
#include <cmath>
#include <cstring>

#include <png.h>
#include <zlib.h>
#include <fmt/format.h>

#include "loom/image_codecs/limits.hpp"
#include "loom/image_codecs/png.hpp"
#include "png_text.hpp"

namespace loom::image_codecs {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
bool type_is(const uint8_t* p, const char* t) { return std::memcmp(p, t, 4) == 0; }
CodecError malformed(std::string text) { return CodecError::malformed(ImageFormat::Png, std::move(text)); }

unsigned samples_of(uint8_t color_type) {
  switch (color_type) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// What the raw chunk walk learns that libpng does not report: animation and the newer colour
// chunks.
struct RawChunks {
  std::optional<uint64_t> actl_frames;
  bool fctl_before_idat = false;
  std::optional<std::pair<uint32_t, uint32_t>> default_frame_size;
  std::optional<Cicp> cicp;
  std::optional<ContentLightLevel> clli;
};
RawChunks walk_raw_chunks(std::span<const uint8_t> b) {
  RawChunks out;
  uint64_t p = 8;
  bool idat_seen = false;
  while (p + 8 <= b.size()) {
    uint64_t len = be32(b.data() + p);
    const uint8_t* type = b.data() + p + 4;
    if (len >= (uint64_t{1} << 31) || p + 12 + len > b.size()) break;
    const uint8_t* d = b.data() + p + 8;
    if (type_is(type, "IDAT")) idat_seen = true;
    else if (type_is(type, "IEND")) break;
    else if (type_is(type, "acTL") && len >= 8 && !idat_seen) out.actl_frames = be32(d);
    else if (type_is(type, "fcTL") && len >= 26 && !idat_seen && !out.fctl_before_idat) {
      out.fctl_before_idat = true;
      out.default_frame_size = std::pair{be32(d + 4), be32(d + 8)};
    } else if (type_is(type, "cICP") && len == 4) out.cicp = Cicp{d[0], d[1], d[2], d[3] != 0};
    else if (type_is(type, "cLLI") && len == 8) out.clli = ContentLightLevel{be32(d), be32(d + 4)};
    p += 12 + len;
  }
  return out;
}

struct Source {
  std::span<const uint8_t> bytes;
  uint64_t position = 0;
};
struct Failure {
  std::jmp_buf jump;
  char text[256] = {};
};

void png_on_error(png_structp png, png_const_charp msg) {
  auto* f = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(f->text, sizeof f->text, "%s", msg);
  std::longjmp(f->jump, 1);
}
void png_on_warning(png_structp, png_const_charp) {}
void png_on_read(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (n > s->bytes.size() - s->position) png_error(png, "the file ends early");
  std::memcpy(out, s->bytes.data() + s->position, n);
  s->position += n;
}

// One libpng reader; everything C++ lives outside the functions that call setjmp.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Source source;
  Failure failure;
  ~Reader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

bool reader_open(Reader& r, uint64_t max_alloc, bool expand) {
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.failure, png_on_error, png_on_warning);
  if (!r.png) return false;
  r.info = png_create_info_struct(r.png);
  if (!r.info) return false;
  if (setjmp(r.failure.jump)) return false;
  png_set_read_fn(r.png, &r.source, png_on_read);
  // Dimensions are checked by us against the caller's limits; libpng's own caps would only
  // give other messages for the same refusal.
  png_set_user_limits(r.png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_chunk_malloc_max(r.png, static_cast<png_alloc_size_t>(std::min<uint64_t>(max_alloc, PNG_SIZE_MAX)));
  png_set_chunk_cache_max(r.png, 10'000);
  // Text chunks are gathered from the raw bytes under our own budget.
  static const png_byte kText[] = "tEXt\0zTXt\0iTXt";
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kText, 3);
  png_set_crc_action(r.png, PNG_CRC_DEFAULT, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
  png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(r.png, r.info);
  if (expand) png_set_expand(r.png);
  return true;
}
bool reader_update(Reader& r, bool interlaced) {
  if (setjmp(r.failure.jump)) return false;
  if (interlaced) png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  return true;
}
bool reader_row(Reader& r, uint8_t* row) {
  if (setjmp(r.failure.jump)) return false;
  png_read_row(r.png, row, nullptr);
  return true;
}
bool reader_image(Reader& r, std::vector<png_bytep>& rows) {
  if (setjmp(r.failure.jump)) return false;
  png_read_image(r.png, rows.data());
  return true;
}
bool reader_end(Reader& r) {
  if (setjmp(r.failure.jump)) return false;
  png_read_end(r.png, r.info);
  return true;
}

CodecError from_decoder(const Reader& r) {
  std::string_view text = r.failure.text;
  if (text.find("memory") != std::string_view::npos || text.find("too large") != std::string_view::npos)
    return CodecError::limit("PNG decoder memory limit");
  return malformed(std::string(text));
}

struct Opened {
  uint32_t width = 0, height = 0;
  uint8_t bit_depth = 0, color_type = 0;
  bool interlaced = false;
  uint64_t room = 0;
  RawChunks raw;
};

// Opening, shared by the probe and the decoder: header, dimension check, plausibility.
CodecResult<Opened> open(Reader& r, std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  r.source.bytes = bytes;
  if (!reader_open(r, limits.max_alloc, true)) return fail(from_decoder(r));
  Opened o;
  o.width = png_get_image_width(r.png, r.info);
  o.height = png_get_image_height(r.png, r.info);
  o.bit_depth = png_get_bit_depth(r.png, r.info);
  o.color_type = png_get_color_type(r.png, r.info);
  o.interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
  if (auto c = image_check_dimensions(limits, o.width, o.height); !c) return fail(c.error());
  uint64_t n = png_idat_bytes(bytes);
  uint64_t bits = saturating_mul(saturating_mul(uint64_t(o.width) * o.height, samples_of(o.color_type)), o.bit_depth);
  uint64_t need = bits == UINT64_MAX ? bits : (bits + 7) / 8;
  o.room = saturating_add(saturating_mul(n, limits::kPngInflateRatio), limits::kFileCapacitySlack);
  if (need > o.room)
    return fail(CodecError::limit(fmt::format("{} bytes of PNG image data cannot make {} bytes of image", n, need)));
  o.raw = walk_raw_chunks(bytes);
  if (o.raw.default_frame_size) {
    o.width = o.raw.default_frame_size->first;
    o.height = o.raw.default_frame_size->second;
  }
  return o;
}

}  // namespace

CodecResult<PngHeader> png_header_probe(std::span<const uint8_t> b) {
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return fail(malformed("bad signature"));
  if (b.size() < 16 || be32(b.data() + 8) != 13 || !type_is(b.data() + 12, "IHDR")) return fail(malformed("missing IHDR"));
  if (b.size() < 29) return fail(malformed("truncated IHDR"));
  int32_t w = int32_t(be32(b.data() + 16)), h = int32_t(be32(b.data() + 20));
  if (w <= 0 || h <= 0) return fail(malformed("dimensions out of range"));
  uint8_t depth = b[24], type = b[25];
  bool ok = false;
  switch (type) {
    case 0: ok = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 2:
    case 4:
    case 6: ok = depth == 8 || depth == 16; break;
    case 3: ok = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
  }
  if (!ok) return fail(malformed("invalid IHDR"));
  PngHeader out{uint32_t(w), uint32_t(h), depth, type, false};
  uint64_t p = 8;
  for (uint32_t count = 0;; ++count) {
    if (count >= limits::kPngMaxChunksBeforeIdat) return fail(CodecError::limit("PNG chunk count"));
    if (p > b.size() || b.size() - p < 8) return fail(malformed("truncated"));
    const uint8_t* type_at = b.data() + p + 4;
    if (type_is(type_at, "IDAT")) return out;
    if (type_is(type_at, "IEND")) return fail(malformed("no image data"));
    if (type_is(type_at, "tRNS")) out.transparency = true;
    uint64_t len = be32(b.data() + p);
    if (len >= (uint64_t{1} << 31)) return fail(malformed("chunk length out of range"));
    p += 12 + len;
  }
}

uint64_t png_idat_bytes(std::span<const uint8_t> b) {
  uint64_t total = 0, p = 8;
  bool in_idat = false;
  while (p <= b.size() && b.size() - p >= 8) {
    uint64_t len = be32(b.data() + p);
    if (type_is(b.data() + p + 4, "IDAT")) {
      in_idat = true;
      total = saturating_add(total, std::min<uint64_t>(len, b.size() - p - 8));
    } else if (in_idat) {
      break;
    }
    uint64_t next = p + 12 + len;
    if (next < p) break;
    p = next;
  }
  return total;
}

CodecResult<PngProbe> png_probe_dimensions(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  Reader r;
  auto o = open(r, bytes, limits);
  if (!o) return fail(o.error());
  if (!reader_update(r, o->interlaced)) return fail(from_decoder(r));
  if (o->interlaced) {
    uint64_t row = png_get_rowbytes(r.png, r.info);
    uint64_t size = saturating_mul(row, png_get_image_height(r.png, r.info));
    if (size >= (uint64_t{1} << 63)) return fail(malformed("image too large"));
    if (size > limits.max_alloc) return fail(CodecError::limit("PNG output exceeds max_alloc"));
  }
  if (auto c = image_check_dimensions(limits, o->width, o->height); !c) return fail(c.error());
  PngProbe out{o->width, o->height, std::nullopt};
  png_bytep exif = nullptr;
  png_uint_32 exif_len = 0;
  if (png_get_eXIf_1(r.png, r.info, &exif_len, &exif) && exif) out.exif = std::vector<uint8_t>(exif, exif + exif_len);
  return out;
}

CodecResult<ImageBuffer> png_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  Reader r;
  auto o = open(r, bytes, limits);
  if (!o) return fail(o.error());
  if (!reader_update(r, o->interlaced)) return fail(from_decoder(r));
  const uint8_t out_type = png_get_color_type(r.png, r.info), out_depth = png_get_bit_depth(r.png, r.info);
  ColorModel model;
  switch (out_type) {
    case PNG_COLOR_TYPE_GRAY: model = ColorModel::Gray; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: model = ColorModel::GrayA; break;
    case PNG_COLOR_TYPE_RGB: model = ColorModel::Rgb; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: model = ColorModel::Rgba; break;
    default: return fail(malformed("palette was not expanded"));
  }
  if (out_depth != 8 && out_depth != 16) return fail(malformed(fmt::format("unexpected output bit depth {}", out_depth)));
  const SampleType type = out_depth == 16 ? SampleType::U16 : SampleType::U8;
  // libpng delivers the IDAT image, whose size is the header's.
  const uint32_t width = png_get_image_width(r.png, r.info), height = png_get_image_height(r.png, r.info);
  if (auto c = image_check_raw_size(limits, width, height, model, type); !c) return fail(c.error());
  const uint64_t row_bytes = png_get_rowbytes(r.png, r.info);
  const uint64_t output = saturating_mul(row_bytes, height);
  if (output == UINT64_MAX) return fail(malformed("image too large"));
  if (output > limits.max_alloc) return fail(CodecError::limit("PNG output exceeds max_alloc"));

  std::vector<uint8_t> pixels;
  if (o->interlaced) {
    auto buffer = image_alloc_zeroed(output);
    if (!buffer) return fail(buffer.error());
    pixels = std::move(*buffer);
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * row_bytes;
    if (!reader_image(r, rows)) return fail(from_decoder(r));
  } else {
    // Grow with the rows delivered: a header can promise far more than the data holds.
    try {
      pixels.reserve(std::min(output, o->room));
    } catch (const std::bad_alloc&) {
      return fail(CodecError::limit(fmt::format("cannot allocate {} bytes for the image", std::min(output, o->room))));
    }
    for (uint32_t y = 0; y < height; ++y) {
      uint64_t end = (uint64_t(y) + 1) * row_bytes;
      if (pixels.capacity() < end) {
        uint64_t grown = pixels.capacity() * 2 < end ? end : std::min(pixels.capacity() * 2, std::max(output, end));
        try {
          pixels.reserve(grown);
        } catch (const std::bad_alloc&) {
          return fail(CodecError::limit(fmt::format("cannot allocate {} bytes for the image", grown)));
        }
      }
      pixels.resize(end);
      if (!reader_row(r, pixels.data() + y * row_bytes)) {
        if (std::string_view(r.failure.text) == "the file ends early") return fail(malformed("the image data ended early"));
        return fail(from_decoder(r));
      }
    }
  }
  if (type == SampleType::U16)
    for (std::size_t i = 0; i + 1 < pixels.size(); i += 2) std::swap(pixels[i], pixels[i + 1]);
  (void)reader_end(r);  // errors after the image data only end the stream early

  auto text = png_collect_text(bytes, r.source.position, limits.max_alloc);
  if (!text) return fail(text.error());
  auto image = image_from_raw_buffer(width, height, model, type, std::move(pixels));
  if (!image) return image;
  image->metadata.text_entries = std::move(text->entries);
  image->metadata.xmp = std::move(text->xmp);
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profile_len = 0;
  if (png_get_iCCP(r.png, r.info, &name, &compression, &profile, &profile_len) && profile)
    image->icc_profile = std::vector<uint8_t>(profile, profile + profile_len);
  png_bytep exif = nullptr;
  png_uint_32 exif_len = 0;
  if (png_get_eXIf_1(r.png, r.info, &exif_len, &exif) && exif)
    image->metadata.exif = std::vector<uint8_t>(exif, exif + exif_len);
  png_uint_32 ppm_x = 0, ppm_y = 0;
  int unit = 0;
  if (png_get_pHYs(r.png, r.info, &ppm_x, &ppm_y, &unit) && unit == PNG_RESOLUTION_METER && ppm_x && ppm_y) {
    auto axis = [](uint32_t ppm) {
      double v = double(ppm) * double(0.0254f);
      double rounded = std::round(v);
      return std::llround(rounded / double(0.0254f)) == int64_t(ppm) ? float(rounded) : float(v);
    };
    image->metadata.resolution = Resolution{axis(ppm_x), axis(ppm_y)};
  }
  image->metadata.content_light_level = o->raw.clli;
  image->cicp = o->raw.cicp;
  uint64_t frames = o->raw.actl_frames ? *o->raw.actl_frames + (o->raw.fctl_before_idat ? 0 : 1) : 1;
  if (frames >= 2)
    image->notes.push_back({.kind = uint8_t(DecodeNoteKind::FrameCount), .a = frames <= UINT32_MAX ? 1u : 0u,
                            .b = uint32_t(frames)});
  return image;
}

}  // namespace loom::image_codecs
