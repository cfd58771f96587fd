// Re-keying derived data after blocks change in place.

#include <gtest/gtest.h>

#include "penloom/doc/derived_cache.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/doc/fingerprint.hpp"

namespace penloom::doc {
namespace {

CachedRecord rec(uint8_t b) { return CachedRecord{{b}}; }
CachedHandle handle(uint8_t b) { return loom::Arc<CachedRecord>::make(rec(b)); }

// Every paragraph table with one entry under the keys of `v`'s item `i`, and for the first item
// the table tables under its owner, tagged `tag`.
void fill(DerivedCache& c, const BlockView& v, std::size_t i, uint8_t tag) {
  auto [f, s] = v.items[i];
  c.paragraphHandles[f] = handle(tag);
  c.paragraphRecords[f] = rec(tag);
  c.stampedRecords[{f, s}] = rec(tag);
  c.paragraphWords[f] = tag;
  if (v.owner && i == 0) {
    c.tableHandles[*v.owner] = handle(tag);
    c.tableRecords[*v.owner] = rec(tag);
  }
}

InlineObject image(std::string media) {
  object::Image i;
  i.media = std::move(media);
  return i;
}

uint8_t tag_of(const CachedHandle& h) { return h ? (*h)->bytes.at(0) : 0; }

TEST(DocDerivedCache, RekeyMovesEntriesToTheNewKeys) {
  const BlockView before{7, {{1, 10}, {2, 20}, {3, 30}}};
  const BlockView after{8, {{1, 11}, {5, 21}}};  // one paragraph fewer
  DerivedCache c;
  for (std::size_t i = 0; i < 3; ++i) fill(c, before, i, static_cast<uint8_t>(i + 1));
  cache_rekey_block(c, before, after);

  // Same fingerprint, new stamp: fingerprint-keyed entries stay, the stamped one moves.
  EXPECT_EQ(tag_of(c.paragraphHandles.at(1)), 1);
  EXPECT_EQ(c.paragraphWords.at(1), 1u);
  EXPECT_FALSE(c.stampedRecords.contains({1, 10}));
  EXPECT_EQ(c.stampedRecords.at({1, 11}), rec(1));
  // New fingerprint: everything moves from 2 to 5.
  EXPECT_FALSE(c.paragraphHandles.contains(2));
  EXPECT_EQ(tag_of(c.paragraphHandles.at(5)), 2);
  EXPECT_EQ(c.paragraphRecords.at(5), rec(2));
  EXPECT_EQ(c.stampedRecords.at({5, 21}), rec(2));
  EXPECT_EQ(c.paragraphWords.at(5), 2u);
  // The paragraph past the shorter list keeps its entries.
  EXPECT_EQ(c.paragraphRecords.at(3), rec(3));
  EXPECT_EQ(c.stampedRecords.at({3, 30}), rec(3));
  // The table's own entries move once.
  EXPECT_FALSE(c.tableHandles.contains(7));
  EXPECT_EQ(tag_of(c.tableHandles.at(8)), 1);
  EXPECT_EQ(c.tableRecords.at(8), rec(1));
}

TEST(DocDerivedCache, RekeyKeepsWhatIsAlreadyThereAndDropsEmptyEntries) {
  DerivedCache c;
  const BlockView before{std::nullopt, {{1, 10}}};
  const BlockView after{std::nullopt, {{2, 20}}};
  fill(c, before, 0, 1);
  fill(c, after, 0, 2);  // a paragraph of equal content re-keyed first
  auto moved = *c.paragraphHandles.at(1);
  cache_rekey_block(c, before, after);
  EXPECT_EQ(c.paragraphHandles.size(), 1u);
  EXPECT_EQ(tag_of(c.paragraphHandles.at(2)), 2);
  EXPECT_EQ(c.paragraphRecords.at(2), rec(2));
  EXPECT_EQ(c.stampedRecords.size(), 1u);
  EXPECT_EQ(c.paragraphWords.at(2), 2u);
  EXPECT_EQ(moved.strong_count(), 1u);  // the moved handle was released

  DerivedCache e;
  e.paragraphHandles[1] = std::nullopt;
  e.paragraphRecords[1] = CachedRecord{};
  e.stampedRecords[{1, 10}] = CachedRecord{};
  e.paragraphWords[1] = 0;
  cache_rekey_block(e, before, after);
  EXPECT_TRUE(e.paragraphHandles.empty());
  EXPECT_TRUE(e.paragraphRecords.empty());
  EXPECT_TRUE(e.stampedRecords.empty());
  EXPECT_EQ(e.paragraphWords, (std::unordered_map<uint64_t, uint64_t>{{2, 0}}));  // words have no empty marker

  // Equal views change nothing; a paragraph block leaves the table entries alone.
  DerivedCache f;
  f.tableRecords[1] = rec(9);
  fill(f, after, 0, 3);
  const DerivedCache copy = f;
  cache_rekey_block(f, after, after);
  EXPECT_EQ(f.paragraphRecords, copy.paragraphRecords);
  EXPECT_EQ(f.stampedRecords, copy.stampedRecords);
  cache_rekey_block(f, BlockView{std::nullopt, {{1, 1}}}, after);
  EXPECT_EQ(f.tableRecords, copy.tableRecords);
}

TEST(DocDerivedCache, ObjectRewriteCarriesTheCacheAndLeavesCopiesAlone) {
  Document d;
  Paragraph p = Paragraph::from_text("", CharProps{});
  ASSERT_TRUE(p.insert_object(0, image("media/a.png"), CharProps{}));
  Table t = Table::new_grid(1, 2, 200);
  Paragraph q = Paragraph::from_text("in a cell", CharProps{});
  ASSERT_TRUE(q.insert_object(2, image("media/a.png"), CharProps{}));
  t.rows[0].cells[1].blocks.push_back(share(q));
  d.body.push_back(share(p));
  d.body.push_back(share(t));
  d.body.push_back(share(Paragraph::from_text("plain", CharProps{})));

  const BlockView para_before = block_view(*d.body[1]);
  const BlockView table_before = block_view(*d.body[2]);
  const BlockView plain = block_view(*d.body[3]);
  ASSERT_EQ(table_before.items.size(), 3u);
  DerivedCache c;
  fill(c, para_before, 0, 1);
  fill(c, table_before, 0, 4);
  fill(c, table_before, 2, 2);
  fill(c, plain, 0, 3);
  d.cache = loom::Arc<DerivedCache>::make(c);
  const Document undo = d;

  d.rewrite_objects([](const InlineObject& o) { return o.is<object::Image>(); },
                    [](InlineObject& o) { o.get<object::Image>()->media = "media/b.png"; });

  const BlockView para_after = block_view(*d.body[1]);
  const BlockView table_after = block_view(*d.body[2]);
  ASSERT_NE(para_after.items[0].first, para_before.items[0].first);
  const DerivedCache& now = **d.cache;
  EXPECT_EQ(now.paragraphRecords.at(para_after.items[0].first), rec(1));
  EXPECT_EQ(now.stampedRecords.at(para_after.items[0]), rec(1));
  EXPECT_EQ(now.paragraphRecords.at(table_after.items[2].first), rec(2));
  EXPECT_EQ(now.tableRecords.at(*table_after.owner), rec(4));
  EXPECT_EQ(now.paragraphRecords.at(table_after.items[0].first), rec(4));  // unchanged paragraph
  EXPECT_EQ(now.paragraphRecords.at(plain.items[0].first), rec(3));
  // The undo copy's cache is the one taken before.
  EXPECT_EQ((*undo.cache)->paragraphRecords, c.paragraphRecords);
  EXPECT_EQ((*undo.cache)->tableRecords, c.tableRecords);

  // Without a cache the rewrite computes no views and makes none.
  Document bare = undo;
  bare.cache.reset();
  bare.rewrite_objects([](const InlineObject& o) { return o.is<object::Image>(); },
                       [](InlineObject& o) { o.get<object::Image>()->media = "media/c.png"; });
  EXPECT_FALSE(bare.cache.has_value());
}

}  // namespace
}  // namespace penloom::doc
