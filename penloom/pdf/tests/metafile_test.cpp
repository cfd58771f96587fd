#include <gtest/gtest.h>

#include <loom/testsupport/pdf_tools.hpp>
#include <penloom/doc/document.hpp>
#include <penloom/pdf/metafile.hpp>
#include <penloom/pdf/painter.hpp>

using namespace penloom::pdf;
namespace mf = loom::metafile;
using loom::testsupport::have_program;
using loom::testsupport::run_on_pdf;

namespace {

mf::DrawingItem shared_fill(const loom::Arc<mf::PatternImage>& p) { return mf::ImageFillItem{{}, {}, p, 1}; }

loom::Arc<mf::PatternImage> pattern(uint32_t w, uint32_t h, std::vector<uint8_t> px) {
  mf::PatternImage p;
  p.width = w, p.height = h, p.pixels = std::move(px);
  return loom::Arc<mf::PatternImage>::make(std::move(p));
}

// A one-inch EMF of a red rectangle over a pattern-free background.
std::vector<uint8_t> red_square_emf() {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (uint32_t v : {1u, 88u, 0u, 0u, 99u, 99u, 0u, 0u, 2540u, 2540u, 0x464D4520u, 0x10000u, 0u, 8u, 3u, 0u, 0u, 0u, 0u,
                     1000u, 1000u, 265u, 265u})
    u32(v);
  b.resize(88);  // the header as its size says
  for (uint32_t v : {39u, 24u, 1u, 0u, 0x000000FFu, 0u}) u32(v);   // solid red brush in slot 1
  for (uint32_t v : {37u, 12u, 1u}) u32(v);                        // selected
  for (uint32_t v : {43u, 24u, 10u, 10u, 90u, 90u}) u32(v);        // a rectangle
  // Arial 12 units high in slot 2, selected, and "Hi" drawn at (20, 40).
  for (uint32_t v : {82u, 104u, 2u, static_cast<uint32_t>(-12), 0u, 0u, 0u, 400u, 0u, 0u}) u32(v);
  const char16_t arial[] = u"Arial";
  for (int i = 0; i < 32; ++i) {
    char16_t ch = i < 5 ? arial[i] : 0;
    b.push_back(static_cast<uint8_t>(ch)), b.push_back(static_cast<uint8_t>(ch >> 8));
  }
  for (uint32_t v : {37u, 12u, 2u}) u32(v);
  for (uint32_t v : {84u, 88u, 0u, 0u, 99u, 99u, 1u, 0u, 0u, 20u, 40u, 2u, 76u, 0u, 0u, 0u, 0u, 0u, 80u}) u32(v);
  b.push_back('H'), b.push_back(0), b.push_back('i'), b.push_back(0);
  for (uint32_t v : {8u, 4u}) u32(v);
  for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) u32(v);              // end
  uint32_t size = static_cast<uint32_t>(b.size());
  for (int i = 0; i < 4; ++i) b[48 + i] = static_cast<uint8_t>(size >> (8 * i));
  return b;
}

}  // namespace

TEST(PdfMetafileBitmaps, SharedBitmapsAreConvertedOnceAndAveraged) {
  auto p = pattern(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
  mf::MetafileDrawing d;
  d.items = {shared_fill(p), shared_fill(p), mf::PathItem{}};
  auto images = pdf_metafile_images(d);
  ASSERT_EQ(images.images.size(), 3u);
  ASSERT_TRUE(images.images[0] && images.images[1]);
  EXPECT_TRUE(ptr_eq(*images.images[0], *images.images[1]));
  EXPECT_EQ(images.colours[0], 127u | 0u << 8 | 127u << 16 | 255u << 24);
  EXPECT_FALSE(images.images[2]);
  EXPECT_EQ(images.colours[2], 0u);

  MetafileBitmapCache cache;
  auto short_one = pdf_metafile_item_image(cache, shared_fill(pattern(2, 1, {255, 0, 0, 255, 0, 0, 255})));
  EXPECT_FALSE(short_one.first);
  EXPECT_EQ(short_one.second >> 24, 255u);  // still averaged over the whole pixels
  auto clear = pdf_metafile_item_image(cache, shared_fill(pattern(1, 1, {9, 9, 9, 0})));
  EXPECT_TRUE(clear.first);
  EXPECT_EQ(clear.second, 0u);

  auto owned = [](uint32_t w, uint32_t h, size_t bytes) {
    mf::BitmapItem b;
    b.width = w, b.height = h, b.pixels.assign(bytes, 1);
    MetafileBitmapCache c;
    return pdf_metafile_item_image(c, b).first.has_value();
  };
  EXPECT_TRUE(owned(30000, 1, 120000));
  EXPECT_FALSE(owned(30001, 1, 120004));
  EXPECT_FALSE(owned(0, 1, 0));
}

TEST(PdfMetafilePictures, MetafilesBecomeVectorContent) {
  penloom::doc::Document d;
  d.media.emplace("media/image1.emf", loom::Arc<std::vector<uint8_t>>::make(red_square_emf()));
  d.media.emplace("media/broken.emf", loom::Arc<std::vector<uint8_t>>::make(std::vector<uint8_t>{1, 0, 0, 0, 88, 0}));
  std::set<const penloom::fonts::FontFace*> none;
  PdfExportContext ctx(d, none);
  loom::pdf::Document pdf(loom::pdf::Settings{false, false}, loom::pdf::Metadata{});
  auto& c = pdf.begin_page(300, 300);
  penloom::render::Image im;
  im.media = "media/image1.emf";
  im.x = 50, im.y = 50, im.w = 100, im.h = 100;
  pdf_paint_item(ctx, c, im);
  im.media = "media/broken.emf";  // not a picture at all: the grey box
  im.x = 160;
  pdf_paint_item(ctx, c, im);
  std::string ops = c.operations();
  EXPECT_NE(ops.find("1 0 0 rg"), std::string::npos) << ops;  // the red brush as a vector fill
  EXPECT_EQ(ops.find("/Im"), std::string::npos);               // no picture of it
  EXPECT_NE(ops.find("0.8157 0.8157 0.8157 rg"), std::string::npos);
  auto bytes = pdf.serialize();
  ASSERT_TRUE(bytes);
  if (have_program("qpdf")) {
    EXPECT_EQ(run_on_pdf("qpdf --check", *bytes).status, 0);
  }
  if (have_program("pdftotext")) {
    EXPECT_NE(loom::testsupport::pdf_text(*bytes).find("Hi"), std::string::npos);  // the record's text is real text
  }
}
