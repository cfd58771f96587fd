// FITS: header cards, unit choice, scaling into sample types, row order, and the writer's cards
// and data read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "loom/image_codecs/fits.hpp"
#include "loom/image_codecs/picture.hpp"

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};

std::string card(std::string_view s) {
  std::string c(s);
  c.resize(80, ' ');
  return c;
}
// A header from card texts, END added and filled to 2880 bytes.
Buf unit(std::initializer_list<std::string_view> cards, const Buf& data = {}) {
  std::string h;
  for (auto c : cards) h += card(c);
  h += card("END");
  h.resize((h.size() + 2879) / 2880 * 2880, ' ');
  Buf out(h.begin(), h.end());
  out.insert(out.end(), data.begin(), data.end());
  out.resize((out.size() + 2879) / 2880 * 2880, 0);
  return out;
}
Buf cat(Buf a, const Buf& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Buf be16(std::initializer_list<int> v) {
  Buf out;
  for (int x : v) out.push_back(uint8_t(uint16_t(x) >> 8)), out.push_back(uint8_t(x));
  return out;
}
}  // namespace

TEST(PictureFits, HeaderCards) {
  Buf file = unit({"SIMPLE  =                    T", "STR     = 'it''s  ' / comment", "OPEN    = 'no end",
                   "NUM     =                   42 / the answer", "EMPTY   =", "EQ      =nospace",
                   "LONG    = 'abc&'", "CONTINUE  'def'", "HIERARCH ESO DET CHIP = 'blue'", "BITPIX  =                    8",
                   "BITPIX  =                   16", "TWO     = 2.0D0", "HALF    = 2.5", "Q       = '2'"});
  auto h = fits_read_header(file, 0);
  ASSERT_TRUE(h) << h.error().message();
  EXPECT_EQ(h->data_offset, 2880u);
  EXPECT_EQ(fits_header_card(*h, "STR")->value, "it's");
  EXPECT_EQ(fits_header_card(*h, "OPEN")->value, "no end");
  EXPECT_EQ(fits_header_integer(*h, "NUM"), 42);
  EXPECT_EQ(fits_header_card(*h, "EMPTY")->value, "");
  EXPECT_FALSE(fits_header_integer(*h, "EMPTY"));
  EXPECT_FALSE(fits_header_card(*h, "EQ"));
  EXPECT_EQ(fits_header_card(*h, "LONG")->value, "abcdef");
  EXPECT_FALSE(fits_header_card(*h, "CONTINUE"));
  EXPECT_FALSE(fits_header_card(*h, "ESO DET CHIP"));  // hierarch cards are not indexed
  EXPECT_EQ(fits_header_integer(*h, "BITPIX"), 8);
  EXPECT_EQ(fits_header_integer(*h, "TWO"), 2);
  EXPECT_FALSE(fits_header_integer(*h, "HALF"));
  EXPECT_FALSE(fits_header_integer(*h, "Q"));
  bool hierarch = false;
  for (const auto& c : h->cards) hierarch |= c.hierarch && c.keyword == "ESO DET CHIP" && c.value == "blue";
  EXPECT_TRUE(hierarch);

  EXPECT_EQ(fits_read_header(Buf(79, ' '), 0).error().message(), "Fits: malformed data: header ends before END");
  Buf endx = Buf(unit({"SIMPLE  = T"}));
  endx[83] = 'X';  // "ENDX..." is no end
  EXPECT_EQ(fits_read_header(Buf(endx.begin(), endx.begin() + 160), 0).error().message(),
            "Fits: malformed data: header ends before END");
  auto axes = [](std::initializer_list<std::string_view> cards) { return fits_axes(*fits_read_header(unit(cards), 0)); };
  EXPECT_EQ(axes({"NAXIS   = 1000"}).error().message(), "Fits: malformed data: invalid NAXIS 1000");
  EXPECT_EQ(axes({"NAXIS   = -1"}).error().message(), "Fits: malformed data: invalid NAXIS -1");
  EXPECT_EQ(axes({"NAXIS   = 2", "NAXIS1  = 3"}).error().message(), "Fits: malformed data: missing or negative NAXIS2");
  EXPECT_EQ(fits_data_size(*fits_read_header(unit({"NAXIS   = 0", "PCOUNT  = -1"}), 0), 8).value(), 0u);
  EXPECT_EQ(fits_data_size(*fits_read_header(unit({"NAXIS   = 1", "NAXIS1  = 3", "PCOUNT  = -1"}), 0), 8).error().message(),
            "Fits: malformed data: negative PCOUNT");
}

TEST(PictureFits, DecodeTable) {
  const Buf u16 = be16({-32768, 32767, 0, 1});
  struct Case {
    const char* name;
    Buf file;
    ColorModel model;
    SampleType type;
    std::vector<double> samples;  // top row first
  } cases[] = {
      {"u16 from bzero", unit({"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 2", "NAXIS1  = 2", "NAXIS2  = 2", "BZERO   = 32768",
                               "ROWORDER= 'top-down'"}, u16),
       ColorModel::Gray, SampleType::U16, {0, 65535, 32768, 32769}},
      {"bottom-up by default", unit({"SIMPLE  = T", "BITPIX  = 8", "NAXIS   = 2", "NAXIS1  = 1", "NAXIS2  = 2"}, {10, 20}),
       ColorModel::Gray, SampleType::U8, {20, 10}},
      {"unquoted TOP-DOWN turns", unit({"SIMPLE  = T", "BITPIX  = 8", "NAXIS   = 2", "NAXIS1  = 1", "NAXIS2  = 2", "ROWORDER= TOP-DOWN"}, {10, 20}),
       ColorModel::Gray, SampleType::U8, {20, 10}},
      {"negative goes float", unit({"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 2", "NAXIS1  = 2", "NAXIS2  = 1"}, be16({-5, 1000})),
       ColorModel::Gray, SampleType::F32, {-5 / 65535.0, 1000 / 65535.0}},
      {"blank is zero", unit({"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 2", "NAXIS1  = 2", "NAXIS2  = 1", "BZERO   = 32768",
                              "BLANK   = -32768"}, be16({-32768, 7})),
       ColorModel::Gray, SampleType::U16, {0, 32775}},
      {"rgb planes", unit({"SIMPLE  = T", "BITPIX  = 8", "NAXIS   = 3", "NAXIS1  = 1", "NAXIS2  = 1", "NAXIS3  = 3"}, {1, 2, 3}),
       ColorModel::Rgb, SampleType::U8, {1, 2, 3}},
      {"float NaN", unit({"SIMPLE  = T", "BITPIX  = -32", "NAXIS   = 2", "NAXIS1  = 2", "NAXIS2  = 1"}, {0x3F, 0, 0, 0, 0x7F, 0xC0, 0, 0}),
       ColorModel::Gray, SampleType::F32, {0.5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(image_format_sniff(c.file), ImageFormat::Fits);
    auto image = image_decode_by_format(ImageFormat::Fits, c.file, kRoomy);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(image->color_model, c.model);
    ASSERT_EQ(image->sample_type, c.type);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
      double v;
      if (c.type == SampleType::U8) v = image->pixels[i];
      else if (c.type == SampleType::U16) v = image->pixels[2 * i] | image->pixels[2 * i + 1] << 8;
      else {
        float f;
        std::memcpy(&f, &image->pixels[4 * i], 4);
        v = f;
      }
      EXPECT_NEAR(v, c.samples[i], 1e-6) << i;
    }
  }
  // An IMAGE extension after an empty primary; the primary's cards come first.
  Buf ext = cat(unit({"SIMPLE  = T", "BITPIX  = 8", "NAXIS   = 0", "ORIGIN  = 'here'"}),
                unit({"XTENSION= 'IMAGE   '", "BITPIX  = 8", "NAXIS   = 4", "NAXIS1  = 2", "NAXIS2  = 1", "NAXIS3  = 3",
                      "NAXIS4  = 2", "OBJECT  = 'M31'", "HISTORY made here"}, Buf(12, 5)));
  auto image = image_decode_by_format(ImageFormat::Fits, ext, kRoomy);
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_EQ(image->color_model, ColorModel::Gray);
  ASSERT_EQ(image->notes.size(), 1u);
  EXPECT_EQ(image->notes[0].a, 6u);
  ASSERT_EQ(image->metadata.text_entries.size(), 3u);
  EXPECT_EQ(image->metadata.text_entries[0].key, "ORIGIN");
  EXPECT_EQ(image->metadata.text_entries[2].value, "made here");
}

TEST(PictureFits, Refusals) {
  struct Case {
    Buf file;
    const char* message;
  } cases[] = {
      {unit({"BITPIX  = 8", "NAXIS   = 0"}), "Fits: malformed data: missing SIMPLE"},
      {unit({"SIMPLE  = T", "NAXIS   = 3", "NAXIS1  = 1", "NAXIS2  = 1", "NAXIS3  = 0"}), "Fits: malformed data: the file holds no image"},
      {cat(unit({"SIMPLE  = T", "NAXIS   = 0"}), unit({"XTENSION= 'BINTABLE'", "NAXIS   = 0", "ZIMAGE  = T"})),
       "Fits: tile-compressed FITS (fpack) is not supported; decompress it with funpack first"},
      {unit({"SIMPLE  = T", "BITPIX  = 12", "NAXIS   = 2", "NAXIS1  = 1", "NAXIS2  = 1"}), "Fits: malformed data: invalid BITPIX 12"},
      {unit({"SIMPLE  = T", "NAXIS   = 2", "NAXIS1  = 1", "NAXIS2  = 1"}), "Fits: malformed data: missing BITPIX"},
      {unit({"SIMPLE  = T", "BITPIX  = 8", "NAXIS   = 2", "NAXIS1  = 4294967296", "NAXIS2  = 1"}), "limit exceeded: width 4294967296"},
      {unit({"SIMPLE  = T", "BITPIX  = 8", "NAXIS   = 2", "NAXIS1  = 60000", "NAXIS2  = 60000"}),
       "limit exceeded: 3600000000 pixels exceed max 1073741824"},
      {Buf(unit({"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 2", "NAXIS1  = 2000", "NAXIS2  = 1"})),
       "Fits: malformed data: truncated data"},
  };
  for (const auto& c : cases) {
    auto image = fits_decode(c.file, kRoomy);
    ASSERT_FALSE(image) << c.message;
    EXPECT_EQ(image.error().message(), c.message);
  }
}

TEST(PictureFits, WriterRoundTripAndCards) {
  auto gray = *image_from_raw_buffer(2, 1, ColorModel::Gray, SampleType::U8, {7, 9});
  auto file = *image_encode_by_format(gray, ImageFormat::Fits, EncodeOptions{});
  ASSERT_EQ(file.size(), 5760u);
  EXPECT_EQ(file[2880], 7);
  EXPECT_EQ(image_decode_by_format(ImageFormat::Fits, file, kRoomy)->pixels, (Buf{7, 9}));

  auto tall = *image_from_raw_buffer(1, 2, ColorModel::Gray, SampleType::U16, {0, 0, 0xFF, 0xFF});
  file = *fits_encode(tall, SampleType::U16, ColorModel::Gray, EncodeOptions{});
  EXPECT_EQ(Buf(file.begin() + 2880, file.begin() + 2884), (Buf{0x7F, 0xFF, 0x80, 0x00}));  // bottom row first
  EXPECT_EQ(image_decode_by_format(ImageFormat::Fits, file, kRoomy)->pixels, tall.pixels);

  float fl[3] = {1.5f, -0.5f, 0.25f};
  Buf fb(12);
  std::memcpy(fb.data(), fl, 12);
  auto rgb = *image_from_raw_buffer(1, 1, ColorModel::Rgb, SampleType::F32, fb);
  file = *fits_encode(rgb, SampleType::F32, ColorModel::Rgb, EncodeOptions{});
  EXPECT_EQ(Buf(file.begin() + 2880, file.begin() + 2888), (Buf{0x3F, 0x80, 0, 0, 0, 0, 0, 0}));

  gray.metadata.text_entries = {{"OBJECT", "M31"}, {"EXPTIME", "30.5"}, {"comment", "hello"}, {"BITPIX", "99"},
                                {"lower", "1"}, {"a=b", "2"}, {"HISTORY", std::string(150, 'h')}, {"LONGTEXT", std::string(100, 'x')}};
  file = *fits_encode(gray, SampleType::U8, ColorModel::Gray, EncodeOptions{});
  std::string header(file.begin(), file.begin() + 2880);
  auto card_at = [&](std::size_t i) { return header.substr(i * 80, 80); };
  EXPECT_EQ(card_at(6), card("OBJECT  = 'M31     '"));
  EXPECT_EQ(card_at(7), card("EXPTIME =                 30.5"));
  EXPECT_EQ(card_at(8), card("COMMENT hello"));
  EXPECT_EQ(card_at(9), card("HIERARCH lower = 1"));
  EXPECT_EQ(card_at(10), card("COMMENT a=b = 2"));
  EXPECT_EQ(card_at(11), card("HISTORY " + std::string(72, 'h')));
  EXPECT_EQ(card_at(13), card("HISTORY " + std::string(6, 'h')));
  EXPECT_EQ(card_at(14), card("LONGTEXT= '" + std::string(67, 'x') + "&'"));
  EXPECT_EQ(card_at(15), card("CONTINUE  '" + std::string(33, 'x') + "'"));
  auto back = *fits_decode(file, kRoomy);
  bool long_text = false;
  for (const auto& e : back.metadata.text_entries) long_text |= e.key == "LONGTEXT" && e.value == std::string(100, 'x');
  EXPECT_TRUE(long_text);

  auto rgba = *image_from_raw_buffer(1, 1, ColorModel::Rgba, SampleType::U8, {1, 2, 3, 4});
  EXPECT_EQ(fits_encode(rgba, SampleType::U8, ColorModel::Rgba, EncodeOptions{}).error().message(),
            "Fits: encode failed: FITS cannot store Rgba");
  auto half = *image_from_raw_buffer(1, 1, ColorModel::Gray, SampleType::F16, {0, 0});
  EXPECT_EQ(fits_encode(half, SampleType::F16, ColorModel::Gray, EncodeOptions{}).error().message(),
            "Fits: encode failed: unsupported sample F16");
}
