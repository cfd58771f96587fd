// The numbering part writer against exact XML.
#include <gtest/gtest.h>

#include <cmath>

#include "loom/docx/parts.hpp"
#include "loom/docx/reader.hpp"
#include "loom/docx/package.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

std::string level_xml(const wm::Level& level, uint32_t index = 0) {
  std::string out;
  write_numbering_level(out, index, level);
  return out;
}

std::string part_inner(const wm::Numbering& n) {
  const std::string part = write_numbering_part(n);
  const auto open = part.find('>', part.find("<w:numbering"));
  return part.substr(open + 1, part.rfind("</w:numbering>") - open - 1);
}

TEST(DocxWriteNumbering, LevelElements) {
  struct Case {
    const char* what;
    void (*change)(wm::Level&);
    const char* xml;
  };
  const Case cases[] = {
      {"defaults", [](wm::Level&) {},
       "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/>"
       "<w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"},
      {"never restarts", [](wm::Level& l) { l.restart = false; },
       "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlRestart w:val=\"0\"/>"
       "<w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"},
      {"restarts after level 2", [](wm::Level& l) { l.restartAfter = 2; },
       "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlRestart w:val=\"2\"/>"
       "<w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"},
      {"restart after 0 says nothing", [](wm::Level& l) { l.restartAfter = 0; },
       "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/>"
       "<w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"},
      {"first-line indent, style, legal, space, tab, centred, run props",
       [](wm::Level& l) {
         l.hanging = -18;
         l.style = "Heading1";
         l.legal = true;
         l.suffix = wm::LevelSuffix::Space;
         l.tab = 54;
         l.align = wm::Align::Justify;
         l.format = wm::NumFormat::UpperRoman;
         l.text = "%1<&>";
         l.start = 4;
         l.runProps.bold = true;
       },
       "<w:lvl w:ilvl=\"0\"><w:start w:val=\"4\"/><w:numFmt w:val=\"upperRoman\"/><w:pStyle w:val=\"Heading1\"/>"
       "<w:isLgl/><w:suff w:val=\"space\"/><w:lvlText w:val=\"%1&lt;&amp;&gt;\"/><w:lvlJc w:val=\"both\"/>"
       "<w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"1080\"/></w:tabs><w:ind w:left=\"720\" w:firstLine=\"360\"/>"
       "</w:pPr><w:rPr><w:b/></w:rPr></w:lvl>"},
      {"no suffix, empty text, clamped and non-numeric values",
       [](wm::Level& l) {
         l.suffix = wm::LevelSuffix::Nothing;
         l.text.clear();
         l.indent = 99999;
         l.hanging = NAN;
         l.tab = 5000;
       },
       "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:suff w:val=\"nothing\"/>"
       "<w:lvlText w:val=\"\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"31680\"/></w:tabs>"
       "<w:ind w:left=\"288000\" w:hanging=\"0\"/></w:pPr></w:lvl>"},
      {"tab not a number is left out", [](wm::Level& l) { l.tab = NAN; },
       "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/>"
       "<w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"},
  };
  for (const auto& c : cases) {
    wm::Level level;
    c.change(level);
    EXPECT_EQ(level_xml(level), c.xml) << c.what;
  }
}

TEST(DocxWriteNumbering, PartLayout) {
  wm::Numbering empty;
  const std::string part = write_numbering_part(empty);
  EXPECT_TRUE(part.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:numbering xmlns:"));
  EXPECT_EQ(part_inner(empty), "");

  wm::Numbering n;
  wm::AbstractNum single;
  single.id = 3;
  single.nsid = "1A2B3C4D";
  single.tmpl = "0409001f";
  single.name = "One";
  single.levels.resize(1);
  wm::AbstractNum same_nsid;
  same_nsid.id = 4;
  same_nsid.nsid = "1a2b3c4d";
  same_nsid.levels.resize(12);  // only nine are written
  wm::AbstractNum none;
  none.id = 5;
  none.multi_level_type = "hybridMultilevel";
  n.abstracts = {single, same_nsid, none};
  wm::Num num;
  num.id = 1;
  num.abstractId = 4;
  num.startOverrides = {{1, 5}};
  wm::Level over;
  over.start = 7;
  num.levelOverrides = {{12, over}, {8, over}};  // index 12 counts as 8: the first wins
  n.nums = {num};
  const std::string xml = part_inner(n);
  const std::string level0 = level_xml(wm::Level{}, 0);
  EXPECT_TRUE(xml.starts_with("<w:abstractNum w:abstractNumId=\"3\"><w:nsid w:val=\"1A2B3C4D\"/>"
                              "<w:multiLevelType w:val=\"singleLevel\"/><w:tmpl w:val=\"0409001F\"/><w:name w:val=\"One\"/>" +
                              level0 + "</w:abstractNum><w:abstractNum w:abstractNumId=\"4\"><w:multiLevelType w:val=\"multilevel\"/>"))
      << xml;
  EXPECT_NE(xml.find(level_xml(wm::Level{}, 8) + "</w:abstractNum>"), std::string::npos);
  EXPECT_EQ(xml.find("w:ilvl=\"9\""), std::string::npos);
  EXPECT_NE(xml.find("<w:abstractNum w:abstractNumId=\"5\"><w:multiLevelType w:val=\"hybridMultilevel\"/></w:abstractNum>"),
            std::string::npos);
  EXPECT_TRUE(xml.ends_with("<w:num w:numId=\"1\"><w:abstractNumId w:val=\"4\"/>"
                            "<w:lvlOverride w:ilvl=\"1\"><w:startOverride w:val=\"5\"/></w:lvlOverride>"
                            "<w:lvlOverride w:ilvl=\"8\">" + level_xml(over, 8) + "</w:lvlOverride></w:num>"))
      << xml;
}

TEST(DocxWriteNumbering, PackageHasThePartOnlyWithLists) {
  wm::WordDocument doc;
  auto names = [](const wm::WordDocument& d) {
    std::vector<std::string> out;
    const auto parts = docx_write_parts(d, DocxKind::Document);
    for (const auto& p : *parts) out.push_back(p.name);
    return out;
  };
  auto plain = names(doc);
  EXPECT_EQ(std::find(plain.begin(), plain.end(), "word/numbering.xml"), plain.end());
  wm::AbstractNum a;
  a.levels.resize(2);
  doc.numbering_mut().abstracts.push_back(a);
  doc.numbering_mut().nums.push_back(wm::Num{1, 0, {}, {}});
  auto listed = names(doc);
  const auto styles = std::find(listed.begin(), listed.end(), "word/styles.xml");
  ASSERT_NE(styles, listed.end());
  EXPECT_EQ(*(styles + 1), "word/numbering.xml");
  const auto bytes = write_docx_package(doc, DocxKind::Document);
  ASSERT_TRUE(bytes);
  const auto back = read_docx_package(*bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->numbering->nums.size(), 1u);
  EXPECT_EQ(back->numbering->abstracts.size(), 1u);
}

}  // namespace
}  // namespace loom::docx
