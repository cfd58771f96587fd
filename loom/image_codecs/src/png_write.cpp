// PNG writing: libpng writes the chunks; the image data of large pictures is filtered and
// deflated here in stripes on several threads and joined into one zlib stream, so that a page
// image is compressed on every processor. The stripes' bytes do not depend on which thread
// compressed them, so the file is the same for any thread count.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <thread>

#include <png.h>
#include <zlib.h>
#include <fmt/format.h>

#include "loom/image_codecs/limits.hpp"
#include "loom/image_codecs/png.hpp"
#include "loom/image_metadata/metadata.hpp"
#include "writer_layout.hpp"

namespace loom::image_codecs {
namespace {

constexpr uint32_t kAdlerBase = 65'521;
constexpr std::size_t kAdlerBlock = 5'552;

uint32_t adler32_of(std::span<const uint8_t> data) {
  return uint32_t(adler32(adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size())));
}

// Filters the rows [first, end) and deflates them as one raw deflate piece.
std::optional<CompressedStripe> compress_stripe(std::span<const uint8_t> pixels,
                                                std::optional<std::span<const uint8_t>> row_above, uint64_t row_bytes,
                                                uint64_t bpp, int level, bool finish_here, uint64_t first,
                                                uint64_t end) {
  std::vector<uint8_t> filtered;
  std::vector<uint8_t> scratch;
  try {
    filtered.reserve((row_bytes + 1) * (end - first));
    scratch.assign(row_bytes, 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (uint64_t r = first; r < end; ++r) {
    uint64_t row_end;
    if (__builtin_mul_overflow(r + 1, row_bytes, &row_end) || row_end > pixels.size()) return std::nullopt;
    auto row = pixels.subspan(r * row_bytes, row_bytes);
    std::span<const uint8_t> above;
    if (r > 0) above = pixels.subspan((r - 1) * row_bytes, row_bytes);
    else if (row_above) above = *row_above;
    png_filter_row(row, above, bpp, scratch, filtered);
  }
  CompressedStripe out;
  out.filtered_length = filtered.size();
  out.adler32 = adler32_of(filtered);
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  uint64_t capacity = filtered.size() + filtered.size() / 8 + 1024;
  try {
    out.compressed.resize(capacity);
  } catch (const std::bad_alloc&) {
    deflateEnd(&z);
    return std::nullopt;
  }
  z.next_in = filtered.data();
  z.avail_in = static_cast<uInt>(filtered.size());
  z.next_out = out.compressed.data();
  z.avail_out = static_cast<uInt>(capacity);
  int rc = deflate(&z, finish_here ? Z_FINISH : Z_SYNC_FLUSH);
  bool ok = z.avail_in == 0 && (finish_here ? rc == Z_STREAM_END : rc == Z_OK);
  out.compressed.resize(capacity - z.avail_out);
  deflateEnd(&z);
  if (!ok) return std::nullopt;
  out.compressed.shrink_to_fit();
  return out;
}

// Output of libpng, gathered in memory.
struct Output {
  std::vector<uint8_t> bytes;
  std::jmp_buf jump;
  char text[256] = {};
};
void on_write(png_structp png, png_bytep data, png_size_t n) {
  auto* o = static_cast<Output*>(png_get_io_ptr(png));
  try {
    o->bytes.insert(o->bytes.end(), data, data + n);
  } catch (const std::bad_alloc&) {
    png_error(png, "not enough memory for PNG output");
  }
}
void on_flush(png_structp) {}
void on_error(png_structp png, png_const_charp msg) {
  auto* o = static_cast<Output*>(png_get_error_ptr(png));
  std::snprintf(o->text, sizeof o->text, "%s", msg);
  std::longjmp(o->jump, 1);
}
void on_warning(png_structp, png_const_charp) {}

struct Writer {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Output out;
  ~Writer() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

struct Plan {
  uint32_t width, height;
  int color_type, bit_depth, interlace;
  std::optional<std::vector<uint8_t>> icc;
  std::optional<std::vector<uint8_t>> exif;
  std::optional<std::pair<uint32_t, uint32_t>> phys;
  std::vector<std::pair<std::string, std::string>> latin1_texts;  // key, value as ISO 8859-1
  std::vector<std::pair<std::string, std::string>> utf8_texts;    // iTXt: key, UTF-8 value
  std::vector<Chunk> extra;                                       // cICP, cLLI, sTER
  int compression;  // 0..3
};

// Writes everything before the image data; `rows` (when given) through libpng's own path.
bool write_png(Writer& w, const Plan& plan, const std::vector<png_bytep>* rows,
               const std::vector<std::span<const uint8_t>>* idat) {
  if (setjmp(w.out.jump)) return false;
  png_set_write_fn(w.png, &w.out, on_write, on_flush);
  png_set_IHDR(w.png, w.info, plan.width, plan.height, plan.bit_depth, plan.color_type, plan.interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (plan.phys) png_set_pHYs(w.png, w.info, plan.phys->first, plan.phys->second, PNG_RESOLUTION_METER);
  if (plan.icc) png_set_iCCP(w.png, w.info, "_", 0, plan.icc->data(), png_uint_32(plan.icc->size()));
  if (plan.exif) png_set_eXIf_1(w.png, w.info, png_uint_32(plan.exif->size()), const_cast<png_bytep>(plan.exif->data()));
  std::vector<png_text> texts;
  for (const auto& [k, v] : plan.latin1_texts)
    texts.push_back({PNG_TEXT_COMPRESSION_NONE, const_cast<char*>(k.c_str()), const_cast<char*>(v.c_str()), v.size(), 0,
                     nullptr, nullptr});
  for (const auto& [k, v] : plan.utf8_texts)
    texts.push_back({PNG_ITXT_COMPRESSION_NONE, const_cast<char*>(k.c_str()), const_cast<char*>(v.c_str()), 0, v.size(),
                     const_cast<char*>(""), const_cast<char*>("")});
  if (!texts.empty()) png_set_text(w.png, w.info, texts.data(), int(texts.size()));
  static constexpr int kLevels[4] = {0, 1, 6, 9};
  png_set_compression_level(w.png, kLevels[plan.compression]);
  png_set_filter(w.png, PNG_FILTER_TYPE_BASE, plan.compression == 0 ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
  png_write_info(w.png, w.info);
  for (const Chunk& c : plan.extra)
    png_write_chunk(w.png, reinterpret_cast<png_const_bytep>(c.type.c_str()), c.data.data(), c.data.size());
  if (rows) {
    png_write_image(w.png, const_cast<png_bytepp>(rows->data()));
  } else {
    for (auto piece : *idat)
      png_write_chunk(w.png, reinterpret_cast<png_const_bytep>("IDAT"), piece.data(), piece.size());
    png_write_chunk(w.png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
  }
  png_write_end(w.png, w.info);
  return true;
}

bool key_ok(std::string_view key) {
  if (key.empty() || key.size() > 79) return false;
  for (std::size_t i = 0; i < key.size();) {
    unsigned char c = key[i];
    if (c >= 0x20 && c <= 0x7E) {
      ++i;
      continue;
    }
    if ((c == 0xC2 || c == 0xC3) && i + 1 < key.size()) {
      unsigned cp = ((c & 0x1F) << 6) | (uint8_t(key[i + 1]) & 0x3F);
      if (cp >= 0xA1 && cp <= 0xFF) {
        i += 2;
        continue;
      }
    }
    return false;
  }
  return true;
}
// The text as ISO 8859-1 when every character is at most U+00FF.
std::optional<std::string> to_latin1(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    if (c < 0x80) {
      out += char(c), ++i;
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
      out += char(((c & 0x1F) << 6) | (uint8_t(s[i + 1]) & 0x3F)), i += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

CodecError failed(std::string text) { return CodecError::encode_failed(ImageFormat::Png, std::move(text)); }

}  // namespace

uint32_t adler32_combine(uint32_t a, uint32_t b, uint64_t len) {
  return uint32_t(::adler32_combine64(a, b, static_cast<z_off64_t>(len)));
}

void png_filter_row(std::span<const uint8_t> row, std::span<const uint8_t> above, uint64_t bpp,
                    std::span<uint8_t> scratch, std::vector<uint8_t>& out) {
  const std::size_t n = row.size();
  auto cost = [](uint8_t v) -> uint64_t { return v < 128 ? v : 256 - v; };
  const std::size_t type_at = out.size();
  out.push_back(0);
  out.insert(out.end(), row.begin(), row.end());
  uint64_t best = 0;
  for (uint8_t v : row) best += cost(v);
  const bool has_above = above.size() >= n && n > 0;
  for (int type = 1; type <= 4 && best > 0; ++type) {
    uint64_t sum = 0;
    std::size_t i = 0;
    for (; i < n && sum < best; ++i) {
      uint8_t a = i >= bpp ? row[i - bpp] : 0;
      uint8_t b = has_above ? above[i] : 0;
      uint8_t c = has_above && i >= bpp ? above[i - bpp] : 0;
      uint8_t pred;
      switch (type) {
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = uint8_t((unsigned(a) + b) >> 1); break;
        default: {
          int p = int(a) + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
      }
      scratch[i] = uint8_t(row[i] - pred);
      sum += cost(scratch[i]);
    }
    if (i == n && sum < best) {
      best = sum;
      out[type_at] = uint8_t(type);
      std::memcpy(out.data() + type_at + 1, scratch.data(), n);
    }
  }
}

std::optional<std::vector<CompressedStripe>> png_compress_stripes(std::span<const uint8_t> pixels, uint64_t image_bytes,
                                                                  std::optional<std::span<const uint8_t>> row_above,
                                                                  uint64_t row_bytes, uint64_t bpp,
                                                                  uint64_t rows_per_stripe, int level, bool finish,
                                                                  unsigned threads) {
  const uint64_t rows = image_bytes / std::max<uint64_t>(row_bytes, 1);
  const uint64_t g = std::max<uint64_t>(rows_per_stripe, 1);
  const uint64_t stripes = (rows + g - 1) / g;
  auto one = [&](uint64_t k) {
    uint64_t first = k * g, end = std::min(first + rows_per_stripe, rows);
    return compress_stripe(pixels, row_above, row_bytes, bpp, level, finish && end == rows, first, end);
  };
  std::vector<CompressedStripe> out;
  if (threads > 1 && stripes >= 2) {
    std::vector<std::optional<CompressedStripe>> slots(stripes);
    std::atomic<uint64_t> next{0};
    std::atomic<bool> failed{false};
    {
      std::vector<std::jthread> workers;
      const unsigned count = unsigned(std::min<uint64_t>(threads, stripes));
      for (unsigned t = 0; t < count; ++t)
        workers.emplace_back([&] {
          // Each worker claims stripes from the one counter: every stripe is compressed once,
          // into its own slot, and no worker waits for another.
          for (uint64_t k = next.fetch_add(1); k < stripes; k = next.fetch_add(1)) {
            slots[k] = one(k);
            if (!slots[k]) failed = true;
          }
        });
    }
    if (failed) return std::nullopt;
    for (auto& s : slots) out.push_back(std::move(*s));
    return out;
  }
  for (uint64_t k = 0; k < stripes; ++k) {
    auto s = one(k);
    if (!s) return std::nullopt;
    out.push_back(std::move(*s));
  }
  return out;
}

CodecResult<std::vector<uint8_t>> png_encode(const ImageBuffer& source, SampleType type, ColorModel model,
                                             const EncodeOptions& options, unsigned threads) {
  ImageBuffer converted;
  const ImageBuffer* image = &in_layout(source, model, type, converted);
  int color_type;
  switch (image->color_model) {
    case ColorModel::Gray: color_type = PNG_COLOR_TYPE_GRAY; break;
    case ColorModel::GrayA: color_type = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case ColorModel::Rgb: color_type = PNG_COLOR_TYPE_RGB; break;
    case ColorModel::Rgba: color_type = PNG_COLOR_TYPE_RGB_ALPHA; break;
    default: return fail(failed(fmt::format("unsupported layout {}", color_model_name(image->color_model))));
  }
  if (image->sample_type != SampleType::U8 && image->sample_type != SampleType::U16)
    return fail(failed(fmt::format("unsupported sample {}", sample_type_name(image->sample_type))));
  const uint8_t compression = std::min<uint8_t>(options.png_compression, 3);
  Plan plan{image->width, image->height, color_type, image->sample_type == SampleType::U16 ? 16 : 8,
            options.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, {}, {}, {}, {}, {}, {}, compression};
  const auto& meta = image->metadata;
  if (options.embed_icc && image->icc_profile) plan.icc = image->icc_profile;
  if (options.write_metadata) {
    if (meta.exif) {
      std::optional<image_metadata::Resolution> r;
      if (meta.resolution) r = image_metadata::Resolution{meta.resolution->x, meta.resolution->y};
      auto prepared = image_metadata::exif_prepare_for_writing(*meta.exif, r, false);
      plan.exif = prepared ? std::move(*prepared) : *meta.exif;
    }
    if (meta.resolution && meta.resolution->x > 0 && meta.resolution->y > 0) {
      auto ppm = [](float dpi) {
        float v = std::round(dpi / 0.0254f);
        return uint32_t(std::clamp(v, 0.0f, 4294967295.0f));
      };
      plan.phys = std::pair{ppm(meta.resolution->x), ppm(meta.resolution->y)};
    }
    for (const TextEntry& e : meta.text_entries) {
      if (!key_ok(e.key)) continue;
      auto key = to_latin1(e.key);
      if (!key) continue;
      if (auto value = to_latin1(e.value)) plan.latin1_texts.emplace_back(*key, *value);
      else plan.utf8_texts.emplace_back(*key, e.value);
    }
    if (meta.xmp) {
      auto reset = image_metadata::xmp_reset_orientation(*meta.xmp);
      std::string xmp = reset ? *reset : *meta.xmp;
      if (meta.resolution)
        if (auto written = image_metadata::image_metadata_write_resolution(xmp, meta.resolution->x, meta.resolution->y))
          xmp = std::move(*written);
      plan.utf8_texts.emplace_back("XML:com.adobe.xmp", std::move(xmp));
    }
  }
  if (image->cicp) {
    if (image->cicp->primaries > 255)
      return fail(failed(fmt::format("CICP {} value {} does not fit in a byte", "primaries", image->cicp->primaries)));
    if (image->cicp->transfer > 255)
      return fail(failed(fmt::format("CICP {} value {} does not fit in a byte", "transfer", image->cicp->transfer)));
    plan.extra.push_back({"cICP", {uint8_t(image->cicp->primaries), uint8_t(image->cicp->transfer), 0,
                                   uint8_t(image->cicp->full_range ? 1 : 0)}});
  }
  if (options.write_metadata && meta.content_light_level) {
    std::vector<uint8_t> d;
    for (uint32_t v : {meta.content_light_level->max_cll, meta.content_light_level->max_fall})
      for (int s = 24; s >= 0; s -= 8) d.push_back(uint8_t(v >> s));
    plan.extra.push_back({"cLLI", std::move(d)});
  }
  if (options.stereo_mode != 2) plan.extra.push_back({"sTER", {options.stereo_mode}});

  // PNG stores 16-bit samples big-endian.
  std::vector<uint8_t> swapped;
  std::span<const uint8_t> pixels = image->pixels;
  if (image->sample_type == SampleType::U16) {
    swapped = image->pixels;
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    pixels = swapped;
  }
  const uint64_t bpp = uint64_t(channel_count(image->color_model)) * sample_bytes(image->sample_type);
  const uint64_t row_bytes = uint64_t(image->width) * bpp;

  Writer w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.out, on_error, on_warning);
  if (!w.png || !(w.info = png_create_info_struct(w.png))) return fail(failed("not enough memory for PNG output"));

  std::vector<uint8_t> zlib;
  bool striped = false;
  if (options.interlace) {
    // Adam7 passes, every row unfiltered, as one zlib stream.
    static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<uint8_t> raw;
    try {
      raw.reserve(pixels.size() + 7 * uint64_t(image->height));
    } catch (const std::bad_alloc&) {
      return fail(failed("not enough memory for PNG rows"));
    }
    for (const auto& p : kPass) {
      if (uint32_t(p[0]) >= image->width || uint32_t(p[1]) >= image->height) continue;
      for (uint64_t y = p[1]; y < image->height; y += p[3]) {
        raw.push_back(0);
        for (uint64_t x = p[0]; x < image->width; x += p[2])
          raw.insert(raw.end(), pixels.begin() + y * row_bytes + x * bpp, pixels.begin() + y * row_bytes + (x + 1) * bpp);
      }
    }
    uLongf size = compressBound(uLong(raw.size()));
    zlib.resize(size);
    if (compress2(zlib.data(), &size, raw.data(), uLong(raw.size()), 3 * compression) != Z_OK)
      return fail(failed("the image data cannot be compressed"));
    zlib.resize(size);
    striped = true;
  } else if (pixels.size() >= limits::kPngStripedMinBytes && image->width && image->height && compression != 0 &&
             row_bytes * image->height <= pixels.size()) {
    unsigned n = threads ? threads : std::clamp(std::thread::hardware_concurrency(), 1u, limits::kPngMaxThreads);
    uint64_t rows_per_stripe = row_bytes + 1 > limits::kPngStripeBytes ? 0 : limits::kPngStripeBytes / (row_bytes + 1);
    rows_per_stripe = std::max<uint64_t>(rows_per_stripe, 1);
    auto stripes = png_compress_stripes(pixels, row_bytes * image->height, std::nullopt, row_bytes, bpp, rows_per_stripe,
                                        3 * compression, true, n);
    if (stripes) {
      uint64_t total = 6;
      for (const auto& s : *stripes) total += s.compressed.size();
      try {
        zlib.reserve(total);
        static constexpr uint8_t kFlag[4] = {0x01, 0x01, 0x9C, 0xDA};
        zlib.push_back(0x78);
        zlib.push_back(kFlag[compression]);
        uint32_t adler = 1;
        for (const auto& s : *stripes) {
          zlib.insert(zlib.end(), s.compressed.begin(), s.compressed.end());
          adler = adler32_combine(adler, s.adler32, s.filtered_length);
        }
        for (int shift = 24; shift >= 0; shift -= 8) zlib.push_back(uint8_t(adler >> shift));
        striped = true;
      } catch (const std::bad_alloc&) {
        zlib.clear();
      }
    }
  }
  bool ok;
  if (striped) {
    std::vector<std::span<const uint8_t>> pieces;
    for (uint64_t at = 0; at < zlib.size(); at += limits::kPngMaxIdatChunk)
      pieces.emplace_back(zlib.data() + at, std::min<uint64_t>(limits::kPngMaxIdatChunk, zlib.size() - at));
    ok = write_png(w, plan, nullptr, &pieces);
  } else {
    std::vector<png_bytep> rows(image->height);
    for (uint32_t y = 0; y < image->height; ++y) rows[y] = const_cast<uint8_t*>(pixels.data()) + y * row_bytes;
    ok = write_png(w, plan, &rows, nullptr);
  }
  if (!ok) return fail(failed(w.out.text));
  return std::move(w.out.bytes);
}

}  // namespace loom::image_codecs
