#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include <loom/base/panic.hpp>
#include <penloom/pdf/guard.hpp>

using namespace penloom::pdf;

TEST(PdfGuardErrors, DisplayTexts) {
  auto text = [](auto kind) { return PdfExportError{kind}.message(); };
  EXPECT_EQ(text(PdfExportError::Internal{"boom"}), "PDF export failed internally: boom");
  EXPECT_EQ(text(PdfExportError::FontTooLarge{}), "font exceeds the 536870912-byte embedding limit");
  EXPECT_EQ(text(PdfExportError::InvalidVariationCoordinates{}),
            "font variation coordinates must be finite and number at most 256");
  EXPECT_EQ(text(PdfExportError::FontAllocationFailed{}), "font data could not be allocated");
  EXPECT_EQ(text(PdfExportError::FontUnreadable{}), "font could not be read for embedding");
  EXPECT_EQ(PdfWriteError{PdfWriteError::NoPages{}}.message(), "the document has no pages to export");
  EXPECT_EQ(PdfWriteError{PdfWriteError::PageNotFound{8}}.message(), "page 8 does not exist");
  EXPECT_EQ(PdfWriteError{PdfWriteError::Failed{""}}.message(), "PDF writing failed: ");
}

TEST(PdfGuardFaults, FaultsBecomeInternalErrorsWithCutMessages) {
  auto run = [](std::function<void()> f) {
    auto r = run_guarded<int>([&]() -> loom::Result<int, PdfExportError> {
      f();
      return 1;
    });
    EXPECT_FALSE(r.has_value());
    return r ? std::string() : r.error().message();
  };
  EXPECT_EQ(run([] { loom::panic("broken invariant"); }), "PDF export failed internally: broken invariant");
  EXPECT_EQ(run([] { throw std::runtime_error("writer gave up"); }), "PDF export failed internally: writer gave up");
  EXPECT_EQ(run([] { throw 42; }), "PDF export failed internally: non-string panic payload");
  // 3000 characters are cut to 1024; 1024 two-byte characters stay whole.
  std::string long_ascii(3000, 'x');
  EXPECT_EQ(run([&] { throw std::runtime_error(long_ascii); }).size(), std::string("PDF export failed internally: ").size() + 1024);
  std::string two_byte;
  for (int i = 0; i < 1024; ++i) two_byte += "é";
  EXPECT_EQ(run([&] { throw std::runtime_error(two_byte + "é"); }), "PDF export failed internally: " + two_byte);
}

TEST(PdfGuardFonts, ChecksComeBeforeTheWriterInTheirOrder) {
  using C = loom::pdf::VariationCoordinate;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  auto kind = [](const loom::Result<loom::Arc<loom::pdf::Font>, PdfExportError>& r) {
    return r ? -1 : static_cast<int>(r.error().kind.index());
  };
  constexpr int too_large = 2, bad_coords = 3, unreadable = 5;
  std::vector<uint8_t> junk(64, 7);
  struct Case {
    const char* name;
    std::optional<std::vector<C>> coords;
    int expected;
  };
  std::vector<C> many(257, C{{'w', 'g', 'h', 't'}, 400});
  std::vector<Case> cases = {
      {"no coordinates", std::nullopt, unreadable},
      {"empty list", std::vector<C>{}, unreadable},
      {"256 finite", std::vector<C>(256, C{{'w', 'g', 'h', 't'}, 400}), unreadable},
      {"257 finite", many, bad_coords},
      {"NaN", std::vector<C>{C{{'w', 'g', 'h', 't'}, nan}}, bad_coords},
      {"+inf", std::vector<C>{C{{'w', 'g', 'h', 't'}, inf}}, bad_coords},
      {"-inf", std::vector<C>{C{{'w', 'g', 'h', 't'}, -inf}}, bad_coords},
      {"largest finite", std::vector<C>{C{{'w', 'g', 'h', 't'}, std::numeric_limits<float>::max()}}, unreadable},
  };
  for (auto& c : cases) EXPECT_EQ(kind(pdf_font_embed_guard(junk, 0, c.coords)), c.expected) << c.name;
  EXPECT_EQ(kind(pdf_font_embed_guard({}, 0, std::nullopt)), unreadable);  // empty data reaches the writer

  // Size first: a span over more bytes than the limit (never read) with bad coordinates.
  std::span<const uint8_t> huge(junk.data(), static_cast<size_t>(MAX_EMBEDDED_FONT_BYTES) + 1);
  EXPECT_EQ(kind(pdf_font_embed_guard(huge, 0, std::vector<C>{C{{'w', 'g', 'h', 't'}, nan}})), too_large);
}

TEST(PdfGuardDocument, EmptyTextsAreLeftOutAndFailuresCarryTheFont) {
  loom::pdf::Metadata m;
  m.title = "";
  m.subject = "";
  m.creator = "";
  auto doc = pdf_document_create(loom::pdf::Settings{}, m, std::string());
  EXPECT_FALSE(doc->metadata().title);
  EXPECT_FALSE(doc->metadata().subject);
  EXPECT_FALSE(doc->metadata().language);
  doc->begin_page(100, 100);
  auto bytes = pdf_finish_guard(std::move(doc));
  ASSERT_TRUE(bytes);
  std::string s(bytes->begin(), bytes->end());
  EXPECT_EQ(s.find("/Title"), std::string::npos);
  EXPECT_EQ(s.find("/Creator"), std::string::npos);
  EXPECT_EQ(s.find("/Lang"), std::string::npos);
  auto none = pdf_finish_guard(nullptr);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind.index(), 1u);
}

TEST(PdfLinkTargets, OnlyWebAddressesWithAHostAndMailAddressesPass) {
  struct Case {
    const char* target;
    bool allowed;
  };
  const Case cases[] = {
      {"  https://example.org/page  ", true},
      {"HTTP://Example.org", true},
      {"hTtPs://example.org", true},
      {"http:example.org", false},
      {"http://", false},
      {"http:///path", false},
      {"http://user@", false},
      {"http://:8080/", false},
      {"http://[::1]:8080/x", true},
      {"http://[]/", false},
      {"http://[::1", false},
      {"http://a@b@host.org/", true},
      {"https://host.org?x#y", true},
      {"http://host\\path", true},
      {"mailto:", false},
      {"mailto:someone@example.org", true},
      {"mailto:?subject=hi", false},
      {"mailto:?subject=hi&To=a@b.org", true},
      {"mailto:?subject=hi&TO=a@b.org", true},
      {"mailto:?to=%20", true},
      {"mailto:?to=   ", false},
      {"mailto:?to", false},
      {"mailto:?too=a@b", false},
      {"ftp://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"tel:+441234", false},
      {"example.org", false},
      {":nothing", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(link_target_allowed(c.target), c.allowed) << c.target;
}
