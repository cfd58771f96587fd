#include <gtest/gtest.h>

#include "loom/msdoc/sprm.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;
using loom::wordmodel::Border;
using loom::wordmodel::BorderStyle;
using loom::wordmodel::LineSpacing;
using loom::wordmodel::LineSpacingRule;
using loom::wordmodel::ParaProps;
using loom::wordmodel::TabAlign;
using loom::wordmodel::TabLeader;
using loom::wordmodel::TabStop;

namespace {

ParaProps apply(ParaProps t, uint16_t code, const Bytes& op) {
  apply_para_sprm(t, code, op);
  return t;
}

Bytes s16(int16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8)}; }

Bytes lspd(int16_t line, int16_t mult) {
  Bytes b = s16(line);
  Bytes m = s16(mult);
  b.insert(b.end(), m.begin(), m.end());
  return b;
}

// A sprmPChgTabsPapx operand: deletions, then additions with their tbd bytes.
Bytes tabs_papx(const std::vector<int16_t>& del, const std::vector<std::pair<int16_t, uint8_t>>& add) {
  Bytes b = {0, static_cast<uint8_t>(del.size())};
  for (int16_t d : del) {
    Bytes v = s16(d);
    b.insert(b.end(), v.begin(), v.end());
  }
  b.push_back(static_cast<uint8_t>(add.size()));
  for (const auto& a : add) {
    Bytes v = s16(a.first);
    b.insert(b.end(), v.begin(), v.end());
  }
  for (const auto& a : add) b.push_back(a.second);
  b[0] = static_cast<uint8_t>(b.size() - 1);
  return b;
}

}  // namespace

TEST(MsdocParaSprm, SimpleValues) {
  using loom::wordmodel::Align;
  EXPECT_EQ(apply({}, 0x2461, {3}).align, Align::Justify);
  EXPECT_EQ(apply({}, 0x2461, {7}).align, Align::Left);
  EXPECT_EQ(apply({}, 0x2403, {}).align, Align::Left);
  ParaProps kept;
  kept.keepNext = true;
  EXPECT_EQ(apply(kept, 0x2406, {0}).keepNext, true);
  EXPECT_EQ(apply(kept, 0x2406, {0x81}).keepNext, true);
  EXPECT_EQ(apply({}, 0x2406, {0}).keepNext, std::nullopt);
  EXPECT_EQ(apply({}, 0x2405, {1}).keepLines, true);
  EXPECT_EQ(apply({}, 0x2640, {9}).outlineLevel, 8);
  EXPECT_EQ(apply({}, 0x845E, s16(28800)).indentLeft, 1000.0f);
  EXPECT_EQ(apply({}, 0x8460, s16(-360)).indentFirst, -18.0f);
  EXPECT_EQ(apply({}, 0xA413, s16(-100)).spaceBefore, 0.0f);
  EXPECT_EQ(apply({}, 0xA414, s16(240)).spaceAfter, 12.0f);
  EXPECT_EQ(apply({}, 0x4456, s16(250)).indentLeftChars, 2.5f);
  EXPECT_EQ(apply({}, 0x845E, {1}).indentLeft, std::nullopt);  // short operand
}

TEST(MsdocParaSprm, LineSpacing) {
  EXPECT_EQ(apply({}, 0x6412, lspd(240, 1)).lineSpacing, (LineSpacing{LineSpacingRule::Multiple, 1.0f}));
  EXPECT_EQ(apply({}, 0x6412, lspd(-240, 0)).lineSpacing, (LineSpacing{LineSpacingRule::Exactly, 12.0f}));
  EXPECT_EQ(apply({}, 0x6412, lspd(-5, 0)).lineSpacing, (LineSpacing{LineSpacingRule::Exactly, 0.7f}));
  EXPECT_EQ(apply({}, 0x6412, lspd(0, 0)).lineSpacing, (LineSpacing{LineSpacingRule::AtLeast, 0.0f}));
}

TEST(MsdocParaSprm, Borders) {
  EXPECT_EQ(brc80_to_border(Bytes{0xFF, 0xFF, 0xFF, 0xFF}), Border{});
  EXPECT_EQ(brc80_to_border(Bytes{1, 1, 6, 0}), (Border{BorderStyle::Single, 0.25f, loom::wordmodel::Rgb{255, 0, 0}, 0}));
  EXPECT_EQ(brc80_to_border(Bytes{20, 200, 0, 3}), (Border{BorderStyle::Single, 20.0f, std::nullopt, 3}));
  EXPECT_EQ(brc80_to_border(Bytes{200, 3, 0, 0})->width, 12.0f);
  EXPECT_EQ(brc80_to_border(Bytes{8, 3, 0, 0})->style, BorderStyle::Double);
  EXPECT_EQ(brc80_to_border(Bytes{1, 2}), std::nullopt);
  ParaProps p = apply({}, 0x6426, {16, 7, 2, 4});
  ASSERT_TRUE(p.borders);
  EXPECT_EQ(p.borders->bottom, (Border{BorderStyle::Dashed, 2.0f, loom::wordmodel::Rgb{0, 0, 255}, 4}));
  EXPECT_EQ(p.borders->top, std::nullopt);
  // The newer Brc: colour bytes as stored.
  ParaProps q = apply(p, 0xC64E, {8, 0x10, 0x20, 0x30, 0, 8, 1, 2, 0});
  EXPECT_EQ(q.borders->top, (Border{BorderStyle::Single, 1.0f, loom::wordmodel::Rgb{0x10, 0x20, 0x30}, 2}));
  EXPECT_TRUE(q.borders->bottom);
  EXPECT_EQ(apply({}, 0xC64E, {8, 0, 0, 0, 0, 8, 1, 2, 0}).borders->top->color, std::nullopt);
  EXPECT_FALSE(apply({}, 0xC64E, {7, 0, 0, 0, 0, 8, 1, 2, 0}).borders);
}

TEST(MsdocParaSprm, Tabs) {
  ParaProps base;
  base.tabs = std::vector<TabStop>{{72, TabAlign::Left, TabLeader::None}, {73, TabAlign::Left, TabLeader::None}};
  // A deletion at 72.5 points takes both stops and leaves a clear stop.
  ParaProps a = apply(base, 0xC60D, tabs_papx({1450}, {}));
  EXPECT_EQ(*a.tabs, (std::vector<TabStop>{{72.5f, TabAlign::Clear, TabLeader::None}}));
  // A deletion and an addition at one position leave only the addition.
  ParaProps b = apply({}, 0xC60D, tabs_papx({1440}, {{1440, 0x09}}));
  EXPECT_EQ(*b.tabs, (std::vector<TabStop>{{72, TabAlign::Center, TabLeader::Dot}}));
  // Additions listed in reverse come out in position order.
  ParaProps c = apply({}, 0xC60D, tabs_papx({}, {{2880, 0x02}, {720, 0x2B}}));
  EXPECT_EQ(*c.tabs, (std::vector<TabStop>{{36, TabAlign::Decimal, TabLeader::MiddleDot}, {144, TabAlign::Right, TabLeader::None}}));
  // With close tolerances after the deletions (sprmPChgTabs).
  Bytes with_close = {0, 1, 0xA0, 0x05, 0x10, 0x00, 1, 0x40, 0x0B, 0x04};
  with_close[0] = static_cast<uint8_t>(with_close.size() - 1);
  ParaProps d = apply(base, 0xC615, with_close);
  EXPECT_EQ(*d.tabs, (std::vector<TabStop>{{72, TabAlign::Clear, TabLeader::None}, {144, TabAlign::Bar, TabLeader::None}}));
  EXPECT_EQ(apply(base, 0xC60D, {1, 1}).tabs, base.tabs);  // cut short: no change
}
