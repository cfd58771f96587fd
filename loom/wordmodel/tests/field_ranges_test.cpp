#include <gtest/gtest.h>

#include "loom/wordmodel/field_ranges.hpp"

namespace wm = loom::wordmodel;

namespace {

loom::Shared<wm::CharProps> plain() { return loom::Shared<wm::CharProps>(wm::CharProps{}); }

// A paragraph of text with objects at the given byte offsets of the final text.
wm::BlockRef para(std::string text, std::vector<wm::InlineObject> objs) {
  wm::Paragraph p = wm::Paragraph::from_text(text, plain());
  for (auto& o : objs) (void)p.insert_object(p.text.size(), std::move(o), plain());
  return wm::make_block(std::move(p));
}
wm::InlineObject start(const char* instr) {
  wm::ObjFieldStart s;
  s.instr = instr;
  return s;
}
wm::InlineObject end() { return wm::ObjFieldEnd{}; }
wm::InlineObject cstart(const char* tag) {
  wm::ContentControl c;
  c.tag = tag;
  wm::ObjControlStart s;
  s.control = c;
  return s;
}

TEST(WordmodelFieldRanges, SpansAcrossParagraphsNestingAndOrphans) {
  wm::BlockList body{para("ab", {start("PAGE")}), para("x", {}), para("", {end()})};
  auto spans = wm::wordmodel_field_spans(wm::StoryRef::body(), body);
  ASSERT_EQ(spans.spans.size(), 1u);
  EXPECT_EQ(spans.spans[0].instr, "PAGE");
  EXPECT_EQ(spans.spans[0].start.path, wm::BlockPath{0});
  EXPECT_EQ(spans.spans[0].start.offset, 2u);
  EXPECT_EQ(spans.spans[0].end.path, wm::BlockPath{2});
  EXPECT_EQ(spans.spans[0].depth, 0u);

  wm::BlockList nested{para("", {start("OUTER"), start("INNER"), end(), end()})};
  auto n = wm::wordmodel_field_spans(wm::StoryRef::body(), nested);
  ASSERT_EQ(n.spans.size(), 2u);
  EXPECT_EQ(n.spans[0].instr, "OUTER");
  EXPECT_EQ(n.spans[1].instr, "INNER");
  EXPECT_EQ(n.spans[1].depth, 1u);

  wm::BlockList orphans{para("", {end()}), para("", {start("X")})};
  auto o = wm::wordmodel_field_spans(wm::StoryRef::body(), orphans);
  EXPECT_TRUE(o.spans.empty());
  EXPECT_EQ(o.orphans.size(), 2u);

  // A field from before a table into one of its cells pairs nothing: the end is met first.
  wm::Table t = wm::Table::create(1, 1, 100);
  t.rows[0].cells[0].blocks = wm::BlockList{para("", {end()})};
  wm::BlockList split{para("", {start("A")}), wm::make_block(std::move(t))};
  auto s = wm::wordmodel_field_spans(wm::StoryRef::body(), split);
  EXPECT_TRUE(s.spans.empty());
  ASSERT_EQ(s.orphans.size(), 2u);
  EXPECT_EQ(s.orphans[0].first, (wm::BlockPath{1, 0, 0, 0}));
  EXPECT_EQ(s.orphans[1].first, wm::BlockPath{0});
}

TEST(WordmodelFieldRanges, DepthLimitOfSixteenNestedTables) {
  auto nest = [](int levels) {
    wm::BlockList inner{para("", {start("D"), end()})};
    for (int d = 0; d < levels; ++d) {
      wm::Table t = wm::Table::create(1, 1, 100);
      t.rows[0].cells[0].blocks = inner;
      inner = wm::BlockList{wm::make_block(std::move(t))};
    }
    return inner;
  };
  EXPECT_EQ(wm::wordmodel_field_spans(wm::StoryRef::body(), nest(16)).spans.size(), 1u);
  EXPECT_TRUE(wm::wordmodel_field_spans(wm::StoryRef::body(), nest(17)).spans.empty());
}

TEST(WordmodelControlRanges, BoundariesPairingAndVisits) {
  wm::Table t = wm::Table::create(1, 1, 100);
  t.controls.open.resize(2);
  wm::BlockList blocks{wm::make_block(t), para("", {wm::ObjControlEnd{}, wm::ObjControlEnd{}})};
  auto b = wm::wordmodel_control_boundaries(blocks);
  ASSERT_EQ(b.size(), 4u);
  auto r = wm::wordmodel_pair_control_boundaries(b);
  EXPECT_EQ(r.ranges, (std::vector<wm::ControlRanges::Range>{{1, 2, 1}, {0, 3, 0}}));
  EXPECT_TRUE(r.unmatched.empty());

  wm::Table big = wm::Table::create(1, 1, 100);
  big.controls.close = 50000;
  EXPECT_EQ(wm::wordmodel_control_boundaries(wm::BlockList{wm::make_block(big)}).size(), 10000u);

  using K = wm::ControlBoundary::Kind;
  std::vector<wm::ControlBoundary> mixed{{K::End}, {K::TableStart}, {K::End}, {K::InlineStart}};
  auto m = wm::wordmodel_pair_control_boundaries(mixed);
  EXPECT_EQ(m.ranges, (std::vector<wm::ControlRanges::Range>{{1, 2, 0}}));
  EXPECT_EQ(m.unmatched, (std::vector<std::size_t>{0, 3}));

  wm::Table cells = wm::Table::create(1, 1, 100);
  cells.controls.open.resize(1);
  cells.rows[0].controls.open.resize(1);
  cells.rows[0].cells[0].controls.open.resize(1);
  cells.rows[0].cells[0].blocks = wm::BlockList{para("", {cstart("inner")})};
  int visits = 0;
  std::string tags;
  wm::wordmodel_for_each_content_control(wm::BlockList{wm::make_block(cells), para("a", {cstart("inline")})},
                                         [&](const wm::ContentControl& c) {
                                           ++visits;
                                           tags += (c.tag.empty() ? std::string("-") : c.tag) + ";";
                                         });
  EXPECT_EQ(visits, 5);
  EXPECT_EQ(tags, "-;-;-;inner;inline;");
}

}  // namespace
