#include <gtest/gtest.h>

#include "loom/msdoc/sprm.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;
using loom::wordmodel::CharProps;

namespace {

std::vector<std::pair<uint16_t, std::size_t>> walk(const Bytes& g) {
  std::vector<std::pair<uint16_t, std::size_t>> seen;
  sprm_walk(g, [&](std::span<const uint8_t> op, uint16_t code) { seen.emplace_back(code, op.size()); });
  return seen;
}

CharProps apply(CharProps t, uint16_t code, const Bytes& op, const CharProps& base = {},
                const std::vector<std::string>& fonts = {}) {
  apply_char_sprm(t, code, op, base, fonts);
  return t;
}

}  // namespace

TEST(MsdocSprm, Walk) {
  // spra 1, spra 3 cut short: the first is taken, the second is not.
  EXPECT_EQ(walk({0x35, 0x08, 0x01, 0x00, 0x60, 1, 2, 3}), (std::vector<std::pair<uint16_t, std::size_t>>{{0x0835, 1}}));
  // Lengths by class: 2 bytes (spra 2), 4 (3), 3 (7), variable (6).
  EXPECT_EQ(walk({0x43, 0x4A, 20, 0, 0x70, 0x68, 1, 2, 3, 0, 0x00, 0xE0, 1, 2, 3, 0x00, 0xC0, 2, 9, 9}),
            (std::vector<std::pair<uint16_t, std::size_t>>{{0x4A43, 2}, {0x6870, 4}, {0xE000, 3}, {0xC000, 3}}));
  // sprmPChgTabs long form: 2 deleted, 1 added: 4 x 2 + 3 x 1 + 3 = 14 bytes.
  Bytes tabs = {0x15, 0xC6, 255, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x35, 0x08, 1};
  EXPECT_EQ(walk(tabs), (std::vector<std::pair<uint16_t, std::size_t>>{{0xC615, 14}, {0x0835, 1}}));
  Bytes deftable(2 + 21, 0);
  deftable[0] = 0x08;
  deftable[1] = 0xD6;
  deftable[2] = 20;
  EXPECT_EQ(walk(deftable), (std::vector<std::pair<uint16_t, std::size_t>>{{0xD608, 21}}));
  deftable.pop_back();
  EXPECT_TRUE(walk(deftable).empty());
  EXPECT_EQ(sprm_sgc(0x0835), 2);
  EXPECT_EQ(sprm_spra(0x6870), 3);
}

TEST(MsdocSprm, Toggles) {
  CharProps bold_base;
  bold_base.bold = true;
  EXPECT_EQ(apply({}, 0x0835, {0x81}, bold_base).bold, false);
  EXPECT_EQ(apply({}, 0x0835, {0x81}).bold, true);
  EXPECT_EQ(apply({}, 0x0835, {0x80}).bold, std::nullopt);
  EXPECT_EQ(apply(bold_base, 0x0835, {0x80}).bold, true);
  EXPECT_EQ(apply({}, 0x0835, {0}).bold, false);
  EXPECT_EQ(apply({}, 0x083C, {7}).hidden, true);
  EXPECT_EQ(apply({}, 0x0835, {}).bold, std::nullopt);  // short operand
}

TEST(MsdocSprm, Values) {
  using loom::wordmodel::Highlight;
  using loom::wordmodel::Underline;
  EXPECT_EQ(apply({}, 0x4A43, {0, 0}).size, 1.0f);
  EXPECT_EQ(apply({}, 0x4A43, {0xA0, 0x0F}).size, 1638.0f);
  EXPECT_EQ(apply({}, 0x4A43, {21, 0}).size, 10.5f);
  EXPECT_EQ(apply({}, 0x2A3E, {43}).underline, Underline::Single);
  EXPECT_EQ(apply({}, 0x2A3E, {27}).underline, Underline::DoubleWave);
  EXPECT_EQ(apply({}, 0x2A3E, {3}).underline, Underline::Double);
  CharProps red = apply({}, 0x2A42, {6});
  EXPECT_EQ(red.color, loom::wordmodel::Color::of({255, 0, 0}));
  EXPECT_EQ(apply(red, 0x2A42, {0}).color, std::nullopt);
  EXPECT_EQ(apply({}, 0x6870, {0, 0, 0xFF, 0}).color, loom::wordmodel::Color::of({0, 0, 255}));
  EXPECT_EQ(apply({}, 0x2A0C, {7}).highlight, Highlight::Yellow);
  EXPECT_EQ(apply({}, 0x2A0C, {0}).highlight, Highlight::None);
  EXPECT_EQ(apply({}, 0x2A0C, {17}).highlight, std::nullopt);
  EXPECT_EQ(apply({}, 0x4845, {0xFA, 0xFF}).vertAlign, loom::wordmodel::VertAlign::Subscript);
  EXPECT_EQ(apply({}, 0x4845, {6, 0}).vertAlign, loom::wordmodel::VertAlign::Superscript);
  const std::vector<std::string> fonts = {"Times New Roman", "Symbol", "Arial"};
  CharProps f = apply({}, 0x4A4F, {2, 0}, {}, fonts);
  EXPECT_EQ(*f.font, "Arial");
  EXPECT_EQ(*apply(f, 0x4A4F, {5, 0}, {}, fonts).font, "Arial");  // beyond the table: unchanged
  EXPECT_EQ(*apply({}, 0x4A50, {1, 0}, {}, fonts).fontEa, "Symbol");
  EXPECT_EQ(*apply({}, 0x4A5E, {0, 0}, {}, fonts).fontCs, "Times New Roman");
  EXPECT_EQ(apply({}, 0x0838, {1}), CharProps{});  // outline: not honoured
}
