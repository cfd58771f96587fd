#include <gtest/gtest.h>

#include "loom/msdoc/table_props.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;
using loom::wordmodel::Rgb;

namespace {

Bytes s16(int16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8)}; }

Bytes sprm(uint16_t code, const Bytes& op) {
  Bytes b = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
  b.insert(b.end(), op.begin(), op.end());
  return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

Bytes def_table(uint8_t columns, const std::vector<int16_t>& edges) {
  Bytes op = {0, 0, columns};
  for (int16_t e : edges) {
    Bytes v = s16(e);
    op.insert(op.end(), v.begin(), v.end());
  }
  put16(op, 0, static_cast<uint16_t>(op.size() - 1));
  return sprm(0xD608, op);
}

Bytes with_cb(Bytes body) {
  body.insert(body.begin(), static_cast<uint8_t>(body.size()));
  return body;
}

ParagraphTableInfo read(const Bytes& g, RevisionTable* r = nullptr) { return read_paragraph_table_info(g, r); }

}  // namespace

TEST(MsdocTableProps, EdgesHeightsIndents) {
  EXPECT_EQ(read(def_table(3, {0, 1440, 2880, 4320})).cell_edges, (std::vector<float>{0, 72, 144, 216}));
  EXPECT_EQ(read(def_table(3, {0, 1440})).cell_edges, (std::vector<float>{0, 72}));
  EXPECT_TRUE(read(concat({def_table(3, {0, 1440, 2880, 4320}), def_table(0, {})})).cell_edges.empty());
  auto exact = read(sprm(0x9407, s16(-300)));
  EXPECT_EQ(exact.height_rule, HeightRule::Exact);
  EXPECT_EQ(exact.height, 15.0f);
  EXPECT_EQ(read(sprm(0x9407, s16(0))).height_rule, HeightRule::AtLeast);
  EXPECT_EQ(read(sprm(0x9407, s16(32767))).height, 1584.0f);
  EXPECT_FLOAT_EQ(*read(concat({sprm(0x9601, s16(1440)), sprm(0x9602, s16(108))})).indent, 66.6f);
  EXPECT_FLOAT_EQ(*read(concat({sprm(0x9602, s16(108)), sprm(0x9601, s16(1440))})).indent, 66.6f);
  EXPECT_FALSE(read(sprm(0x9602, s16(108))).indent);
  EXPECT_EQ(read(sprm(0x9601, s16(-32768))).indent, -1584.0f);
  EXPECT_EQ(read(sprm(0x548A, s16(1))).align, TableAlign::Center);
  EXPECT_EQ(read(sprm(0x548A, s16(7))).align, TableAlign::Left);
  auto marks = read(concat({sprm(0x2416, {1}), sprm(0x2417, {1}), sprm(0x6649, {2, 0, 0, 0}), sprm(0x3404, {1})}));
  EXPECT_TRUE(marks.in_table);
  EXPECT_TRUE(marks.row_end);
  EXPECT_EQ(marks.depth, 2u);
  EXPECT_TRUE(marks.header);
  EXPECT_EQ(read(sprm(0x6649, {0xFF, 0xFF, 0xFF, 0xFF})).depth, 0u);
}

TEST(MsdocTableProps, Cells) {
  auto widths = read(concat({sprm(0xD635, with_cb({0, 3, 3, 0x40, 0x0B})), sprm(0xD635, with_cb({1, 2, 3, 0xA0, 0x05}))}));
  EXPECT_EQ(widths.widths, (std::vector<std::pair<uint8_t, float>>{{0, 144}, {1, 72}, {2, 144}}));
  EXPECT_EQ(read(sprm(0xD635, with_cb({0, 1, 2, 0xC4, 0x09}))).width_pcts, (std::vector<std::pair<uint8_t, float>>{{0, 50}}));
  EXPECT_EQ(read(sprm(0xD635, with_cb({0, 1, 2, 0x70, 0x17}))).width_pcts, (std::vector<std::pair<uint8_t, float>>{{0, 100}}));
  auto vm = read(concat({sprm(0xD62B, with_cb({2, 3})), sprm(0xD62B, with_cb({2, 1}))}));
  EXPECT_EQ(vm.vmerges, (std::vector<std::pair<uint8_t, VMerge>>{{2, VMerge::Restart}}));
  EXPECT_TRUE(read(sprm(0x5624, {2, 2})).merges.empty());
  Bytes many;
  for (int i = 0; i < 64; ++i) {
    Bytes m = sprm(0x5624, {0, 1});
    many.insert(many.end(), m.begin(), m.end());
  }
  EXPECT_EQ(read(many).merges.size(), 63u);
  EXPECT_EQ(read(sprm(0xD62C, with_cb({1, 3, 2}))).valigns,
            (std::vector<std::pair<uint8_t, CellVAlign>>{{1, CellVAlign::Bottom}, {2, CellVAlign::Bottom}}));
  // A truncated sprmTCellWidth: earlier modifiers stand.
  Bytes cut = concat({sprm(0x2416, {1}), sprm(0xD635, with_cb({0, 3, 3, 0x40, 0x0B}))});
  cut.pop_back();
  EXPECT_TRUE(read(cut).in_table);
}

TEST(MsdocTableProps, Shading) {
  // Shd80: icoFore bits 0-4, icoBack bits 5-9, ipat bits 10-15.
  auto shd80 = [](uint16_t fore, uint16_t back, uint16_t ipat) { return s16(static_cast<int16_t>(fore | (back << 5) | (ipat << 10))); };
  Bytes entries = concat({shd80(0, 6, 0), shd80(2, 0, 1), shd80(0, 0, 0), shd80(31, 31, 0)});
  auto t = read(sprm(0xD609, with_cb(entries)));
  EXPECT_EQ(t.shading, (std::vector<std::pair<uint8_t, std::optional<Rgb>>>{{0, Rgb{255, 0, 0}}, {1, Rgb{0, 0, 255}}}));
  // SHD entries: cvFore, cvBack, ipat.
  auto shd = [](Rgb fore, Rgb back, uint16_t ipat, uint8_t back_auto = 0) {
    Bytes b = {fore.r, fore.g, fore.b, 0, back.r, back.g, back.b, back_auto, 0, 0};
    put16(b, 8, ipat);
    return b;
  };
  Bytes arr;
  for (int i = 0; i < 25; ++i) {
    Bytes e = shd({1, 2, 3}, {4, 5, 6}, 0);
    arr.insert(arr.end(), e.begin(), e.end());
  }
  Bytes op = {250};
  op.insert(op.end(), arr.begin(), arr.end());
  EXPECT_EQ(read(sprm(0xD612, op)).shading.size(), 22u);
  Bytes two = concat({shd({9, 9, 9}, {0, 0, 0}, 1), shd({0, 0, 0}, {0, 0, 0}, 0xFFFF), shd({0, 0, 0}, {7, 7, 7}, 0, 0xFF)});
  auto plain = read(sprm(0xD612, with_cb(two)));
  EXPECT_EQ(plain.shading, (std::vector<std::pair<uint8_t, std::optional<Rgb>>>{{0, Rgb{9, 9, 9}}, {1, std::nullopt}, {2, std::nullopt}}));
  auto raw = read(sprm(0xD670, with_cb(two)));
  EXPECT_EQ(raw.shading, (std::vector<std::pair<uint8_t, std::optional<Rgb>>>{{0, Rgb{9, 9, 9}}, {2, std::nullopt}}));
  EXPECT_EQ(read(sprm(0xD616, with_cb(shd({1, 1, 1}, {}, 1)))).shading[0].first, 22);
  Bytes set = {1, 3};
  Bytes one = shd({0, 0, 0}, {8, 8, 8}, 0);
  set.insert(set.end(), one.begin(), one.end());
  EXPECT_EQ(read(sprm(0xD62D, with_cb(set))).shading.size(), 2u);
  auto b = read(sprm(0xD605, with_cb(Bytes(24, 0xFF))));
  ASSERT_TRUE(b.borders);
  EXPECT_EQ(b.borders->inside_v, loom::wordmodel::Border{});
}

TEST(MsdocTableProps, Revision) {
  const Bytes mark = sprm(0xD667, {7, 1, 0, 0, 1, 2, 3, 4});
  const Bytes base = concat({sprm(0x2417, {1}), sprm(0x548A, s16(0)), sprm(0x3668, {1}), sprm(0x548A, s16(1))});
  RevisionTable r;
  auto t = read(concat({base, mark}), &r);
  EXPECT_EQ(t.align, TableAlign::Center);
  ASSERT_TRUE(t.revision);
  ASSERT_TRUE(t.previous);
  EXPECT_EQ(t.previous->align, TableAlign::Left);
  EXPECT_FALSE(t.previous->previous);
  for (const Bytes& g : {base, concat({base, sprm(0xD667, {7, 0, 0, 0, 0, 0, 0, 0})}), concat({base, sprm(0x3668, {0}), mark}),
                         concat({sprm(0x548A, s16(0)), sprm(0x3668, {1}), mark})}) {
    RevisionTable r2;
    auto u = read(g, &r2);
    EXPECT_FALSE(u.revision);
    EXPECT_FALSE(u.previous);
  }
  EXPECT_FALSE(read(concat({base, mark}), nullptr).revision);
}
