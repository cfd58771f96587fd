#include <gtest/gtest.h>

#include "loom/msdoc/sections.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;
using loom::wordmodel::NumFormat;
using loom::wordmodel::SectionStart;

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

// One document per call: a WordDocument stream holding the SEPXs, and a table stream with the
// PlcfSed (pair 6) naming them.
struct Sections {
  Bytes stream = Bytes(16, 0);
  Bytes table;
  std::vector<uint32_t> fc_lcb = std::vector<uint32_t>(30, 0);

  void set(const std::vector<std::optional<Bytes>>& sepx) {
    const std::size_t n = sepx.size();
    Bytes plc(4 * (n + 1) + 12 * n, 0);
    for (std::size_t i = 0; i <= n; ++i) put32(plc, 4 * i, static_cast<uint32_t>(10 * i));
    for (std::size_t i = 0; i < n; ++i) {
      uint32_t fc = 0xFFFFFFFF;
      if (sepx[i]) {
        fc = static_cast<uint32_t>(stream.size());
        Bytes cb(2);
        put16(cb, 0, static_cast<uint16_t>(sepx[i]->size()));
        stream.insert(stream.end(), cb.begin(), cb.end());
        stream.insert(stream.end(), sepx[i]->begin(), sepx[i]->end());
      }
      put32(plc, 4 * (n + 1) + 12 * i + 2, fc);
    }
    fc_lcb[12] = static_cast<uint32_t>(table.size());
    fc_lcb[13] = static_cast<uint32_t>(plc.size());
    table.insert(table.end(), plc.begin(), plc.end());
  }
  std::vector<SectionEntry> read(RevisionTable& revisions) { return read_sections(stream, table, fc_lcb, revisions); }
};

loom::wordmodel::SectionProps one(const Bytes& sepx, RevisionTable& revisions) {
  Sections s;
  s.set({sepx});
  auto out = s.read(revisions);
  EXPECT_EQ(out.size(), 1u);
  return out.empty() ? loom::wordmodel::SectionProps{} : out[0].props;
}

}  // namespace

TEST(MsdocSections, Table) {
  RevisionTable revisions;
  Sections none;
  none.set({});
  EXPECT_TRUE(none.read(revisions).empty());
  Sections defaults;
  defaults.set({std::nullopt});
  auto d = defaults.read(revisions);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].end_cp, 10u);
  EXPECT_EQ(d[0].props, loom::wordmodel::SectionProps{});
  Sections odd = defaults;
  odd.fc_lcb[13] = 21;
  odd.table.resize(21);
  EXPECT_TRUE(odd.read(revisions).empty());
  Sections many;
  many.set(std::vector<std::optional<Bytes>>(2000, std::nullopt));
  EXPECT_EQ(many.read(revisions).size(), 1024u);
}

TEST(MsdocSections, Properties) {
  RevisionTable r;
  auto letter_landscape = one(concat({sprm(0xB01F, s16(15840)), sprm(0xB020, s16(12240))}), r);
  EXPECT_EQ(letter_landscape.pageW, 792.0f);
  EXPECT_TRUE(letter_landscape.landscape);
  EXPECT_FALSE(one(concat({sprm(0xB01F, s16(15840)), sprm(0xB020, s16(12240)), sprm(0x301D, {1})}), r).landscape);
  EXPECT_EQ(one(sprm(0xB01F, s16(0)), r).pageW, 7.2f);
  EXPECT_EQ(one(sprm(0x9023, s16(-720)), r).marginTop, 0.0f);
  EXPECT_EQ(one(sprm(0xB021, s16(static_cast<int16_t>(40000))), r).marginLeft, 0.0f);
  EXPECT_EQ(one(sprm(0x3009, {3}), r).start, SectionStart::EvenPage);
  EXPECT_EQ(one(sprm(0x3009, {9}), r).start, SectionStart::NextPage);
  EXPECT_EQ(one(sprm(0x300E, {22}), r).pageNumFormat, NumFormat::DecimalZero);
  EXPECT_EQ(one(sprm(0x300E, {255}), r).pageNumFormat, NumFormat::None);
  EXPECT_EQ(one(sprm(0x300E, {60}), r).pageNumFormat, NumFormat::Decimal);
  EXPECT_EQ(one(concat({sprm(0x3011, {1}), sprm(0x501C, s16(5))}), r).pageNumStart, 5u);
  EXPECT_EQ(one(sprm(0x501C, s16(5)), r).pageNumStart, std::nullopt);
  EXPECT_EQ(one(sprm(0x500B, s16(2)), r).columns.count, 3u);
  EXPECT_EQ(one(sprm(0x500B, s16(100)), r).columns.count, 44u);
  EXPECT_EQ(one(sprm(0x500B, s16(-1)), r).columns.count, 44u);
  EXPECT_TRUE(one(sprm(0x300A, {1}), r).titlePage);
  EXPECT_EQ(one(sprm(0xB017, s16(720)), r).header, 36.0f);
}

TEST(MsdocSections, FormatChange) {
  const Bytes mark_on = sprm(0xD243, {7, 1, 0, 0, 0x21, 0x43, 0x65, 0x07});
  const Bytes mark_off = sprm(0xD243, {7, 0, 0, 0, 0, 0, 0, 0});
  {
    RevisionTable r;
    auto p = one(concat({sprm(0xB01F, s16(12240)), sprm(0x3239, {1}), sprm(0xB01F, s16(15840)), mark_on}), r);
    EXPECT_EQ(p.pageW, 792.0f);
    ASSERT_TRUE(p.fmtChange);
    EXPECT_EQ(p.fmtChange->old.pageW, 612.0f);
    EXPECT_FALSE(p.fmtChange->old.fmtChange);
    auto records = std::move(r).into_revisions();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[p.fmtChange->rev].kind, "format");
  }
  for (const Bytes& g : {concat({sprm(0xB01F, s16(12240)), sprm(0x3239, {1}), mark_off}),
                         concat({sprm(0xB01F, s16(12240)), mark_on}),
                         concat({sprm(0x3239, {1}), sprm(0x3239, {0}), mark_on})}) {
    RevisionTable r;
    EXPECT_FALSE(one(g, r).fmtChange);
  }
}

TEST(MsdocSections, HeaderStories) {
  auto ranges = [](const std::vector<uint32_t>& cps) {
    Bytes t(4 * cps.size());
    for (std::size_t i = 0; i < cps.size(); ++i) put32(t, 4 * i, cps[i]);
    std::vector<uint32_t> fc_lcb(24, 0);
    fc_lcb[23] = static_cast<uint32_t>(t.size());
    return read_header_story_ranges(t, fc_lcb);
  };
  EXPECT_EQ(ranges({0, 5, 3, 9}), (std::vector<StoryRange>{{0, 5}, {5, 5}, {3, 3}}));
  EXPECT_EQ(ranges({0, 5, 9}), (std::vector<StoryRange>{{0, 5}, {5, 9}}));
  EXPECT_TRUE(ranges({7}).empty());
  EXPECT_TRUE(read_header_story_ranges({}, std::vector<uint32_t>(10, 0)).empty());
}
