#include <gtest/gtest.h>

#include "loom/msdoc/tables.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

// A PLC: the CPs, then n data elements of cb_data zero bytes.
Bytes plc(const std::vector<uint32_t>& cps, uint32_t cb_data) {
  Bytes b(4 * cps.size() + cb_data * (cps.size() - 1), 0);
  for (std::size_t i = 0; i < cps.size(); ++i) put32(b, 4 * i, cps[i]);
  return b;
}

// An extended STTB of UTF-16 strings.
Bytes sttb16(const std::vector<std::u16string>& strings, uint16_t extra = 0) {
  Bytes b(6, 0);
  put16(b, 0, 0xFFFF);
  put16(b, 2, static_cast<uint16_t>(strings.size()));
  put16(b, 4, extra);
  for (const auto& s : strings) {
    b.push_back(static_cast<uint8_t>(s.size()));
    b.push_back(static_cast<uint8_t>(s.size() >> 8));
    for (char16_t c : s) {
      b.push_back(static_cast<uint8_t>(c));
      b.push_back(static_cast<uint8_t>(c >> 8));
    }
    b.insert(b.end(), extra, 0xEE);
  }
  return b;
}

// A font table entry: 39 bytes of attributes, then the UTF-16 name and its 0 unit.
Bytes ffn(const std::u16string& name) {
  Bytes e(39, 0);
  for (char16_t c : name) {
    e.push_back(static_cast<uint8_t>(c));
    e.push_back(static_cast<uint8_t>(c >> 8));
  }
  e.push_back(0);
  e.push_back(0);
  return e;
}

Bytes font_table(const std::vector<Bytes>& entries, uint16_t count) {
  Bytes b(4, 0);
  put16(b, 0, count);
  for (const auto& e : entries) {
    b.push_back(static_cast<uint8_t>(e.size()));
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

std::vector<std::string> fonts(const Bytes& t) { return read_font_table(t, 0, static_cast<uint32_t>(t.size())); }

// A table stream holding the given tables one after another, and the fc/lcb list naming them.
struct Tables {
  Bytes stream;
  std::vector<uint32_t> fc_lcb = std::vector<uint32_t>(100, 0);
  void add(std::size_t pair, const Bytes& t) {
    fc_lcb[2 * pair] = static_cast<uint32_t>(stream.size());
    fc_lcb[2 * pair + 1] = static_cast<uint32_t>(t.size());
    stream.insert(stream.end(), t.begin(), t.end());
  }
};

}  // namespace

TEST(MsdocTables, PlcAndSttb) {
  Bytes p = plc({0, 4, 8}, 2);
  EXPECT_EQ(read_plc_cps(p, 0, static_cast<uint32_t>(p.size()), 2), (std::vector<uint32_t>{0, 4, 8}));
  EXPECT_EQ(read_plc_cps(p, 0, static_cast<uint32_t>(p.size()) + 1, 2), std::nullopt);  // past the stream
  EXPECT_EQ(read_plc_cps(p, 0, 3, 0), std::nullopt);
  Bytes big(40'004, 0);  // 10,001 CPs without data: refused as a whole
  EXPECT_EQ(read_plc_cps(big, 0, 40'004, 0), std::nullopt);
  EXPECT_EQ(read_plc_cps(big, 0, 40'000, 0)->size(), 10'000u);

  Bytes s = sttb16({u"one", std::u16string(u"a\0b", 3), u"\U0001F600x"}, 2);
  auto strings = read_sttb(s, 0, static_cast<uint32_t>(s.size()), 2);
  ASSERT_TRUE(strings);
  EXPECT_EQ(*strings, (std::vector<std::string>{"on", std::string("a\0", 2), "\xF0\x9F\x98\x80x"}));
  Bytes narrow = {2, 0, 0, 0, 3, 'a', 0x80, 'c', 1, 'z'};
  EXPECT_EQ(*read_sttb(narrow, 0, static_cast<uint32_t>(narrow.size()), 40), (std::vector<std::string>{"a\xE2\x82\xAC" "c", "z"}));
  EXPECT_EQ(read_sttb(narrow, 0, 1, 40), std::nullopt);
  Bytes cut = narrow;
  cut.pop_back();  // the second string no longer fits: reading stops
  EXPECT_EQ(read_sttb(cut, 0, static_cast<uint32_t>(cut.size()), 40)->size(), 1u);
}

TEST(MsdocTables, FontTable) {
  EXPECT_EQ(fonts(font_table({ffn(u"Times New Roman"), Bytes(20, 0), ffn(u"Arial")}, 3)),
            (std::vector<std::string>{"Times New Roman", "", "Arial"}));
  EXPECT_EQ(fonts(font_table({ffn(std::u16string(80, u'x'))}, 1)), std::vector<std::string>{std::string(64, 'x')});
  EXPECT_EQ(fonts(font_table({ffn(u"\u0001\u0002")}, 1)), std::vector<std::string>{"\x01"});  // read again as 8-bit
  EXPECT_EQ(fonts(font_table({ffn(u"")}, 1)), std::vector<std::string>{""});
  std::vector<Bytes> many(1500, ffn(u"F"));
  EXPECT_EQ(fonts(font_table(many, 1500)).size(), 1024u);
  Bytes t = font_table({ffn(u"Arial")}, 1);
  EXPECT_TRUE(read_font_table(t, 1, static_cast<uint32_t>(t.size())).empty());
  // Extended form: lengths in 2-byte units.
  Bytes ext(6, 0);
  put16(ext, 0, 0xFFFF);
  put16(ext, 2, 1);
  Bytes e = ffn(u"Symbol");
  e.push_back(0);  // even length
  ext.push_back(static_cast<uint8_t>(e.size() / 2));
  ext.push_back(0);
  ext.insert(ext.end(), e.begin(), e.end());
  EXPECT_EQ(fonts(ext), std::vector<std::string>{"Symbol"});
}

TEST(MsdocTables, NoteRanges) {
  Tables t;
  t.add(2, plc({5, 9, 20}, 2));
  t.add(3, plc({0, 4, 8, 9}, 0));
  EXPECT_EQ(read_note_ranges(t.stream, t.fc_lcb, 2, 3), (std::vector<NoteRange>{{5, 0, 4}, {9, 4, 8}}));
  Tables backwards;
  backwards.add(2, plc({1, 2, 3, 4}, 2));
  backwards.add(3, plc({0, 6, 3, 9}, 0));
  EXPECT_EQ(read_note_ranges(backwards.stream, backwards.fc_lcb, 2, 3), (std::vector<NoteRange>{{1, 0, 6}}));
  EXPECT_TRUE(read_note_ranges(t.stream, std::vector<uint32_t>(4, 0), 2, 3).empty());  // pairs beyond the list
}

TEST(MsdocTables, Bookmarks) {
  Tables t;
  t.add(21, sttb16({u"first", std::u16string(50, u'n'), u"", u"empty", u"second"}));
  t.add(22, plc({0, 10, 3, 7, 10, 99}, 4));
  t.add(23, plc({10, 12, 4, 7, 20, 99}, 0));
  auto events = read_bookmarks(t.stream, t.fc_lcb);
  using K = BookmarkEvent::Kind;
  const std::string fifty(40, 'n');
  EXPECT_EQ(events, (std::vector<BookmarkEvent>{{0, K::Start, "first"},
                                                 {7, K::Start, "empty"},
                                                 {7, K::End, "empty"},
                                                 {10, K::Start, fifty},
                                                 {10, K::Start, "second"},
                                                 {10, K::End, "first"},
                                                 {12, K::End, fifty},
                                                 {20, K::End, "second"}}));
  Tables fewer = t;
  fewer.fc_lcb[2 * 21 + 1] = 0;  // no names: no bookmarks
  EXPECT_TRUE(read_bookmarks(fewer.stream, fewer.fc_lcb).empty());
}
