// The shrink-to-fit state's custom XML part: written only when present, read back equal, and
// ignored without error when it cannot be read.

#include <gtest/gtest.h>

#include <limits>

#include "bridge_fixtures.hpp"
#include "loom/docx/package.hpp"
#include "loom/docx/reader.hpp"
#include "penloom/docx/bridge.hpp"

namespace {

using namespace bridge_test;
using penloom::docx::docx_bridge_from_wordmodel;
using penloom::docx::docx_bridge_to_wordmodel;
using penloom::docx::fit_state_from_part;
using penloom::docx::fit_state_to_part;

std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

doc::FitState sample_state() {
  doc::FitState s;
  s.cumDelta = 2;
  s.cumSpace = 0.25f;
  s.reducedFontSizes = {11, 10.5f};
  s.reducedLineSpacings = {doc::LineSpacing{doc::LineRule::atLeast, 12}};
  s.originalLineSpacings = {doc::LineSpacing{}};
  s.originalFontLocations = {{"body/1/r/0/size", 12}, {"body/0/mark/size", 11}};
  s.originalLineSpacingLocations = {{"part:3/0/line_spacing", doc::LineSpacing{doc::LineRule::exactly, 14}}};
  s.originalParagraphSpacingLocations = {{"body/0/space_after", 6}};
  return s;
}

TEST(BridgeFitState, PartTextHasAllElevenKeysInOrder) {
  EXPECT_EQ(fit_state_to_part(doc::FitState{}),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<penloomFit xmlns=\"urn:penloom:fit\" kind=\"penloom-fit-v1\"><fitState>"
            "{&quot;cumDelta&quot;:0.0,&quot;cumSpace&quot;:0.0,&quot;reducedFontSizes&quot;:[],"
            "&quot;reducedLineSpacings&quot;:[],&quot;reducedParagraphSpacings&quot;:[],&quot;originalFontSizes&quot;:[],"
            "&quot;originalLineSpacings&quot;:[],&quot;originalParagraphSpacings&quot;:[],"
            "&quot;originalFontLocations&quot;:{},&quot;originalLineSpacingLocations&quot;:{},"
            "&quot;originalParagraphSpacingLocations&quot;:{}}</fitState></penloomFit>");
  const std::string json = penloom::docx::write_fit_state(sample_state());
  EXPECT_NE(json.find(R"("originalFontLocations":{"body/0/mark/size":11.0,"body/1/r/0/size":12.0})"), std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("originalLineSpacingLocations":{"part:3/0/line_spacing":{"rule":"exactly","value":14.0}})"),
            std::string::npos)
      << json;
}

TEST(BridgeFitState, PartReadsBackEqual) {
  const std::string part = fit_state_to_part(sample_state());
  auto back = fit_state_from_part(bytes_of(part));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, sample_state());
}

TEST(BridgeFitState, UnreadablePartsGiveNoFitState) {
  const std::string good = fit_state_to_part(sample_state());
  std::string null_float = good;
  null_float.replace(null_float.find("2.0"), 3, "null");
  std::string wrong_kind = good;
  wrong_kind.replace(wrong_kind.find("penloom-fit-v1"), 14, "penloom-fit-v2");
  const std::string cases[] = {
      "<penloomFit kind=\"penloom-fit-v1\"><fitState>{}</other></penloomFit>",  // malformed XML
      "<penloomFit kind=\"penloom-fit-v1\"><fitState>{}</fitState><</penloomFit>",
      wrong_kind,
      null_float,
      "<penloomFit xmlns=\"urn:penloom:fit\" kind=\"penloom-fit-v1\"/>",  // no child
      "<other kind=\"penloom-fit-v1\"><fitState>{}</fitState></other>",
      "<penloomFit kind=\"penloom-fit-v1\"><fitState>{} x</fitState></penloomFit>",  // trailing characters
      "",
  };
  for (const std::string& c : cases) EXPECT_FALSE(fit_state_from_part(bytes_of(c))) << c;
  // Any prefix on the root is accepted: its local name counts.
  EXPECT_TRUE(fit_state_from_part(bytes_of("<f:penloomFit xmlns:f=\"urn:x\" kind=\"penloom-fit-v1\"><f:fitState>{}</f:fitState></f:penloomFit>")));

  for (const std::string& c : {wrong_kind, null_float}) {
    wm::WordDocument w;
    w.passthrough.emplace("customxml/penloomfit.xml", loom::Arc<std::string>::make(c));
    auto d = docx_bridge_from_wordmodel(std::move(w));
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->fitState);
    EXPECT_TRUE(d->passthrough.contains("customxml/penloomfit.xml"));
  }
}

TEST(BridgeFitState, WrittenOnlyWhenPresentAndNeverTwice) {
  doc::Document plain;
  auto none = docx_bridge_to_wordmodel(plain);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->passthrough.empty());

  doc::Document d;
  d.fitState = sample_state();
  auto first = docx_bridge_to_wordmodel(d);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first->passthrough.at("penloom:embedded.parts"), "P\tcustomxml/penloomfit.xml\tapplication/xml\n");
  EXPECT_EQ(*first->passthrough.at("penloom:customXml.roots"),
            "D\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml\tcustomxml/penloomfit.xml\n");

  // Open what was saved, change the state, save again: one part, one line each, the new state.
  first->passthrough.emplace("penloom:embedded.parts.other", loom::Arc<std::string>::make("x"));
  auto reopened = docx_bridge_from_wordmodel(std::move(*first));
  ASSERT_TRUE(reopened);
  ASSERT_TRUE(reopened->fitState);
  EXPECT_EQ(*reopened->fitState, sample_state());
  reopened->fitState->cumDelta = 3;
  auto second = docx_bridge_to_wordmodel(*reopened);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second->passthrough.at("penloom:embedded.parts"), "P\tcustomxml/penloomfit.xml\tapplication/xml\n");
  EXPECT_EQ(std::count(second->passthrough.at("penloom:customXml.roots")->begin(),
                       second->passthrough.at("penloom:customXml.roots")->end(), '\n'),
            1);
  auto third = docx_bridge_from_wordmodel(std::move(*second));
  ASSERT_TRUE(third && third->fitState);
  EXPECT_EQ(third->fitState->cumDelta, 3);
}

TEST(BridgeFitState, OtherKeptLinesStay) {
  doc::Document d;
  d.fitState = doc::FitState{};
  const std::string other_part = "P\tword/fontTable.xml\tapplication/xml\nR\tword/fontTable.xml\trId1\tt\tfonts/f.odttf\tI\n";
  const std::string stale = "P\tcustomXml/PenloomFit.xml\ttext/xml\n";
  d.passthrough.emplace("penloom:embedded.parts",
                        doc::MediaBytes::make(std::vector<uint8_t>(other_part.begin(), other_part.end())));
  d.passthrough.at("penloom:embedded.parts").make_mut().insert(
      d.passthrough.at("penloom:embedded.parts").make_mut().end(), stale.begin(), stale.end());
  d.passthrough.emplace("CustomXml/PenloomFit.xml", doc::MediaBytes::make(std::vector<uint8_t>{'x'}));
  auto w = docx_bridge_to_wordmodel(d);
  ASSERT_TRUE(w);
  EXPECT_EQ(*w->passthrough.at("penloom:embedded.parts"), other_part + "P\tcustomxml/penloomfit.xml\tapplication/xml\n");
  EXPECT_FALSE(w->passthrough.contains("CustomXml/PenloomFit.xml"));
}


// Through real packages: the export road, the package writer, the reader and the import road.
TEST(BridgeFitState, SurvivesPackageSaveAndOpen) {
  doc::Document d;
  d.fitState = sample_state();
  auto shared = docx_bridge_to_wordmodel(d);
  ASSERT_TRUE(shared) << shared.error().message();

  auto zip = loom::docx::write_docx_package(*shared, loom::docx::DocxKind::Document);
  ASSERT_TRUE(zip) << zip.error().message();
  auto read = loom::docx::read_docx_package(*zip);
  ASSERT_TRUE(read) << read.error().message();
  auto opened = docx_bridge_from_wordmodel(std::move(*read));
  ASSERT_TRUE(opened) << opened.error().message();
  ASSERT_TRUE(opened->fitState);
  EXPECT_EQ(*opened->fitState, sample_state());

  // Saved again after a change: still one part, and the new state comes back.
  opened->fitState->cumDelta = 5;
  auto again = docx_bridge_to_wordmodel(*opened);
  ASSERT_TRUE(again);
  auto parts = loom::docx::docx_write_parts(*again, loom::docx::DocxKind::Document);
  ASSERT_TRUE(parts) << parts.error().message();
  std::size_t fit_parts = 0;
  for (const auto& p : *parts)
    if (p.data.find("penloom-fit-v1") != std::string::npos) ++fit_parts;
  EXPECT_EQ(fit_parts, 1u);
  auto zip2 = loom::docx::write_docx_package(*again, loom::docx::DocxKind::Document);
  ASSERT_TRUE(zip2);
  auto read2 = loom::docx::read_docx_package(*zip2);
  ASSERT_TRUE(read2);
  auto opened2 = docx_bridge_from_wordmodel(std::move(*read2));
  ASSERT_TRUE(opened2 && opened2->fitState);
  EXPECT_EQ(opened2->fitState->cumDelta, 5);

  auto flat = loom::docx::write_flat_opc(*shared);
  ASSERT_TRUE(flat) << flat.error().message();
  auto from_flat = penloom::docx::docx_read_xml_file(bytes_of(*flat));
  ASSERT_TRUE(from_flat) << from_flat.error().message();
  ASSERT_TRUE(from_flat->fitState);
  EXPECT_EQ(*from_flat->fitState, sample_state());
}

}  // namespace
