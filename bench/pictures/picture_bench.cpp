// Picture codecs against the libraries they sit on, measured in the same run.
//
// Decode: the dispatch (sniffed limits, plausibility checks, rows into a growing buffer,
// metadata, orientation step) against calling libpng, libjpeg-turbo, giflib, libwebp and
// libtiff directly on the same files. Goal: the dispatch costs at most 1.1x the library.
// Own JPEG: our decoder against libjpeg-turbo on the same baseline files. Goal: at most 2x.
// PNG encoding of a 1224 x 1584 page (a rendered US-letter page at 144 dpi): the striped
// writer on every processor against single-threaded libpng at level 6 with its adaptive
// filters. Goal: at least 4x faster with at most 1.03x its bytes.

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <random>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "fixtures.hpp"
#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/png.hpp"
#include "loom/jpeg/jpeg.hpp"
#include "ratio_reporter.hpp"

using namespace loom::image_codecs;

namespace {

constexpr uint32_t kW = 1024, kH = 768;
const DecodeLimits kLimits{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};

// A photograph-like picture: smooth gradients with a little grain.
const fixtures::Bytes& photo() {
  static const fixtures::Bytes rgb = [] {
    fixtures::Bytes out(uint64_t(kW) * kH * 3);
    std::mt19937 rng(7);
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) {
        uint8_t* p = out.data() + (uint64_t(y) * kW + x) * 3;
        int grain = int(rng() % 9) - 4;
        p[0] = uint8_t(std::clamp(int(x * 255 / kW) + grain, 0, 255));
        p[1] = uint8_t(std::clamp(int(y * 255 / kH) + grain, 0, 255));
        p[2] = uint8_t(std::clamp(int((x + y) / 8 % 256) + grain, 0, 255));
      }
    return out;
  }();
  return rgb;
}

const fixtures::Bytes& file(ImageFormat f) {
  static const fixtures::Bytes png = fixtures::png_rgb(kW, kH, photo());
  static const fixtures::Bytes jpeg = fixtures::jpeg_rgb(kW, kH, photo(), 90);
  static const fixtures::Bytes gif = fixtures::gif_frames(kW, kH, 1);
  static const fixtures::Bytes webp = fixtures::webp_lossless_rgb(kW, kH, photo());
  static const fixtures::Bytes tiff = fixtures::tiff_rgb(kW, kH, photo());
  switch (f) {
    case ImageFormat::Png: return png;
    case ImageFormat::Jpeg: return jpeg;
    case ImageFormat::Gif: return gif;
    case ImageFormat::WebP: return webp;
    default: return tiff;
  }
}

void dispatch(benchmark::State& state, ImageFormat f) {
  const auto& bytes = file(f);
  for (auto _ : state) {
    auto image = image_decode_by_format(f, bytes, kLimits);
    if (!image) state.SkipWithError(image.error().message().c_str());
    benchmark::DoNotOptimize(image->pixels.data());
  }
}

// --- the libraries called directly --------------------------------------------------------

std::vector<uint8_t> libpng_direct(const fixtures::Bytes& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
  return out;
}

std::vector<uint8_t> libjpeg_direct(const fixtures::Bytes& bytes) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, bytes.data(), bytes.size());
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  std::vector<uint8_t> out(uint64_t(c.output_width) * c.output_height * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = out.data() + uint64_t(c.output_scanline) * c.output_width * 3;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return out;
}

struct GifSource {
  const fixtures::Bytes* bytes;
  std::size_t at;
};
int gif_read(GifFileType* g, GifByteType* out, int n) {
  auto* s = static_cast<GifSource*>(g->UserData);
  int take = int(std::min<std::size_t>(n, s->bytes->size() - s->at));
  std::memcpy(out, s->bytes->data() + s->at, take);
  s->at += take;
  return take;
}
std::vector<uint8_t> giflib_direct(const fixtures::Bytes& bytes) {
  GifSource source{&bytes, 0};
  int error = 0;
  GifFileType* g = DGifOpen(&source, gif_read, &error);
  DGifSlurp(g);
  const SavedImage& frame = g->SavedImages[0];
  const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : g->SColorMap;
  std::vector<uint8_t> out(uint64_t(g->SWidth) * g->SHeight * 4);
  for (uint64_t i = 0; i < uint64_t(frame.ImageDesc.Width) * frame.ImageDesc.Height; ++i) {
    const GifColorType& c = map->Colors[frame.RasterBits[i]];
    out[4 * i] = c.Red, out[4 * i + 1] = c.Green, out[4 * i + 2] = c.Blue, out[4 * i + 3] = 255;
  }
  DGifCloseFile(g, &error);
  return out;
}

std::vector<uint8_t> libwebp_direct(const fixtures::Bytes& bytes) {
  int w = 0, h = 0;
  WebPGetInfo(bytes.data(), bytes.size(), &w, &h);
  std::vector<uint8_t> out(uint64_t(w) * h * 3);
  WebPDecodeRGBInto(bytes.data(), bytes.size(), out.data(), out.size(), w * 3);
  return out;
}

struct TiffSource {
  const fixtures::Bytes* bytes;
  uint64_t at;
};
tmsize_t t_read(thandle_t h, void* out, tmsize_t n) {
  auto* s = static_cast<TiffSource*>(h);
  uint64_t take = std::min<uint64_t>(n, s->at < s->bytes->size() ? s->bytes->size() - s->at : 0);
  std::memcpy(out, s->bytes->data() + s->at, take);
  s->at += take;
  return tmsize_t(take);
}
tmsize_t t_write(thandle_t, void*, tmsize_t) { return 0; }
toff_t t_seek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TiffSource*>(h);
  s->at = (whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->bytes->size() : 0) + off;
  return s->at;
}
int t_close(thandle_t) { return 0; }
toff_t t_size(thandle_t h) { return static_cast<TiffSource*>(h)->bytes->size(); }
int t_map(thandle_t, void**, toff_t*) { return 0; }
void t_unmap(thandle_t, void*, toff_t) {}
std::vector<uint8_t> libtiff_direct(const fixtures::Bytes& bytes) {
  TiffSource s{&bytes, 0};
  TIFF* t = TIFFClientOpen("m", "rm", &s, t_read, t_write, t_seek, t_close, t_size, t_map, t_unmap);
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  std::vector<uint8_t> out(uint64_t(w) * h * 4);
  TIFFReadRGBAImageOriented(t, w, h, reinterpret_cast<uint32_t*>(out.data()), ORIENTATION_TOPLEFT, 0);
  TIFFClose(t);
  return out;
}

void direct(benchmark::State& state, ImageFormat f) {
  const auto& bytes = file(f);
  for (auto _ : state) {
    std::vector<uint8_t> out;
    switch (f) {
      case ImageFormat::Png: out = libpng_direct(bytes); break;
      case ImageFormat::Jpeg: out = libjpeg_direct(bytes); break;
      case ImageFormat::Gif: out = giflib_direct(bytes); break;
      case ImageFormat::WebP: out = libwebp_direct(bytes); break;
      default: out = libtiff_direct(bytes); break;
    }
    benchmark::DoNotOptimize(out.data());
  }
}

// --- our JPEG decoder ---------------------------------------------------------------------

const fixtures::Bytes& baseline(int which) {
  static const fixtures::Bytes q90 = fixtures::jpeg_rgb(kW, kH, photo(), 90);
  static const fixtures::Bytes q75 = fixtures::jpeg_rgb(kW, kH, photo(), 75);
  static const fixtures::Bytes arithmetic = fixtures::jpeg_rgb(kW, kH, photo(), 90, false, std::nullopt, true);
  return which == 0 ? q90 : which == 1 ? q75 : arithmetic;
}
void BM_JpegOwnDecoder(benchmark::State& state) {
  const auto& bytes = baseline(int(state.range(0)));
  for (auto _ : state) {
    auto d = loom::jpeg::jpeg_decode(bytes, uint64_t{1} << 30, uint64_t{1} << 32, false, 0);
    if (!d) state.SkipWithError(d.error().text.c_str());
    benchmark::DoNotOptimize(d->samples8.data());
  }
}
void BM_JpegLibjpegTurbo(benchmark::State& state) {
  const auto& bytes = baseline(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(libjpeg_direct(bytes).data());
}
// 0: quality 90, 1: quality 75, 2: quality 90 arithmetic-coded.
BENCHMARK(BM_JpegOwnDecoder)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLibjpegTurbo)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// --- PNG encoding of a page -----------------------------------------------------------------

// A rendered text page: white paper, lines of glyph-like marks, a grey figure.
const ImageBuffer& page() {
  static const ImageBuffer image = [] {
    const uint32_t w = 1224, h = 1584;
    std::vector<uint8_t> px(uint64_t(w) * h * 3, 255);
    std::mt19937 rng(3);
    for (uint32_t line = 0; line < 60; ++line) {
      uint32_t top = 120 + line * 22;
      if (top + 14 >= h) break;
      for (uint32_t x = 110; x < w - 110;) {
        uint32_t word = 20 + rng() % 60;
        for (uint32_t gx = x; gx < std::min(x + word, w - 110); ++gx)
          for (uint32_t y = top; y < top + 14; ++y)
            if ((rng() % 5) < 2) std::memset(px.data() + (uint64_t(y) * w + gx) * 3, int(rng() % 80), 3);
        x += word + 8;
      }
    }
    for (uint32_t y = 1450; y < 1550; ++y)
      for (uint32_t x = 200; x < 1000; ++x) {
        uint8_t* p = px.data() + (uint64_t(y) * w + x) * 3;
        p[0] = uint8_t(x / 4), p[1] = uint8_t(y / 7), p[2] = 180;
      }
    return *image_from_raw_buffer(w, h, ColorModel::Rgb, SampleType::U8, std::move(px));
  }();
  return image;
}

void png_out(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
std::vector<uint8_t> libpng_level6(const ImageBuffer& image) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, png_out, nullptr);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_write_info(png, info);
  for (uint32_t y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<uint8_t*>(image.pixels.data()) + uint64_t(y) * image.width * 3);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::size_t ours_bytes = 0, libpng_bytes = 0;
void BM_PngEncodePageStriped(benchmark::State& state) {
  for (auto _ : state) {
    auto out = png_encode(page(), SampleType::U8, ColorModel::Rgb, EncodeOptions{});
    ours_bytes = out->size();
    benchmark::DoNotOptimize(out->data());
  }
  state.counters["bytes"] = double(ours_bytes);
}
void BM_PngEncodePageLibpng6(benchmark::State& state) {
  for (auto _ : state) {
    auto out = libpng_level6(page());
    libpng_bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(libpng_bytes);
}
void BM_PngEncodePageOneThread(benchmark::State& state) {
  for (auto _ : state) {
    auto out = png_encode(page(), SampleType::U8, ColorModel::Rgb, EncodeOptions{}, 1);
    benchmark::DoNotOptimize(out->data());
  }
}
// Lossy WebP of the photograph: our VP8 key-frame encoder against libwebp's at the same quality
// (bytes written as a counter: the two choose their trade-offs differently).
void BM_WebpLossyOwnEncoder(benchmark::State& state) {
  const ImageBuffer image = *image_from_raw_buffer(kW, kH, ColorModel::Rgb, SampleType::U8, photo());
  EncodeOptions o;
  o.webp_lossless = false;
  o.webp_quality = 80;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = image_encode_by_format(image, ImageFormat::WebP, o);
    bytes = out->size();
    benchmark::DoNotOptimize(out->data());
  }
  state.counters["bytes"] = double(bytes);
}
void BM_WebpLossyLibwebp(benchmark::State& state) {
  const fixtures::Bytes& rgb = photo();
  std::size_t bytes = 0;
  for (auto _ : state) {
    uint8_t* out = nullptr;
    bytes = WebPEncodeRGB(rgb.data(), int(kW), int(kH), int(kW * 3), 80, &out);
    benchmark::DoNotOptimize(out);
    WebPFree(out);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WebpLossyOwnEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebpLossyLibwebp)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PngEncodePageStriped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngEncodePageOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncodePageLibpng6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::pair<const char*, ImageFormat> formats[] = {{"png", ImageFormat::Png},
                                                         {"jpeg", ImageFormat::Jpeg},
                                                         {"gif", ImageFormat::Gif},
                                                         {"webp", ImageFormat::WebP},
                                                         {"tiff", ImageFormat::Tiff}};
  for (auto [name, f] : formats) {
    benchmark::RegisterBenchmark((std::string("BM_Dispatch/") + name).c_str(), dispatch, f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_Direct/") + name).c_str(), direct, f)->Unit(benchmark::kMillisecond);
  }
  return run_benchmarks(argc, argv, [&](RatioReporter& r) {
    for (auto [name, f] : formats) {
      (void)f;
      r.ratio((std::string("BM_Dispatch/") + name).c_str(), (std::string("BM_Direct/") + name).c_str());
    }
    r.ratio("BM_JpegOwnDecoder/0", "BM_JpegLibjpegTurbo/0");
    r.ratio("BM_JpegOwnDecoder/1", "BM_JpegLibjpegTurbo/1");
    r.ratio("BM_PngEncodePageStriped", "BM_PngEncodePageLibpng6");
    if (libpng_bytes) std::printf("PNG page bytes: ours %zu, libpng level 6 %zu, size ratio %.4f\n", ours_bytes, libpng_bytes,
                                  double(ours_bytes) / double(libpng_bytes));
  });
}
