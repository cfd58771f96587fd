#include <gtest/gtest.h>

#include "loom/msdoc/bin_table.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

Bytes span_bytes(std::span<const uint8_t> s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST(MsdocBinTable, Sizes) {
  Bytes t = bin_table_bytes({0, 10}, {1});
  auto one = read_bin_table(t, 0, 12);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->pns.size(), 1u);
  EXPECT_TRUE(read_bin_table(Bytes(13), 0, 13)->pns.empty());
  EXPECT_EQ(read_bin_table(t, 4, 12).error().message(), "malformed document: bin table outside the Table stream");
  EXPECT_TRUE(read_bin_table(Bytes(800'004), 0, 800'004));
  EXPECT_EQ(read_bin_table(Bytes(800'012), 0, 800'012).error().message(), "limit exceeded: bin table has 100001 entries");
  Bytes masked = bin_table_bytes({0, 10}, {0xFFC00001});
  EXPECT_EQ(read_bin_table(masked, 0, 12)->pns[0], 1u);
}

TEST(MsdocBinTable, CharacterRuns) {
  // The WordDocument stream: page 1 holds runs [100, 200) and [200, 600).
  Bytes stream(1024, 0);
  Bytes page = chpx_page({{100, {0x35, 0x08, 0x01}}, {200, {0x36, 0x08, 0x01}}}, 600);
  std::copy(page.begin(), page.end(), stream.begin() + 512);
  auto bins = *read_bin_table(bin_table_bytes({100, 500}, {1}), 0, 12);
  ChpxAt a = chpx_at_fc(bins, stream, 250);
  EXPECT_EQ(span_bytes(a.grpprl), (Bytes{0x36, 0x08, 0x01}));
  EXPECT_EQ(a.fc_first, 200u);
  EXPECT_EQ(a.fc_lim, 500u);
  ChpxAt b = chpx_at_fc(bins, stream, 150);
  EXPECT_EQ(span_bytes(b.grpprl), (Bytes{0x35, 0x08, 0x01}));
  EXPECT_EQ(b.fc_first, 100u);
  EXPECT_EQ(b.fc_lim, 200u);
  ChpxAt before = chpx_at_fc(bins, stream, 50);
  EXPECT_TRUE(before.grpprl.empty());
  EXPECT_EQ(before.fc_first, 1u);
  EXPECT_EQ(before.fc_lim, 0u);
  // A page past the stream's end gives nothing.
  auto far = *read_bin_table(bin_table_bytes({100, 500}, {5}), 0, 12);
  EXPECT_TRUE(chpx_at_fc(far, stream, 150).grpprl.empty());
  // An unsorted table: the answer holds for the FC alone.
  auto unsorted = *read_bin_table(bin_table_bytes({100, 50, 500}, {1, 1}), 0, 20);
  EXPECT_FALSE(unsorted.sorted);
  ChpxAt u = chpx_at_fc(unsorted, stream, 150);
  EXPECT_GE(u.fc_first, u.fc_lim);
  // crun 150 is read as 101 runs: nothing is read past them.
  Bytes big = chpx_page({{100, {1}}}, 600, 150);
  std::copy(big.begin(), big.end(), stream.begin() + 512);
  (void)chpx_at_fc(bins, stream, 150);
}

TEST(MsdocBinTable, ParagraphRuns) {
  Bytes stream(1024, 0);
  Bytes istd_and_props = {0x05, 0x00, 0x03, 0x24, 0x01};  // istd 5, then a grpprl of 3 bytes
  for (bool long_form : {false, true}) {
    Bytes page = papx_page({{100, istd_and_props}, {300, {}}}, 600, long_form);
    std::copy(page.begin(), page.end(), stream.begin() + 512);
    auto bins = *read_bin_table(bin_table_bytes({100, 600}, {1}), 0, 12);
    PapxAt a = papx_at_fc(bins, stream, 150);
    EXPECT_EQ(a.istd, 5) << long_form;
    Bytes got = span_bytes(a.grpprl);
    ASSERT_GE(got.size(), 3u) << long_form;
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 3), (Bytes{0x03, 0x24, 0x01})) << long_form;
    PapxAt none = papx_at_fc(bins, stream, 350);  // offset byte 0
    EXPECT_EQ(none.istd, 0);
    EXPECT_TRUE(none.grpprl.empty());
    EXPECT_EQ(papx_at_fc(bins, stream, 50).istd, 0);
  }
}

TEST(MsdocBinTable, RunForm) {
  std::vector<PropertyRun> runs = {{{1}, 30, 40, 0}, {{2}, 10, 20, 0}, {{3}, 15, 25, 0}, {{4}, 50, 50, 0}};
  BinTable bins = bin_table_from_runs(std::move(runs));
  ASSERT_EQ(bins.runs.size(), 2u);  // [15, 25) overlaps [10, 20); [50, 50) is empty
  ChpxAt gap = chpx_at_fc(bins, {}, 25);
  EXPECT_TRUE(gap.grpprl.empty());
  EXPECT_EQ(gap.fc_first, 20u);
  EXPECT_EQ(gap.fc_lim, 30u);
  ChpxAt in = chpx_at_fc(bins, {}, 35);
  EXPECT_EQ(span_bytes(in.grpprl), Bytes{1});
  ChpxAt after = chpx_at_fc(bins, {}, 45);
  EXPECT_EQ(after.fc_first, 40u);
  EXPECT_EQ(after.fc_lim, 0xFFFFFFFFu);
  ChpxAt first = chpx_at_fc(bins, {}, 5);
  EXPECT_EQ(first.fc_first, 0u);
  EXPECT_EQ(first.fc_lim, 10u);
}

TEST(MsdocBinTable, Word6Pages) {
  // Two CHPX pages (1 and 2), the bin table naming page 2, page 1 and page 2 again.
  Bytes stream(3 * 512 + 64, 0);
  auto word6_chpx = [](uint32_t a, uint32_t b, uint8_t prop) {
    Bytes p(512, 0);
    put32(p, 0, a);
    put32(p, 4, b);
    p[8] = 100;  // offset byte: properties at 200
    p[200] = 1;
    p[201] = prop;
    p[511] = 1;
    return p;
  };
  Bytes p1 = word6_chpx(10, 20, 0xA1), p2 = word6_chpx(15, 30, 0xA2);
  std::copy(p1.begin(), p1.end(), stream.begin() + 512);
  std::copy(p2.begin(), p2.end(), stream.begin() + 1024);
  const uint32_t fc = 3 * 512;
  // n = 3: four FCs (unused) then three 2-byte page numbers.
  Bytes table(4 * 4 + 3 * 2, 0);
  put16(table, 16, 2);
  put16(table, 18, 1);
  put16(table, 20, 2);
  std::copy(table.begin(), table.end(), stream.begin() + fc);
  auto runs = read_word6_fkp_runs(stream, fc, static_cast<uint32_t>(table.size()), false);
  ASSERT_EQ(runs.size(), 2u);  // page 2 once
  EXPECT_EQ(runs[0].fc_first, 10u);
  EXPECT_EQ(span_bytes(runs[0].grpprl), Bytes{0xA1});
  std::vector<PropertyRun> converted;
  for (const auto& r : runs) converted.push_back({span_bytes(r.grpprl), r.fc_first, r.fc_lim, r.istd});
  BinTable bins = bin_table_from_runs(std::move(converted));
  ASSERT_EQ(bins.runs.size(), 1u);  // the lower page wins the overlap
  EXPECT_EQ(span_bytes(chpx_at_fc(bins, {}, 16).grpprl), Bytes{0xA1});
  EXPECT_TRUE(read_word6_fkp_runs(stream, fc, 5, false).empty());
}
