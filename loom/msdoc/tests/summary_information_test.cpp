#include <gtest/gtest.h>

#include "loom/msdoc/summary_information.hpp"
#include "loom/msdoc/streams.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

struct Prop {
  uint32_t pid;
  Bytes value;
};

Bytes lpstr(const std::string& s, uint32_t count_extra = 0) {
  Bytes v(8, 0);
  put32(v, 0, 30);
  put32(v, 4, static_cast<uint32_t>(s.size() + count_extra));
  v.insert(v.end(), s.begin(), s.end());
  v.insert(v.end(), count_extra, 0);
  while (v.size() % 4) v.push_back(0);
  return v;
}
Bytes lpwstr(const std::u16string& s) {
  Bytes v(8, 0);
  put32(v, 0, 31);
  put32(v, 4, static_cast<uint32_t>(s.size()));
  for (char16_t c : s) {
    v.push_back(static_cast<uint8_t>(c));
    v.push_back(static_cast<uint8_t>(c >> 8));
  }
  while (v.size() % 4) v.push_back(0);
  return v;
}
Bytes i2(uint16_t value) {
  Bytes v(8, 0);
  put32(v, 0, 2);
  put16(v, 4, value);
  return v;
}
Bytes filetime(uint64_t ft) {
  Bytes v(12, 0);
  put32(v, 0, 64);
  put32(v, 4, static_cast<uint32_t>(ft));
  put32(v, 8, static_cast<uint32_t>(ft >> 32));
  return v;
}

Bytes property_set(const std::vector<Prop>& props, bool other_fmtid = false, uint32_t misalign_pid = 0) {
  Bytes s(48, 0);
  put16(s, 0, 0xFFFE);
  put32(s, 24, 1);
  const uint8_t fmtid[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
  std::copy(std::begin(fmtid), std::end(fmtid), s.begin() + 28);
  if (other_fmtid) s[28] ^= 1;
  put32(s, 44, 48);
  Bytes section(8 + 8 * props.size(), 0);
  put32(section, 4, static_cast<uint32_t>(props.size()));
  for (std::size_t i = 0; i < props.size(); ++i) {
    put32(section, 8 + 8 * i, props[i].pid);
    uint32_t off = static_cast<uint32_t>(section.size());
    if (props[i].pid == misalign_pid) off += 2;
    put32(section, 12 + 8 * i, off);
    if (props[i].pid == misalign_pid) section.insert(section.end(), {0, 0});
    section.insert(section.end(), props[i].value.begin(), props[i].value.end());
    if (props[i].pid == misalign_pid) section.insert(section.end(), {0, 0});  // the next offsets stay aligned
  }
  put32(section, 0, static_cast<uint32_t>(section.size()));
  s.insert(s.end(), section.begin(), section.end());
  return s;
}

std::optional<loom::wordmodel::CoreProps> read(const Bytes& stream) {
  Bytes file = compound({{"WordDocument", Bytes(100)}, {"\x05SummaryInformation", stream}});
  return read_summary_information(*open_compound_file(file));
}

}  // namespace

TEST(MsdocSummary, Fields) {
  auto core = read(property_set({{1, i2(1252)},
                                 {2, lpstr("Caf\xE9", 2)},
                                 {4, lpwstr(u"Jos\u00e9 \U0001F600")},
                                 {9, lpstr("12")},
                                 {12, filetime(116444736000000000ULL)},
                                 {13, filetime(132'000'000'000'000'000ULL)}}));
  ASSERT_TRUE(core);
  EXPECT_EQ(core->title, "Caf\xC3\xA9");
  EXPECT_EQ(core->creator, "Jos\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(core->revision, 12u);
  EXPECT_EQ(core->created, "1970-01-01T00:00:00Z");
  EXPECT_EQ(core->modified, "2019-04-17T18:40:00Z");
  EXPECT_EQ(core->category, "");
  EXPECT_EQ(core->subject, "");
}

TEST(MsdocSummary, CodePagesAndDamage) {
  EXPECT_EQ(read(property_set({{1, i2(932)}, {2, lpstr("abc", 2)}}))->title, "");
  EXPECT_EQ(read(property_set({{1, i2(65001)}, {2, lpstr("a\xC3\xA9\xFF", 1)}}))->title, "a\xC3\xA9\xEF\xBF\xBD");
  EXPECT_EQ(read(property_set({{1, i2(1251)}, {2, lpstr("\xC0")}}))->title, "\xD0\x90");
  Bytes utf16 = lpstr(std::string("h\0i\0", 4));
  EXPECT_EQ(read(property_set({{1, i2(1200)}, {2, utf16}}))->title, "hi");
  for (const char* bad : {"12a", " 12", ""}) EXPECT_EQ(read(property_set({{9, lpstr(bad)}}))->revision, 0u) << bad;
  EXPECT_EQ(read(property_set({{12, filetime(0)}}))->created, "");
  auto misaligned = read(property_set({{2, lpstr("T")}, {3, lpstr("S")}}, false, 2));
  ASSERT_TRUE(misaligned);
  EXPECT_EQ(misaligned->title, "");
  EXPECT_EQ(misaligned->subject, "S");
  EXPECT_FALSE(read(property_set({{2, lpstr("T")}}, true)));
  Bytes file = compound({{"WordDocument", Bytes(100)}});
  EXPECT_FALSE(read_summary_information(*open_compound_file(file)));
  std::vector<Prop> many(4096, Prop{20, {}});
  EXPECT_TRUE(read(property_set(many)));
  many.push_back({20, {}});
  EXPECT_FALSE(read(property_set(many)));
}
