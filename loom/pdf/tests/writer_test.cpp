// The writer's files checked by PDF tools (qpdf, poppler) and by their bytes.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <fstream>
#include <iterator>

#include <loom/pdf/writer.hpp>
#include <loom/testsupport/pdf_tools.hpp>

using namespace loom::pdf;
using loom::testsupport::have_program;
using loom::testsupport::pdf_text;
using loom::testsupport::run_on_pdf;

namespace {

std::string font_dir() {
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/penloom-fonts/";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/penloom-fonts/";
  return "/var/cache/penloom-fonts/";
}

std::optional<loom::Arc<std::vector<uint8_t>>> font_file(const std::string& name) {
  std::ifstream f(font_dir() + name, std::ios::binary);
  if (!f) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return loom::Arc<std::vector<uint8_t>>::make(std::move(bytes));
}

// Glyphs for a text through the face's character map, one per character, laid out by advance.
struct GlyphRun {
  std::vector<PositionedGlyph> glyphs;
  std::vector<GlyphTextRange> ranges;
};

GlyphRun layout(const Font& font, const std::vector<uint8_t>& data, std::string_view text, float x, float y, float size) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Memory_Face(lib, data.data(), static_cast<FT_Long>(data.size()), 0, &face);
  GlyphRun run;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    uint32_t gid = FT_Get_Char_Index(face, cp);
    run.glyphs.push_back({gid, x, y});
    run.ranges.push_back({i, i + len});
    x += font.advance(gid) * size / font.units_per_em();
    i += len;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return run;
}

// The value of one "Key:   value" line of pdfinfo's report.
std::string info_field(const std::string& report, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(report, m, std::regex("(^|\n)" + key + ": +([^\n]*)"))) return "<absent>";
  return m[2];
}

bool tools() { return have_program("qpdf") && have_program("pdftotext") && have_program("pdffonts"); }

std::string as_text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

size_t count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

std::vector<uint8_t> make_jpeg(int w, int h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(w * 3, 200);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&c);
  free(out);
  return bytes;
}

// A small document with text on two pages, a link, an outline and tags.
std::vector<uint8_t> sample_document(const loom::Arc<Font>& font, const std::vector<uint8_t>& data,
                                     std::string title) {
  Metadata meta;
  meta.title = std::move(title);
  meta.authors = {"Ada Lovelace"};
  meta.producer = "penloom-cli";
  meta.creation_date = DateTime{2023, 11, 2, 10, 20, 30};
  meta.language = "en-GB";
  Document doc(Settings{true, true}, meta);
  std::vector<StructChild> top;
  for (int p = 0; p < 2; ++p) {
    Canvas& c = doc.begin_page(595, 842);
    uint32_t h = c.begin_tagged("H1");
    GlyphRun heading = layout(*font, data, p == 0 ? "Chapter one" : "Chapter two", 72, 100, 24);
    c.show_glyphs(font, 24, Rgb{0, 0, 0}, heading.glyphs, p == 0 ? "Chapter one" : "Chapter two", heading.ranges);
    c.end_marked();
    uint32_t para = c.begin_tagged("P");
    std::string body = "Café naïve résumé — body text.";
    GlyphRun b = layout(*font, data, body, 72, 140, 11);
    c.show_glyphs(font, 11, Rgb{20, 20, 20}, b.glyphs, body, b.ranges);
    c.end_marked();
    c.begin_artifact();
    std::string footer = std::to_string(p + 1);
    GlyphRun f = layout(*font, data, footer, 290, 800, 9);
    c.show_glyphs(font, 9, Rgb{0, 0, 0}, f.glyphs, footer, f.ranges);
    c.end_marked();
    uint32_t link = doc.add_link(LinkAnnotation{72, 130, 100, 14, std::string("https://example.org/a b"), "example"});
    auto he = std::make_unique<StructElement>();
    he->type = "H1";
    he->children.emplace_back(MarkedContentRef{static_cast<uint32_t>(p), h});
    top.emplace_back(std::move(he));
    auto pe = std::make_unique<StructElement>();
    pe->type = "P";
    pe->children.emplace_back(MarkedContentRef{static_cast<uint32_t>(p), para});
    auto le = std::make_unique<StructElement>();
    le->type = "Link";
    le->children.emplace_back(AnnotationRef{static_cast<uint32_t>(p), link});
    pe->children.emplace_back(std::move(le));
    top.emplace_back(std::move(pe));
  }
  doc.set_outline({OutlineItem{"Chapter one", 1, {0, 72, 100}}, OutlineItem{"Section", 2, {0, 72, 140}},
                   OutlineItem{"Chapter two", 1, {1, 72, 100}}});
  doc.set_structure(std::move(top));
  auto bytes = doc.serialize();
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message());
  return bytes ? *bytes : std::vector<uint8_t>{};
}

}  // namespace

TEST(PdfWriterText, EmbeddedSubsetGivesTextBackAndPassesChecks) {
  auto data = font_file("SourceSans3-Regular.ttf");
  if (!data || !tools()) GTEST_SKIP() << "fonts or PDF tools missing";
  auto font = Font::load(*data, 0, {});
  ASSERT_TRUE(font);
  auto pdf = sample_document(*font, **data, "Écrits — notes");
  ASSERT_FALSE(pdf.empty());

  auto check = run_on_pdf("qpdf --check", pdf);
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos) << check.output;

  auto fonts = run_on_pdf("pdffonts", pdf);
  EXPECT_NE(fonts.output.find("CID TrueType"), std::string::npos) << fonts.output;
  EXPECT_TRUE(std::regex_search(fonts.output, std::regex("Identity-H +yes +yes +yes"))) << fonts.output;
  EXPECT_NE(fonts.output.find("+SourceSans3-Regular"), std::string::npos) << fonts.output;

  std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Chapter one"), std::string::npos) << text;
  EXPECT_NE(text.find("Café naïve résumé — body text."), std::string::npos) << text;
  EXPECT_NE(text.find("Chapter two"), std::string::npos) << text;

  auto info = run_on_pdf("pdfinfo", pdf);
  EXPECT_EQ(info_field(info.output, "Pages"), "2");
  EXPECT_EQ(info_field(info.output, "Tagged"), "yes");
  EXPECT_EQ(info_field(info.output, "Title"), "Écrits — notes");
  EXPECT_EQ(info_field(info.output, "Author"), "Ada Lovelace");
  EXPECT_EQ(info_field(info.output, "CreationDate"), "Thu Nov  2 10:20:30 2023 UTC");
}

TEST(PdfWriterText, EqualInputGivesEqualBytes) {
  auto data = font_file("SourceSans3-Regular.ttf");
  if (!data) GTEST_SKIP() << "fonts missing";
  auto font = Font::load(*data, 0, {});
  ASSERT_TRUE(font);
  auto a = sample_document(*font, **data, "Same");
  auto b = sample_document(*font, **data, "Same");
  auto c = sample_document(*font, **data, "Other");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // The identifier follows the content too.
  auto id = [](const std::vector<uint8_t>& v) {
    std::string s = as_text(v);
    return s.substr(s.find("/ID ["), 40);
  };
  EXPECT_NE(id(a), id(c));
}

TEST(PdfWriterText, ClustersAndLigaturesKeepTheirTextThroughActualText) {
  auto data = font_file("SourceSans3-Regular.ttf");
  if (!data || !tools()) GTEST_SKIP() << "fonts or PDF tools missing";
  auto font = Font::load(*data, 0, {});
  ASSERT_TRUE(font);
  Document doc(Settings{}, Metadata{});
  Canvas& c = doc.begin_page(300, 200);
  // Glyph of "a" drawn first for "a"; a later run draws the same glyph for "b": the map keeps
  // "a", so that run needs an actual-text span to give "b" back.
  GlyphRun a = layout(**font, **data, "a", 10, 50, 12);
  c.show_glyphs(*font, 12, {}, a.glyphs, "a", a.ranges);
  std::vector<GlyphTextRange> r = {{0, 1}};
  c.show_glyphs(*font, 12, {}, std::vector<PositionedGlyph>{PositionedGlyph{a.glyphs[0].id, 10, 80}}, "b", r);
  // Two glyphs for one cluster "ffi": the first carries the cluster text.
  GlyphRun f = layout(**font, **data, "fi", 10, 110, 12);
  std::vector<GlyphTextRange> cluster = {{0, 3}, {0, 3}};
  c.show_glyphs(*font, 12, {}, f.glyphs, "ffi", cluster);
  auto pdf = doc.serialize();
  ASSERT_TRUE(pdf);
  std::string s = pdf_text(*pdf);
  EXPECT_NE(s.find("a\n"), std::string::npos) << s;
  EXPECT_NE(s.find("b"), std::string::npos) << s;
  EXPECT_NE(s.find("ffi"), std::string::npos) << s;
  EXPECT_EQ(run_on_pdf("qpdf --check", *pdf).status, 0);
}

TEST(PdfWriterFonts, FacesThatCannotBeEmbeddedAreNamedOrRefused) {
  // Not a font at all: no face.
  auto junk = loom::Arc<std::vector<uint8_t>>::make(std::vector<uint8_t>{'O', 'T', 'T', 'O', 0, 1, 2, 3});
  EXPECT_FALSE(Font::load(junk, 0, {}));
  EXPECT_FALSE(Font::load(loom::Arc<std::vector<uint8_t>>::make(), 0, {}));
  auto ttf = font_file("SourceSans3-Regular.ttf");
  if (!ttf) GTEST_SKIP() << "fonts missing";
  EXPECT_FALSE(Font::load(*ttf, 5, {}));  // no such face in the file
  // A truncated file: FreeType may still open it, but nothing crashes and a failure names the font.
  std::vector<uint8_t> cut((*ttf)->begin(), (*ttf)->begin() + (*ttf)->size() / 3);
  if (auto f = Font::load(loom::Arc<std::vector<uint8_t>>::make(cut), 0, {})) {
    Document doc(Settings{}, Metadata{});
    std::vector<PositionedGlyph> g = {{5, 10, 10}};
    doc.begin_page(100, 100).show_glyphs(*f, 10, {}, g, "", {});
    auto r = doc.serialize();
    if (!r) {
      EXPECT_EQ(r.error().kind, WriteError::Kind::FontEmbedding);
    }
  }
  auto otf = font_file("NotoSansCJKsc-Regular.otf");
  if (!otf) GTEST_SKIP() << "CFF font missing";
  auto cff = Font::load(*otf, 0, {});
  ASSERT_TRUE(cff);
  Document doc(Settings{}, Metadata{});
  std::vector<PositionedGlyph> g = {{100, 10, 10}};
  doc.begin_page(100, 100).show_glyphs(*cff, 10, {}, g, "x", std::vector<GlyphTextRange>{{0, 1}});
  auto r = doc.serialize();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, WriteError::Kind::FontEmbedding);
  ASSERT_TRUE(r.error().font);
  EXPECT_TRUE(ptr_eq(*r.error().font, *cff));
  EXPECT_NE(r.error().message().find("NotoSansCJKsc-Regular"), std::string::npos) << r.error().message();
}

TEST(PdfWriterImages, JpegPassesThroughAndPixelsGetAMaskOnlyWhenTranslucent) {
  auto jpeg_bytes = make_jpeg(16, 8);
  auto jpeg = Image::jpeg(jpeg_bytes);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ((*jpeg)->width(), 16u);
  EXPECT_EQ((*jpeg)->height(), 8u);
  std::vector<uint8_t> opaque(4 * 4 * 4, 255), translucent(4 * 4 * 4, 255);
  translucent[3] = 10;
  auto a = Image::rgba(4, 4, opaque), b = Image::rgba(4, 4, translucent);
  ASSERT_TRUE(a && b);

  Document doc(Settings{}, Metadata{});
  for (int p = 0; p < 3; ++p) {  // the same pictures on three pages are written once
    Canvas& c = doc.begin_page(200, 200);
    c.draw_image(*jpeg, 10, 10, 50, 25);
    c.draw_image(*a, 70, 10, 20, 20);
    c.draw_image(*Image::rgba(4, 4, translucent), 100, 10, 20, 20);  // equal content, new object
  }
  auto pdf = doc.serialize();
  ASSERT_TRUE(pdf);
  std::string s = as_text(*pdf);
  EXPECT_EQ(count(s, "/Subtype /Image"), 4u);  // JPEG, opaque RGB, translucent RGB and its mask
  EXPECT_EQ(count(s, "/SMask"), 1u);
  EXPECT_EQ(count(s, "/DCTDecode"), 1u);
  EXPECT_NE(s.find(as_text(jpeg_bytes)), std::string::npos);  // passed through unchanged
  if (have_program("qpdf")) {
    EXPECT_EQ(run_on_pdf("qpdf --check", *pdf).status, 0);
  }
}

TEST(PdfWriterImages, HostilePicturesGiveNoImage) {
  auto good = make_jpeg(8, 8);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"not a JPEG", {'P', 'N', 'G', 0, 0}},
      {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"segment longer than the file", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0, 0}},
      {"zero width", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 0, 3, 1, 0x11, 0}},
      {"12-bit samples", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 12, 0, 8, 0, 8, 3, 1, 0x11, 0}},
      {"two components", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 2, 1, 0x11, 0}},
      {"lossless coding", {0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 8, 0, 8, 0, 8, 3, 1, 0x11, 0}},
      {"scan before frame", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2}},
  };
  for (auto& c : cases) {
    EXPECT_FALSE(Image::jpeg(c.bytes)) << c.name;
  }
  EXPECT_FALSE(Image::rgba(0, 4, {}));
  EXPECT_FALSE(Image::rgba(2, 2, std::vector<uint8_t>(15)));
  EXPECT_FALSE(Image::rgba(65536, 1, std::vector<uint8_t>(65536 * 4)));
  EXPECT_TRUE(Image::rgba(2, 2, std::vector<uint8_t>(16)));
}

TEST(PdfWriterContent, DrawingOperationsMakeAValidFileWhateverTheValues) {
  Document doc(Settings{false, false}, Metadata{});
  Canvas& c = doc.begin_page(std::numeric_limits<double>::quiet_NaN(), 1e9);  // page sizes are made usable
  c.save();
  c.save();
  c.transform(1, 0, 0, 1, std::numeric_limits<double>::quiet_NaN(), 5);
  c.set_fill({255, 0, 0});
  c.set_opacity(0.5f, std::numeric_limits<float>::quiet_NaN());
  c.set_opacity(0.5f, 1.0f);  // the same state is shared
  double dash[] = {3, -1, 2};
  c.set_dash(dash, 0);
  double zeros[] = {0, 0};
  c.set_dash(zeros, 1);
  c.rect(10, 10, 100, 50);
  c.fill(FillRule::EvenOdd);
  c.move_to(0, 0);
  c.cubic_to(1, 2, 3, 4, 5, std::numeric_limits<double>::infinity());
  c.close_path();
  c.clip();
  Gradient g;
  g.stops = {GradientStop{0.7f, Rgb{0, 0, 255}, 1}, GradientStop{0.2f, Rgb{255, 0, 0}, 1},
             GradientStop{std::numeric_limits<float>::quiet_NaN(), Rgb{0, 255, 0}, 1}};
  c.fill_gradient(g);
  g.radial = true;
  g.radius = 20;
  c.fill_gradient(g);
  c.restore();
  c.restore();
  c.restore();  // one too many: ignored
  c.end_marked();  // nothing open: ignored
  c.begin_tagged("P");  // left open: closed at the end of the page
  auto pdf = doc.serialize();
  ASSERT_TRUE(pdf);
  std::string s = as_text(*pdf);
  EXPECT_NE(s.find("/MediaBox [0 0 612 14400]"), std::string::npos);
  EXPECT_EQ(count(s, "/Type /ExtGState"), 1u);
  EXPECT_EQ(s.find("nan"), std::string::npos);
  EXPECT_EQ(s.find("inf"), std::string::npos);
  if (have_program("qpdf")) {
    auto r = run_on_pdf("qpdf --check", *pdf);
    EXPECT_EQ(r.status, 0) << r.output;
  }
}

TEST(PdfWriterStrings, TextStringsAndDates) {
  struct Case {
    std::string in, out;
  };
  std::vector<Case> cases = {
      {"plain", "(plain)"},
      {"a(b)c\\", "(a\\(b\\)c\\\\)"},
      {"é", "<FEFF00E9>"},
      {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},
      {"\xFF", "<FEFFFFFD>"},
      {"\xE2\x82", "<FEFFFFFDFFFD>"},
  };
  for (auto& c : cases) EXPECT_EQ(text_string(c.in), c.out) << c.in;
  EXPECT_EQ(pdf_date(DateTime{2023, 11, 2, 10, 20, 30}), "D:20231102102030Z");
  EXPECT_EQ(xmp_date(DateTime{999, 1, 2, 3, 4, 5}), "0999-01-02T03:04:05Z");
}

TEST(PdfWriterFonts, DamagedFontsEndInAnErrorOrAValidFile) {
  auto ttf = font_file("SourceSans3-Regular.ttf");
  if (!ttf || !have_program("qpdf")) GTEST_SKIP() << "fonts or qpdf missing";
  const std::vector<uint8_t>& good = **ttf;
  // Cuts at table boundaries and inside tables, and bytes flipped across the table directory and
  // the glyph data: each either refuses the face, fails serialisation naming it, or gives a
  // file that passes the check.
  struct Damage {
    size_t keep;                 // bytes kept (0: all)
    std::vector<size_t> flips;   // offsets whose byte is inverted
  };
  std::vector<Damage> cases = {{12, {}}, {200, {}}, {good.size() / 2, {}}, {good.size() - 1, {}},
                               {0, {4, 5}},   {0, {12 + 16 * 2 + 8, 12 + 16 * 2 + 9}},  // table count, an offset
                               {0, {good.size() / 3, good.size() / 3 + 1, good.size() / 3 + 2}},
                               {0, {good.size() - 4}}};
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<uint8_t> bytes = good;
    if (cases[i].keep) bytes.resize(cases[i].keep);
    for (size_t f : cases[i].flips)
      if (f < bytes.size()) bytes[f] = static_cast<uint8_t>(~bytes[f]);
    auto font = Font::load(loom::Arc<std::vector<uint8_t>>::make(bytes), 0, {});
    if (!font) continue;
    Document doc(Settings{}, Metadata{});
    std::vector<PositionedGlyph> g;
    for (uint32_t k = 0; k < 40; ++k) g.push_back({k * 7 % std::max<uint32_t>(1, (*font)->glyph_count()), 10.f + k * 6, 50});
    doc.begin_page(400, 100).show_glyphs(*font, 10, {}, g, "", {});
    auto pdf = doc.serialize();
    if (!pdf) {
      EXPECT_EQ(pdf.error().kind, WriteError::Kind::FontEmbedding) << i;
      continue;
    }
    auto r = run_on_pdf("qpdf --check", *pdf);
    EXPECT_EQ(r.status, 0) << "case " << i << "\n" << r.output;
  }
}
