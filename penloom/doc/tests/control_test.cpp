// Content controls found, read, changed and removed.

#include <gtest/gtest.h>

#include "penloom/doc/document.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

using test::para_with;
const StoryRef B = StoryRef::body();
Pos at(BlockPath p, std::size_t off) { return Pos{B, std::move(p), off}; }

// "x[a[b]c]|d": two nested controls, the outer ending in the first paragraph.
Document nested() {
  Document d;
  d.body[0] = share(para_with("x@a@b@c@", {test::control_start(false, "outer"), test::control_start(false, "inner"),
                                          test::control_end(), test::control_end()}));
  d.body.push_back(share(test::para("d")));
  return d;
}

TEST(DocControl, ControlAtFindsTheInnermost) {
  Document d = nested();
  // x0 [1-3 a4 [5-7 b8 ]9-11 c12 ]13-15
  EXPECT_FALSE(d.control_at(at({0}, 1)));       // on the start marker: outside
  EXPECT_EQ(d.control_at(at({0}, 4))->control.tag, "outer");
  EXPECT_EQ(d.control_at(at({0}, 8))->control.tag, "inner");
  EXPECT_EQ(d.control_at(at({0}, 9))->control.tag, "inner");  // at the end marker: inside
  EXPECT_EQ(d.control_at(at({0}, 12))->control.tag, "outer");
  EXPECT_FALSE(d.control_at(at({0}, 16)));
  EXPECT_FALSE(d.control_at(at({1}, 0)));
  Document plain;
  EXPECT_FALSE(plain.control_at(at({0}, 0)));
}

TEST(DocControl, SpanningParagraphs) {
  Document d;
  d.body[0] = share(para_with("a@b", {test::control_start(false, "t")}));
  d.body.push_back(share(test::para("mid")));
  d.body.push_back(share(para_with("c@d", {test::control_end()})));
  auto spans = d.content_controls(B);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].start, at({0}, 1));
  EXPECT_EQ(spans[0].end, at({2}, 1));
  EXPECT_EQ(d.control_at(at({1}, 1))->control.tag, "t");
  EXPECT_EQ(d.control_text(spans[0]), "b\nmid\nc");
}

TEST(DocControl, ControlMutAt) {
  Document d = nested();
  Document undo = d;
  ContentControl* c = d.control_mut_at(at({0}, 5));
  ASSERT_TRUE(c);
  c->tag = "changed";
  EXPECT_EQ(d.content_controls(B)[1].control.tag, "changed");
  EXPECT_EQ(undo.content_controls(B)[1].control.tag, "inner");
  EXPECT_FALSE(d.control_mut_at(at({0}, 0)));
}

TEST(DocControl, CaretMovesOffBlockControlMarkers) {
  Document d;
  d.body[0] = share(para_with("@@x", {test::control_start(true), test::control_start(true)}));
  EXPECT_EQ(d.caret_into_block_controls(at({0}, 0)).off, 6u);
  EXPECT_EQ(d.caret_into_block_controls(at({0}, 3)).off, 6u);
  Document e;
  e.body[0] = share(para_with("@@x", {test::control_start(true), test::control_start(true)}));
  e.body.push_back(share(para_with("x@@", {test::control_end(), test::control_end()})));
  EXPECT_EQ(e.caret_into_block_controls(at({1}, 7)).off, 1u);
}

TEST(DocControl, RemoveMarkers) {
  Document d;
  d.body[0] = share(para_with("a@b@c", {test::control_start(), test::control_end()}));
  Table t = test::grid(1, 1);
  t.controls.open = {ContentControl{}, ContentControl{}};
  t.controls.close = 0;
  d.body.insert(d.body.begin(), share(std::move(t)));
  std::size_t n = d.remove_control_markers(B, {{{1}, 1}, {{1}, 5}}, {{{0}, 0, true}, {{0}, 1, true}, {{0}, 0, false}});
  EXPECT_EQ(n, 4u);  // the end marker of a table that closes nothing is not counted
  EXPECT_EQ(d.body[1]->para()->text, "abc");
  EXPECT_TRUE(d.body[0]->table()->controls.open.empty());
}

}  // namespace
}  // namespace penloom::doc
