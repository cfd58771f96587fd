// Lists from a laid-out table stream: levels with their text, format, start, alignment and
// indents; instances with start and formatting overrides; damaged records.
#include <gtest/gtest.h>

#include "loom/msdoc/lists.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;
namespace wm = loom::wordmodel;

namespace {

struct LvlSpec {
  uint32_t start = 1;
  uint8_t nfc = 0;
  uint8_t flags = 0;
  std::vector<uint8_t> placeholders;
  std::u16string text;
  Bytes papx;
  uint8_t follow = 0;
};

Bytes lvl_bytes(const LvlSpec& s) {
  Bytes b(28, 0);
  put32(b, 0, s.start);
  b[4] = s.nfc;
  b[5] = s.flags;
  b[15] = s.follow;
  for (std::size_t i = 0; i < s.placeholders.size(); ++i) b[6 + i] = s.placeholders[i];
  b[25] = static_cast<uint8_t>(s.papx.size());
  b.insert(b.end(), s.papx.begin(), s.papx.end());
  b.push_back(static_cast<uint8_t>(s.text.size()));
  b.push_back(0);
  for (char16_t c : s.text) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

// One simple list (lsid 7) and one LFO per entry of `lfos`: (lsid, LFOLVL bytes).
std::pair<Bytes, std::vector<uint32_t>> list_table(const LvlSpec& level, const std::vector<std::pair<uint32_t, Bytes>>& lfos,
                                                   uint8_t lfolvl_count = 0) {
  Bytes t(16, 0);  // something before the lists
  std::vector<uint32_t> fc_lcb(150, 0);
  fc_lcb[146] = static_cast<uint32_t>(t.size());
  Bytes lst(2 + 28, 0);
  put16(lst, 0, 1);
  put32(lst, 2, 7);
  lst[2 + 26] = 1;  // simple: one level
  t.insert(t.end(), lst.begin(), lst.end());
  const Bytes lvl = lvl_bytes(level);
  t.insert(t.end(), lvl.begin(), lvl.end());
  fc_lcb[147] = static_cast<uint32_t>(t.size() - fc_lcb[146]);
  fc_lcb[148] = static_cast<uint32_t>(t.size());
  Bytes lfo(4 + 16 * lfos.size(), 0);
  put32(lfo, 0, static_cast<uint32_t>(lfos.size()));
  for (std::size_t k = 0; k < lfos.size(); ++k) {
    put32(lfo, 4 + 16 * k, lfos[k].first);
    lfo[4 + 16 * k + 12] = lfos[k].second.empty() ? 0 : (lfolvl_count ? lfolvl_count : 1);
  }
  for (const auto& [lsid, data] : lfos) {
    lfo.insert(lfo.end(), 4, 0);
    lfo.insert(lfo.end(), data.begin(), data.end());
  }
  t.insert(t.end(), lfo.begin(), lfo.end());
  fc_lcb[149] = static_cast<uint32_t>(lfo.size());
  return {t, fc_lcb};
}

const Bytes kIndent720Hanging360 = {0x0F, 0x84, 0xD0, 0x02, 0x11, 0x84, 0x98, 0xFE};  // sprmPDxaLeft 720, sprmPDxaLeft1 -360

}  // namespace

TEST(MsdocLists, LevelConversion) {
  struct Case {
    const char* name;
    LvlSpec spec;
    std::string text;
    wm::NumFormat format;
    uint32_t start;
    wm::Align align;
  };
  const Case cases[] = {
      {"decimal with placeholder", {1, 0, 0, {1}, {0, u'.'}, {}}, "%1.", wm::NumFormat::Decimal, 1, wm::Align::Left},
      {"two levels", {3, 2, 1, {1, 3}, {0, u'.', 1}, {}}, "%1.%2", wm::NumFormat::LowerRoman, 3, wm::Align::Center},
      {"unit below 9 outside the placeholders", {1, 4, 2, {2}, {1, 0}, {}}, "\x01%1", wm::NumFormat::LowerLetter, 1, wm::Align::Right},
      {"symbol bullet", {0, 23, 0, {}, {0xF0B7}, {}}, "\u2022", wm::NumFormat::Bullet, 1, wm::Align::Left},
      {"other symbol", {1, 23, 0, {}, {0xF041}, {}}, "A", wm::NumFormat::Bullet, 1, wm::Align::Left},
      {"empty text", {1, 255, 3, {}, {}, {}}, "\u2022", wm::NumFormat::None, 1, wm::Align::Left},
      {"surrogates", {1, 23, 0, {}, {0xD83D, 0xDE00}, {}}, "\u2022\u2022", wm::NumFormat::Bullet, 1, wm::Align::Left},
      {"start clamped", {0xFFFFFFFF, 77, 0, {}, {u'x'}, {}}, "x", wm::NumFormat::Decimal, 32767, wm::Align::Left},
  };
  for (const auto& c : cases) {
    const Bytes b = lvl_bytes(c.spec);
    const auto rec = read_lvl(b, 0);
    ASSERT_TRUE(rec) << c.name;
    EXPECT_EQ(rec->size, b.size()) << c.name;
    const auto level = convert_list_level(*rec, 2, {});
    EXPECT_EQ(level.text, c.text) << c.name;
    EXPECT_EQ(level.format, c.format) << c.name;
    EXPECT_EQ(level.start, c.start) << c.name;
    EXPECT_EQ(level.align, c.align) << c.name;
    EXPECT_EQ(level.indent, 54.0f) << c.name;  // the default of the third level
    EXPECT_EQ(level.hanging, 18.0f) << c.name;
  }
  LvlSpec indented{1, 0, 0, {1}, {0}, kIndent720Hanging360};
  const Bytes b = lvl_bytes(indented);
  const auto level = convert_list_level(*read_lvl(b, 0), 0, {});
  EXPECT_EQ(level.indent, 36.0f);
  EXPECT_EQ(level.hanging, 18.0f);
  EXPECT_FALSE(read_lvl(Bytes(b.begin(), b.end() - 1), 0)) << "text cut short";
}

TEST(MsdocLists, LevelSuffixRestartAndLegal) {
  struct Case {
    const char* name;
    uint8_t flags, follow;
    wm::LevelSuffix suffix;
    bool restart, legal;
  };
  const Case cases[] = {
      {"tab follows, restarts", 0x00, 0, wm::LevelSuffix::Tab, true, false},
      {"space follows", 0x00, 1, wm::LevelSuffix::Space, true, false},
      {"nothing follows", 0x00, 2, wm::LevelSuffix::Nothing, true, false},
      {"unknown follow byte is a tab", 0x00, 7, wm::LevelSuffix::Tab, true, false},
      {"legal numbering", 0x04, 0, wm::LevelSuffix::Tab, true, true},
      {"never restarts", 0x08, 1, wm::LevelSuffix::Space, false, false},
      {"legal, never restarts, centred", 0x0D, 2, wm::LevelSuffix::Nothing, false, true},
  };
  for (const auto& c : cases) {
    LvlSpec spec{1, 0, c.flags, {1}, {0, u'.'}, {}, c.follow};
    const Bytes b = lvl_bytes(spec);
    const auto rec = read_lvl(b, 0);
    ASSERT_TRUE(rec) << c.name;
    const auto level = convert_list_level(*rec, 0, {});
    EXPECT_EQ(level.suffix, c.suffix) << c.name;
    EXPECT_EQ(level.restart, c.restart) << c.name;
    EXPECT_EQ(level.legal, c.legal) << c.name;
    EXPECT_FALSE(level.restartAfter) << c.name;
    EXPECT_FALSE(level.tab) << c.name;
  }
  // A formatting override carries its own suffix and flags; the list's level keeps the defaults.
  Bytes format_override(8, 0);
  format_override[4] = 0x20;
  const Bytes legal = lvl_bytes({1, 0, 0x0C, {1}, {0}, {}, 2});
  format_override.insert(format_override.end(), legal.begin(), legal.end());
  const auto [t, fc_lcb] = list_table({1, 0, 0, {1}, {0, u'.'}, {}}, {{7, format_override}});
  const auto n = read_lists(t, fc_lcb, {});
  ASSERT_EQ(n.abstracts.size(), 2u);
  wm::Level plain;
  plain.indent = 18;
  EXPECT_EQ(n.abstracts[0].levels.at(0), plain);
  const auto& over = n.abstracts[1].levels.at(0);
  EXPECT_EQ(over.suffix, wm::LevelSuffix::Nothing);
  EXPECT_FALSE(over.restart);
  EXPECT_TRUE(over.legal);
}

TEST(MsdocLists, InstancesAndOverrides) {
  const LvlSpec level{1, 0, 0, {1}, {0, u'.'}, {}};
  Bytes start_override(8, 0);
  put32(start_override, 0, 5);
  start_override[4] = 0x10;  // level 0, fStartAt
  Bytes format_override(8, 0);
  format_override[4] = 0x20;  // level 0, fFormatting
  const Bytes roman = lvl_bytes({1, 1, 0, {1}, {0, u')'}, {}});
  format_override.insert(format_override.end(), roman.begin(), roman.end());
  const auto [t, fc_lcb] = list_table(level, {{7, {}}, {99, start_override}, {7, start_override}, {7, format_override}});
  const auto n = read_lists(t, fc_lcb, {});
  ASSERT_EQ(n.abstracts.size(), 2u);
  ASSERT_EQ(n.abstracts[0].levels.size(), 1u);
  EXPECT_EQ(n.abstracts[0].levels[0].text, "%1.");
  ASSERT_EQ(n.nums.size(), 3u) << "the instance of a missing list makes none";
  EXPECT_EQ(n.nums[0].id, 1u);
  EXPECT_EQ(n.nums[0].abstractId, 0u);
  EXPECT_EQ(n.nums[1].id, 3u);
  EXPECT_EQ(n.nums[1].startOverrides, (std::map<uint8_t, uint32_t>{{0, 5}}));
  EXPECT_EQ(n.nums[2].id, 4u);
  EXPECT_EQ(n.nums[2].abstractId, 1u);
  EXPECT_EQ(n.abstracts[1].id, 1u);
  EXPECT_EQ(n.abstracts[1].levels[0].text, "%1)");
  EXPECT_EQ(n.abstracts[1].levels[0].format, wm::NumFormat::UpperRoman);
}

TEST(MsdocLists, DamagedOrAbsentListsGiveNone) {
  const auto [t, fc_lcb] = list_table({1, 0, 0, {1}, {0}, {}}, {{7, {}}});
  EXPECT_TRUE(read_lists(t, std::span<const uint32_t>(fc_lcb).first(140), {}).abstracts.empty());
  Bytes zero = t;
  put16(zero, fc_lcb[146], 0);
  EXPECT_TRUE(read_lists(zero, fc_lcb, {}).abstracts.empty());
  Bytes many = t;
  put16(many, fc_lcb[146], 2001);
  EXPECT_TRUE(read_lists(many, fc_lcb, {}).abstracts.empty());
  // The level cut off: the list stays without levels.
  const auto cut = read_lists(std::span<const uint8_t>(t).first(fc_lcb[146] + 2 + 28 + 10), fc_lcb, {});
  ASSERT_EQ(cut.abstracts.size(), 1u);
  EXPECT_TRUE(cut.abstracts[0].levels.empty());
}
