// The media store, custom properties, shape ids, bookmarks and the marker scans.

#include <gtest/gtest.h>

#include "test_util.hpp"

namespace penloom::doc {
namespace {

using test::para;
using test::para_with;

MediaBytes bytes(std::vector<uint8_t> v) { return MediaBytes::make(std::move(v)); }

TEST(DocMedia, SameBytesStoredOnceAndNumbersCountUp) {
  Document d;
  EXPECT_EQ(d.add_media(bytes({1, 2}), "png"), "image1.png");
  EXPECT_EQ(d.add_media(bytes({1, 2}), "png"), "image1.png");
  EXPECT_EQ(d.media.size(), 1u);
  EXPECT_EQ(d.add_media(bytes({3}), "png"), "image2.png");
}

TEST(DocMedia, IndexFollowsTheStoreWhenChangedBehindIt) {
  Document d;
  d.media.emplace("image1.png", bytes({1}));
  d.media.emplace("image2.png", bytes({2}));
  EXPECT_EQ(d.add_media(bytes({3}), "jpeg"), "image3.jpeg");
  EXPECT_EQ(d.add_media(bytes({2}), "png"), "image2.png");
  // A removed entry: the rebuild numbers from the entry count again.
  d.media.erase("image3.jpeg");
  EXPECT_EQ(d.add_media(bytes({4}), "png"), "image3.png");
  // Bytes replaced under a name the index still knows: the stale hit is not returned.
  d.media.insert_or_assign("image3.png", bytes({5}));
  EXPECT_EQ(d.add_media(bytes({4}), "png"), "image4.png");
  EXPECT_EQ(*d.media.at("image4.png"), std::vector<uint8_t>{4});
}

TEST(DocMedia, EqualContentUnderSeveralNamesGivesTheGreatest) {
  Document d;
  d.media.emplace("a.png", bytes({7}));
  d.media.emplace("b.png", bytes({7}));
  EXPECT_EQ(d.add_media(bytes({7}), "png"), "b.png");
  EXPECT_EQ(d.media.size(), 2u);
}

TEST(DocCustomProps, SetByNameWithAsciiCaseFolded) {
  Document d;
  d.customProps.push_back(CustomProp{"TITLE", "i4", "1", std::string("link"), true});
  d.set_custom_text_prop("Title", "Report");
  ASSERT_EQ(d.customProps.size(), 1u);
  EXPECT_EQ(d.customProps[0], (CustomProp{"TITLE", "lpwstr", "Report", std::string("link"), true}));
  d.customProps.push_back(CustomProp{"\xC3\x84rger", "lpwstr", "x", std::nullopt, false});  // Ä
  d.set_custom_text_prop("\xC3\xA4rger", "y");                                               // ä
  ASSERT_EQ(d.customProps.size(), 3u);
  EXPECT_EQ(d.customProps[2], (CustomProp{"\xC3\xA4rger", "lpwstr", "y", std::nullopt, false}));
}

InlineObject shape(uint32_t id) {
  object::Shape s;
  s.extra.id = id;
  return InlineObject{s};
}

TEST(DocShapeIds, NextIdOverEveryStoryAndGroup) {
  struct Case {
    std::vector<uint32_t> ids;
    uint32_t want;
  };
  for (const Case& c : std::vector<Case>{{{}, 1}, {{0, 4, 9}, 10}, {{UINT32_MAX, 1}, 2}}) {
    Document d;
    d.body.clear();
    std::string pattern;
    std::vector<InlineObject> objs;
    for (uint32_t id : c.ids) {
      pattern += "@";
      objs.push_back(shape(id));
    }
    d.body.push_back(share(para_with(pattern, objs)));
    EXPECT_EQ(d.next_shape_id(), c.want) << c.ids.size();
  }
  // Shapes inside groups, table cells, parts and note separators all count.
  Document d;
  object::Group g;
  object::Group inner;
  inner.children.push_back({0, 0, shape(30)});
  g.children.push_back({0, 0, InlineObject{inner}});
  Table t = test::grid(1, 1);
  t.rows[0].cells[0].blocks[0] = share(para_with("@", {InlineObject{g}}));
  d.body.push_back(share(std::move(t)));
  EXPECT_EQ(d.next_shape_id(), 31u);
  Blocks part;
  part.push_back(share(para_with("@", {shape(40)})));
  d.add_part_or_log(PartKind::header, part);
  EXPECT_EQ(d.next_shape_id(), 41u);
  Blocks sep;
  sep.push_back(share(para_with("@", {shape(50)})));
  d.endnoteSeparators.continuationNotice = sep;
  EXPECT_EQ(d.next_shape_id(), 51u);
}

TEST(DocBookmarks, BodyBookmarksInDocumentOrder) {
  Document d;
  d.body.clear();
  d.body.push_back(share(para_with("@ab@", {test::bookmark("start"), test::bookmark("end")})));
  Table t = test::grid(1, 2);
  t.rows[0].cells[1].blocks[0] = share(para_with("x@", {test::bookmark("cell")}));
  d.body.push_back(share(std::move(t)));
  Blocks part;
  part.push_back(share(para_with("@", {test::bookmark("header")})));
  d.add_part_or_log(PartKind::header, part);
  auto got = d.bookmarks();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (std::pair<std::string, Pos>{"start", Pos{StoryRef::body(), {0}, 0}}));
  EXPECT_EQ(got[1], (std::pair<std::string, Pos>{"end", Pos{StoryRef::body(), {0}, 5}}));
  EXPECT_EQ(got[2], (std::pair<std::string, Pos>{"cell", Pos{StoryRef::body(), {1, 0, 1, 0}, 1}}));
}

InlineObject fstart(std::string instr, bool locked = false) {
  object::FieldStart f;
  f.instr = std::move(instr);
  f.locked = locked;
  return InlineObject{f};
}
InlineObject fend() { return InlineObject{object::FieldEnd{}}; }
Pos body(BlockPath p, std::size_t off) { return Pos{StoryRef::body(), std::move(p), off}; }

TEST(DocScans, ComplexFieldsPairLikeBrackets) {
  Document d;
  d.body.clear();
  // "@" outer start, "@" inner start, inner end, outer end; then a stray end and an unclosed start.
  d.body.push_back(share(para_with("a@b@c@d@", {fstart("OUTER", true), fstart("INNER"), fend(), fend()})));
  d.body.push_back(share(para_with("@x@", {fend(), fstart("SPANS")})));
  d.body.push_back(share(para_with("y@@", {fend(), fstart("NEVER")})));
  auto got = d.complex_fields(StoryRef::body());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (FieldSpan{"OUTER", true, body({0}, 1), body({0}, 13), 0}));
  EXPECT_EQ(got[1], (FieldSpan{"INNER", false, body({0}, 5), body({0}, 9), 1}));
  EXPECT_EQ(got[2], (FieldSpan{"SPANS", false, body({1}, 4), body({2}, 1), 0}));
  EXPECT_TRUE(d.complex_fields(StoryRef::part(99)).empty());
}

TEST(DocScans, CaretPastFieldEnds) {
  Document d;
  d.body.clear();
  // offsets: "abcdef" 0-5, end at 6, end at 9, start at 12, "g" at 15
  d.body.push_back(share(para_with("abcdef@@@g", {fend(), fend(), fstart("X")})));
  struct Case {
    std::size_t off, want;
  };
  for (auto [off, want] : std::vector<Case>{{6, 12}, {9, 12}, {5, 5}, {12, 12}, {16, 16}})
    EXPECT_EQ(d.pos_past_field_ends(body({0}, off)).off, want) << off;
  EXPECT_EQ(d.pos_past_field_ends(body({4}, 6)), body({4}, 6));
}

InlineObject pstart(uint32_t id, std::string editor) {
  object::PermStart p;
  p.id = id;
  p.editor = std::move(editor);
  return InlineObject{p};
}
InlineObject pend(uint32_t id) { return InlineObject{object::PermEnd{id}}; }

TEST(DocScans, PermissionRanges) {
  Document d;
  d.body.clear();
  // Same id nested: the inner range takes the first end; range 3 never ends.
  d.body.push_back(share(para_with("@@a@@", {pstart(1, "outer"), pstart(1, "inner"), pend(1), pend(1)})));
  d.body.push_back(share(para_with("@bc", {pstart(3, "open")})));
  Blocks comment;
  comment.push_back(share(para_with("@z@", {pend(3), pstart(4, "c")})));
  comment.push_back(share(para("zz")));
  uint32_t part = d.add_part_or_log(PartKind::comment, comment);
  auto got = d.permission_ranges();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].editor, "outer");
  EXPECT_EQ(got[0].start, body({0}, 3));
  EXPECT_EQ(got[0].end, body({0}, 10));
  EXPECT_EQ(got[1].editor, "inner");
  EXPECT_EQ(got[1].start, body({0}, 6));
  EXPECT_EQ(got[1].end, body({0}, 7));
  // Open to the end of the body, not closed by the comment's end marker.
  EXPECT_EQ(got[2].end, body({1}, 5));
  EXPECT_EQ(got[3].start, (Pos{StoryRef::part(part), {0}, 7}));
  EXPECT_EQ(got[3].end, (Pos{StoryRef::part(part), {1}, 2}));
}

}  // namespace
}  // namespace penloom::doc

namespace penloom::doc {
namespace {

TEST(DocScans, FieldsStayInsideTheirBlockList) {
  object::FieldStart s;
  s.instr = "CELL";
  Document d;
  d.body.clear();
  Table t = test::grid(1, 1);
  t.rows[0].cells[0].blocks[0] = share(test::para_with("@x", {InlineObject{s}}));
  d.body.push_back(share(std::move(t)));
  d.body.push_back(share(test::para_with("@", {InlineObject{object::FieldEnd{}}})));
  s.instr = "INNER";
  Table u = test::grid(1, 1);
  u.rows[0].cells[0].blocks[0] = share(test::para_with("@12@", {InlineObject{s}, InlineObject{object::FieldEnd{}}}));
  d.body.push_back(share(std::move(u)));
  auto got = d.complex_fields(StoryRef::body());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].instr, "INNER");
  EXPECT_EQ(got[0].start, (Pos{StoryRef::body(), {2, 0, 0, 0}, 0}));
  EXPECT_EQ(got[0].end, (Pos{StoryRef::body(), {2, 0, 0, 0}, 5}));
}

}  // namespace
}  // namespace penloom::doc
