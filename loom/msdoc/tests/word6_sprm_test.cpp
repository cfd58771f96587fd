#include <gtest/gtest.h>

#include "loom/msdoc/word6_sprm.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

std::vector<std::pair<uint8_t, Bytes>> walk(const Bytes& b) {
  std::vector<std::pair<uint8_t, Bytes>> out;
  std::span<const uint8_t> cursor(b);
  while (auto s = next_word6_sprm(cursor)) out.emplace_back(s->code, Bytes(s->operand.begin(), s->operand.end()));
  return out;
}

using Walked = std::vector<std::pair<uint8_t, Bytes>>;

}  // namespace

TEST(MsdocWord6Sprm, Walk) {
  EXPECT_EQ(walk({85, 0x01, 93, 0x05, 0x00}), (Walked{{85, {0x01}}, {93, {0x05, 0x00}}}));
  EXPECT_EQ(walk({85, 0x01, 6, 0x01, 85, 0x00}), (Walked{{85, {0x01}}}));
  EXPECT_EQ(walk({68, 0x03, 0xAA, 0xBB, 0xCC}), (Walked{{68, {0x03, 0xAA, 0xBB, 0xCC}}}));
  EXPECT_TRUE(walk({68, 0x03, 0xAA, 0xBB}).empty());
  EXPECT_EQ(walk({190, 0x00, 0x00}), (Walked{{190, {0x00, 0x00}}}));
  EXPECT_EQ(walk({190, 0x05, 0x00, 1, 2, 3, 4}), (Walked{{190, {0x05, 0x00, 1, 2, 3, 4}}}));
  EXPECT_TRUE(walk({190, 0x05, 0x00, 1, 2, 3}).empty());
  EXPECT_TRUE(walk({12}).empty());
  EXPECT_EQ(walk({20, 1, 2, 3, 4}), (Walked{{20, {1, 2, 3, 4}}}));
}

TEST(MsdocWord6Sprm, Translation) {
  EXPECT_EQ(translate_word6_chpx(Bytes{0x55, 0x01, 0x5D, 0x05, 0x00, 0x5E, 0x03}), (Bytes{0x35, 0x08, 0x01, 0x4F, 0x4A, 0x05, 0x00}));
  EXPECT_EQ(translate_word6_chpx(Bytes{0x5E, 0x01}), (Bytes{0x3E, 0x2A, 0x01}));
  EXPECT_EQ(translate_word6_chpx(Bytes{0x5E, 0x00}), (Bytes{0x3E, 0x2A, 0x00}));
  EXPECT_TRUE(translate_word6_papx(Bytes{0x05, 0x04}).empty());
  EXPECT_EQ(translate_word6_papx(Bytes{0x05, 0x03}), (Bytes{0x03, 0x24, 0x03}));
  EXPECT_EQ(translate_word6_papx(Bytes{0x14, 0xF0, 0x00, 0x00, 0x00}), (Bytes{0x12, 0x64, 0xF0, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(translate_word6_papx(Bytes{0x14, 0xF0, 0x00, 0x01, 0x00}).empty());
  EXPECT_TRUE(translate_word6_papx(Bytes{0x14, 0x10, 0xFF, 0x00, 0x00}).empty());
  EXPECT_EQ(translate_word6_grpprl(Bytes{0x05, 0x01, 0x55, 0x01}), (Bytes{0x35, 0x08, 0x01, 0x03, 0x24, 0x01}));
  // A cut-off operand: the modifiers before it stay.
  EXPECT_EQ(translate_word6_chpx(Bytes{0x55, 0x01, 0x63, 0x14}), (Bytes{0x35, 0x08, 0x01}));
}

namespace {

// A Word 6.0/95 table definition: cb, itcMac, itcMac + 1 boundaries, itcMac 10-byte descriptors.
Bytes table_definition(const std::vector<uint16_t>& flags, std::size_t boundaries_for = 0) {
  const std::size_t n = flags.size();
  const std::size_t cells = boundaries_for ? boundaries_for : n;
  Bytes op = {0, 0, static_cast<uint8_t>(cells)};
  for (std::size_t k = 0; k <= cells; ++k) {
    op.push_back(static_cast<uint8_t>(100 * k));
    op.push_back(static_cast<uint8_t>((100 * k) >> 8));
  }
  for (uint16_t f : flags) {
    Bytes d(10, 0);
    put16(d, 0, f);
    op.insert(op.end(), d.begin(), d.end());
  }
  put16(op, 0, static_cast<uint16_t>(op.size() - 1));
  Bytes g = {190};
  g.insert(g.end(), op.begin(), op.end());
  return g;
}

}  // namespace

TEST(MsdocWord6Sprm, TableDefinitions) {
  Bytes t = translate_word6_papx(table_definition({1, 2, 0}));
  // sprmTDefTable: code, cb = 2 x 3 + 4, 3 cells, 4 boundaries; then sprmTMerge 0..2.
  ASSERT_EQ(t.size(), 2u + 2 + 1 + 8 + 4);
  EXPECT_EQ(Bytes(t.begin(), t.begin() + 5), (Bytes{0x08, 0xD6, 10, 0, 3}));
  EXPECT_EQ(Bytes(t.end() - 4, t.end()), (Bytes{0x24, 0x56, 0x00, 0x02}));
  Bytes two = translate_word6_papx(table_definition({1, 2, 0, 1, 2, 0}));
  EXPECT_EQ(Bytes(two.end() - 8, two.end()), (Bytes{0x24, 0x56, 3, 5, 0x24, 0x56, 0, 2}));
  Bytes wide = translate_word6_papx(table_definition(std::vector<uint16_t>(70, 0)));
  EXPECT_EQ(wide[4], 63);
  // itcMac 70 but room for fewer than 2 x 63 + 5 operand bytes: dropped.
  Bytes cut = {190, 0, 0, 70};
  cut.resize(1 + 2 * 63 + 4, 0);  // an operand of 2 x 63 + 4 bytes
  put16(cut, 1, static_cast<uint16_t>(cut.size() - 2));
  EXPECT_TRUE(translate_word6_papx(cut).empty());
}
