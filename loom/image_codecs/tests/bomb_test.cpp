// Pictures that declare far more than they hold are refused before their pixel memory is
// reserved: the test watches every allocation made through operator new while decoding.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <zlib.h>

#include "fixtures.hpp"
#include "loom/image_codecs/picture.hpp"

using namespace loom::image_codecs;

namespace {
std::atomic<std::size_t> largest{0};
void note(std::size_t n) {
  std::size_t seen = largest.load();
  while (n > seen && !largest.compare_exchange_weak(seen, n)) {
  }
}
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  note(n);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Budgets as the product gives them: generous sides, a gigabyte of memory.
const DecodeLimits kProduct{uint64_t{1} << 34, uint64_t{1} << 30, 1'000'000, 1'000'000, false};
constexpr std::size_t kSmall = 1 << 20;

void put_be32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
void chunk(std::vector<uint8_t>& b, const char* type, const std::vector<uint8_t>& data) {
  put_be32(b, uint32_t(data.size()));
  std::size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  put_be32(b, uint32_t(crc32(0, b.data() + start, uInt(b.size() - start))));
}

std::vector<uint8_t> png_claiming(uint32_t w, uint32_t h) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  put_be32(ihdr, w);
  put_be32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(b, "IHDR", ihdr);
  std::vector<uint8_t> row(1 + 3 * 64, 0), z(compressBound(row.size()));
  uLongf zn = z.size();
  compress(z.data(), &zn, row.data(), row.size());
  z.resize(zn);
  chunk(b, "IDAT", z);
  chunk(b, "IEND", {});
  return b;
}

std::vector<uint8_t> jpeg_claiming(uint16_t w, uint16_t h) {
  auto small = fixtures::jpeg_rgb(8, 8, fixtures::asymmetric_rgb(8, 8));
  // Rewrite the frame header's size in place.
  for (std::size_t i = 2; i + 9 < small.size(); ++i)
    if (small[i] == 0xFF && small[i + 1] == 0xC0) {
      small[i + 5] = uint8_t(h >> 8), small[i + 6] = uint8_t(h);
      small[i + 7] = uint8_t(w >> 8), small[i + 8] = uint8_t(w);
      break;
    }
  return small;
}

std::vector<uint8_t> tiff_with_strips(uint32_t height, uint32_t strip_count) {
  std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put = [&](uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  const uint16_t entries = 8;
  put(entries, 2);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    put(tag, 2), put(type, 2), put(count, 4), put(value, 4);
  };
  entry(256, 4, 1, 1);
  entry(257, 4, 1, height);
  entry(258, 3, 1, 8);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 1);
  entry(273, 4, strip_count, 8);
  entry(278, 4, 1, 1);
  entry(279, 4, strip_count, 8);
  put(0, 4);
  b.resize(b.size() + 64, 0);
  return b;
}

std::vector<uint8_t> webp_canvas(uint32_t w, uint32_t h) {
  // An animation's canvas: the header alone states it.
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0,
                            0x12, 0, 0, 0};
  auto put24 = [&](uint32_t v) {
    for (int i = 0; i < 3; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  put24(w - 1);
  put24(h - 1);
  auto lossless = fixtures::webp_lossless_rgb(1, 1, {1, 2, 3});
  b.insert(b.end(), lossless.begin() + 12, lossless.end());
  uint32_t riff = uint32_t(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(riff >> (8 * i));
  return b;
}

}  // namespace

TEST(PictureBombs, RefusedBeforeAllocation) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    ImageFormat format;
    const char* message;
  } cases[] = {
      {"png 100000 x 100000", png_claiming(100'000, 100'000), ImageFormat::Png,
       "limit exceeded: 12 bytes of PNG image data cannot make 30000000000 bytes of image"},
      {"jpeg 65535 x 65535", jpeg_claiming(65'535, 65'535), ImageFormat::Jpeg,
       "limit exceeded: 12884508675 bytes exceed max_alloc"},
      {"tiff a billion strips", tiff_with_strips(1'000'000'000 / 1'000, 1'000'000'000), ImageFormat::Tiff,
       "Tiff: malformed data: the strip or tile table lies outside the file"},
      {"tiff strips the file cannot index", tiff_with_strips(900'000, 1), ImageFormat::Tiff,
       "limit exceeded: 900000 strips or tiles cannot be read"},
      {"webp canvas over budget", webp_canvas(16'384, 16'384), ImageFormat::WebP,
       "limit exceeded: a 58 byte file cannot hold 1073741824 bytes of image data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    largest = 0;
    auto r = image_decode_by_format(c.format, c.file, kProduct);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with(c.message)) << r.error().message();
    EXPECT_LT(largest.load(), kSmall);
    largest = 0;
    (void)image_probe_dimensions(c.file);
    EXPECT_LT(largest.load(), kSmall);
  }
  // The probe's own budget refuses the gigapixel claims outright.
  EXPECT_EQ(image_probe_dimensions(png_claiming(100'000, 100'000)).error().message(),
            "limit exceeded: 10000000000 pixels exceed max 1073741824");
  EXPECT_EQ(image_probe_dimensions(jpeg_claiming(65'535, 65'535)).error().message(),
            "limit exceeded: 4294836225 pixels exceed max 1073741824");
}

TEST(PictureBombs, GifOfTenThousandFramesDecodesOneFrame) {
  auto file = fixtures::gif_frames(2, 2, 10'000);
  largest = 0;
  auto r = image_decode_by_format(ImageFormat::Gif, file, kProduct);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->pixels.size(), 16u);
  ASSERT_EQ(r->notes.size(), 1u);
  EXPECT_EQ(r->notes[0].b, 10'000u);
  EXPECT_LT(largest.load(), kSmall);
  // A screen claiming 65,535 x 65,535 from a few hundred bytes is refused by its length.
  auto huge = fixtures::gif_frames(2, 2, 1);
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;
  auto refused = image_decode_by_format(ImageFormat::Gif, huge, kProduct);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, CodecError::Kind::LimitExceeded) << refused.error().message();
}

TEST(PictureBombs, HostileBytesEndWithResultOrError) {
  // Every prefix and a few byte flips of each fixture: a result or an error, never a crash.
  const auto rgb = fixtures::asymmetric_rgb(9, 7);
  std::vector<std::pair<ImageFormat, std::vector<uint8_t>>> seeds = {
      {ImageFormat::Png, fixtures::png_rgb(9, 7, rgb)},        {ImageFormat::Jpeg, fixtures::jpeg_rgb(9, 7, rgb)},
      {ImageFormat::Gif, fixtures::gif_frames(9, 7, 2)},        {ImageFormat::WebP, fixtures::webp_lossless_rgb(9, 7, rgb)},
      {ImageFormat::Tiff, fixtures::tiff_rgb(9, 7, rgb)},
  };
  for (auto& [format, file] : seeds) {
    for (std::size_t n = 0; n <= file.size(); n += std::max<std::size_t>(1, file.size() / 97)) {
      std::vector<uint8_t> cut(file.begin(), file.begin() + n);
      (void)image_decode_by_format(format, cut, kProduct);
      (void)image_probe_dimensions(cut);
    }
    for (std::size_t i = 0; i < file.size(); i += 7) {
      auto flipped = file;
      flipped[i] ^= 0xA5;
      (void)image_decode_by_format(format, flipped, kProduct);
      (void)image_probe_dimensions(flipped);
    }
  }
}

namespace {
std::vector<uint8_t> icon_around(const std::vector<uint8_t>& image, uint8_t w, uint8_t h, uint16_t bits) {
  std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, w, h, 0, 0, 1, 0, uint8_t(bits), 0};
  for (int i = 0; i < 4; ++i) ico.push_back(uint8_t(image.size() >> (8 * i)));
  for (int i = 0; i < 4; ++i) ico.push_back(uint8_t(22 >> (8 * i)));
  ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}
}  // namespace

TEST(PictureBombs, IconProfilesAndIconsThatRead) {
  // A PNG icon whose colour profile inflates to 20 MB.
  std::vector<uint8_t> png = png_claiming(1, 1);
  std::vector<uint8_t> zeros(20'000'000, 0), z(compressBound(zeros.size()));
  uLongf zn = z.size();
  compress(z.data(), &zn, zeros.data(), zeros.size());
  z.resize(zn);
  std::vector<uint8_t> iccp = {'x', 0, 0};
  iccp.insert(iccp.end(), z.begin(), z.end());
  std::vector<uint8_t> with_profile(png.begin(), png.begin() + 33);  // signature and IHDR
  chunk(with_profile, "iCCP", iccp);
  with_profile.insert(with_profile.end(), png.begin() + 33, png.end());
  auto ico = icon_around(with_profile, 1, 1, 32);
  EXPECT_EQ(image_format_sniff(ico), ImageFormat::Ico);
  largest = 0;
  EXPECT_EQ(image_decode_by_format(ImageFormat::Ico, ico, kProduct).error().message(),
            "limit exceeded: an icon's embedded colour profile inflates past 16707345 bytes");
  EXPECT_LT(largest.load(), kSmall);
  DecodeLimits small = kProduct;
  small.max_alloc = 1'000'000;
  EXPECT_EQ(image_decode_by_format(ImageFormat::Ico, ico, small).error().message(),
            "limit exceeded: an icon's embedded colour profile inflates past 1000000 bytes");

  // A 2 x 2 24-bit icon whose mask makes the top-left pixel transparent.
  std::vector<uint8_t> dib(40, 0);
  dib[0] = 40, dib[4] = 2, dib[8] = 4, dib[12] = 1, dib[14] = 24;
  // Colour rows bottom-up, 8 bytes each (6 + padding): blue, green, red per pixel.
  dib.insert(dib.end(), {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 9, 9, 9, 0, 0});
  // Mask rows bottom-up, 4 bytes each: the top row's first bit set.
  dib.insert(dib.end(), {0x00, 0, 0, 0, 0x80, 0, 0, 0});
  auto bmp_icon = image_decode_by_format(ImageFormat::Ico, icon_around(dib, 2, 2, 24), kProduct);
  ASSERT_TRUE(bmp_icon) << bmp_icon.error().message();
  EXPECT_EQ(bmp_icon->pixels, (std::vector<uint8_t>{255, 0, 0, 0, 9, 9, 9, 255, 0, 0, 255, 255, 0, 255, 0, 255}));
  auto png_icon = image_decode_by_format(ImageFormat::Ico, icon_around(fixtures::png_rgb(2, 1, {1, 2, 3, 4, 5, 6}), 2, 1, 32),
                                         kProduct);
  ASSERT_TRUE(png_icon) << png_icon.error().message();
  EXPECT_EQ(png_icon->pixels, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}
