// TIFF: our own walk over the directory chain for the probe and for the checks made before
// libtiff reads anything (a directory may declare a billion strips whose table the file cannot
// hold), then libtiff's RGBA reader for the pixels, as stored (the dispatch orients them).
#include <cstdarg>
#include <cstring>
#include <set>

#include <tiffio.h>
#include <fmt/format.h>

#include "backend.hpp"
#include "loom/image_codecs/limits.hpp"
#include "loom/image_codecs/tiff_pages.hpp"
#include "tiff_page_metadata.hpp"
#include "tiff_samples.hpp"

namespace loom::image_codecs {
namespace {

CodecError malformed(std::string text) { return CodecError::malformed(ImageFormat::Tiff, std::move(text)); }

struct Page {
  std::optional<std::size_t> parent;  // the page whose SubIFDs list this one; none on the main chain
  uint64_t offset = 0;
  uint32_t width = 0, height = 0;
  uint16_t orientation = 0;
  uint32_t subfile_type = 0;
  uint16_t old_subfile_type = 0, sample_format = 1;
  bool tiled = false;
  std::optional<uint64_t> ink_set;
  std::vector<uint64_t> extra_samples;
  bool extra_unreadable = false;
  uint64_t strip_count = 0;  // values of StripOffsets or TileOffsets
  uint64_t strip_type_size = 4;
  uint32_t rows_per_strip = 0, tile_width = 0, tile_length = 0;
  uint16_t samples = 1, planar = 1;
  uint16_t bits = 1, compression = 1;
  std::optional<uint16_t> photometric;
};

struct Walk {
  std::span<const uint8_t> b;
  bool little = true, big_tiff = false;
  uint64_t budget = 0;
  bool complete = true;
  uint64_t get(uint64_t at, unsigned n) const {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= uint64_t(b[at + i]) << (little ? 8 * i : 8 * (n - 1 - i));
    return v;
  }
  bool has(uint64_t at, uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
};

unsigned type_size(uint64_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
  }
}

CodecResult<std::vector<Page>> read_pages(std::span<const uint8_t> b, bool* complete = nullptr) {
  const auto bad = [] { return fail(malformed("not a TIFF or BigTIFF header")); };
  if (b.size() < 4 || !((b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M'))) return bad();
  Walk w{b, b[0] == 'I'};
  uint64_t version = w.get(2, 2), first;
  if (version == 43) {
    if (b.size() < 16 || w.get(4, 2) != 8 || w.get(6, 2) != 0) return bad();
    w.big_tiff = true;
    first = w.get(8, 8);
  } else if (version == 42) {
    if (b.size() < 8) return bad();
    first = w.get(4, 4);
  } else {
    return bad();
  }
  w.budget = b.size() / 12 + limits::kTiffEntryBudgetSlack;
  std::vector<Page> pages;
  std::set<uint64_t> visited;
  const unsigned count_size = w.big_tiff ? 8 : 2, entry_size = w.big_tiff ? 20 : 12, offset_size = w.big_tiff ? 8 : 4;
  // Pre-order: a directory, its SubIFD trees, then the next directory of the same chain.
  auto walk = [&](auto& self, uint64_t at, std::optional<std::size_t> parent, unsigned depth) -> void {
    for (; at != 0;) {
      if (pages.size() >= limits::kTiffMaxPages || at < (w.big_tiff ? 16u : 8u) || !w.has(at, count_size) ||
          !visited.insert(at).second) {
        w.complete = false;
        return;
      }
      uint64_t n = w.get(at, count_size);
      if (n > w.budget || (w.big_tiff && n > 65535) || !w.has(at + count_size, n * entry_size + offset_size)) {
        w.complete = false;
        return;
      }
      w.budget -= n;
      Page page;
      page.parent = parent;
      page.offset = at;
      std::vector<uint64_t> children;
      bool seen_sub_ifds = false;
      for (uint64_t i = 0; i < n; ++i) {
        uint64_t e = at + count_size + i * entry_size;
        uint64_t tag = w.get(e, 2), type = w.get(e + 2, 2);
        uint64_t count = w.big_tiff ? w.get(e + 4, 8) : w.get(e + 4, 4);
        uint64_t field = e + (w.big_tiff ? 12 : 8);
        unsigned size = type_size(type);
        auto value = [&]() -> uint64_t {
          if (count == 0 || size == 0 || size > offset_size) return 0;
          if (count * size <= offset_size) return w.get(field, size);
          uint64_t off = w.get(field, offset_size);
          return w.has(off, size) ? w.get(off, size) : 0;
        };
        switch (tag) {
          case 254: page.subfile_type = uint32_t(value()); break;
          case 255: page.old_subfile_type = uint16_t(value()); break;
          case 339: page.sample_format = uint16_t(value()); break;
          case 332:
            if (count > 0 && size > 0 && size <= offset_size) page.ink_set = value();
            break;
          case 338: {
            if (size == 0 || size > 8) break;
            const uint64_t start = count * size <= offset_size ? field : w.get(field, offset_size);
            for (uint64_t k = 0; k < std::min<uint64_t>(count, limits::kTiffMaxExtraSamplesListed); ++k) {
              if (!w.has(start, (k + 1) * size)) {
                page.extra_unreadable = true;
                break;
              }
              page.extra_samples.push_back(w.get(start + k * size, size));
            }
            break;
          }
          case 256: page.width = uint32_t(value()); break;
          case 257: page.height = uint32_t(value()); break;
          case 274: page.orientation = uint16_t(value()); break;
          case 277: page.samples = uint16_t(value()); break;
          case 278: page.rows_per_strip = uint32_t(value()); break;
          case 284: page.planar = uint16_t(value()); break;
          case 258: page.bits = uint16_t(value()); break;
          case 259: page.compression = uint16_t(value()); break;
          case 262: page.photometric = uint16_t(value()); break;
          case 322: page.tile_width = uint32_t(value()); break;
          case 323: page.tile_length = uint32_t(value()); break;
          case 324:
            page.tiled = true;
            [[fallthrough]];
          case 273:
            page.strip_count = count;
            page.strip_type_size = size ? size : 4;
            if (count * page.strip_type_size > offset_size) {
              // The table lives elsewhere: it must lie inside the file.
              uint64_t off = w.get(field, offset_size), bytes;
              if (__builtin_mul_overflow(count, page.strip_type_size, &bytes) || !w.has(off, bytes))
                page.strip_count = UINT64_MAX;
            }
            break;
          case 330: {
            if (seen_sub_ifds || count > limits::kTiffMaxSubIfds) w.complete = false;
            if (seen_sub_ifds) break;
            seen_sub_ifds = true;
            if (type != 4 && type != 13 && type != 16 && type != 18) {  // LONG, IFD, LONG8, IFD8
              if (count > 0) w.complete = false;
              break;
            }
            const uint64_t take = std::min<uint64_t>(count, limits::kTiffMaxSubIfds);
            const uint64_t start = take * size <= offset_size ? field : w.get(field, offset_size);
            for (uint64_t k = 0; k < take; ++k) {
              if (!w.has(start, (k + 1) * size)) {
                w.complete = false;
                break;
              }
              if (uint64_t child = w.get(start + k * size, size)) children.push_back(child);
            }
            break;
          }
        }
      }
      const std::size_t index = pages.size();
      pages.push_back(page);
      if (!children.empty() && depth >= limits::kTiffMaxSubIfdDepth) w.complete = false;
      else
        for (uint64_t child : children) self(self, child, index, depth + 1);
      at = w.get(at + count_size + n * entry_size, offset_size);
    }
  };
  walk(walk, first, std::nullopt, 0);
  if (complete) *complete = w.complete;
  if (pages.empty()) return fail(malformed("the first image directory is missing or cut off"));
  return pages;
}

std::size_t choose_page(const std::vector<Page>& pages) {
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (!pages[i].parent && (pages[i].subfile_type & 5) == 0 && pages[i].width && pages[i].height) return i;
  return 0;
}

// A directory whose strip or tile table cannot exist is refused before libtiff allocates it.
CodecResult<void> check_strips(const Page& p, uint64_t file_size) {
  if (p.strip_count == UINT64_MAX)
    return fail(malformed("the strip or tile table lies outside the file"));
  uint64_t across = 1, down;
  if (p.tile_width && p.tile_length) {
    across = (uint64_t(p.width) + p.tile_width - 1) / p.tile_width;
    down = (uint64_t(p.height) + p.tile_length - 1) / p.tile_length;
  } else {
    uint64_t rps = p.rows_per_strip ? p.rows_per_strip : p.height;
    down = rps ? (uint64_t(p.height) + rps - 1) / rps : 0;
  }
  uint64_t expected = saturating_mul(saturating_mul(across, down), p.planar == 2 ? p.samples : 1);
  if (expected > limits::kTiffMaxStrips || saturating_mul(expected, 4) > saturating_add(file_size, 0))
    return fail(CodecError::limit(fmt::format("{} strips or tiles cannot be read from a {} byte file", expected, file_size)));
  return {};
}

struct Memory {
  std::span<const uint8_t> bytes;
  uint64_t position = 0;
  std::string error;
};
tmsize_t mem_read(thandle_t h, void* out, tmsize_t n) {
  auto* m = static_cast<Memory*>(h);
  uint64_t take = std::min<uint64_t>(uint64_t(n), m->position < m->bytes.size() ? m->bytes.size() - m->position : 0);
  if (take) std::memcpy(out, m->bytes.data() + m->position, take);
  m->position += take;
  return tmsize_t(take);
}
tmsize_t mem_write(thandle_t, void*, tmsize_t) { return 0; }
toff_t mem_seek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<Memory*>(h);
  uint64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->bytes.size() : 0;
  m->position = base + off;
  return m->position;
}
int mem_close(thandle_t) { return 0; }
toff_t mem_size(thandle_t h) { return static_cast<Memory*>(h)->bytes.size(); }
int mem_map(thandle_t, void**, toff_t*) { return 0; }
void mem_unmap(thandle_t, void*, toff_t) {}
int on_error(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* m = static_cast<Memory*>(user);
  if (m->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    m->error = text;
  }
  return 1;
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Palette, YCbCr, bilevel and the other layouts: libtiff's RGBA reader, 8 bits a sample.
CodecResult<ImageBuffer> tiff_decode_rgba(TIFF* tif, uint32_t w, uint32_t h, const std::string& error) {
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) return fail(CodecError::unsupported(ImageFormat::Tiff, message));
  TIFFRGBAImage img;
  if (!TIFFRGBAImageBegin(&img, tif, 0, message)) return fail(malformed(message));
  // Rows as stored: the orientation is applied by the dispatch with the rest of the metadata.
  img.req_orientation = img.orientation;
  auto raster = image_alloc_zeroed(uint64_t(w) * h * 4);
  if (!raster) {
    TIFFRGBAImageEnd(&img);
    return fail(raster.error());
  }
  int ok = TIFFRGBAImageGet(&img, reinterpret_cast<uint32_t*>(raster->data()), w, h);
  bool alpha = img.alpha != 0 || img.samplesperpixel == 2 || img.samplesperpixel > 4;
  TIFFRGBAImageEnd(&img);
  if (!ok) return fail(malformed(error.empty() ? "cannot read the image data" : error));
  // The raster is R, G, B, A per pixel in memory on this little-endian machine.
  if (!alpha) {
    uint64_t n = uint64_t(w) * h;
    uint8_t* p = raster->data();
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t r = p[4 * i], g = p[4 * i + 1], b = p[4 * i + 2];
      p[3 * i] = r, p[3 * i + 1] = g, p[3 * i + 2] = b;
    }
    raster->resize(n * 3);
  }
  auto image = image_from_raw_buffer(w, h, alpha ? ColorModel::Rgba : ColorModel::Rgb, SampleType::U8, std::move(*raster));
  if (!image) return image;
  return image;
}

}  // namespace

CodecResult<TiffPageList> tiff_parse_header(std::span<const uint8_t> bytes) {
  TiffPageList list;
  auto pages = read_pages(bytes, &list.complete);
  if (!pages) return fail(pages.error());
  list.little_endian = bytes[0] == 'I';
  list.big_tiff = bytes[2] + bytes[3] == 43;
  for (const Page& p : *pages) {
    TiffPage t;
    t.parent = p.parent;
    t.offset = p.offset;
    t.width = p.width, t.height = p.height;
    t.samples_per_pixel = p.samples, t.bits_per_sample = p.bits, t.sample_format = p.sample_format;
    t.compression = p.compression;
    t.photometric = p.photometric;
    if (p.ink_set)
      t.ink_set = TiffPage::Pair{uint16_t(*p.ink_set == 1 ? 0 : *p.ink_set == 2 ? 1 : 2),
                                 uint16_t(std::min<uint64_t>(*p.ink_set, 65535))};
    if (!p.extra_unreadable)
      for (std::size_t i = 0; i < p.extra_samples.size() && i < p.samples; ++i)
        t.extra_samples.push_back({uint16_t(std::min<uint64_t>(p.extra_samples[i], 3)),
                                   uint16_t(std::min<uint64_t>(p.extra_samples[i], 65535))});
    t.tiled = p.tiled;
    t.planar = p.planar == 2;
    t.subfile_kind = (p.subfile_type & 4) ? 2 : ((p.subfile_type & 1) || p.old_subfile_type == 2) ? 1 : 0;
    list.pages.push_back(std::move(t));
  }
  return list;
}

CodecResult<TiffSummary> tiff_first_page_summary(std::span<const uint8_t> bytes) {
  auto pages = read_pages(bytes);
  if (!pages) return fail(pages.error());
  const Page& p = (*pages)[choose_page(*pages)];
  TiffSummary s{p.width, p.height, p.samples, p.bits, p.photometric, p.compression, bytes.size() >= 4 && bytes[2] + bytes[3] == 43};
  return s;
}

CodecResult<BackendProbe> tiff_probe_header(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  auto pages = read_pages(bytes);
  if (!pages) return fail(pages.error());
  const Page& p = (*pages)[choose_page(*pages)];
  if (auto c = image_check_dimensions(limits, p.width, p.height); !c) return fail(c.error());
  return BackendProbe{p.width, p.height, std::nullopt, p.orientation ? p.orientation : uint16_t(1)};
}

CodecResult<ImageBuffer> tiff_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                                     std::optional<uint32_t> page_number, uint16_t* orientation) {
  auto pages = read_pages(bytes);
  if (!pages) return fail(pages.error());
  // Page numbers count the main chain; SubIFDs are reached only by the automatic choice's rules.
  std::size_t index = choose_page(*pages);
  if (page_number) {
    std::size_t seen = 0, found = pages->size();
    for (std::size_t i = 0; i < pages->size() && found == pages->size(); ++i)
      if (!(*pages)[i].parent && seen++ == *page_number) found = i;
    if (found == pages->size()) return fail(malformed(fmt::format("there is no page {}", *page_number)));
    index = found;
  }
  const Page& p = (*pages)[index];
  if (auto c = image_check_raw_size(limits, p.width, p.height, ColorModel::Rgba, SampleType::U8); !c) return fail(c.error());
  if (auto c = check_strips(p, bytes.size()); !c) return fail(c.error());
  if (orientation) *orientation = p.orientation >= 1 && p.orientation <= 8 ? p.orientation : 1;

  Memory memory{bytes, 0, {}};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min<uint64_t>(limits.max_alloc, INT64_MAX)));
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, nullptr);
  TIFF* tif = TIFFClientOpenExt("memory", "rm", &memory, mem_read, mem_write, mem_seek, mem_close, mem_size, mem_map,
                                mem_unmap, options);
  TIFFOpenOptionsFree(options);
  if (!tif) return fail(malformed(memory.error.empty() ? "cannot open" : memory.error));
  struct Closer {
    TIFF* t;
    ~Closer() { TIFFClose(t); }
  } closer{tif};
  // Opening reads the first directory already.
  if (index != 0 && !TIFFSetSubDirectory(tif, (*pages)[index].offset)) return fail(malformed(memory.error.empty() ? "cannot read the directory" : memory.error));
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  if (auto c = image_check_raw_size(limits, w, h, ColorModel::Rgba, SampleType::U8); !c) return fail(c.error());
  CodecResult<ImageBuffer> image = fail(malformed("cannot read the image data"));
  if (auto samples = tiff_decode_samples(tif, limits)) {
    image = std::move(*samples);
  } else {
    image = tiff_decode_rgba(tif, w, h, memory.error);
  }
  if (!image) return image;
  tiff_read_page_metadata(tif, bytes, index == 0, *image);
  return image;
}

}  // namespace loom::image_codecs
