// Metafile decoding speed.
//   - Linearity: a stream ten times longer should cost at most 11 times as much (EMF, EMF+, WMF).
//   - Against a bitmap: decoding a 6 x 4 inch picture of about a thousand drawing records, beside
//     inflating and reading a PNG of the same area at 96 dpi (576 x 384) with libpng directly.
// Counters: items made per decode, and bytes of picture read per second.

#include <png.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "loom/metafile/limits.hpp"
#include "loom/metafile/metafile.hpp"
#include "ratio_reporter.hpp"

using namespace loom::metafile;

namespace {

struct Out {
  std::vector<uint8_t> b;
  void u16(uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
  void u32(uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); }
  void i32(int32_t v) { u32(uint32_t(v)); }
  void f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    u32(u);
  }
};

// A 6 x 4 inch EMF (15240 x 10160 hundredths of a millimetre, 96 dpi device) of `units` groups of
// drawing records: a brush and a pen made and selected, a rectangle, an ellipse, a 12-point
// polyline, a line of text and the objects deleted again.
std::vector<uint8_t> make_emf(int units) {
  Out o;
  for (uint32_t v : {1u, 88u, 0u, 0u, 575u, 383u, 0u, 0u, 15240u, 10160u, 0x464D4520u, 0x10000u, 0u, 0u, 0u, 0u, 0u, 0u,
                     1000u, 1000u, 265u, 265u})
    o.u32(v);
  auto rec = [&](uint32_t type, std::initializer_list<int32_t> f) {
    o.u32(type), o.u32(uint32_t(8 + 4 * f.size()));
    for (int32_t v : f) o.i32(v);
  };
  {  // EMR_EXTCREATEFONTINDIRECTW: Arial, 12 units high, into slot 3
    std::vector<uint16_t> name{'A', 'r', 'i', 'a', 'l', 0};
    uint32_t size = 8 + 32 + 64;
    o.u32(82), o.u32(size), o.u32(3), o.i32(-12), o.i32(0), o.i32(0), o.i32(0), o.i32(400), o.u32(0), o.u32(0);
    for (int i = 0; i < 32; ++i) o.u16(i < 6 ? name[i] : 0);
  }
  rec(37, {3});
  for (int i = 0; i < units; ++i) {
    int x = (i * 37) % 500, y = (i * 53) % 330;
    rec(39, {1, 0, 0x00FF0000 + i % 255, 0});
    rec(38, {2, 0, 1 + i % 3, 0, 0x000000FF});
    rec(37, {1});
    rec(37, {2});
    rec(43, {x, y, x + 40, y + 20});
    rec(42, {x + 5, y + 5, x + 35, y + 15});
    o.u32(4), o.u32(28 + 12 * 8), o.i32(0), o.i32(0), o.i32(0), o.i32(0), o.u32(12);
    for (int k = 0; k < 12; ++k) o.i32(x + 3 * k), o.i32(y + ((k * 7) % 11));
    // EMR_EXTTEXTOUTW of 8 characters without a rectangle.
    o.u32(84), o.u32(76 + 16), o.i32(0), o.i32(0), o.i32(0), o.i32(0), o.u32(1), o.f32(1), o.f32(1);
    o.i32(x), o.i32(y + 30), o.u32(8), o.u32(76), o.u32(0x100), o.u32(0), o.u32(0);
    for (char c : std::string("Revenue ")) o.u16(uint16_t(c));
    rec(40, {1});
    rec(40, {2});
  }
  rec(14, {0, 0, 20});
  return o.b;
}

// The same drawing as EMF+ records in a dual picture.
std::vector<uint8_t> make_emfplus(int units) {
  std::vector<uint8_t> emf = make_emf(0);
  emf.resize(emf.size() - 20);  // drop EMR_EOF
  Out o;
  o.b = emf;
  auto comment = [&](const Out& recs) {
    o.u32(70), o.u32(uint32_t(16 + recs.b.size())), o.u32(uint32_t(recs.b.size() + 4)), o.u32(0x2B464D45);
    o.b.insert(o.b.end(), recs.b.begin(), recs.b.end());
  };
  auto rec = [](Out& r, uint16_t type, uint16_t flags, const Out& data) {
    r.u16(type), r.u16(flags), r.u32(uint32_t(12 + data.b.size())), r.u32(uint32_t(data.b.size()));
    r.b.insert(r.b.end(), data.b.begin(), data.b.end());
  };
  Out head, hd;
  hd.u32(0xDBC01002), hd.u32(1), hd.u32(96), hd.u32(96);
  rec(head, 0x4001, 1, hd);
  comment(head);
  for (int i = 0; i < units; ++i) {
    float x = float((i * 37) % 500), y = float((i * 53) % 330);
    Out recs, d1, d2, d3;
    d1.u32(0xFF00FF00u + uint32_t(i % 255)), d1.u32(1), d1.f32(x), d1.f32(y), d1.f32(40), d1.f32(20);
    rec(recs, 0x400A, 0x8000, d1);
    d2.u32(0xFF0000FF), d2.f32(x + 5), d2.f32(y + 5), d2.f32(30), d2.f32(10);
    rec(recs, 0x400E, 0x8000, d2);
    d3.u32(0xFF000000), d3.u32(12);
    for (int k = 0; k < 12; ++k) d3.f32(x + 3 * k), d3.f32(y + float((k * 7) % 11));
    rec(recs, 0x400C, 0x8000, d3);
    comment(recs);
  }
  o.u32(14), o.u32(20), o.u32(0), o.u32(0), o.u32(20);
  return o.b;
}

std::vector<uint8_t> make_wmf(int units) {
  Out o;
  o.u32(0x9AC6CDD7), o.u16(0), o.u16(0), o.u16(0), o.u16(576), o.u16(384), o.u16(96), o.u32(0), o.u16(0);
  o.u16(1), o.u16(9), o.u16(0x0300), o.u32(0), o.u16(0), o.u32(0), o.u16(0);
  auto rec = [&](uint16_t fn, std::initializer_list<int16_t> p) {
    o.u32(uint32_t(3 + p.size())), o.u16(fn);
    for (int16_t v : p) o.u16(uint16_t(v));
  };
  for (int i = 0; i < units; ++i) {
    int16_t x = int16_t((i * 37) % 500), y = int16_t((i * 53) % 330);
    rec(0x02FC, {0, int16_t(i % 255), 0});
    rec(0x012D, {0});
    rec(0x041B, {int16_t(y + 20), int16_t(x + 40), y, x});
    rec(0x0418, {int16_t(y + 15), int16_t(x + 35), int16_t(y + 5), int16_t(x + 5)});
    std::vector<int16_t> poly{12};
    for (int k = 0; k < 12; ++k) poly.push_back(int16_t(x + 3 * k)), poly.push_back(int16_t(y + (k * 7) % 11));
    o.u32(uint32_t(3 + poly.size())), o.u16(0x0325);
    for (int16_t v : poly) o.u16(uint16_t(v));
    rec(0x01F0, {0});
  }
  rec(0x0000, {});
  return o.b;
}

// A 576 x 384 RGBA picture with smooth and flat areas and some noise, as a chart or screenshot
// saved as a bitmap would have, written by libpng at its default compression.
std::vector<uint8_t> make_png() {
  const uint32_t w = 576, h = 384;
  std::vector<uint8_t> px(w * h * 4);
  uint32_t seed = 1;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(y * w + x) * 4];
      bool bar = (x / 48) % 2 == 0 && y > h - (x * 7 % 300) - 40;
      seed = seed * 1103515245 + 12345;
      uint8_t noise = uint8_t((seed >> 16) & 7);
      p[0] = bar ? 40 : uint8_t(200 + x % 40 + noise);
      p[1] = bar ? 90 : uint8_t(210 + y % 30);
      p[2] = bar ? 200 : 230;
      p[3] = 255;
    }
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = w, img.height = h, img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, nullptr);
  out.resize(size);
  return out;
}

void run_decode(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  std::size_t items = 0;
  for (auto _ : state) {
    metafile_pixel_budget() = kPixelBudgetPerPicture;
    auto d = metafile_decode(bytes);
    if (!d) {
      state.SkipWithError("decode failed");
      return;
    }
    items = d->items.size();
    benchmark::DoNotOptimize(d->items.data());
  }
  state.counters["items"] = double(items);
  state.counters["records_bytes"] = double(bytes.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["items_per_s"] = benchmark::Counter(double(items) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeEmf(benchmark::State& state) { run_decode(state, make_emf(int(state.range(0)))); }
void BM_DecodeEmfPlus(benchmark::State& state) { run_decode(state, make_emfplus(int(state.range(0)))); }
void BM_DecodeWmf(benchmark::State& state) { run_decode(state, make_wmf(int(state.range(0)))); }

void BM_PngInflateAndRead(benchmark::State& state) {
  std::vector<uint8_t> png = make_png();
  std::vector<uint8_t> out(576 * 384 * 4);
  for (auto _ : state) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) {
      state.SkipWithError("png read failed");
      return;
    }
    img.format = PNG_FORMAT_RGBA;
    png_image_finish_read(&img, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["png_bytes"] = double(png.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(png.size()));
}

}  // namespace

// 150 groups make about a thousand drawing records: the size of a chart or diagram in a document.
BENCHMARK(BM_DecodeEmf)->Arg(150)->Arg(1500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeEmfPlus)->Arg(150)->Arg(1500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeWmf)->Arg(150)->Arg(1500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngInflateAndRead)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& r) {
    std::printf("Linearity (ten times the records; at most 11x the time is required, i.e. ratio >= 0.091):\n");
    r.ratio("BM_DecodeEmf/1500", "BM_DecodeEmf/150");
    r.ratio("BM_DecodeEmfPlus/1500", "BM_DecodeEmfPlus/150");
    r.ratio("BM_DecodeWmf/1500", "BM_DecodeWmf/150");
    std::printf("Against the bitmap of the same page area (above 1 means the metafile decodes faster):\n");
    r.ratio("BM_DecodeEmf/150", "BM_PngInflateAndRead");
    r.ratio("BM_DecodeEmfPlus/150", "BM_PngInflateAndRead");
    r.ratio("BM_DecodeWmf/150", "BM_PngInflateAndRead");
  });
}
