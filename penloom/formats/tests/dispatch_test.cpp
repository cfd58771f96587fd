// The import and export dispatchers: kind words, routes and the save entry.
#include <gtest/gtest.h>

#include <string>

#include "penloom/formats/dispatch.hpp"

namespace {

namespace fmt = penloom::formats;
namespace doc = penloom::doc;

std::span<const uint8_t> bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(FormatsDispatch, KindWords) {
  EXPECT_EQ(fmt::normalize_kind("..TxT"), "txt");
  EXPECT_EQ(fmt::normalize_kind("txt "), "txt ");
  for (std::string_view k : {"txt", ".txt", "TXT", "..Text"}) {
    auto r = fmt::formats_import_by_kind(k, bytes("a\nb"));
    ASSERT_TRUE(r && *r) << k;
    EXPECT_EQ((*r)->body.size(), 2u);
  }
  for (std::string_view k : {"txt ", "", "...", "docx", "doc", "json", "pdf"}) {
    EXPECT_FALSE(fmt::formats_import_by_kind(k, bytes("x"))) << k;
    EXPECT_FALSE(fmt::formats_import_document(k, bytes("x"), {})) << k;
    EXPECT_FALSE(fmt::formats_export_document(k, doc::Document())) << k;
  }
}

TEST(FormatsDispatch, TextTakesTheCallersSectionOnlyThroughImportDocument) {
  doc::SectionProps a4;
  a4.pageW = 595.3f;
  a4.pageH = 841.9f;
  auto with = fmt::formats_import_document("text", bytes("x"), a4);
  ASSERT_TRUE(with && *with);
  EXPECT_EQ((*with)->lastSection, a4);
  auto without = fmt::formats_import_by_kind("text", bytes("x"));
  EXPECT_EQ((*without)->lastSection, doc::Document().lastSection);
}

TEST(FormatsDispatch, FormatsWithoutAReaderOrWriterSaySo) {
  for (std::string_view k : {"odt", "ott", "fodt"}) {
    auto r = fmt::formats_import_document(k, bytes("x"), {});
    ASSERT_TRUE(r) << k;
    ASSERT_FALSE(*r) << k;
    if (k == "fodt") {
      EXPECT_TRUE(r->error().ends_with("is not available yet")) << r->error();
    }
    auto w = fmt::formats_save_as(k, doc::Document(), true);
    ASSERT_TRUE(w && !*w) << k;
  }

  EXPECT_FALSE(fmt::formats_export_document("mhtml", doc::Document()));
  EXPECT_FALSE(fmt::formats_export_document("mht", doc::Document()));
  EXPECT_TRUE(fmt::formats_can_import("MHT"));
  EXPECT_FALSE(fmt::formats_can_export("mht"));
}

TEST(FormatsDispatch, MarkdownSavesThroughItsWriterAndReadsBack) {
  for (std::string_view k : {"md", "markdown", "MD"}) {
    auto opened = fmt::formats_import_document(k, bytes("# Head\n\n- one\n- two\n"), {});
    ASSERT_TRUE(opened && *opened) << k;
    auto saved = fmt::formats_save_as(k, **opened, false);
    ASSERT_TRUE(saved && *saved) << k;
    EXPECT_EQ(std::string((*saved)->begin(), (*saved)->end()), "# Head\n\n- one\n- two\n") << k;
  }
}

TEST(FormatsDispatch, HtmlSavesAPageThatReadsBack) {
  for (std::string_view k : {"html", "htm", "xhtml"}) {
    auto opened = fmt::formats_import_document(k, bytes("<h2>Head</h2><ul><li>one</li></ul>"), {});
    ASSERT_TRUE(opened && *opened) << k;
    auto saved = fmt::formats_save_as(k, **opened, false);
    ASSERT_TRUE(saved && *saved) << k;
    const std::string page((*saved)->begin(), (*saved)->end());
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n")) << page;
    EXPECT_NE(page.find("Head</span></strong></h2>"), std::string::npos) << page;
    EXPECT_NE(page.find("<ul><li>"), std::string::npos) << page;
  }
}

TEST(FormatsDispatch, RtfReadsThroughItsOwnReader) {
  EXPECT_TRUE(fmt::formats_can_import(".RTF"));
  auto ok = fmt::formats_import_by_kind("rtf", bytes("{\\rtf1\\ansi {\\b Bold} words\\par second}"));
  ASSERT_TRUE(ok && *ok) << (ok ? ok->error() : "");
  ASSERT_GE((*ok)->body.size(), 2u);
  auto bad = fmt::formats_import_document("rtf", bytes("plain words"), {});
  ASSERT_TRUE(bad && !*bad);
  EXPECT_EQ(bad->error(), "not an RTF document (it doesn't start with {\\rtf)");
  // Saving writes RTF that reads back with the same paragraphs.
  auto w = fmt::formats_save_as("rtf", **ok, false);
  ASSERT_TRUE(w && *w) << (w ? w->error() : "");
  const std::string text((*w)->begin(), (*w)->end());
  ASSERT_TRUE(text.starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
  auto back = fmt::formats_import_by_kind("rtf", bytes(text));
  ASSERT_TRUE(back && *back);
  EXPECT_EQ((*back)->body.size(), (*ok)->body.size());
}

TEST(FormatsDispatch, LatexReadsThroughItsOwnReader) {
  for (std::string_view k : {"tex", ".LTX", "latex"}) {
    auto r = fmt::formats_import_by_kind(k, bytes("\\section{Head}\nSome \\textbf{bold} text.\n\nNext"));
    ASSERT_TRUE(r && *r) << k;
    EXPECT_EQ((*r)->body.size(), 3u) << k;
    auto w = fmt::formats_save_as(k, **r, false);
    ASSERT_TRUE(w && *w) << k;
    const std::string tex((*w)->begin(), (*w)->end());
    EXPECT_NE(tex.find("\\section*{Head}"), std::string::npos) << tex;
  }
}

TEST(FormatsDispatch, MhtmlRoutesUseTheirSections) {
  const std::string text = "MIME-Version: 1.0\nContent-Type: text/plain\n\nhello";
  doc::SectionProps s;
  s.pageW = 500;
  auto r = fmt::formats_import_document(".MHT", bytes(text), s);
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->body[0]->para()->text, "hello");
  EXPECT_EQ((*r)->lastSection.pageW, 500);
}

TEST(FormatsDispatch, EquationsAsMathml) {
  const std::string m = fmt::equation_text_to_mathml("a/b", true);
  EXPECT_NE(m.find("display=\"block\""), std::string::npos) << m;
  EXPECT_NE(m.find("<mfrac>"), std::string::npos) << m;
  EXPECT_NE(m.find(">a/b</annotation>"), std::string::npos) << m;
  EXPECT_EQ(fmt::equation_text_to_mathml("x", false).find("display="), std::string::npos);
  // Only the first 20,000 characters are parsed; the annotation keeps the whole text.
  const std::string longer = std::string(20000, 'x') + "+y";
  const std::string big = fmt::equation_text_to_mathml(longer, false);
  EXPECT_EQ(big.find("<mi>y</mi>"), std::string::npos);
  EXPECT_NE(big.find(longer + "</annotation>"), std::string::npos);
}

}  // namespace
