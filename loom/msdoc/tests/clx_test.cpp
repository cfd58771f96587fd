#include <gtest/gtest.h>

#include "loom/msdoc/clx.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

std::string error_of(const Bytes& clx) {
  auto r = read_piece_table(clx, 0, static_cast<uint32_t>(clx.size()), ClxTextMode::Word97);
  return r ? std::string("ok") : r.error().message();
}

char32_t char_of(const PieceTable& t, const Bytes& s, uint32_t cp, uint8_t width = 1) {
  auto r = char_at_cp(t, s, cp);
  auto* c = std::get_if<CharAt::Char>(&r.result);
  if (!c) return 0;
  EXPECT_EQ(c->width, width) << cp;
  return c->value;
}

std::optional<uint32_t> gap_of(const PieceTable& t, const Bytes& s, uint32_t cp) {
  auto r = char_at_cp(t, s, cp);
  auto* g = std::get_if<CharAt::Gap>(&r.result);
  EXPECT_TRUE(g) << cp;
  return g ? g->next_cp : std::optional<uint32_t>(12345);
}

Bytes pcdt_only(uint32_t lcb) {
  Bytes b(5 + lcb, 0);
  b[0] = 0x02;
  put32(b, 1, lcb);
  return b;
}

}  // namespace

TEST(MsdocPieceTable, ClxStructure) {
  const std::string malformed = "malformed document: ";
  auto one = read_piece_table(pcdt_only(16), 0, 21, ClxTextMode::Word97);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->cps.size(), 2u);
  EXPECT_EQ(one->pieces.size(), 1u);
  EXPECT_EQ(one->default_code_page, 1252);
  EXPECT_EQ(error_of(pcdt_only(15)), malformed + "PlcPcd is 15 bytes");
  EXPECT_EQ(error_of(pcdt_only(12'000'016)), "limit exceeded: piece table has 1000001 pieces");
  EXPECT_EQ(error_of(pcdt_only(12'000'004)), "ok");
  EXPECT_EQ(error_of(Bytes{0x05, 0, 0}), malformed + "unexpected Clx item 0x05");
  EXPECT_EQ(error_of(Bytes{0x01, 0x10, 0x00, 1, 2}), malformed + "Clx ends before the Pcdt");
  EXPECT_EQ(error_of(Bytes{0x01, 0x01, 0x00, 7}), malformed + "Clx ends before the Pcdt");
  EXPECT_EQ(error_of(Bytes{0x01, 0x01}), malformed + "truncated Prc");
  EXPECT_EQ(error_of(Bytes{0x02, 0x01}), malformed + "truncated Pcdt");
  Bytes outside = pcdt_only(16);
  put32(outside, 1, 17);
  EXPECT_EQ(error_of(outside), malformed + "PlcPcd is outside the Clx");
  auto empty = read_piece_table(Bytes(10), 0, 0, ClxTextMode::Word97);
  EXPECT_EQ(empty.error().message(), malformed + "empty Clx");
  auto past = read_piece_table(Bytes(10), 4, 7, ClxTextMode::Word97);
  EXPECT_EQ(past.error().message(), malformed + "Clx at 4+7 is outside the Table stream");

  Bytes with_prcs = clx_bytes(0, {{5, 0x40000800}}, {Bytes{1, 2, 3}, Bytes{}});
  auto t = read_piece_table(with_prcs, 0, static_cast<uint32_t>(with_prcs.size()), ClxTextMode::Word97);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->grpprls.size(), 2u);
  EXPECT_EQ(t->grpprls[0], (Bytes{1, 2, 3}));
  EXPECT_TRUE(t->grpprls[1].empty());
}

TEST(MsdocPieceTable, DecreasingCpsAndEncodings) {
  Bytes clx = clx_bytes(0, {{10, 0x40000800}, {5, 0x80000800}, {20, 0x800}});
  auto t = read_piece_table(clx, 0, static_cast<uint32_t>(clx.size()), ClxTextMode::Word97);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cps, (std::vector<uint32_t>{0, 10, 10, 20}));
  EXPECT_EQ(t->pieces[0].encoding, TextEncoding::Compressed);
  EXPECT_EQ(t->pieces[0].fc, 0x800u);
  EXPECT_EQ(t->pieces[1].encoding, TextEncoding::Utf16);  // bit 31 dropped
  EXPECT_EQ(t->pieces[1].fc, 0x800u);
  // CPs 10 to 19 belong to the third piece.
  EXPECT_EQ(fc_at_cp(*t, 10), 0x800u);
  EXPECT_EQ(fc_at_cp(*t, 12), 0x804u);
  EXPECT_EQ(fc_at_cp(*t, 3), 0x403u);
  EXPECT_EQ(fc_at_cp(*t, 20), std::nullopt);

  // CP 7 of a compressed piece at 0x800 starting at CP 5 is FC 0x402; of a UTF-16 one 0x804.
  Bytes c2 = clx_bytes(5, {{9, 0x40000800}});
  auto compressed = read_piece_table(c2, 0, static_cast<uint32_t>(c2.size()), ClxTextMode::Word97);
  EXPECT_EQ(fc_at_cp(*compressed, 7), 0x402u);
  EXPECT_EQ(fc_at_cp(*compressed, 4), std::nullopt);
  Bytes c3 = clx_bytes(5, {{9, 0x800}});
  EXPECT_EQ(fc_at_cp(*read_piece_table(c3, 0, static_cast<uint32_t>(c3.size()), ClxTextMode::Word97), 7), 0x804u);
}

TEST(MsdocPieceTable, Characters) {
  // Stream: compressed bytes at 0x400, UTF-16 units at 0x500.
  Bytes s(0x600, 0);
  const uint8_t eight[] = {0x80, 0x81, 0x9F, 0xA0, 'A'};
  std::copy(std::begin(eight), std::end(eight), s.begin() + 0x400);
  const uint16_t units[] = {'x', 0xD83D, 0xDE00, 0xDE00, 0xD83D};
  for (int i = 0; i < 5; ++i) put16(s, 0x500 + 2 * i, units[i]);
  Bytes clx = clx_bytes(0, {{5, 0x40000800}, {10, 0x500}, {12, 0x700}});
  auto t = read_piece_table(clx, 0, static_cast<uint32_t>(clx.size()), ClxTextMode::Word97);
  ASSERT_TRUE(t);
  EXPECT_EQ(char_of(*t, s, 0), U'\u20AC');
  EXPECT_EQ(char_of(*t, s, 1), U'\u0081');
  EXPECT_EQ(char_of(*t, s, 2), U'\u0178');
  EXPECT_EQ(char_of(*t, s, 3), U'\u00A0');
  EXPECT_EQ(char_of(*t, s, 5), U'x');
  EXPECT_EQ(char_of(*t, s, 6, 2), U'\U0001F600');
  EXPECT_EQ(char_of(*t, s, 8), U'\uFFFD');  // a lone low surrogate
  EXPECT_EQ(char_of(*t, s, 9), U'\uFFFD');  // a high surrogate at the piece's end
  // The third piece lies past the stream's end: a gap to the next bound, then none.
  EXPECT_EQ(gap_of(*t, s, 10), std::optional<uint32_t>(12));
  EXPECT_EQ(gap_of(*t, s, 12), std::nullopt);
  Bytes late = clx_bytes(3, {{5, 0x40000800}});
  auto t2 = read_piece_table(late, 0, static_cast<uint32_t>(late.size()), ClxTextMode::Word97);
  EXPECT_EQ(gap_of(*t2, s, 1), std::optional<uint32_t>(3));
}

TEST(MsdocPieceTable, Word6CodePages) {
  Bytes s(0x300, 0xC0);
  s[0x250] = 0x41;
  PieceTable t = single_piece_table(0x200, 0x80, ClxTextMode::Word6SingleByte, {{0x200, 0x240, 1251}, {0x240, 0x250, 932}}, 42);
  EXPECT_EQ(char_of(t, s, 0), U'\u0410');       // 1251
  EXPECT_EQ(char_of(t, s, 0x41), U'\uFFFD');    // 932 has no table here
  EXPECT_EQ(char_of(t, s, 0x50), U'\uF041');    // the default, symbol
  EXPECT_EQ(code_page_at_fc(t, 0x1FF), 42);
  EXPECT_EQ(code_page_at_fc(t, 0x260), 42);
  t.pieces[0].own_code_page = true;
  t.pieces[0].code_page = 1252;
  EXPECT_EQ(char_of(t, s, 0), U'\u00C0');
  EXPECT_EQ(decode_piece_byte(1251, 0xC0), U'\u0410');
  EXPECT_EQ(decode_piece_byte(42, 0x1F), U'\u001F');
  EXPECT_EQ(decode_piece_byte(0, 0x41), U'A');
  EXPECT_EQ(decode_piece_byte(950, 0xA4), U'\uFFFD');
  PieceTable wide = single_piece_table(0x10, 3, ClxTextMode::Word6DoubleByte, {}, 1252);
  EXPECT_EQ(wide.pieces[0].encoding, TextEncoding::Utf16);
}
