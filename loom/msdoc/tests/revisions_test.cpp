#include <gtest/gtest.h>

#include "loom/msdoc/revisions.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

uint32_t dttm(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute) {
  return minute | (hour << 6) | (day << 11) | (month << 16) | ((year - 1900) << 20);
}

Bytes le32(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)}; }

// A CHPX with an insertion mark by the given author at the given time.
Bytes insertion(uint8_t mark, uint16_t author, uint32_t when) {
  Bytes g = {0x01, 0x08, mark, 0x04, 0x48, static_cast<uint8_t>(author), static_cast<uint8_t>(author >> 8), 0x05, 0x68};
  Bytes t = le32(when);
  g.insert(g.end(), t.begin(), t.end());
  return g;
}

// A table stream holding an SttbfRMark of the names, and the fc/lcb list naming it (pair 51).
std::pair<Bytes, std::vector<uint32_t>> authors(const std::vector<std::u16string>& names) {
  Bytes s(6, 0);
  put16(s, 0, 0xFFFF);
  put16(s, 2, static_cast<uint16_t>(names.size()));
  for (const auto& n : names) {
    s.push_back(static_cast<uint8_t>(n.size()));
    s.push_back(0);
    for (char16_t c : n) {
      s.push_back(static_cast<uint8_t>(c));
      s.push_back(static_cast<uint8_t>(c >> 8));
    }
  }
  std::vector<uint32_t> fc_lcb(104, 0);
  fc_lcb[102] = 0;
  fc_lcb[103] = static_cast<uint32_t>(s.size());
  return {s, fc_lcb};
}

}  // namespace

TEST(MsdocRevisions, Dates) {
  EXPECT_EQ(dttm_text(0), "");
  EXPECT_EQ(dttm_text(dttm(2004, 3, 5, 14, 7)), "2004-03-05T14:07:00Z");
  EXPECT_EQ(dttm_text(dttm(1900, 1, 1, 0, 0)), "1900-01-01T00:00:00Z");
  EXPECT_EQ(dttm_text(dttm(2004, 2, 29, 0, 0)), "2004-02-29T00:00:00Z");
  for (uint32_t bad : {dttm(2001, 2, 29, 0, 0), dttm(2004, 2, 31, 0, 0), dttm(2004, 13, 1, 0, 0), dttm(2004, 1, 1, 24, 0),
                       dttm(2004, 1, 1, 0, 60), dttm(2004, 1, 0, 0, 0)}) {
    EXPECT_EQ(dttm_text(bad), "") << bad;
  }
}

TEST(MsdocRevisions, RecordsAndAuthors) {
  auto [stream, fc_lcb] = authors({u"Ann", u"Bob"});
  RevisionTable t = RevisionTable::from_fib(stream, fc_lcb);
  ASSERT_EQ(t.authors().size(), 2u);
  const uint32_t when = dttm(2010, 6, 1, 9, 30);
  loom::wordmodel::CharProps a, b, c;
  t.apply_run_revisions(a, insertion(0x81, 1, when), {});
  t.apply_run_revisions(b, insertion(0x01, 1, when), {});
  EXPECT_EQ(a.ins, 0u);
  EXPECT_EQ(b.ins, 0u);  // the same mark: one record
  EXPECT_EQ(t.revision_id(RevisionKind::Delete, 1, when), 1u);  // another kind: another record
  EXPECT_EQ(t.revision_id(RevisionKind::Insert, 3, when), 2u);
  t.apply_run_revisions(c, insertion(0x80, 1, when), {});
  EXPECT_FALSE(c.ins);
  auto records = std::move(t).into_revisions();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].kind, "insert");
  EXPECT_EQ(records[0].author, "Bob");
  EXPECT_EQ(records[0].date, "2010-06-01T09:30:00Z");
  EXPECT_EQ(records[1].kind, "delete");
  EXPECT_EQ(records[2].author, "Unknown");

  RevisionTable none = RevisionTable::from_fib({}, std::vector<uint32_t>(10, 0));
  EXPECT_TRUE(none.authors().empty());
  loom::wordmodel::CharProps d;
  none.apply_run_revisions(d, insertion(1, 0, 0), {});
  EXPECT_EQ(std::move(none).into_revisions()[0].author, "Unknown");
}

TEST(MsdocRevisions, PieceMarks) {
  PieceTable pieces;
  pieces.grpprls = {Bytes{0x00, 0x08, 0x00}};  // sprmCFRMarkDel 0
  RevisionTable t;
  loom::wordmodel::CharProps p;
  // The CHPX marks the run deleted; the piece's modifiers say not deleted: del is untouched.
  t.apply_run_revisions(p, Bytes{0x00, 0x08, 0x01}, PiecePrm::from(0x0001, pieces));
  EXPECT_FALSE(p.del);
  // Prm0 isprm 0x42 with val 0x81: inserted, author 0.
  const uint16_t prm0 = static_cast<uint16_t>((0x42 << 1) | (0x81 << 8));
  EXPECT_EQ(PiecePrm::from(prm0, pieces).kind, PiecePrm::Kind::Prm0);
  loom::wordmodel::CharProps q;
  t.apply_run_revisions(q, {}, PiecePrm::from(prm0, pieces));
  EXPECT_EQ(q.ins, 0u);
  EXPECT_EQ(PiecePrm::from(0x0100, pieces).kind, PiecePrm::Kind::None);
  EXPECT_FALSE(PiecePrm::from(0x0011, pieces).grpprl);  // index 8: outside the list
  // A truncated last sprm: the marks before it stand.
  RunRevisionMarks m = scan_revision_marks(Bytes{0x01, 0x08, 0x01, 0x05, 0x68, 1, 2});
  EXPECT_EQ(m.inserted, true);
  EXPECT_FALSE(m.insert_dttm);
}

TEST(MsdocRevisions, Limit) {
  RevisionTable t;
  for (uint32_t i = 0; i < kMaxRevisions; ++i) ASSERT_TRUE(t.revision_id(RevisionKind::Format, 0, i + 1));
  EXPECT_EQ(t.revision_id(RevisionKind::Format, 0, 0xFFFFFFF), std::nullopt);
  EXPECT_EQ(t.revision_id(RevisionKind::Format, 0, 1), 0u);  // a key seen before still has its id
  loom::wordmodel::CharProps p;
  p.ins = 7;
  t.apply_run_revisions(p, insertion(1, 0, 0xFFFFFF0), {});
  EXPECT_EQ(p.ins, std::nullopt);
}
