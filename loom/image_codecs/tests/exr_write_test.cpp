// OpenEXR writing: files read back with OpenEXRCore for each layout, sample type and a few
// compressions; the channel order and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "loom/image_codecs/exr_write.hpp"
#include "loom/image_codecs/picture.hpp"

#ifdef PICTURES_HAVE_OPENEXR
#include <OpenEXR/openexr.h>
#include <unistd.h>
#endif

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;

#ifdef PICTURES_HAVE_OPENEXR
struct Read {
  std::vector<std::string> channels;
  int compression = -1;
  std::vector<Buf> planes;  // per channel in file order, row-major
};
std::optional<Read> read_back(const Buf& file, unsigned bytes) {
  const std::string path = testing::TempDir() + "/exr_write_test_" + std::to_string(getpid()) + ".exr";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  exr_context_t ctx = nullptr;
  if (exr_start_read(&ctx, path.c_str(), nullptr) != EXR_ERR_SUCCESS) return std::nullopt;
  Read out;
  const exr_attr_chlist_t* list = nullptr;
  exr_get_channels(ctx, 0, &list);
  for (int i = 0; i < list->num_channels; ++i) out.channels.push_back(list->entries[i].name.str);
  exr_compression_t comp;
  exr_get_compression(ctx, 0, &comp);
  out.compression = int(comp);
  exr_attr_box2i_t dw;
  exr_get_data_window(ctx, 0, &dw);
  const int w = dw.max.x - dw.min.x + 1, h = dw.max.y - dw.min.y + 1;
  out.planes.assign(out.channels.size(), Buf(uint64_t(w) * h * bytes));
  int32_t lines = 1;
  exr_get_scanlines_per_chunk(ctx, 0, &lines);
  exr_decode_pipeline_t pipe{};
  bool started = false, ok = true;
  for (int y = dw.min.y; ok && y <= dw.max.y; y += lines) {
    exr_chunk_info_t c;
    ok = exr_read_scanline_chunk_info(ctx, 0, y, &c) == EXR_ERR_SUCCESS;
    ok = ok && (started ? exr_decoding_update(ctx, 0, &c, &pipe) : exr_decoding_initialize(ctx, 0, &c, &pipe)) == EXR_ERR_SUCCESS;
    for (int k = 0; ok && k < pipe.channel_count; ++k) {
      auto& ch = pipe.channels[k];
      unsigned idx = 0;
      while (out.channels[idx] != ch.channel_name) ++idx;
      ch.user_bytes_per_element = int16_t(bytes);
      ch.user_data_type = bytes == 2 ? EXR_PIXEL_HALF : EXR_PIXEL_FLOAT;
      ch.user_pixel_stride = int32_t(bytes);
      ch.user_line_stride = int32_t(w * bytes);
      ch.decode_to_ptr = out.planes[idx].data() + uint64_t(y - dw.min.y) * w * bytes;
    }
    if (ok && !started) ok = exr_decoding_choose_default_routines(ctx, 0, &pipe) == EXR_ERR_SUCCESS;
    started = true;
    ok = ok && exr_decoding_run(ctx, 0, &pipe) == EXR_ERR_SUCCESS;
  }
  if (started) exr_decoding_destroy(ctx, &pipe);
  exr_finish(&ctx);
  std::remove(path.c_str());
  if (!ok) return std::nullopt;
  return out;
}
#endif
}  // namespace

TEST(PictureExrWrite, RoundTripsThroughOpenExr) {
  if (!exr_available()) GTEST_SKIP() << "OpenEXRCore is not installed";
#ifdef PICTURES_HAVE_OPENEXR
  static constexpr const char* kOrder[4] = {"Y", "A Y", "B G R", "A B G R"};
  for (ColorModel m : {ColorModel::Gray, ColorModel::GrayA, ColorModel::Rgb, ColorModel::Rgba})
    for (SampleType t : {SampleType::F16, SampleType::F32})
      for (uint8_t compression : {0, 3, 4}) {
        SCOPED_TRACE(testing::Message() << color_model_name(m) << " " << sample_type_name(t) << " " << int(compression));
        const uint32_t w = 21, h = 37;
        const unsigned n = channel_count(m), bytes = sample_bytes(t);
        Buf px(uint64_t(w) * h * n * bytes);
        for (std::size_t i = 0; i < px.size(); i += bytes) {
          const float v = float((i / bytes) % 97) / 97.0f;
          if (bytes == 4) {
            std::memcpy(&px[i], &v, 4);
          } else {
            const uint16_t half = uint16_t(0x3000 + (i / 2) % 1024);  // exact halves
            std::memcpy(&px[i], &half, 2);
          }
        }
        auto image = *image_from_raw_buffer(w, h, m, t, px);
        EncodeOptions o;
        o.exr_compression = compression;
        auto file = image_encode_by_format(image, ImageFormat::OpenExr, o);
        ASSERT_TRUE(file) << file.error().message();
        EXPECT_EQ(image_format_sniff(*file), ImageFormat::OpenExr);
        auto back = read_back(*file, bytes);
        ASSERT_TRUE(back);
        std::string order;
        for (const auto& c : back->channels) order += (order.empty() ? "" : " ") + c;
        EXPECT_EQ(order, kOrder[unsigned(m)]);
        EXPECT_EQ(back->compression, compression);
        static constexpr const char* kInterleave[4][4] = {{"Y"}, {"Y", "A"}, {"R", "G", "B"}, {"R", "G", "B", "A"}};
        for (unsigned c = 0; c < n; ++c) {
          unsigned idx = 0;
          while (back->channels[idx] != kInterleave[unsigned(m)][c]) ++idx;
          for (uint64_t p = 0; p < uint64_t(w) * h; ++p)
            ASSERT_EQ(std::memcmp(&back->planes[idx][p * bytes], &px[(p * n + c) * bytes], bytes), 0) << c << " " << p;
        }
      }
#endif
}

// The chromaticities of the options are the header's attribute; without them the header has none.
TEST(PictureExrWrite, Chromaticities) {
  if (!exr_available()) GTEST_SKIP() << "OpenEXRCore is not installed";
#ifdef PICTURES_HAVE_OPENEXR
  auto image = *image_from_raw_buffer(2, 2, ColorModel::Rgb, SampleType::F32, Buf(2 * 2 * 3 * 4));
  const std::array<float, 8> rec709 = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
  for (const bool with : {true, false}) {
    EncodeOptions o;
    if (with) o.exr_chromaticities = rec709;
    auto file = image_encode_by_format(image, ImageFormat::OpenExr, o);
    ASSERT_TRUE(file) << file.error().message();
    const std::string path = testing::TempDir() + "/exr_chroma_test_" + std::to_string(getpid()) + ".exr";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file->data(), 1, file->size(), f);
    std::fclose(f);
    exr_context_t ctx = nullptr;
    ASSERT_EQ(exr_start_read(&ctx, path.c_str(), nullptr), EXR_ERR_SUCCESS);
    exr_attr_chromaticities_t c{};
    const exr_result_t r = exr_attr_get_chromaticities(ctx, 0, "chromaticities", &c);
    exr_finish(&ctx);
    std::remove(path.c_str());
    if (!with) {
      EXPECT_NE(r, EXR_ERR_SUCCESS);
      continue;
    }
    ASSERT_EQ(r, EXR_ERR_SUCCESS);
    const std::array<float, 8> got = {c.red_x, c.red_y, c.green_x, c.green_y, c.blue_x, c.blue_y, c.white_x, c.white_y};
    EXPECT_EQ(got, rec709);
  }
#endif
}

TEST(PictureExrWrite, Refusals) {
  auto cmyk = *image_from_raw_buffer(1, 1, ColorModel::Cmyk, SampleType::F32, Buf(16));
  EXPECT_EQ(exr_encode(cmyk, SampleType::F32, ColorModel::Cmyk, EncodeOptions{}).error().message(),
            "OpenExr: encode failed: unsupported layout Cmyk");
  auto u8 = *image_from_raw_buffer(1, 1, ColorModel::Rgb, SampleType::U8, Buf(3));
  EXPECT_EQ(exr_encode(u8, SampleType::U8, ColorModel::Rgb, EncodeOptions{}).error().message(),
            "OpenExr: encode failed: unsupported sample U8");
}

#include "loom/image_codecs/exr_read.hpp"

TEST(PictureExrRead, ChannelArrangements) {
  struct Case {
    std::vector<std::string> names;
    std::optional<ColorModel> model;
    std::vector<std::size_t> indices;
  } cases[] = {
      {{"A", "B", "G", "R"}, ColorModel::Rgba, {3, 2, 1, 0}},
      {{"diffuse.B", "diffuse.G", "diffuse.R", "Y"}, ColorModel::Rgb, {2, 1, 0}},
      {{"B", "G", "R", "left.A", "left.B", "left.G", "left.R"}, ColorModel::Rgba, {6, 5, 4, 3}},
      {{"a.Y", "b.R", "b.G", "b.B"}, ColorModel::Rgb, {1, 2, 3}},
      {{"a.Y", "a.A", "b.Y"}, ColorModel::GrayA, {0, 1}},
      {{"a.Y", "b.Y"}, ColorModel::Gray, {0}},
      {{"depth"}, ColorModel::Gray, {0}},
      {{"depth", "id"}, std::nullopt, {}},
      {{".R", "R.", "Y.", "red"}, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    auto a = exr_choose_channels(c.names);
    ASSERT_EQ(a.has_value(), c.model.has_value()) << c.names[0];
    if (a) {
      EXPECT_EQ(a->model, *c.model) << c.names[0];
      EXPECT_EQ(a->indices, c.indices) << c.names[0];
    }
  }
  EXPECT_EQ(exr_choose_part({{"Y"}, {"R", "G", "B"}}), 1u);
  EXPECT_EQ(exr_choose_part({{"R", "G", "B"}, {"R", "G", "B"}}), 0u);
}

TEST(PictureExrRead, DecodesWhatTheWriterWrote) {
  if (!exr_available()) GTEST_SKIP() << "OpenEXRCore is not installed";
  const DecodeLimits roomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};
  for (ColorModel m : {ColorModel::Gray, ColorModel::GrayA, ColorModel::Rgb, ColorModel::Rgba})
    for (SampleType t : {SampleType::F16, SampleType::F32}) {
      SCOPED_TRACE(testing::Message() << color_model_name(m) << " " << sample_type_name(t));
      const uint32_t w = 23, h = 40;
      Buf px(uint64_t(w) * h * channel_count(m) * sample_bytes(t));
      for (std::size_t i = 0; i < px.size(); i += sample_bytes(t)) {
        if (t == SampleType::F32) {
          const float v = float(i % 101) / 7.0f;
          std::memcpy(&px[i], &v, 4);
        } else {
          const uint16_t half = uint16_t(0x3400 + (i / 2) % 999);
          std::memcpy(&px[i], &half, 2);
        }
      }
      auto image = *image_from_raw_buffer(w, h, m, t, px);
      auto file = *image_encode_by_format(image, ImageFormat::OpenExr, EncodeOptions{});
      auto back = image_decode_by_format(ImageFormat::OpenExr, file, roomy);
      ASSERT_TRUE(back) << back.error().message();
      EXPECT_EQ(back->color_model, m);
      EXPECT_EQ(back->sample_type, t);
      EXPECT_EQ(back->pixels, px);
      auto size = exr_probe_dimensions(file, roomy);
      ASSERT_TRUE(size) << size.error().message();
      EXPECT_EQ(*size, (std::pair<uint32_t, uint32_t>{w, h}));
    }
  // Budgets before any pixel.
  auto big = *image_from_raw_buffer(500, 501, ColorModel::Gray, SampleType::F16, Buf(500 * 501 * 2));
  auto file = *image_encode_by_format(big, ImageFormat::OpenExr, EncodeOptions{});
  DecodeLimits tight = roomy;
  tight.max_alloc = 4'000'000;
  EXPECT_EQ(exr_decode(file, tight).error().message(), "limit exceeded: 4008000 bytes exceed max_alloc 4000000");
  tight.max_alloc = 1'000'000;
  EXPECT_EQ(exr_decode(file, tight).error().message(), "limit exceeded: 1002000 bytes exceed max_alloc 1000000");
  // A file cut inside its header.
  EXPECT_EQ(exr_decode(Buf(file.begin(), file.begin() + 40), roomy).error().kind, CodecError::Kind::Malformed);
}

TEST(PictureExrRead, PreviewPrescan) {
  // Magic, version 2, one "preview" attribute of 64 x 64 declaring `size` bytes.
  auto file = [](int32_t size) {
    Buf b = {0x76, 0x2F, 0x31, 0x01, 2, 0, 0, 0};
    for (char ch : std::string("preview")) b.push_back(uint8_t(ch));
    b.push_back(0);
    for (char ch : std::string("preview")) b.push_back(uint8_t(ch));
    b.push_back(0);
    for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(uint32_t(size) >> s));
    Buf value(std::size_t(size), 0);
    value[0] = 64, value[4] = 64;
    b.insert(b.end(), value.begin(), value.end());
    b.push_back(0);
    return b;
  };
  EXPECT_EQ(exr_check_previews(file(16391)).error().message(),
            "OpenExr: malformed data: a preview attribute declares more pixels than it holds");
  EXPECT_TRUE(exr_check_previews(file(16392)));
}
