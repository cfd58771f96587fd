// The TIFF writer against libtiff writing the same picture with the same compression into
// memory, and libtiff's reader decoding both outputs; DDS and Netpbm round trips for scale.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>
#include <unistd.h>

#include "loom/dds/dds.hpp"
#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/small_formats.hpp"

#ifdef BENCH_HAVE_REFERENCES
#include <Imath/half.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfArray.h>
#include <jxl/encode.h>
#endif

using namespace loom::image_codecs;

namespace {

constexpr uint32_t kW = 1024, kH = 768;

// A photographic-like RGB picture: smooth gradients with mild noise.
const std::vector<uint8_t>& photo() {
  static const std::vector<uint8_t> px = [] {
    std::vector<uint8_t> p(uint64_t(kW) * kH * 3);
    uint32_t seed = 1;
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) {
        seed = seed * 1664525 + 1013904223;
        const int noise = int(seed >> 29) - 4;
        uint8_t* o = &p[(uint64_t(y) * kW + x) * 3];
        o[0] = uint8_t(std::clamp(int(x * 255 / kW) + noise, 0, 255));
        o[1] = uint8_t(std::clamp(int(y * 255 / kH) + noise, 0, 255));
        o[2] = uint8_t(std::clamp(int((x + y) * 128 / (kW + kH)) + 64 + noise, 0, 255));
      }
    return p;
  }();
  return px;
}

// libtiff writing into a temporary file (its memory client needs the same amount of code).
std::string libtiff_write(const std::vector<uint8_t>& px, uint16_t compression) {
  const std::string path = "/tmp/pictures2_bench_" + std::to_string(getpid()) + ".tif";
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE)
    TIFFSetField(t, TIFFTAG_PREDICTOR, 2);
  if (compression == COMPRESSION_ADOBE_DEFLATE) TIFFSetField(t, TIFFTAG_ZIPQUALITY, 6);
  const uint32_t rows = (1'000'000 + kW * 3 - 1) / (kW * 3);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, compression == COMPRESSION_PACKBITS ? 1u : rows);
  // libtiff's predictor differences the row in place: hand it a copy.
  std::vector<uint8_t> row(uint64_t(kW) * 3);
  for (uint32_t y = 0; y < kH; ++y) {
    std::memcpy(row.data(), &px[uint64_t(y) * kW * 3], row.size());
    TIFFWriteScanline(t, row.data(), y, 0);
  }
  TIFFClose(t);
  return path;
}

void read_back(const std::string& path, benchmark::State& state) {
  TIFF* t = TIFFOpen(path.c_str(), "r");
  std::vector<uint8_t> strip(TIFFStripSize(t));
  for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); ++s) TIFFReadEncodedStrip(t, s, strip.data(), tmsize_t(strip.size()));
  TIFFClose(t);
  if (strip.empty()) state.SkipWithError("empty strip");
}

const uint16_t kLibtiffCodes[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS};
const char* kNames[] = {"none", "lzw", "deflate", "packbits"};

void BM_TiffWriteOurs(benchmark::State& state) {
  auto image = *image_from_raw_buffer(kW, kH, ColorModel::Rgb, SampleType::U8, photo());
  EncodeOptions o;
  o.tiff_compression = uint8_t(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) {
    auto out = image_encode_by_format(image, ImageFormat::Tiff, o);
    size = out->size();
    benchmark::DoNotOptimize(out->data());
  }
  state.SetLabel(std::string(kNames[state.range(0)]) + " " + std::to_string(size) + " bytes");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(photo().size()));
}

void BM_TiffWriteLibtiff(benchmark::State& state) {
  std::string path;
  for (auto _ : state) path = libtiff_write(photo(), kLibtiffCodes[state.range(0)]);
  FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  std::remove(path.c_str());
  state.SetLabel(std::string(kNames[state.range(0)]) + " " + std::to_string(size) + " bytes");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(photo().size()));
}

// libtiff decoding the file each writer made: our output must read as fast as libtiff's own.
void BM_TiffReadOurOutput(benchmark::State& state) {
  auto image = *image_from_raw_buffer(kW, kH, ColorModel::Rgb, SampleType::U8, photo());
  EncodeOptions o;
  o.tiff_compression = uint8_t(state.range(0));
  auto bytes = *image_encode_by_format(image, ImageFormat::Tiff, o);
  const std::string path = "/tmp/pictures2_bench_ours_" + std::to_string(getpid()) + ".tif";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  for (auto _ : state) read_back(path, state);
  std::remove(path.c_str());
  state.SetLabel(kNames[state.range(0)]);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(photo().size()));
}

void BM_TiffReadLibtiffOutput(benchmark::State& state) {
  const std::string path = libtiff_write(photo(), kLibtiffCodes[state.range(0)]);
  for (auto _ : state) read_back(path, state);
  std::remove(path.c_str());
  state.SetLabel(kNames[state.range(0)]);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(photo().size()));
}

// DDS: BC1 encode and decode of the same picture (no Debian counterpart; for scale).
void BM_DdsBc1Encode(benchmark::State& state) {
  std::vector<uint8_t> rgba;
  rgba.reserve(uint64_t(kW) * kH * 4);
  for (std::size_t i = 0; i < photo().size(); i += 3) rgba.insert(rgba.end(), {photo()[i], photo()[i + 1], photo()[i + 2], 255});
  for (auto _ : state) {
    auto out = loom::dds::dds_encode(kW, kH, loom::dds::DdsLayout::Rgba, rgba, false, loom::dds::DdsCompression::Bc1);
    benchmark::DoNotOptimize(out->data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rgba.size()));
}

void BM_PnmDecode(benchmark::State& state) {
  auto image = *image_from_raw_buffer(kW, kH, ColorModel::Rgb, SampleType::U8, photo());
  auto file = *pnm_encode(image, SampleType::U8, ColorModel::Rgb);
  const DecodeLimits limits{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};
  for (auto _ : state) {
    auto out = pnm_decode(file, limits);
    benchmark::DoNotOptimize(out->pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(photo().size()));
}

}  // namespace

BENCHMARK(BM_TiffWriteOurs)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffWriteLibtiff)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffReadOurOutput)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffReadLibtiffOutput)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DdsBc1Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PnmDecode)->Unit(benchmark::kMillisecond);

#ifdef BENCH_HAVE_REFERENCES
namespace {

// OpenEXR: our writer (OpenEXRCore through dlopen, into memory) against the library's own C++
// RGBA writer (into a file), both half RGBA with ZIP.
std::vector<uint8_t> half_rgba() {
  std::vector<uint8_t> px(uint64_t(kW) * kH * 8);
  for (uint64_t i = 0; i < uint64_t(kW) * kH; ++i)
    for (int c = 0; c < 4; ++c) {
      const Imath::half h(c == 3 ? 1.0f : photo()[i * 3 + c] / 255.0f);
      const uint16_t bits = h.bits();
      std::memcpy(&px[i * 8 + c * 2], &bits, 2);
    }
  return px;
}

void BM_ExrWriteOurs(benchmark::State& state) {
  auto image = *image_from_raw_buffer(kW, kH, ColorModel::Rgba, SampleType::F16, half_rgba());
  EncodeOptions o;  // ZIP
  std::size_t size = 0;
  for (auto _ : state) {
    auto out = image_encode_by_format(image, ImageFormat::OpenExr, o);
    size = out->size();
    benchmark::DoNotOptimize(out->data());
  }
  state.SetLabel(std::to_string(size) + " bytes");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(uint64_t(kW) * kH * 8));
}

void BM_ExrWriteOpenExrCxx(benchmark::State& state) {
  const auto px = half_rgba();
  std::vector<Imf::Rgba> rgba(uint64_t(kW) * kH);
  std::memcpy(rgba.data(), px.data(), px.size());
  const std::string path = "/tmp/pictures2_bench_" + std::to_string(getpid()) + ".exr";
  for (auto _ : state) {
    Imf::RgbaOutputFile file(path.c_str(), int(kW), int(kH), Imf::WRITE_RGBA, 1, Imath::V2f(0, 0), 1, Imf::INCREASING_Y,
                             Imf::ZIP_COMPRESSION, 1);
    file.setFrameBuffer(rgba.data(), 1, kW);
    file.writePixels(int(kH));
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  state.SetLabel(std::to_string(std::ftell(f)) + " bytes");
  std::fclose(f);
  std::remove(path.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(px.size()));
}

// OpenEXR reading: our reader (OpenEXRCore, from memory) against the C++ RGBA reader (from a
// file) on the same half RGBA ZIP file.
void BM_ExrReadOurs(benchmark::State& state) {
  auto image = *image_from_raw_buffer(kW, kH, ColorModel::Rgba, SampleType::F16, half_rgba());
  const auto file = *image_encode_by_format(image, ImageFormat::OpenExr, EncodeOptions{});
  const DecodeLimits limits{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};
  for (auto _ : state) {
    auto out = image_decode_by_format(ImageFormat::OpenExr, file, limits);
    benchmark::DoNotOptimize(out->pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(uint64_t(kW) * kH * 8));
}

void BM_ExrReadOpenExrCxx(benchmark::State& state) {
  auto image = *image_from_raw_buffer(kW, kH, ColorModel::Rgba, SampleType::F16, half_rgba());
  const auto bytes = *image_encode_by_format(image, ImageFormat::OpenExr, EncodeOptions{});
  const std::string path = "/tmp/pictures2_bench_read_" + std::to_string(getpid()) + ".exr";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  for (auto _ : state) {
    Imf::RgbaInputFile file(path.c_str(), 1);
    std::vector<Imf::Rgba> px(uint64_t(kW) * kH);
    file.setFrameBuffer(px.data(), 1, kW);
    file.readPixels(0, int(kH) - 1);
    benchmark::DoNotOptimize(px.data());
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(uint64_t(kW) * kH * 8));
}

// JPEG XL: our writer (libjxl through dlopen, lossless, bare codestream) against libjxl called
// directly with the same settings.
void BM_JxlWriteOurs(benchmark::State& state) {
  auto image = *image_from_raw_buffer(kW, kH, ColorModel::Rgb, SampleType::U8, photo());
  std::size_t size = 0;
  for (auto _ : state) {
    auto out = image_encode_by_format(image, ImageFormat::Jxl, EncodeOptions{});
    size = out->size();
    benchmark::DoNotOptimize(out->data());
  }
  state.SetLabel(std::to_string(size) + " bytes");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(photo().size()));
}

void BM_JxlWriteLibjxl(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    JxlEncoder* e = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = kW, info.ysize = kH, info.bits_per_sample = 8, info.num_color_channels = 3, info.uses_original_profile = 1;
    JxlEncoderSetBasicInfo(e, &info);
    JxlColorEncoding c;
    JxlColorEncodingSetToSRGB(&c, 0);
    JxlEncoderSetColorEncoding(e, &c);
    auto* s = JxlEncoderFrameSettingsCreate(e, nullptr);
    JxlEncoderSetFrameLossless(s, 1);
    const JxlPixelFormat f{3, JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN, 0};
    JxlEncoderAddImageFrame(s, &f, photo().data(), photo().size());
    JxlEncoderCloseInput(e);
    std::vector<uint8_t> out(1 << 20);
    uint8_t* next = out.data();
    std::size_t avail = out.size();
    while (JxlEncoderProcessOutput(e, &next, &avail) == JXL_ENC_NEED_MORE_OUTPUT) {
      const std::size_t used = std::size_t(next - out.data());
      out.resize(out.size() * 2);
      next = out.data() + used, avail = out.size() - used;
    }
    size = std::size_t(next - out.data());
    JxlEncoderDestroy(e);
  }
  state.SetLabel(std::to_string(size) + " bytes");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(photo().size()));
}

}  // namespace

BENCHMARK(BM_ExrWriteOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExrWriteOpenExrCxx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExrReadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExrReadOpenExrCxx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JxlWriteOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JxlWriteLibjxl)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
