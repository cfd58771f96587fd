// Page rendering speed, each against a reference measured in the same run:
// - PNG encoding of a 1224 x 1584 page (US Letter at scale 2) by the render entry (striped deflate
//   on every processor) against single-threaded libpng at level 6 with its adaptive filters, with
//   the sizes of both files;
// - painting a page of 100 metafile pictures as vectors against painting the same 100 pictures
//   from one decoded bitmap (the metafile drawn once into a PNG).

#include <png.h>

#include <fstream>
#include <iterator>

#include "penloom/fonts/resolve.hpp"
#include "penloom/render/media.hpp"
#include "penloom/render/page.hpp"
#include "ratio_reporter.hpp"

namespace pr = penloom::render;

namespace {

// A page of text lines, rules and a shaded box, rendered once by the painter.
const pr::PageRaster& letter_page() {
  static const pr::PageRaster raster = [] {
    penloom::doc::Document doc;
    pr::RenderPage page;
    page.width = 612, page.height = 792;
    auto face = penloom::fonts::fontdb_resolve_family(penloom::fonts::fontdb_global(), "Source Sans 3", false, false).face;
    const char* words = "The quick brown fox jumps over the lazy dog while page painters keep every glyph sharp ";
    for (int line = 0; line < 48; ++line) {
      pr::Glyphs run;
      run.face = face;
      run.size = 11;
      float x = 72;
      for (int i = 0; words[i] && x < 540; ++i) {
        uint32_t g = face->glyph_index(uint8_t(words[(i + line * 3) % 87]));
        run.glyphs.push_back({g, x, float(90 + line * 14)});
        x += float(face->glyph_advance(g) * 11 / face->units_per_em());
      }
      page.layers.body.items.push_back(std::move(run));
    }
    page.layers.body.items.push_back(pr::FillRect{72, 740, 468, 30, 1, {220, 230, 245}});
    page.layers.body.items.push_back(pr::Line{std::nullopt, 72, 80, 540, 80, 0.75f, 1, 0, {0, 0, 0}});
    return pr::render_page_at_scale(doc, page, 2, {});
  }();
  return raster;
}

void png_out(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

std::vector<uint8_t> libpng_level6(const pr::PageRaster& r) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, png_out, nullptr);
  png_set_IHDR(png, info, r.width, r.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_write_info(png, info);
  for (uint32_t y = 0; y < r.height; ++y)
    png_write_row(png, const_cast<uint8_t*>(r.pixels.data()) + uint64_t(y) * r.width * 4);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

size_t ours_bytes = 0, libpng_bytes = 0;

void BM_RenderEncodePng(benchmark::State& state) {
  const auto& page = letter_page();
  for (auto _ : state) {
    auto out = pr::render_encode_png(page);
    ours_bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(ours_bytes);
}
void BM_LibpngLevel6(benchmark::State& state) {
  const auto& page = letter_page();
  for (auto _ : state) {
    auto out = libpng_level6(page);
    libpng_bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(libpng_bytes);
}
BENCHMARK(BM_RenderEncodePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibpngLevel6)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct PicturePage {
  penloom::doc::Document doc;
  pr::RenderPage page;
};

// 100 pictures in a 10 x 10 grid, all naming `media`.
PicturePage grid_of(const std::string& media) {
  PicturePage p;
  p.page.width = 612, p.page.height = 792;
  for (int i = 0; i < 100; ++i) {
    pr::Image img;
    img.media = media;
    img.x = 20 + float(i % 10) * 58, img.y = 20 + float(i / 10) * 75;
    img.w = 55, img.h = 30;
    p.page.layers.body.items.push_back(img);
  }
  return p;
}

PicturePage& metafile_page() {
  static PicturePage p = [] {
    auto page = grid_of("m.emf");
    page.doc.media.emplace("m.emf", penloom::doc::MediaBytes::make(read_file(RENDER_TEST_DATA "/docx4j-image2.emf")));
    return page;
  }();
  return p;
}

// The same picture as a bitmap at the size one grid cell takes at scale 2.
PicturePage& bitmap_page() {
  static PicturePage p = [] {
    penloom::doc::Document doc;
    doc.media = metafile_page().doc.media;
    pr::RenderPage one;
    one.width = 55, one.height = 30;
    pr::Image img;
    img.media = "m.emf";
    img.w = 55, img.h = 30;
    one.layers.body.items.push_back(img);
    auto png = pr::render_encode_png(pr::render_page_at_scale(doc, one, 2, {}));
    auto page = grid_of("m.png");
    page.doc.media.emplace("m.png", penloom::doc::MediaBytes::make(std::move(png)));
    return page;
  }();
  return p;
}

void BM_PaintMetafilePictures(benchmark::State& state) {
  auto& p = metafile_page();
  for (auto _ : state) benchmark::DoNotOptimize(pr::render_page_at_scale(p.doc, p.page, 2, {}).pixels.data());
}
void BM_PaintBitmapPictures(benchmark::State& state) {
  auto& p = bitmap_page();
  for (auto _ : state) benchmark::DoNotOptimize(pr::render_page_at_scale(p.doc, p.page, 2, {}).pixels.data());
}
BENCHMARK(BM_PaintMetafilePictures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintBitmapPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& r) {
    r.ratio("BM_RenderEncodePng", "BM_LibpngLevel6");
    if (libpng_bytes)
      std::printf("PNG page bytes: ours %zu, libpng level 6 %zu, size ratio %.4f\n", ours_bytes, libpng_bytes,
                  double(ours_bytes) / double(libpng_bytes));
    r.ratio("BM_PaintMetafilePictures", "BM_PaintBitmapPictures");
  });
}
