// Single-file Word XML into the product document.

#include <gtest/gtest.h>

#include "bridge_fixtures.hpp"
#include "loom/docx/package.hpp"
#include "loom/docx/reader.hpp"
#include "penloom/docx/bridge.hpp"

namespace {

using namespace bridge_test;
using penloom::docx::DocxError;

std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

doc::Document sample() {
  doc::Document d = doc::Document::from_plain_text("First paragraph\nSecond");
  d.fitState = doc::FitState{};
  d.fitState->cumDelta = 1.5f;
  d.fitState->originalFontLocations = {{"body/0/r/0/size", 12}};
  return d;
}

TEST(BridgeWordXml, FlatOpcReadsIntoTheProductDocument) {
  auto shared = penloom::docx::docx_bridge_to_wordmodel(sample());
  ASSERT_TRUE(shared) << shared.error().message();
  auto flat = loom::docx::write_flat_opc(*shared);
  ASSERT_TRUE(flat) << flat.error().message();
  EXPECT_NE(flat->find("penloomFit"), std::string::npos);

  auto d = penloom::docx::docx_read_xml_file(bytes_of(*flat));
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ(d->story_text(doc::StoryRef{}), "First paragraph\nSecond");
}

TEST(BridgeWordXml, OtherXmlIsRefused) {
  const std::pair<std::string_view, DocxError::Kind> cases[] = {
      {"<html><body/></html>", DocxError::Kind::NotWordXml},
      {"", DocxError::Kind::NotWordXml},
      {"<?xml version=\"1.0\"?><?mso-application progid=\"Word.Document\"?>"
       "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>",
       DocxError::Kind::NotWordXml},
  };
  for (const auto& [text, kind] : cases) {
    auto r = penloom::docx::docx_read_xml_file(bytes_of(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().kind, kind) << r.error().message();
  }
  auto r = penloom::docx::docx_read_xml_file(bytes_of("<?mso-application progid=\"Word.Document\"?><pkg:package "
                                                      "xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\">"
                                                      "</pkg:package>"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, DocxError::Kind::NotWordDocument) << r.error().message();
}

TEST(BridgeWordXml, EmbeddedFontsOfADocumentWithoutThemAreNone) {
  EXPECT_TRUE(penloom::docx::docx_embedded_fonts(sample()).empty());
}

}  // namespace

namespace {

// Every prefix of a valid input ends with a result or an error, never a crash.
TEST(BridgeWordXml, TruncatedInputsEndCleanly) {
  auto shared = penloom::docx::docx_bridge_to_wordmodel(sample());
  ASSERT_TRUE(shared);
  auto flat = loom::docx::write_flat_opc(*shared);
  ASSERT_TRUE(flat);
  for (std::size_t n = 0; n < flat->size(); n += 7) (void)penloom::docx::docx_read_xml_file(bytes_of(flat->substr(0, n)));
  const std::string part = penloom::docx::fit_state_to_part(*sample().fitState);
  for (std::size_t n = 0; n < part.size(); ++n)
    EXPECT_EQ(penloom::docx::fit_state_from_part(bytes_of(part.substr(0, n))).has_value(), false) << n;
  EXPECT_TRUE(penloom::docx::fit_state_from_part(bytes_of(part)));
}

}  // namespace
