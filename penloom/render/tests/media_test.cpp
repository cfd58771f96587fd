#include "penloom/render/media.hpp"
#include "penloom/render/metafile_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "loom/image_codecs/png.hpp"
#include "penloom/render/page.hpp"
#include "render_fixture.hpp"

namespace pr = penloom::render;
namespace prt = penloom::render::testing;
namespace lg = loom::geometry;
namespace ic = loom::image_codecs;

namespace {

std::vector<uint8_t> png_of(uint32_t w, uint32_t h, std::vector<uint8_t> rgba) {
  ic::ImageBuffer image;
  image.width = w;
  image.height = h;
  image.color_model = ic::ColorModel::Rgba;
  image.pixels = std::move(rgba);
  ic::EncodeOptions o;
  o.embed_icc = false;
  o.write_metadata = false;
  return *ic::png_encode(image, ic::SampleType::U8, ic::ColorModel::Rgba, o, 1);
}

pr::MediaStore store(std::initializer_list<std::pair<std::string, std::vector<uint8_t>>> entries) {
  pr::MediaStore m;
  for (const auto& [name, bytes] : entries) m.emplace(name, penloom::doc::MediaBytes::make(bytes));
  return m;
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A PNG header claiming sides of 40,000 pixels (1.6 * 10^9 pixels), with one empty IDAT.
std::vector<uint8_t> huge_png_header() {
  auto png = png_of(1, 1, {0, 0, 0, 255});
  // IHDR data starts at byte 16: width then height, big-endian; the CRC no longer matches.
  for (int off : {16, 20}) {
    png[off] = 0, png[off + 1] = 0, png[off + 2] = 0x9C, png[off + 3] = 0x40;
  }
  return png;
}

// How far a pixel is from white paper: the largest channel's distance.
int off_paper(const prt::Picture& p, uint32_t x, uint32_t y) {
  const uint8_t* c = p.at(x, y);
  return 255 - std::min({c[0], c[1], c[2]});
}

}  // namespace

TEST(RenderPictures, RasterPicturesFillTheirBoxWithCropAndOpacity) {
  pr::media_caches_clear();
  // Left half red, right half blue, 4 x 2 pixels.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      bool red = x < 2;
      rgba.insert(rgba.end(), {uint8_t(red ? 255 : 0), 0, uint8_t(red ? 0 : 255), 255});
    }
  auto media = store({{"pic.png", png_of(4, 2, rgba)}});
  pr::Image img;
  img.media = "pic.png";
  img.x = 10, img.y = 10, img.w = 40, img.h = 20;
  auto pic = prt::paint({img}, 60, 40, 1, media);
  EXPECT_EQ(pic.at(15, 20)[0], 255);
  EXPECT_EQ(pic.at(15, 20)[2], 0);
  EXPECT_EQ(pic.at(45, 20)[2], 255);
  EXPECT_EQ(pic.at(5, 20)[1], 255);  // paper outside the box
  // Cropping the left half away shows only blue.
  img.crop_left = 0.5f;
  auto cropped = prt::paint({img}, 60, 40, 1, media);
  EXPECT_EQ(cropped.at(35, 20)[2], 255);
  EXPECT_EQ(cropped.at(35, 20)[0], 0);
  EXPECT_LT(cropped.at(12, 20)[0], pic.at(12, 20)[0]);
  // Half opacity over white paper.
  img.crop_left = 0;
  img.opacity = 0.5f;
  auto faded = prt::paint({img}, 60, 40, 1, media);
  EXPECT_NEAR(faded.at(15, 20)[0], 255, 1);
  EXPECT_NEAR(faded.at(15, 20)[1], 128, 2);
  // Brightness lifts every channel.
  img.opacity = 1;
  img.brightness = 50'000;
  auto bright = prt::paint({img}, 60, 40, 1, media);
  EXPECT_GT(bright.at(45, 20)[0], 100);
}

TEST(RenderPictures, UnshowablePicturesBecomeGreyBoxes) {
  pr::media_caches_clear();
  auto media = store({{"huge.png", huge_png_header()}, {"junk.png", {1, 2, 3, 4, 5}}});
  struct Case {
    std::string name;
    float w, h;
    bool text;
  };
  Case cases[] = {{"missing.png", 200, 150, false}, {"junk.png", 200, 150, false}, {"huge.png", 200, 150, true},
                  {"huge.png", 20, 20, false}};
  for (const auto& c : cases) {
    pr::Image img;
    img.media = c.name;
    img.x = 0, img.y = 0, img.w = c.w, img.h = c.h;
    auto pic = prt::paint({img}, 200, 150, 1, media);
    EXPECT_EQ(pic.at(1, 1)[0], 208) << c.name;
    EXPECT_EQ(pic.at(uint32_t(c.w) - 1, uint32_t(c.h) - 1)[0], 208) << c.name;
    // The explanation is set in grey 80 across the box's middle.
    int darkest = 255;
    for (uint32_t y = 0; y < uint32_t(c.h); ++y)
      for (uint32_t x = 0; x < uint32_t(c.w); ++x) darkest = std::min<int>(darkest, pic.at(x, y)[0]);
    EXPECT_EQ(darkest < 150, c.text) << c.name << " " << c.w;
  }
  auto lookup = pr::media_picture_pixmap(media, "huge.png", 0, 0);
  ASSERT_TRUE(std::holds_alternative<pr::PictureTooLarge>(lookup));
  EXPECT_EQ(std::get<pr::PictureTooLarge>(lookup).width, 40'000u);
}

TEST(RenderPictures, CacheFollowsTheMediaEntryNotItsName) {
  pr::media_caches_clear();
  auto red = png_of(1, 1, {255, 0, 0, 255});
  auto blue = png_of(1, 1, {0, 0, 255, 255});
  auto a = store({{"p.png", red}});
  auto first = pr::media_picture_pixmap(a, "p.png", 0, 0);
  ASSERT_TRUE(std::holds_alternative<loom::Arc<pr::Pixmap>>(first));
  auto again = pr::media_picture_pixmap(a, "p.png", 0, 0);
  EXPECT_TRUE(ptr_eq(std::get<loom::Arc<pr::Pixmap>>(first), std::get<loom::Arc<pr::Pixmap>>(again)));
  // Another document's entry under the same name is decoded afresh.
  auto b = store({{"p.png", blue}});
  auto other = pr::media_picture_pixmap(b, "p.png", 0, 0);
  EXPECT_EQ(std::get<loom::Arc<pr::Pixmap>>(other)->pixels[2], 255);
  EXPECT_TRUE(std::holds_alternative<pr::PictureNotFound>(pr::media_picture_pixmap(a, "q.png", 0, 0)));
}

TEST(RenderPictures, ReductionKeepsThePictureWithinThePixelCount) {
  pr::Pixmap p{300, 200, std::vector<uint8_t>(300 * 200 * 4, 200)};
  EXPECT_FALSE(pr::media_reduce_pixmap(p, 0));
  EXPECT_FALSE(pr::media_reduce_pixmap(p, 60'000));
  auto r = pr::media_reduce_pixmap(p, 15'000);
  ASSERT_TRUE(r);
  EXPECT_LE(uint64_t(r->width) * r->height, 15'000u);
  EXPECT_NEAR(double(r->width) / r->height, 1.5, 0.02);
  EXPECT_EQ(r->pixels[0], 200);
}

TEST(RenderMetafiles, RecognitionByHeaderValues) {
  auto emf = read_file(std::string(LOOM_TEST_DATA) + "/docx4j-image2.emf");
  auto wmf = read_file(std::string(LOOM_TEST_DATA) + "/docx4j-image2.wmf");
  ASSERT_FALSE(emf.empty());
  ASSERT_FALSE(wmf.empty());
  EXPECT_EQ(pr::metafile_kind(emf), pr::MetafileKind::Emf);
  EXPECT_EQ(pr::metafile_kind(wmf), pr::MetafileKind::Wmf);
  std::vector<uint8_t> plain_wmf{1, 0, 9, 0, 0, 3, 0, 0};
  EXPECT_EQ(pr::metafile_kind(plain_wmf), pr::MetafileKind::Wmf);
  EXPECT_FALSE(pr::metafile_kind(std::vector<uint8_t>{1, 0, 9}));
  EXPECT_FALSE(pr::metafile_kind(png_of(1, 1, {0, 0, 0, 255})));
  auto probe = pr::media_metafile_probe(emf);
  ASSERT_TRUE(probe);
  EXPECT_STREQ(probe->format, "emf");
  EXPECT_GT(probe->width, 0);
}

// Metafiles are drawn as vectors: an edge lands at the same page position at any scale, so at
// twice the scale it lies within a pixel of twice its place, and stays sharp (few grey pixels).
TEST(RenderMetafiles, CorpusPicturesStaySharpAtTwoScales) {
  for (const char* file : {"docx4j-image2.emf", "docx4j-image2.wmf"}) {
    pr::media_caches_clear();
    auto bytes = read_file(std::string(LOOM_TEST_DATA) + "/" + file);
    auto media = store({{"m", bytes}});
    auto probe = pr::media_metafile_probe(bytes);
    ASSERT_TRUE(probe) << file;
    float w = 200, h = 200 * probe->height / probe->width;
    pr::Image img;
    img.media = "m";
    img.x = 0, img.y = 0, img.w = w, img.h = h;
    auto small = prt::paint({img}, uint32_t(w), uint32_t(h), 1, media);
    auto large = prt::paint({img}, uint32_t(2 * w), uint32_t(2 * h), 2, media);
    ASSERT_GT(small.width, 0u);
    // Edges: where a row of the small image changes from paper to ink, the large image changes
    // within one of its pixels of the doubled position.
    int edges = 0, matched = 0;
    for (uint32_t y = 2; y + 2 < small.height; y += 7)
      for (uint32_t x = 1; x + 1 < small.width; ++x) {
        bool a = off_paper(small, x - 1, y) < 20, b = off_paper(small, x + 1, y) > 150;
        if (!a || !b) continue;
        ++edges;
        uint32_t ly = 2 * y + 1;
        // In the large image, the change lies between 2x - 2 and 2x + 3.
        int before = off_paper(large, 2 * x - 2, ly), after = off_paper(large, 2 * x + 3, ly);
        matched += before < 80 && after > 100;
      }
    EXPECT_GT(edges, 5) << file;
    EXPECT_GE(matched * 10, edges * 9) << file << ": " << matched << " of " << edges;
  }
}

TEST(RenderMetafiles, TextPlacementTable) {
  loom::metafile::TextRun run;
  run.text = "ab";
  run.font_height = -12;
  std::vector<pr::ShapedGlyph> glyphs{{0, 1, 1024, 0, 0}, {1, 2, 1024, 0, 0}};
  auto l = pr::metafile_text_layout(run, 2048, 1900, 500, glyphs);
  ASSERT_TRUE(l);
  EXPECT_DOUBLE_EQ(l->em_size, 12);
  EXPECT_DOUBLE_EQ(l->positions[1].first, 6);
  EXPECT_DOUBLE_EQ(l->baseline, 1900 * 12.0 / 2048);  // top alignment
  run.font_height = 0;
  l = pr::metafile_text_layout(run, 2048, 1900, 500, glyphs);
  EXPECT_DOUBLE_EQ(l->em_size, 2048 * 16.0 / 2400);
  // Per-character advances place each character; centre alignment shifts by half the total.
  run.font_height = -10;
  run.advances = {7, 5};
  run.h_align = 1;
  run.v_align = 1;
  l = pr::metafile_text_layout(run, 0, 800, 200, glyphs);  // 0 units per em count as 1000
  EXPECT_DOUBLE_EQ(l->positions[0].first, -6);
  EXPECT_DOUBLE_EQ(l->positions[1].first, 1);
  EXPECT_DOUBLE_EQ(l->baseline, 0);
  run.font_height = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(pr::metafile_text_layout(run, 1000, 800, 200, glyphs));
}
