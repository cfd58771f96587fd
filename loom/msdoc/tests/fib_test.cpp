#include <gtest/gtest.h>

#include "loom/msdoc/fib.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

std::string error_of(const Bytes& stream) {
  auto r = read_fib(stream);
  return r ? std::string("ok") : r.error().message();
}

}  // namespace

TEST(MsdocFib, Word97Checks) {
  const std::string not97 = "not a Word 97-2003 document: ";
  EXPECT_EQ(error_of(Bytes(151)), not97 + "WordDocument stream is 151 bytes");
  Bytes b152 = fib_bytes({});
  b152.resize(152);
  EXPECT_EQ(error_of(b152), not97 + "empty RgFcLcb");
  FibLayout l;
  l.csw = 15;
  EXPECT_EQ(error_of(fib_bytes(l)), not97 + "csw is 0x000F");
  l = {};
  l.cslw = 0x17;
  EXPECT_EQ(error_of(fib_bytes(l)), not97 + "cslw is 0x0017");
  l = {};
  l.ident = 0x1234;
  EXPECT_EQ(error_of(fib_bytes(l)), not97 + "magic 0x1234, expected 0xA5EC");
  l.ident = 0xA5DC;
  EXPECT_EQ(error_of(fib_bytes(l)), not97 + "a Word 6.0/95 file doesn't have the Word 97 FIB layout");
  l = {};
  l.cb_rg_fc_lcb = 0x5C;
  EXPECT_EQ(error_of(fib_bytes(l)), not97 + "cbRgFcLcb is 0x005C for nFib 0x00C1");
  l.nfib = 0x00C0;
  l.cb_rg_fc_lcb = 1;
  EXPECT_EQ(error_of(fib_bytes(l)), "ok");
  l = {};
  Bytes truncated = fib_bytes(l);
  truncated.pop_back();
  EXPECT_EQ(error_of(truncated), not97 + "truncated RgFcLcb");
  auto fib = read_fib(fib_bytes(l));
  ASSERT_TRUE(fib);
  EXPECT_EQ(fib->fc_lcb.size(), 186u);
  EXPECT_TRUE(fib->which_table_stream);
}

TEST(MsdocFib, CharacterCounts) {
  FibLayout l;
  l.ccp_text = 100'000'000;
  l.ccp_ftn = -3;
  auto fib = read_fib(fib_bytes(l));
  ASSERT_TRUE(fib);
  EXPECT_EQ(fib->ccp_text, 100'000'000u);
  EXPECT_EQ(fib->ccp_ftn, 0u);
  l.ccp_text = 60'000'000;
  l.ccp_ftn = 40'000'001;
  EXPECT_EQ(error_of(fib_bytes(l)), "limit exceeded: document claims 100000001 characters");
  l = {};
  l.ccp_text = -5;
  l.ccp_hdd = 7;
  l.pairs.push_back({33, {10, 20}});
  fib = read_fib(fib_bytes(l));
  ASSERT_TRUE(fib);
  EXPECT_EQ(fib->ccp_text, 0u);
  EXPECT_EQ(fib->ccp_hdd, 7u);
  EXPECT_EQ(fc_lcb_pair(fib->fc_lcb, kPairClx), std::pair(10u, 20u));
  EXPECT_EQ(fc_lcb_pair(fib->fc_lcb, 93), std::nullopt);
}

TEST(MsdocFib, Word6) {
  Bytes s(360, 0);
  put16(s, 0, 0xA5DC);
  put16(s, 10, 0x1004);
  put32(s, 24, 0x600);
  put32(s, 28, 0x700);
  put32(s, 52, 128);
  put16(s, 20, 204);
  put32(s, 352, 1000);
  put32(s, 356, 50);
  auto fib = read_word6_fib(s);
  ASSERT_TRUE(fib);
  EXPECT_TRUE(fib->complex);
  EXPECT_TRUE(fib->ext_char);
  EXPECT_EQ(fib->text_start_fc, 0x600u);
  EXPECT_EQ(fib->text_end_fc, 0x700u);
  EXPECT_EQ(fib->ccp_text, 128u);
  EXPECT_EQ(fib->charset, 204);
  EXPECT_EQ(fc_lcb_pair(fib->fc_lcb, 33), std::pair(1000u, 50u));
  EXPECT_EQ(read_word6_fib(Bytes(s.begin(), s.end() - 1)).error().message(),
            "not a Word 97-2003 document: Word 6.0/95 WordDocument stream is 359 bytes");
  put32(s, 52, 0xFFFFFFFF);
  EXPECT_EQ(read_word6_fib(s).error().message(), "limit exceeded: document claims 4294967295 characters");
  put16(s, 10, 0x0100);
  EXPECT_EQ(read_word6_fib(s).error().message(), "encrypted document: password-protected Word 6.0/95 files can't be opened");
}
