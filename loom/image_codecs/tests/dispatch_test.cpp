#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/png.hpp"

using namespace loom::image_codecs;

namespace {
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};
}

TEST(PictureDispatch, LosslessFormatsRoundTripThroughProbeAndDecode) {
  const uint32_t w = 5, h = 3;
  const auto rgb = fixtures::asymmetric_rgb(w, h);
  fixtures::PngOptions interlaced;
  interlaced.interlace = true;
  struct Case {
    const char* name;
    fixtures::Bytes file;
    ImageFormat format;
  } cases[] = {
      {"png", fixtures::png_rgb(w, h, rgb), ImageFormat::Png},
      {"png interlaced", fixtures::png_rgb(w, h, rgb, interlaced), ImageFormat::Png},
      {"webp lossless", fixtures::webp_lossless_rgb(w, h, rgb), ImageFormat::WebP},
      {"tiff lzw", fixtures::tiff_rgb(w, h, rgb), ImageFormat::Tiff},
  };
  auto image = *image_from_raw_buffer(w, h, ColorModel::Rgb, SampleType::U8, rgb);
  EncodeOptions options;
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({"our png", *image_encode_by_format(image, ImageFormat::Png, options), ImageFormat::Png});
  all.push_back({"our bmp", *image_encode_by_format(image, ImageFormat::Bmp, options), ImageFormat::Bmp});
  for (const auto& c : all) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(image_format_sniff(c.file), c.format);
    auto size = image_probe_dimensions(c.file);
    ASSERT_TRUE(size) << size.error().message();
    EXPECT_EQ(*size, (Size{w, h}));
    auto decoded = image_decode_by_format(c.format, c.file, kRoomy);
    ASSERT_TRUE(decoded) << decoded.error().message();
    EXPECT_EQ(decoded->color_model, ColorModel::Rgb);
    EXPECT_EQ(decoded->pixels, rgb);
  }
}

TEST(PictureDispatch, JpegDecodesNearTheSourceAndKeepsItsMetadata) {
  const uint32_t w = 16, h = 8;
  fixtures::Bytes rgb;  // smooth: lossy coding keeps it close
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) rgb.insert(rgb.end(), {uint8_t(x * 8), uint8_t(y * 16), 128});
  // Arithmetic-coded frames go to our own decoder, the others to the packaged one.
  for (auto [progressive, arithmetic] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
    SCOPED_TRACE(testing::Message() << "progressive " << progressive << " arithmetic " << arithmetic);
    auto file = fixtures::jpeg_rgb(w, h, rgb, 100, progressive, std::nullopt, arithmetic);
    auto decoded = image_decode_by_format(ImageFormat::Jpeg, file, kRoomy);
    ASSERT_TRUE(decoded) << decoded.error().message();
    ASSERT_EQ(decoded->pixels.size(), rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) ASSERT_NEAR(decoded->pixels[i], rgb[i], 8) << i;
    EXPECT_EQ(*image_probe_dimensions(file), (Size{w, h}));
    EXPECT_TRUE(decoded->notes.empty());
    // Without its end marker (and, baseline Huffman, cut inside its scan): decodes what is there
    // and says so. The sequential arithmetic scan of this picture is one unit, and the decoder
    // reads ahead: without the marker that unit cannot end, so nothing is there to keep.
    fixtures::Bytes cut(file.begin(), file.end() - (progressive || arithmetic ? 2 : 40));
    auto partial = image_decode_by_format(ImageFormat::Jpeg, cut, kRoomy);
    if (arithmetic && !progressive) {
      EXPECT_EQ(partial.error().message(), "Jpeg: malformed data: entropy-coded data ends before the scan does");
      continue;
    }
    ASSERT_TRUE(partial) << partial.error().message();
    ASSERT_EQ(partial->notes.size(), 1u);
    EXPECT_EQ(partial->notes[0].kind, uint8_t(DecodeNoteKind::IncompleteData));
  }
  fixtures::Bytes header_only = fixtures::jpeg_rgb(w, h, rgb);
  header_only.resize(200);
  while (header_only.size() > 4 && !(header_only[header_only.size() - 2] == 0xFF && header_only.back() == 0xDA))
    header_only.pop_back();
  EXPECT_EQ(image_decode_by_format(ImageFormat::Jpeg, header_only, kRoomy).error().message(),
            "Jpeg: malformed data: the file ends before any image data");
}

TEST(PictureDispatch, GifFirstFrameAndFrameCount) {
  auto three = fixtures::gif_frames(4, 2, 3);
  auto decoded = image_decode_by_format(ImageFormat::Gif, three, kRoomy);
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(decoded->color_model, ColorModel::Rgba);
  // Frame 0 pixel (1, 0) has index 1: red.
  EXPECT_EQ(std::vector<uint8_t>(decoded->pixels.begin() + 4, decoded->pixels.begin() + 8),
            (std::vector<uint8_t>{255, 0, 0, 255}));
  ASSERT_EQ(decoded->notes.size(), 1u);
  EXPECT_EQ(decoded->notes[0].a, 1u);
  EXPECT_EQ(decoded->notes[0].b, 3u);
  auto cut = image_decode_by_format(ImageFormat::Gif, fixtures::gif_frames(4, 2, 3, false), kRoomy);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->notes[0].a, 0u);
  EXPECT_TRUE(image_decode_by_format(ImageFormat::Gif, fixtures::gif_frames(4, 2, 1), kRoomy)->notes.empty());
}

TEST(PictureDispatch, RefusalsByFormat) {
  struct Case {
    ImageFormat format;
    const char* message;
  } decode[] = {
      {ImageFormat::Heif, "Heif: HEIC/HEIF support isn't included in this build"},
      {ImageFormat::Jxl, "Jxl: JPEG XL support isn't included in this build"},
      {ImageFormat::Avif, "Avif: decoding is not available for this format"},
      {ImageFormat::Sgi, "Sgi: this build leaves out the sgi feature"},
  };
  for (const auto& c : decode) EXPECT_EQ(image_decode_by_format(c.format, {}, kRoomy).error().message(), c.message);
  EXPECT_EQ(image_probe_dimensions(std::vector<uint8_t>{'P', '6', '\n'}).error().message(),
            "Pnm: no header-only size probe");
  EXPECT_EQ(image_probe_dimensions(std::vector<uint8_t>{1, 2, 3}).error().message(), "unrecognized image format");
  auto empty = *image_from_raw_buffer(0, 5, ColorModel::Rgb, SampleType::U8, {});
  EXPECT_EQ(image_encode_by_format(empty, ImageFormat::Png, {}).error().message(),
            "invalid image: cannot encode an empty image");
  EXPECT_EQ(image_encode_by_format(empty, ImageFormat::Pcx, {}).error().message(),
            "Pcx: encoding is not available in this build");
  auto wide = *image_from_raw_buffer(257, 1, ColorModel::Gray, SampleType::U8, std::vector<uint8_t>(257));
  EXPECT_EQ(image_encode_by_format(wide, ImageFormat::Ico, {}).error().message(),
            "Ico: encode failed: dimensions exceed 256x256");
}

TEST(PictureDispatch, TargetLayouts) {
  auto layout = [](ColorModel m, SampleType s, ImageFormat f) {
    ImageBuffer image;
    image.color_model = m;
    image.sample_type = s;
    auto c = encode_target_layout(image, f, {});
    return std::pair(c.sample_type, c.color_model);
  };
  using CM = ColorModel;
  using ST = SampleType;
  EXPECT_EQ(layout(CM::GrayA, ST::U8, ImageFormat::Jpeg), std::pair(ST::U8, CM::Rgb));
  EXPECT_EQ(layout(CM::Rgba, ST::U8, ImageFormat::Jpeg), std::pair(ST::U8, CM::Rgb));
  EXPECT_EQ(layout(CM::CmykA, ST::U8, ImageFormat::Jpeg), std::pair(ST::U8, CM::Cmyk));
  EXPECT_EQ(layout(CM::Rgba, ST::F32, ImageFormat::Png), std::pair(ST::U16, CM::Rgba));
  EXPECT_EQ(layout(CM::Gray, ST::U8, ImageFormat::Gif), std::pair(ST::U8, CM::Rgba));
  EXPECT_EQ(layout(CM::Lab, ST::F32, ImageFormat::Tiff), std::pair(ST::U16, CM::Lab));
}

TEST(PictureDispatch, LayoutConversions) {
  auto convert = [](ColorModel from, SampleType fs, std::vector<uint8_t> px, ColorModel to, SampleType ts) {
    ImageBuffer image;
    image.color_model = from, image.sample_type = fs, image.width = 1, image.height = 1, image.pixels = std::move(px);
    return image_convert_layout(image, to, ts).pixels;
  };
  using CM = ColorModel;
  using ST = SampleType;
  EXPECT_EQ(convert(CM::Rgb, ST::U8, {10, 20, 30}, CM::Rgba, ST::U8), (std::vector<uint8_t>{10, 20, 30, 255}));
  EXPECT_EQ(convert(CM::Gray, ST::U16, {0x34, 0x12}, CM::Rgb, ST::U8), (std::vector<uint8_t>{18, 18, 18}));
  EXPECT_EQ(convert(CM::Rgb, ST::U8, {255, 0, 0}, CM::Gray, ST::U8), (std::vector<uint8_t>{54}));
  EXPECT_EQ(convert(CM::Cmyk, ST::U8, {0, 0, 0, 0}, CM::Rgb, ST::U8), (std::vector<uint8_t>{255, 255, 255}));
  EXPECT_EQ(convert(CM::Rgba, ST::U8, {0, 0, 0, 9}, CM::Cmyk, ST::U8), (std::vector<uint8_t>{0, 0, 0, 255}));
  EXPECT_EQ(convert(CM::Gray, ST::U16, {0xFF, 0x7F}, CM::Gray, ST::U8), (std::vector<uint8_t>{127}));
}

TEST(PictureDispatch, BmpResolutionBothWays) {
  auto image = *image_from_raw_buffer(2, 2, ColorModel::Rgb, SampleType::U8, std::vector<uint8_t>(12, 7));
  image.metadata.resolution = Resolution{96, 96};
  auto file = *image_encode_by_format(image, ImageFormat::Bmp, {});
  EXPECT_EQ(file[38] | (file[39] << 8), 3780);
  auto back = image_decode_by_format(ImageFormat::Bmp, file, kRoomy);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->metadata.resolution->x, 96.0f);
  file[38] = 3779 & 0xFF;
  file[39] = 3779 >> 8;
  back = image_decode_by_format(ImageFormat::Bmp, file, kRoomy);
  EXPECT_NEAR(back->metadata.resolution->x, 95.9866, 1e-3);
  EXPECT_NE(back->metadata.resolution->x, 96.0f);
  file[38] = file[39] = file[40] = file[41] = 0;
  EXPECT_FALSE(image_decode_by_format(ImageFormat::Bmp, file, kRoomy)->metadata.resolution);
}

TEST(PictureDispatch, MaxAllocEdge) {
  const auto rgb = fixtures::asymmetric_rgb(4, 4);
  auto file = fixtures::png_rgb(4, 4, rgb);
  DecodeLimits exact = kRoomy;
  exact.max_alloc = 48;
  EXPECT_TRUE(image_decode_by_format(ImageFormat::Png, file, exact));
  exact.max_alloc = 47;
  EXPECT_EQ(image_decode_by_format(ImageFormat::Png, file, exact).error().message(),
            "limit exceeded: 48 bytes exceed max_alloc 47");
}

TEST(PictureDispatch, TwelveBitJpegGoesToOurDecoder) {
  // A hand-made 12-bit baseline JPEG of 16 x 8 grey pixels: two blocks whose only coefficient,
  // the DC difference, is 0, so every sample is the 12-bit centre, 2048.
  std::vector<uint8_t> j = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x83, 0x10};
  for (int i = 0; i < 64; ++i) j.insert(j.end(), {0x00, 0x01});
  j.insert(j.end(), {0xFF, 0xC0, 0x00, 0x0B, 12, 0x00, 0x08, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00});
  for (uint8_t table : {0x00, 0x10}) {
    j.insert(j.end(), {0xFF, 0xC4, 0x00, 0x14, table, 0x01});
    j.insert(j.end(), 15, 0x00);
    j.push_back(0x00);  // the one symbol: DC category 0, or AC end of block
  }
  j.insert(j.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x0F, 0xFF, 0xD9});
  auto image = image_decode_by_format(ImageFormat::Jpeg, j, kRoomy);
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_EQ(image->sample_type, SampleType::U16);
  EXPECT_EQ(image->color_model, ColorModel::Gray);
  EXPECT_EQ(image->width, 16u);
  auto samples = *image_samples_u16(*image);
  ASSERT_EQ(samples.size(), 128u);
  for (uint16_t s : samples) ASSERT_EQ(s, 32776);
  // Lossless frames get our decoder's refusal.
  auto lossless = j;
  lossless[2 + 2 + 131 + 1] = 0xC3;
  EXPECT_EQ(image_decode_by_format(ImageFormat::Jpeg, lossless, kRoomy).error().message(),
            "Jpeg: lossless JPEG is not supported");
}

TEST(PictureDispatch, GifAndTiffWriting) {
  auto rgb = fixtures::asymmetric_rgb(5, 3);
  auto image = *image_from_raw_buffer(5, 3, ColorModel::Rgb, SampleType::U8, rgb);
  image.metadata.resolution = Resolution{150, 300};
  auto tiff = image_encode_by_format(image, ImageFormat::Tiff, {});
  ASSERT_TRUE(tiff) << tiff.error().message();
  auto back = image_decode_by_format(ImageFormat::Tiff, *tiff, kRoomy);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back->pixels, rgb);
  EXPECT_EQ(back->metadata.resolution->y, 300);
  // Few colours: the quantised GIF gives them back exactly; transparency keeps its own index.
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 15; ++i) rgba.insert(rgba.end(), {uint8_t(i % 3 * 100), 50, 200, uint8_t(i == 7 ? 0 : 255)});
  auto picture = *image_from_raw_buffer(5, 3, ColorModel::Rgba, SampleType::U8, rgba);
  auto gif = image_encode_by_format(picture, ImageFormat::Gif, {});
  ASSERT_TRUE(gif) << gif.error().message();
  auto decoded = image_decode_by_format(ImageFormat::Gif, *gif, kRoomy);
  ASSERT_TRUE(decoded) << decoded.error().message();
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(decoded->pixels[4 * i + 3], i == 7 ? 0 : 255);
    if (i != 7) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(decoded->pixels[4 * i + c], rgba[4 * i + c], 8);
    }
  }
}

TEST(PictureDispatch, QoiTargaAndRadianceReaders) {
  // QOI: one explicit pixel, then a run of two, then the end marker.
  std::vector<uint8_t> qoi = {'q', 'o', 'i', 'f', 0, 0, 0, 3, 0, 0, 0, 1, 3, 0, 0xFE, 10, 20, 30, 0xC1};
  qoi.insert(qoi.end(), {0, 0, 0, 0, 0, 0, 0, 1});
  auto q = image_decode_by_format(ImageFormat::Qoi, qoi, kRoomy);
  ASSERT_TRUE(q) << q.error().message();
  EXPECT_EQ(q->pixels, (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 10, 20, 30}));
  EXPECT_FALSE(q->cicp);
  qoi[13] = 1;
  EXPECT_EQ(image_decode_by_format(ImageFormat::Qoi, qoi, kRoomy)->cicp->transfer, 8);

  // Targa: 2 x 2, 24-bit, bottom-up, run-length coded as one run of 3 and one literal.
  std::vector<uint8_t> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
  tga.insert(tga.end(), {0x82, 1, 2, 3, 0x00, 4, 5, 6});
  EXPECT_EQ(image_format_sniff(tga), ImageFormat::Tga);
  auto t = image_decode_by_format(ImageFormat::Tga, tga, kRoomy);
  ASSERT_TRUE(t) << t.error().message();
  // Stored rows run bottom-up: the last stored pixel is the top row's right one.
  EXPECT_EQ(t->pixels, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 3, 2, 1, 3, 2, 1}));
  // A 100-byte Targa claiming 65,535 x 65,535 RGBA pixels is refused by its length.
  std::vector<uint8_t> claim = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 8};
  claim.resize(100, 0);
  const DecodeLimits loose{uint64_t{1} << 40, uint64_t{1} << 40, 1 << 20, 1 << 20, false};
  EXPECT_EQ(image_decode_by_format(ImageFormat::Tga, claim, loose).error().message(),
            "limit exceeded: a 100 byte file cannot hold 17179344900 bytes of image data");

  // A colour map whose entries have no size (found by fuzzing) is refused, not read past the end.
  const std::vector<uint8_t> no_entry_size = {1, 1, 1, 0x11, 1, 1, 1, 0, 0x13, 1, 1, 0x92, 1, 1, 0x27, 1, 1, 1, 1};
  EXPECT_EQ(image_decode_by_format(ImageFormat::Tga, no_entry_size, kRoomy).error().message(),
            "Tga: malformed data: bad colour map entry size");

  // Radiance: 2 x 1 flat RGBE pixels.
  std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n";
  std::vector<uint8_t> h(hdr.begin(), hdr.end());
  h.insert(h.end(), {128, 64, 0, 129, 0, 0, 0, 0});
  auto r = image_decode_by_format(ImageFormat::Hdr, h, kRoomy);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->sample_type, SampleType::F32);
  auto f = *image_samples_f32(*r);
  EXPECT_FLOAT_EQ(f[0], 1.0f);
  EXPECT_FLOAT_EQ(f[1], 0.5f);
  EXPECT_FLOAT_EQ(f[3], 0.0f);
  EXPECT_EQ(*image_probe_dimensions(h), (Size{2, 1}));
}

TEST(PictureDispatch, ProbeAnswersEveryFormatWithADecoder) {
  const uint32_t w = 7, h = 3;
  auto image = *image_from_raw_buffer(w, h, ColorModel::Rgba, SampleType::U8, fixtures::Bytes(w * h * 4, 200));
  for (ImageFormat format : {ImageFormat::Tga, ImageFormat::Ico, ImageFormat::Qoi, ImageFormat::Hdr,
                             ImageFormat::OpenExr, ImageFormat::Gif, ImageFormat::Bmp}) {
    SCOPED_TRACE(int(format));
    auto file = image_encode_by_format(image, format, {});
    ASSERT_TRUE(file) << file.error().message();
    ASSERT_EQ(image_format_sniff(*file), format);
    auto size = image_probe_dimensions(*file);
    ASSERT_TRUE(size) << size.error().message();
    EXPECT_EQ(*size, (Size{w, h}));
    // Cut inside the header: an error, never a guessed size.
    EXPECT_FALSE(image_probe_dimensions(std::span(file->data(), std::min<std::size_t>(file->size(), 12))));
  }
}
