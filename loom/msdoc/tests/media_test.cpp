// Pictures: BLIP records of each kind, the budgets, and inline pictures laid out in a Data
// stream (a bare picture after its PICF, and a PICF with an inline shape and its BLIP).
#include <gtest/gtest.h>

#include <zlib.h>

#include "loom/image_codecs/picture.hpp"
#include "loom/msdoc/media.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

Bytes record(uint16_t type, uint16_t instance, const Bytes& body) {
  Bytes b(8);
  put16(b, 0, static_cast<uint16_t>(instance << 4));
  put16(b, 2, type);
  put32(b, 4, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

const Bytes kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};

Bytes blip_body(const Bytes& data, std::size_t uid = 16) {
  Bytes b(uid + 1, 0);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes metafile_body(const Bytes& plain, bool compress) {
  Bytes stored = plain;
  if (compress) {
    uLongf n = compressBound(plain.size());
    stored.resize(n);
    compress2(stored.data(), &n, plain.data(), plain.size(), 6);
    stored.resize(n);
  }
  Bytes b(16 + 34, 0);
  put32(b, 16, static_cast<uint32_t>(plain.size()));
  put32(b, 16 + 28, static_cast<uint32_t>(stored.size()));
  b[16 + 32] = compress ? 0x00 : 0xFE;
  b.insert(b.end(), stored.begin(), stored.end());
  return b;
}

// A 24-bit bottom-up DIB (BITMAPINFOHEADER) with `bits` after the header.
Bytes dib(uint32_t width = 1, uint32_t height = 1, const Bytes& bits = Bytes(4, 0)) {
  Bytes d(40, 0);
  put32(d, 0, 40);
  put32(d, 4, width);
  put32(d, 8, height);
  put16(d, 12, 1);
  put16(d, 14, 24);
  d.insert(d.end(), bits.begin(), bits.end());
  return d;
}

}  // namespace

TEST(MsdocMedia, BlipKinds) {
  const Bytes emf(100, 0x11);
  struct Case {
    const char* name;
    uint16_t type, instance;
    Bytes body;
    std::optional<std::string> extension;
    bool cannot_draw;
    std::size_t size;
  };
  const Case cases[] = {
      {"png", 0xF01E, 0, blip_body(kPng), "png", false, kPng.size()},
      {"jpeg with two uids", 0xF01D, 1, blip_body({0xFF, 0xD8, 0xFF, 0}, 32), "jpeg", false, 4},
      {"tiff", 0xF029, 0, blip_body({'I', 'I', 42, 0}), "tiff", false, 4},
      {"stored emf", 0xF01A, 0, metafile_body(emf, false), "emf", false, 100},
      {"deflated wmf", 0xF01B, 0, metafile_body(emf, true), "wmf", false, 100},
      {"pict", 0xF01C, 0, metafile_body(emf, false), "pict", true, 100},
      {"a dib past the side limit stays a bmp file", 0xF01F, 0, blip_body(dib(20'000, 10)), "bmp", true, dib().size() + 14},
      {"unknown type", 0xF018, 0, blip_body(kPng), std::nullopt, false, 0},
      {"uid only", 0xF01E, 0, Bytes(17, 0), std::nullopt, false, 0},
      {"damaged deflate", 0xF01A, 0, [] {
         Bytes b = metafile_body(Bytes(100, 1), true);
         b[b.size() - 3] ^= 0xFF;
         return b;
       }(), std::nullopt, false, 0},
  };
  for (const auto& c : cases) {
    DecodeBudget budget{1 << 20};
    const auto got = decode_blip(c.body, c.instance, c.type, 1 << 20, budget);
    ASSERT_EQ(got.has_value(), c.extension.has_value()) << c.name;
    if (!got) continue;
    EXPECT_EQ(got->extension, *c.extension) << c.name;
    EXPECT_EQ(got->cannot_draw, c.cannot_draw) << c.name;
    EXPECT_EQ(got->bytes.size(), c.size) << c.name;
  }
}

TEST(MsdocMedia, DibBecomesAPngWhenTheWorkFits) {
  namespace ic = loom::image_codecs;
  // 2 x 1: blue then red (stored blue, green, red), the row padded to 8 bytes.
  const Bytes two = dib(2, 1, {255, 0, 0, 0, 0, 255, 0, 0});
  DecodeBudget budget{1 << 20};
  const auto png = decode_blip(blip_body(two), 0, 0xF01F, 1 << 20, budget);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->extension, "png");
  EXPECT_FALSE(png->cannot_draw);
  const ic::DecodeLimits limits{1 << 20, 1 << 20, 1024, 1024, true};
  auto image = ic::image_decode_by_format(ic::ImageFormat::Png, png->bytes, limits);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 2u);
  ASSERT_EQ(image->height, 1u);
  auto rgb = ic::image_convert_layout(*image, ic::ColorModel::Rgb, ic::SampleType::U8);
  EXPECT_EQ(rgb.pixels, (std::vector<uint8_t>{0, 0, 255, 255, 0, 0}));

  // 100 x 100 at 24 bits: 30,040 bytes, 40,000 bytes of decode work. A budget between the two
  // pays for the copy only, so the picture stays a BMP that cannot be drawn.
  const Bytes big = dib(100, 100, Bytes(100 * 300, 7));
  DecodeBudget tight{35'000};
  const auto bmp = decode_blip(blip_body(big), 0, 0xF01F, 1 << 20, tight);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->extension, "bmp");
  EXPECT_TRUE(bmp->cannot_draw);
  EXPECT_EQ(tight.remaining, 35'000u - big.size());
  DecodeBudget ample{1 << 20};
  const auto converted = decode_blip(blip_body(big), 0, 0xF01F, 1 << 20, ample);
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->extension, "png");
  EXPECT_EQ(ample.remaining, (1u << 20) - 40'000u);
}

TEST(MsdocMedia, BudgetsBoundTheWork) {
  DecodeBudget small{10};
  EXPECT_FALSE(decode_blip(metafile_body(Bytes(100, 1), true), 0, 0xF01A, 1 << 20, small)) << "over the decode budget";
  EXPECT_EQ(small.warnings, 1u);
  EXPECT_EQ(small.remaining, 10u);
  DecodeBudget budget{1 << 20};
  EXPECT_FALSE(decode_blip(blip_body(kPng), 0, 0xF01E, kPng.size() - 1, budget)) << "over the media limit";
  MediaStore store(0);
  EXPECT_EQ(*store.register_picture(kPng, "png", false), "image1.png");
  EXPECT_EQ(*store.register_picture(kPng, "png", false), "image2.png");
  EXPECT_EQ(store.remaining_media_budget(), kMediaBudget - 2 * kPng.size());
}

TEST(MsdocMedia, InlinePictures) {
  // A PICF of 68 bytes: goal 2 x 1 inches, scaled 50% wide.
  auto picf = [](uint16_t mm, std::size_t total) {
    Bytes p(68, 0);
    put32(p, 0, static_cast<uint32_t>(total));
    put16(p, 4, 68);
    put16(p, 6, mm);
    put16(p, 28, 2880);
    put16(p, 30, 1440);
    put16(p, 32, 500);
    return p;
  };
  Bytes data(8, 0);  // the picture does not start at 0
  Bytes bare = picf(0x0008, 68 + 8 + kPng.size());
  bare.insert(bare.end(), 8, 0);
  bare.insert(bare.end(), kPng.begin(), kPng.end());
  const uint32_t first = static_cast<uint32_t>(data.size());
  data.insert(data.end(), bare.begin(), bare.end());

  Bytes fbse(36, 0);
  const Bytes blip = record(0xF01E, 0x6E0, blip_body(kPng));
  fbse.insert(fbse.end(), blip.begin(), blip.end());
  Bytes container = record(0xF004, 0, record(0xF00A, 0, Bytes(8, 0)));
  const Bytes fbse_record = record(0xF007, 0, fbse);
  container.insert(container.end(), fbse_record.begin(), fbse_record.end());
  Bytes shaped = picf(0x0064, 68 + container.size());
  shaped.insert(shaped.end(), container.begin(), container.end());
  const uint32_t second = static_cast<uint32_t>(data.size());
  data.insert(data.end(), shaped.begin(), shaped.end());

  MediaStore store(data.size());
  const auto a = store.inline_picture_at(data, first);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->media_name, "image1.png");
  EXPECT_FLOAT_EQ(a->width_pt, 72);
  EXPECT_FLOAT_EQ(a->height_pt, 72);
  const auto again = store.inline_picture_at(data, first);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->media_name, "image1.png") << "cached, not stored twice";
  const auto b = store.inline_picture_at(data, second);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->media_name, "image2.png");
  EXPECT_EQ(*store.media().at("image2.png"), kPng);
  EXPECT_FALSE(store.inline_picture_at(data, static_cast<uint32_t>(data.size() - 10))) << "less than a PICF";
  EXPECT_FALSE(store.inline_picture_at(data, 0xFFFFFFF0u));
}
