#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include <loom/harfbuzz/harfbuzz.hpp>

#include <loom/base/panic.hpp>

#include <loom/testsupport/pdf_tools.hpp>
#include <penloom/doc/document.hpp>
#include <penloom/fonts/font_face.hpp>
#include <penloom/pdf/export.hpp>
#include <penloom/pdf/export_document.hpp>

using namespace penloom::pdf;
namespace render = penloom::render;
using loom::testsupport::have_program;
using loom::testsupport::pdf_text;
using loom::testsupport::run_on_pdf;

namespace {

render::Glyphs run(const penloom::fonts::FaceRef& face, const std::string& text, float x, float y, float size = 12) {
  render::Glyphs g;
  g.face = face;
  g.size = size;
  g.text = text;
  float pen = x;
  for (uint32_t i = 0; i < text.size(); ++i) {
    uint32_t gid = face->glyph_index(static_cast<unsigned char>(text[i]));
    g.glyphs.push_back({gid, pen, y});
    g.clusters.emplace_back(i, i + 1);
    pen += static_cast<float>(face->glyph_advance(gid) * size / face->units_per_em());
  }
  return g;
}

// Pages of a fake layout: a header, a heading and a body line on each page, links on the first.
class FakePages : public PdfPageSource {
 public:
  explicit FakePages(size_t n, penloom::fonts::FaceRef face = penloom::fonts::compiled_in_fallback_face())
      : n_(n), face_(std::move(face)) {}
  size_t page_count() const override { return n_; }
  PageBox page_box(size_t) const override { return PageBox{612, 792, 0}; }
  render::PageLayers page_layers(size_t page) const override {
    render::PageLayers l;
    l.header_footer.items.push_back(run(face_, "Running header", 72, 40, 9));
    l.body.items.push_back(run(face_, "Heading " + std::to_string(page + 1), 72, 100, 18));
    l.body.items.push_back(run(face_, "Body words of page " + std::to_string(page + 1), 72, 140));
    l.body.items.push_back(render::FillRect{72, 150, 200, 1, 1, {0, 0, 0}, 0});
    return l;
  }
  std::vector<PageLink> page_links(size_t page) const override {
    if (page != 0) return {};
    return {PageLink{72, 130, 100, 14, "  https://example.org/x  ", "", std::nullopt},
            PageLink{72, 150, 100, 14, "file:///etc/passwd", "", std::nullopt},
            PageLink{72, 170, 100, 14, "", "last", std::string("to the end")},
            PageLink{72, 190, 100, 14, "", "missing", std::nullopt}};
  }
  std::optional<std::pair<uint64_t, float>> bookmark_position(const std::string& name) const override {
    if (name == "last") return std::pair{n_ - 1, 100.f};
    return std::nullopt;
  }
  std::vector<OutlineHeading> headings() const override {
    std::vector<OutlineHeading> h;
    for (size_t i = 0; i < n_; ++i) h.push_back({"Heading " + std::to_string(i + 1), i == 0 ? 1u : 2u, i, 100});
    return h;
  }

 private:
  size_t n_;
  penloom::fonts::FaceRef face_;
};

std::string info_field(const std::string& report, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(report, m, std::regex("(^|\\n)" + key + ": +([^\\n]*)"))) return "<absent>";
  return m[2];
}

size_t count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

struct EpochScope {
  std::optional<std::string> old;
  explicit EpochScope(const char* value) {
    if (const char* v = std::getenv("SOURCE_DATE_EPOCH")) old = v;
    setenv("SOURCE_DATE_EPOCH", value, 1);
  }
  ~EpochScope() {
    if (old) setenv("SOURCE_DATE_EPOCH", old->c_str(), 1);
    else unsetenv("SOURCE_DATE_EPOCH");
  }
};

bool tools() { return have_program("qpdf") && have_program("pdfinfo") && have_program("pdftotext"); }

}  // namespace

TEST(PdfExportDriver, TaggedFileWithLinksOutlineAndArtifacts) {
  if (!tools()) GTEST_SKIP() << "PDF tools missing";
  penloom::doc::Document d;
  d.core.title = "Report";
  d.core.creator = "Ada";
  PdfExportOptions o;
  o.compress = false;
  auto bytes = pdf_export_core(d, FakePages(3), o);
  ASSERT_TRUE(bytes) << bytes.error().message();
  EXPECT_EQ(run_on_pdf("qpdf --check", *bytes).status, 0);
  auto info = run_on_pdf("pdfinfo", *bytes).output;
  EXPECT_EQ(info_field(info, "Pages"), "3");
  EXPECT_EQ(info_field(info, "Tagged"), "yes");
  EXPECT_EQ(info_field(info, "Title"), "Report");
  EXPECT_EQ(info_field(info, "Author"), "Ada");
  std::string text = pdf_text(*bytes);
  EXPECT_NE(text.find("Body words of page 3"), std::string::npos) << text;
  std::string s(bytes->begin(), bytes->end());
  // The web link and the bookmark link; the file link and the unknown bookmark give none.
  EXPECT_EQ(count(s, "/Subtype /Link"), 2u);
  EXPECT_NE(s.find("/URI (https://example.org/x)"), std::string::npos);
  EXPECT_EQ(s.find("passwd"), std::string::npos);
  EXPECT_EQ(count(s, "/S /Link"), 2u);
  EXPECT_EQ(count(s, "/S /P "), 6u);  // heading and body line of three pages
  EXPECT_EQ(count(s, "/Artifact BMC"), 6u);  // the header and the rule of three pages
  EXPECT_NE(s.find("/Title (Heading 2) /Parent"), std::string::npos);  // nested under Heading 1
  EXPECT_NE(s.find("/Count 3"), std::string::npos);
}

TEST(PdfExportDriver, SheetsCopiesAndTheirLimits) {
  if (!tools()) GTEST_SKIP() << "PDF tools missing";
  penloom::doc::Document d;
  struct Case {
    const char* name;
    PdfExportOptions options;
    size_t pages;
    std::string page_count, page_size;
  };
  auto opts = [](auto f) {
    PdfExportOptions o;
    f(o);
    return o;
  };
  std::vector<Case> cases = {
      {"2-up", opts([](auto& o) { o.sheetKind = 1, o.sheetCount = 2; }), 3, "2", "792 x 612 pts (letter)"},
      {"4-up", opts([](auto& o) { o.sheetKind = 1, o.sheetCount = 4; }), 5, "2", "612 x 792 pts (letter)"},
      {"collated copies", opts([](auto& o) { o.copies = 3; }), 2, "6", "612 x 792 pts (letter)"},
      {"uncollated copies", opts([](auto& o) { o.copies = 2, o.collate = false; }), 2, "4", "612 x 792 pts (letter)"},
      {"booklet", opts([](auto& o) { o.sheetKind = 2; }), 5, "4", "792 x 612 pts (letter)"},
      {"paper", opts([](auto& o) { o.sheetSize = std::pair{595.f, 842.f}; }), 1, "1", "595 x 842 pts (A4)"},
      {"repeated page", opts([](auto& o) { o.pages = std::vector<uint64_t>{2, 2}; }), 3, "2", "612 x 792 pts (letter)"},
  };
  for (auto& c : cases) {
    auto bytes = pdf_export_core(d, FakePages(c.pages), c.options);
    ASSERT_TRUE(bytes) << c.name << ": " << bytes.error().message();
    EXPECT_EQ(run_on_pdf("qpdf --check", *bytes).status, 0) << c.name;
    auto info = run_on_pdf("pdfinfo", *bytes).output;
    EXPECT_EQ(info_field(info, "Pages"), c.page_count) << c.name;
    EXPECT_EQ(info_field(info, "Page size"), c.page_size) << c.name;
    if (c.options.copies > 1) {
      EXPECT_EQ(info_field(info, "Tagged"), "no") << c.name;
    }
  }
  // The pages of uncollated copies come side by side.
  auto uncollated = pdf_export_core(d, FakePages(2), opts([](auto& o) { o.copies = 2, o.collate = false; }));
  std::string t = pdf_text(*uncollated);
  auto p1 = t.find("page 1"), p1b = t.find("page 1", p1 + 1), p2 = t.find("page 2");
  EXPECT_LT(p1b, p2);

  struct Fail {
    const char* name;
    PdfExportOptions options;
    size_t pages;
    std::string message;
  };
  std::vector<Fail> fails = {
      {"no pages", {}, 0, "the document has no pages to export"},
      {"empty list", opts([](auto& o) { o.pages = std::vector<uint64_t>{}; }), 3, "the document has no pages to export"},
      {"missing page", opts([](auto& o) { o.pages = std::vector<uint64_t>{0, 7}; }), 5, "page 8 does not exist"},
      {"first offender", opts([](auto& o) { o.pages = std::vector<uint64_t>{7, 9}; }), 5, "page 8 does not exist"},
      {"too many sides", opts([](auto& o) { o.copies = 999; }), 6, "PDF writing failed: the print job exceeds 5000 sheet sides"},
      {"bad grid", opts([](auto& o) { o.sheetKind = 1, o.sheetCount = 3; }), 3,
       "PDF writing failed: pages per sheet must be 1, 2, 4, 6, 9 or 16"},
  };
  for (auto& f : fails) {
    auto r = pdf_export_core(d, FakePages(f.pages), f.options);
    ASSERT_FALSE(r) << f.name;
    EXPECT_EQ(r.error().message(), f.message) << f.name;
  }
}

TEST(PdfExportDriver, SameEpochGivesSameBytes) {
  EpochScope epoch("1700000000");
  penloom::doc::Document d;  // no created date: the epoch stands in
  auto a = pdf_export_core(d, FakePages(2), {});
  auto b = pdf_export_core(d, FakePages(2), {});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  std::string s(a->begin(), a->end());
  EXPECT_NE(s.find("/CreationDate (D:20231114221320Z)"), std::string::npos);
  EXPECT_NE(s.find("<xmp:CreateDate>2023-11-14T22:13:20Z</xmp:CreateDate>"), std::string::npos);
}

TEST(PdfExportDriver, AFaceThatCannotBeEmbeddedIsRetriedAsOutlines) {
  if (!tools()) GTEST_SKIP() << "PDF tools missing";
  std::string dir;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) dir = std::string(x) + "/penloom-fonts/";
  else if (const char* h = std::getenv("HOME")) dir = std::string(h) + "/.cache/penloom-fonts/";
  std::ifstream f(dir + "NotoSansCJKsc-Regular.otf", std::ios::binary);
  if (!f) GTEST_SKIP() << "CFF font missing";
  auto bytes = loom::Arc<std::vector<uint8_t>>::make(
      std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
  auto face = penloom::fonts::FontFace::from_data(penloom::fonts::FontData::shared(bytes), 0);
  ASSERT_TRUE(face);
  penloom::doc::Document d;
  auto pdf = pdf_export_core(d, FakePages(1, *face), {});
  ASSERT_TRUE(pdf) << pdf.error().message();
  EXPECT_EQ(run_on_pdf("qpdf --check", *pdf).status, 0);
  EXPECT_EQ(run_on_pdf("pdffonts", *pdf).output.find("CJK"), std::string::npos);
  EXPECT_NE(pdf_text(*pdf).find("Body words of page 1"), std::string::npos);
}

TEST(PdfExportDriver, FaultsInsideTheExportBecomeErrors) {
  class Broken : public FakePages {
   public:
    Broken() : FakePages(1) {}
    render::PageLayers page_layers(size_t) const override { loom::panic("layer table out of step"); }
  };
  penloom::doc::Document d;
  auto r = pdf_export_core(d, Broken(), {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF writing failed: PDF export failed internally: layer table out of step");
}

namespace {

// A small CFF-outline face cut from the CJK face with hb-subset (through the project's loader),
// made distinct by `salt` bytes after its tables, so that each copy is a face of its own.
std::optional<penloom::fonts::FaceRef> small_cff_face(const std::vector<uint8_t>& cjk, int salt) {
  const loom::harfbuzz::Api* h = loom::harfbuzz::api();
  const loom::harfbuzz::SubsetApi* u = loom::harfbuzz::subset_api();
  if (!h || !u) return std::nullopt;
  auto whole = penloom::fonts::FontFace::from_data(
      penloom::fonts::FontData::shared(loom::Arc<std::vector<uint8_t>>::make(cjk)), 0);
  if (!whole) return std::nullopt;
  hb_blob_t* blob = h->blob_create(reinterpret_cast<const char*>(cjk.data()), static_cast<unsigned>(cjk.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = h->face_create(blob, 0);
  hb_subset_input_t* in = u->input_create_or_fail();
  u->set_add(u->input_glyph_set(in), 0);
  for (char32_t c : std::u32string_view(U"Body wrsfpagei1230HnRuhxEtl"))
    u->set_add(u->input_glyph_set(in), (*whole)->glyph_index(c));
  hb_subset_plan_t* plan = u->plan_create_or_fail(face, in);
  hb_face_t* out = plan ? u->plan_execute_or_fail(plan) : nullptr;
  std::vector<uint8_t> bytes;
  if (out) {
    hb_blob_t* b = u->face_reference_blob(out);
    unsigned len = 0;
    const char* data = u->blob_get_data(b, &len);
    bytes.assign(data, data + len);
    h->blob_destroy(b);
    h->face_destroy(out);
  }
  if (plan) u->plan_destroy(plan);
  u->input_destroy(in);
  h->face_destroy(face);
  h->blob_destroy(blob);
  if (bytes.empty()) return std::nullopt;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(salt >> (8 * i)));
  return penloom::fonts::FontFace::from_data(
      penloom::fonts::FontData::shared(loom::Arc<std::vector<uint8_t>>::make(std::move(bytes))), 0);
}

// One body line per face.
class ManyFaces : public FakePages {
 public:
  explicit ManyFaces(std::vector<penloom::fonts::FaceRef> faces) : FakePages(1), faces_(std::move(faces)) {}
  render::PageLayers page_layers(size_t) const override {
    render::PageLayers l;
    for (size_t i = 0; i < faces_.size(); ++i) l.body.items.push_back(run(faces_[i], "Body " + std::to_string(i), 72, 40.f + i * 20));
    return l;
  }

 private:
  std::vector<penloom::fonts::FaceRef> faces_;
};

}  // namespace

TEST(PdfExportDriver, TheThirtyThirdFailingFaceIsNamed) {
  std::string dir;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) dir = std::string(x) + "/penloom-fonts/";
  else if (const char* h = std::getenv("HOME")) dir = std::string(h) + "/.cache/penloom-fonts/";
  std::ifstream f(dir + "NotoSansCJKsc-Regular.otf", std::ios::binary);
  if (!f) GTEST_SKIP() << "CFF font missing";
  std::vector<uint8_t> cjk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<penloom::fonts::FaceRef> faces;
  for (int i = 0; i < 33; ++i) {
    auto face = small_cff_face(cjk, i);
    ASSERT_TRUE(face);
    faces.push_back(*face);
  }
  penloom::doc::Document d;
  // 32 faces are retried as outlines and the file is written.
  auto ok = pdf_export_core(d, ManyFaces(std::vector(faces.begin(), faces.begin() + 32)), {});
  ASSERT_TRUE(ok) << ok.error().message();
  // The 33rd ends the export with its name.
  auto r = pdf_export_core(d, ManyFaces(faces), {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF writing failed: font " + faces[0]->family() + " " + faces[0]->style() +
                                     " could not be embedded (CFF outlines cannot be embedded as a CID subset)");
}

TEST(PdfExportDocument, LaidOutPagesGiveLinksHeadingsAndTags) {
  if (!tools()) GTEST_SKIP() << "PDF tools missing";
  penloom::doc::Document d;
  d.body = penloom::doc::Blocks{};
  penloom::doc::CharProps linked;
  linked.link = "https://example.org/";
  d.body.push_back(penloom::doc::share(penloom::doc::Paragraph::from_text("Visit the example site", linked)));
  d.body.push_back(penloom::doc::share(penloom::doc::Paragraph::from_text("Plain closing words", {})));
  d.core.created = "2020-01-02T03:04:05Z";
  auto bytes = pdf_export_document(d, {});
  ASSERT_TRUE(bytes) << bytes.error().message();
  EXPECT_EQ(run_on_pdf("qpdf --check", *bytes).status, 0);
  std::string s(bytes->begin(), bytes->end());
  EXPECT_EQ(count(s, "/Subtype /Link"), 1u);
  EXPECT_NE(s.find("/URI (https://example.org/)"), std::string::npos);
  EXPECT_EQ(count(s, "/S /P "), 2u);  // one element per paragraph
  EXPECT_NE(s.find("/CreationDate (D:20200102030405Z)"), std::string::npos);
  std::string text = pdf_text(*bytes);
  EXPECT_NE(text.find("Visit the example site"), std::string::npos) << text;
}

TEST(PdfExportDriver, PicturesAndFiguresInParagraphsBecomeFigures) {
  class WithPictures : public FakePages {
   public:
    WithPictures() : FakePages(1) {}
    std::optional<std::vector<TaggedContent>> tagged_body(size_t) const override {
      auto face = penloom::fonts::compiled_in_fallback_face();
      TaggedContent p;
      p.tag = "P";
      p.items.push_back(run(face, "Caption words", 72, 100));
      render::Image described;
      described.media = "none";
      described.x = 72, described.y = 120, described.w = 50, described.h = 50;
      described.alt_text = "A red square";
      p.items.push_back(described);
      render::Image plain = described;
      plain.alt_text = "  ";
      p.items.push_back(plain);
      render::Image decorative = described;
      decorative.decorative = 1;
      p.items.push_back(decorative);
      p.items.push_back(render::Figure{"", {}, 0});
      p.items.push_back(render::FillRect{72, 200, 100, 1, 1, {0, 0, 0}, 0});
      std::vector<TaggedContent> out;
      out.push_back(std::move(p));
      return out;
    }
  };
  penloom::doc::Document d;
  PdfExportOptions o;
  o.compress = false;
  auto bytes = pdf_export_core(d, WithPictures(), o);
  ASSERT_TRUE(bytes) << bytes.error().message();
  std::string s(bytes->begin(), bytes->end());
  EXPECT_EQ(count(s, "/S /Figure"), 3u);
  EXPECT_EQ(count(s, "/S /Div"), 3u);
  EXPECT_NE(s.find("/Alt (A red square)"), std::string::npos);
  EXPECT_NE(s.find("/Alt (picture)"), std::string::npos);
  EXPECT_NE(s.find("/Alt (chart)"), std::string::npos);
  EXPECT_EQ(count(s, "/S /P "), 1u);
  EXPECT_EQ(count(s, "/Span <</MCID"), 1u);  // the caption's text
  if (tools()) {
    EXPECT_EQ(run_on_pdf("qpdf --check", *bytes).status, 0);
  }
}
