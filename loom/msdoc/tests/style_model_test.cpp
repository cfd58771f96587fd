#include <gtest/gtest.h>

#include "loom/msdoc/style_model.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

StdEntry entry(std::string name, uint8_t sgc, uint16_t base, Bytes chpx = {}, Bytes papx = {}) {
  StdEntry e;
  e.name = std::move(name);
  e.sgc = sgc;
  e.istd_base = base;
  e.chpx = std::move(chpx);
  e.papx = std::move(papx);
  return e;
}

const loom::wordmodel::Style* find(const loom::wordmodel::StyleSheet& s, std::string_view id) {
  for (const auto& st : s.styles) {
    if (st.id == id) return &st;
  }
  return nullptr;
}

}  // namespace

TEST(MsdocStyleModel, Names) {
  EXPECT_EQ(style_display_name("heading 1"), "Heading 1");
  EXPECT_EQ(style_display_name("normal"), "Normal");
  EXPECT_EQ(style_display_name("body text"), "Body text");
  EXPECT_EQ(style_display_name("BODY TEXT INDENT 2"), "Body text indent 2");
  EXPECT_EQ(style_display_name("  my   style "), "My   Style");
  EXPECT_EQ(style_display_name("straße ßig"), "Straße SSig");
  EXPECT_EQ(style_display_name(" \t"), "");
  EXPECT_EQ(heading_level_of_name(" Heading 3 "), 3);
  EXPECT_EQ(heading_level_of_name("heading +2"), 2);
  EXPECT_EQ(heading_level_of_name("heading 10"), std::nullopt);
  EXPECT_EQ(heading_level_of_name("heading 0"), std::nullopt);
  EXPECT_EQ(heading_level_of_name("heading "), std::nullopt);
  EXPECT_EQ(heading_level_of_name("heading +"), std::nullopt);
}

TEST(MsdocStyleModel, ChainsAndDefaults) {
  const std::vector<std::string> fonts = {"Times New Roman", "Arial"};
  std::vector<StdEntry> entries = {
      entry("Normal", 1, 0x0FFF, {0x35, 0x08, 1, 0x43, 0x4A, 24, 0}),
      entry("heading 1", 1, 0, {0x43, 0x4A, 32, 0}),
      entry("body text", 1, 0),
      entry("heading 2", 2, 0),
      entry("heading 10", 1, 0),
      {},
      entry("Orphan", 1, 5),
      entry("A", 1, 8),
      entry("B", 1, 7, {0x36, 0x08, 1}),
      entry("Toggle", 2, 0, {0x35, 0x08, 0x81}),
  };
  StshDefaultFonts defaults;
  defaults.complex = 1;
  auto sheet = build_style_sheet(entries, fonts, defaults);
  EXPECT_EQ(*sheet.defaultChr.font, "Times New Roman");  // font 0 when no ascii default
  EXPECT_EQ(*sheet.defaultChr.fontCs, "Arial");
  EXPECT_FALSE(sheet.defaultChr.fontEa);
  EXPECT_EQ(sheet.defaultChr.size, 10.0f);
  ASSERT_EQ(sheet.styles.size(), 9u);  // the empty slot makes no style

  const auto* h1 = find(sheet, "Heading 1");
  ASSERT_TRUE(h1);
  EXPECT_EQ(h1->name, "Heading 1");
  EXPECT_EQ(h1->basedOn, "Normal");
  EXPECT_EQ(h1->para.outlineLevel, 0);
  EXPECT_EQ(h1->chr.bold, true);      // inherited
  EXPECT_EQ(h1->chr.size, 16.0f);     // its own
  const auto* body = find(sheet, "Body text");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->name, "Body Text");
  const auto* h2 = find(sheet, "Heading 2");
  ASSERT_TRUE(h2);
  EXPECT_EQ(h2->kind, loom::wordmodel::StyleKind::Character);
  EXPECT_FALSE(h2->para.outlineLevel);
  const auto* h10 = find(sheet, "Heading 10");
  ASSERT_TRUE(h10);
  EXPECT_EQ(h10->name, "Heading 10");
  EXPECT_FALSE(h10->para.outlineLevel);
  const auto* orphan = find(sheet, "Orphan");
  EXPECT_FALSE(orphan->basedOn);
  // A and B based on each other: each chain holds both once.
  const auto* a = find(sheet, "A");
  EXPECT_EQ(a->basedOn, "B");
  EXPECT_EQ(a->chr.italic, true);
  // A toggle against a base that sets bold gives false.
  EXPECT_EQ(find(sheet, "Toggle")->chr.bold, false);
}

TEST(MsdocStyleModel, LongChainsStopAtSixteen) {
  std::vector<StdEntry> entries;
  for (int i = 0; i < 20; ++i) {
    // Style i is based on style i - 1; only style 0 sets anything (small caps).
    Bytes chpx;
    if (i == 0) chpx = {0x3A, 0x08, 1};  // small caps
    entries.push_back(entry("S" + std::to_string(i), 1, i == 0 ? 0x0FFF : static_cast<uint16_t>(i - 1), chpx));
  }
  auto sheet = build_style_sheet(entries, {}, {});
  EXPECT_FALSE(sheet.defaultChr.font);
  EXPECT_EQ(find(sheet, "S15")->chr.smallCaps, true);   // 16 styles: S0 is still in its chain
  EXPECT_EQ(find(sheet, "S16")->chr.smallCaps, std::nullopt);  // S0 is the 17th
}

// Headings numbered through their style: the style's list instance and level become its
// numbering, inherited down the based-on chain, as a paragraph's would.
TEST(MsdocStyleModel, StyleListReferences) {
  const Bytes list3 = {0x0B, 0x46, 3, 0};        // sprmPIlfo 3
  const Bytes level1 = {0x0A, 0x26, 1};          // sprmPIlvl 1
  const Bytes no_list = {0x0B, 0x46, 0, 0};      // sprmPIlfo 0
  const Bytes out_of_range = {0x0B, 0x46, 0xFF, 0x07};  // sprmPIlfo 2047
  const Bytes negative = {0x0B, 0x46, 0xFB, 0xFF, 0x0A, 0x26, 12};  // sprmPIlfo -5, sprmPIlvl 12
  std::vector<StdEntry> entries = {
      entry("Normal", 1, 0x0FFF),
      entry("heading 1", 1, 0, {}, list3),
      entry("heading 2", 1, 1, {}, level1),
      entry("Unlisted", 1, 1, {}, no_list),
      entry("Far", 1, 0, {}, out_of_range),
      entry("Negative", 1, 0, {}, negative),
  };
  auto sheet = build_style_sheet(entries, {}, {});
  const struct {
    const char* id;
    std::optional<loom::wordmodel::NumRef> numbering;
  } cases[] = {
      {"Normal", std::nullopt},
      {"Heading 1", loom::wordmodel::NumRef{3, 0}},
      {"Heading 2", loom::wordmodel::NumRef{3, 1}},
      {"Unlisted", std::nullopt},
      {"Far", std::nullopt},
      {"Negative", loom::wordmodel::NumRef{5, 8}},
  };
  for (const auto& c : cases) {
    const auto* st = find(sheet, c.id);
    ASSERT_TRUE(st) << c.id;
    EXPECT_EQ(st->para.numbering, c.numbering) << c.id;
  }
}
