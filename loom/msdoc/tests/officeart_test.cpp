#include <gtest/gtest.h>

#include "loom/msdoc/officeart.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

Bytes rec(uint16_t type, const Bytes& body, uint16_t instance = 0) {
  Bytes b(8);
  put16(b, 0, static_cast<uint16_t>((instance << 4) | 0xF));
  put16(b, 2, type);
  put32(b, 4, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

Bytes fsp(uint32_t spid, uint32_t flags, uint16_t type = 75) {
  Bytes b(8);
  put32(b, 0, spid);
  put32(b, 4, flags);
  return rec(0xF00A, b, type);
}

struct Prop {
  uint16_t id;
  uint32_t op;
  Bytes complex = {};
};

Bytes fopt(const std::vector<Prop>& props, std::optional<uint16_t> instance = std::nullopt) {
  Bytes table, data;
  for (const auto& p : props) {
    Bytes e(6);
    put16(e, 0, static_cast<uint16_t>(p.id | (p.complex.empty() ? 0 : 0x8000)));
    put32(e, 2, p.complex.empty() ? p.op : static_cast<uint32_t>(p.complex.size()));
    table.insert(table.end(), e.begin(), e.end());
    data.insert(data.end(), p.complex.begin(), p.complex.end());
  }
  table.insert(table.end(), data.begin(), data.end());
  return rec(0xF00B, table, instance.value_or(static_cast<uint16_t>(props.size())));
}

Bytes utf16(const std::u16string& s) {
  Bytes b;
  for (char16_t c : s) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

Bytes shape(uint32_t spid, uint32_t flags = 0, const Bytes& extra = {}) { return rec(0xF004, cat({fsp(spid, flags), extra})); }

Bytes group(uint32_t spid, std::initializer_list<Bytes> children) {
  Bytes body = shape(spid);
  for (const auto& c : children) body.insert(body.end(), c.begin(), c.end());
  return rec(0xF003, body);
}

Bytes drawing(uint8_t dgglbl, const Bytes& patriarch) {
  Bytes b = {dgglbl};
  Bytes r = rec(0xF002, patriarch);
  b.insert(b.end(), r.begin(), r.end());
  return b;
}

}  // namespace

TEST(MsdocOfficeArt, Properties) {
  uint32_t allowance = 100;
  const Bytes alt = cat({utf16(u"Logo"), Bytes{0, 0}, utf16(u"rest")});
  ShapeRecord s = read_shape_container(
      cat({fsp(1025, 0x0A00, 75), fopt({{0x0104, 3}, {0x0102, 0x00010000}, {0x0100, 0xFFFF0000}, {0x0004, 0x005A0000},
                                        {0x0181, 0x0000FF}, {0x0181, 0x080000FF}, {0x01C0, 0x00FF00}, {0x01BF, 0x00100010},
                                        {0x01FF, 0x00080000}, {0x03BF, 0x80008000}, {0x0385, 91440}, {0x0381, 0, alt}}),
           rec(0xF00D, {}), rec(0xF00F, Bytes(16, 1))}),
      allowance);
  EXPECT_EQ(s.spid, 1025u);
  EXPECT_EQ(s.flags, 0x0A00u);
  EXPECT_EQ(s.shape_type, 75);
  EXPECT_EQ(s.pib, 3u);
  EXPECT_FLOAT_EQ(s.crop[0], 0.99f);
  EXPECT_EQ(s.crop[1], 0.0f);
  EXPECT_EQ(s.rotation, 90.0f);
  EXPECT_FALSE(s.fill_color);  // a scheme colour after an RGB one
  EXPECT_EQ(s.line_color, (loom::wordmodel::Rgb{0, 255, 0}));
  EXPECT_EQ(s.filled, true);
  EXPECT_EQ(s.stroked, false);
  EXPECT_EQ(s.layout_in_cell, true);
  EXPECT_EQ(s.wrap_distances[1], 91440u);
  EXPECT_EQ(s.alt_text, "Logo");
  EXPECT_TRUE(s.has_client_textbox);
  ASSERT_TRUE(s.child_anchor);
  EXPECT_EQ(s.child_anchor->left, 0x01010101);

  // An instance claiming 20 properties in a 30-byte body: 5 properties, the data cursor at 30.
  Bytes body(30, 0);
  put16(body, 0, 0x8381);
  put32(body, 2, 4);
  ShapeRecord five = read_shape_container(rec(0xF00B, body, 20), allowance);
  EXPECT_EQ(five.alt_text, "");
  Bytes three = body;
  std::copy_n(utf16(u"abcdef").begin(), 12, three.begin() + 18);
  put32(three, 2, 12);
  EXPECT_EQ(read_shape_container(rec(0xF00B, three, 3), allowance).alt_text, "abcdef");
  Bytes lone = utf16(u"\xD800x");
  EXPECT_EQ(read_shape_container(fopt({{0x0381, 0, lone}}), allowance).alt_text, "\xEF\xBF\xBDx");
}

TEST(MsdocOfficeArt, DrawingRange) {
  Bytes blips = rec(0xF001, cat({rec(0xF007, {1}), rec(0xF007, {2}), rec(0xF01E, {3})}));
  Bytes second = rec(0xF001, cat({rec(0xF007, {9})}));
  Bytes dgg = rec(0xF000, cat({blips, second}));
  Bytes patriarch = group(1024, {shape(1025), shape(1026, 0x0008), shape(1025, 0, fopt({{0x0104, 7}})),
                                 group(1027, {shape(1028)})});
  Bytes range = cat({dgg, drawing(0, patriarch), drawing(1, group(2048, {shape(2049)}))});
  OfficeArtData d = read_officeart_data(range);
  ASSERT_EQ(d.blip_store.size(), 1u);  // the last BLIP store wins
  EXPECT_EQ(d.blip_store[0][0], 9);
  EXPECT_EQ(d.main_shapes.size(), 2u);
  EXPECT_FALSE(d.main_shapes.at(1025).shape.pib);  // the first node of a spid stays
  EXPECT_FALSE(d.main_shapes.contains(1026));      // deleted
  ASSERT_TRUE(d.main_shapes.at(1027).group);
  EXPECT_EQ(d.main_shapes.at(1027).children.size(), 1u);
  EXPECT_TRUE(d.header_shapes.contains(2049));
  EXPECT_FALSE(d.main_shapes.contains(1024));  // the patriarch itself

  // A first record of another type: no picture store, drawings still read.
  OfficeArtData other = read_officeart_data(cat({rec(0xF0AA, {1, 2}), drawing(0, patriarch)}));
  EXPECT_TRUE(other.blip_store.empty());
  EXPECT_EQ(other.main_shapes.size(), 2u);
  EXPECT_TRUE(read_officeart_data(Bytes(7, 0)).main_shapes.empty());
  // Nine drawings: the ninth is never read.
  Bytes nine = rec(0xF000, {});
  for (uint32_t i = 0; i < 9; ++i) {
    Bytes dr = drawing(0, group(100 * i, {shape(100 * i + 1)}));
    nine.insert(nine.end(), dr.begin(), dr.end());
  }
  OfficeArtData eight = read_officeart_data(nine);
  EXPECT_EQ(eight.main_shapes.size(), 8u);
  EXPECT_FALSE(eight.main_shapes.contains(801));
}

TEST(MsdocOfficeArt, LimitsOfDepthAndRecords) {
  Bytes inner = group(99, {shape(100)});
  for (uint32_t level = 12; level >= 1; --level) inner = group(level, {shape(1000 + level), inner});
  Bytes range = cat({rec(0xF000, {}), drawing(0, group(0, {inner}))});
  OfficeArtData d = read_officeart_data(range);
  const ShapeNode* node = &d.main_shapes.at(1);
  uint32_t depth = 1;
  while (true) {
    auto it = std::find_if(node->children.begin(), node->children.end(), [](const ShapeNode& c) { return c.group; });
    if (it == node->children.end()) break;
    node = &*it;
    ++depth;
  }
  EXPECT_EQ(depth, 11u);
  uint32_t allowance = 3;
  auto records = split_records(cat({rec(1, {}), rec(2, {}), rec(3, {}), rec(4, {})}), allowance);
  EXPECT_EQ(records.size(), 3u);
  EXPECT_EQ(allowance, 0u);
  EXPECT_EQ(read_shape_container(fopt({{0x0104, 1}}), allowance).pib, std::nullopt);
  EXPECT_FALSE(read_group_container(group(1, {}), 0, allowance));
  Bytes overrun = rec(1, {1, 2, 3});
  put32(overrun, 4, 1000);  // the body is clipped to what remains
  uint32_t more = 10;
  EXPECT_EQ(split_records(overrun, more)[0].body.size(), 3u);
}
