// The session's layouts: the two cache slots keyed by the view, fresh layouts for output, and
// the document information that reports pages.

#include <gtest/gtest.h>

#include "penloom/engine/session.hpp"

namespace penloom::engine {
namespace {

doc::Document lines_doc(int paragraphs) {
  doc::Document d;
  d.body = doc::Blocks{};
  for (int i = 0; i < paragraphs; ++i) {
    doc::Paragraph p = doc::Paragraph::from_text("line", doc::CharProps{});
    p.props.lineSpacing = doc::LineSpacing{doc::LineRule::exactly, 20};
    p.props.spaceAfter = 0;
    d.body.push_back(doc::share(std::move(p)));
  }
  return d;
}

TEST(LayoutPageSession, CacheSlotsFollowTheView) {
  Session s = Session::create(lines_doc(40));
  auto first = s.layout();
  EXPECT_EQ(first->pages.size(), 2u);
  EXPECT_EQ(s.layout().get(), first.get());  // nothing changed: the same layout
  s.cur.view.mode = ViewMode::web;
  auto web = s.layout();
  EXPECT_EQ(web->pages.size(), 1u);
  s.cur.view.mode = ViewMode::print;
  EXPECT_EQ(s.layout().get(), first.get());  // back to print: the second slot answers
  // A new revision: the old first slot is not kept.
  loom::json::Tree text = loom::json::Tree::object();
  text.insert("text", loom::json::Tree::string("x"));
  ASSERT_TRUE(s.execute("text.insert", text));
  auto edited = s.layout();
  EXPECT_NE(edited.get(), first.get());
  s.cur.view.mode = ViewMode::web;
  EXPECT_NE(s.layout().get(), web.get());
  s.invalidate_render_caches();
  s.cur.view.mode = ViewMode::print;
  EXPECT_NE(s.layout().get(), edited.get());
  // Output layouts are fresh and paged whatever the view.
  s.cur.view.mode = ViewMode::web;
  EXPECT_EQ(s.layout_for_output(s.cur.doc, false, false)->pages.size(), 2u);
}

TEST(LayoutPageSession, InfoReportsPages) {
  Session s = Session::create(lines_doc(70));
  auto r = s.execute("file.info", loom::json::Tree::object());
  ASSERT_TRUE(r);
  const loom::json::Tree* pages = r->find("pages");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->as_unsigned(), 3u);
  EXPECT_EQ(r->find("paragraphs")->as_unsigned(), 70u);
  EXPECT_EQ(r->find("sections")->as_unsigned(), 1u);
  auto inspect = s.execute("document.inspect", loom::json::Tree::object());
  ASSERT_TRUE(inspect);
  EXPECT_EQ(inspect->find("pages")->as_unsigned(), 3u);
  EXPECT_EQ(inspect->find("blocks")->items().size(), 70u);
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

TEST(LayoutPageSession, UpdateFieldsWritesBookmarkPages) {
  doc::Document d = lines_doc(40);
  doc::object::Field f;
  f.instr = "PAGEREF target \\* roman";
  f.result = "?";
  ASSERT_TRUE(d.paragraph_mut(doc::StoryRef::body(), {0}).value()->insert_object(0, doc::InlineObject(f), doc::CharProps{}));
  f.instr = "PAGEREF nowhere";
  ASSERT_TRUE(d.paragraph_mut(doc::StoryRef::body(), {1}).value()->insert_object(0, doc::InlineObject(f), doc::CharProps{}));
  ASSERT_TRUE(d.paragraph_mut(doc::StoryRef::body(), {39})
                  .value()
                  ->insert_object(0, doc::InlineObject(doc::object::BookmarkStart{"target"}), doc::CharProps{}));
  Session s = Session::create(std::move(d));
  ASSERT_TRUE(s.execute("references.updateFields", loom::json::Tree::object()));
  const auto result = [&](uint32_t block) {
    return s.cur.doc.paragraph_at(doc::StoryRef::body(), {block})->objects[0].get<doc::object::Field>()->result;
  };
  EXPECT_EQ(result(0), "ii");
  EXPECT_EQ(result(1), "?");  // no such bookmark: unchanged
}

}  // namespace
}  // namespace penloom::engine
