// Column (block) selections around the handlers: rows handled one by one, as a whole, or after
// their text is removed, and a block that the selection has left is dropped.

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

// The selections the stand-in handlers ran on.
std::vector<std::pair<Pos, Pos>> g_calls;

CmdResult record_call(Session& s, const Tree&) {
  g_calls.emplace_back(s.cur.anchor, s.cur.focus);
  return selection_result(s);
}
CmdResult fail_call(Session& s, const Tree&) {
  g_calls.emplace_back(s.cur.anchor, s.cur.focus);
  if (g_calls.size() == 2) return loom::fail(CmdError::message("second row refused"));
  return selection_result(s);
}

// The built-in catalogue with stand-ins for families that are not built yet.
Session column_session(const std::vector<std::string>& texts) {
  CommandCatalog c = CommandCatalog::build();
  for (CommandRecord r : {CommandRecord{"format.clear", "Clear", "", "", "{}", always_available, record_call, true},
                          CommandRecord{"format.changeCase", "Case", "", "", "{}", always_available, fail_call, true},
                          CommandRecord{"para.alignCenter", "Center", "", "", "{}", always_available, record_call, true},
                          CommandRecord{"shape.fill", "Fill", "", "", "{}", always_available, record_call, true}}) {
    c.records.push_back(r);
    c.index[r.id] = c.records.size() - 1;
  }
  Session s = Session::construct(doc_of(texts), std::make_shared<const CommandCatalog>(std::move(c)));
  g_calls.clear();
  return s;
}

// Rows 1..3 of "abcd", an empty row in "efgh", and 1..3 of "ijkl"; the selection spans them.
void select_block(Session& s) {
  s.cur.anchor = at(0, 1);
  s.cur.focus = at(2, 3);
  s.cur.column_selection = DocState::ColumnSelection{s.cur.anchor, s.cur.focus,
                                                     {{at(0, 1), at(0, 3)}, {at(1, 1), at(1, 1)}, {at(2, 1), at(2, 3)}}};
}

TEST(EngineColumnSelection, TextAndValidity) {
  Session s = column_session({"abcd", "efgh", "ijkl"});
  select_block(s);
  EXPECT_EQ(s.selection_text(), "bc\n\njk");
  ASSERT_TRUE(s.column_ranges());
  s.cur.focus = at(2, 2);  // the selection moved: the block no longer applies
  EXPECT_FALSE(s.column_ranges());
  EXPECT_EQ(s.selection_text(), "bcd\nefgh\nij");
  s.cur.column_mode = true;
  ASSERT_TRUE(s.execute("para.alignCenter", Tree::object()));
  EXPECT_FALSE(s.cur.column_selection);
  EXPECT_FALSE(s.cur.column_mode);
}

TEST(EngineColumnSelection, FormatsRowByRowLastFirst) {
  Session s = column_session({"abcd", "efgh", "ijkl"});
  select_block(s);
  auto r = s.execute("format.clear", Tree::object());
  ASSERT_TRUE(r) << r.error().display();
  // The empty middle row is skipped.
  EXPECT_EQ(g_calls, (std::vector<std::pair<Pos, Pos>>{{at(2, 1), at(2, 3)}, {at(0, 1), at(0, 3)}}));
  EXPECT_EQ(s.cur.anchor, at(0, 1));
  EXPECT_EQ(s.cur.focus, at(2, 3));
  ASSERT_TRUE(s.column_ranges());
  EXPECT_EQ(r->find("rows")->items().size(), 3u);
  EXPECT_FALSE(r->find("columnMode")->as_bool());
  // A row's failure ends the loop and keeps the block.
  g_calls.clear();
  EXPECT_EQ(s.execute("format.changeCase", Tree::object()).error().display(), "second row refused");
  EXPECT_EQ(g_calls.size(), 2u);
  EXPECT_TRUE(s.column_ranges());
}

TEST(EngineColumnSelection, ParagraphCommandsRunOnceOnTheSelection) {
  Session s = column_session({"abcd", "efgh", "ijkl"});
  select_block(s);
  ASSERT_TRUE(s.execute("para.alignCenter", Tree::object()));
  EXPECT_EQ(g_calls, (std::vector<std::pair<Pos, Pos>>{{at(0, 1), at(2, 3)}}));
  EXPECT_TRUE(s.column_ranges());
}

TEST(EngineColumnSelection, TypingAndDeletingRemoveTheRows) {
  Session s = column_session({"abcd", "efgh", "ijkl"});
  select_block(s);
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"X"})")));
  EXPECT_EQ(texts_of(s.cur.doc), (std::vector<std::string>{"aXd", "efgh", "il"}));
  EXPECT_FALSE(s.cur.column_selection);
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));  // one step for the whole command
  EXPECT_EQ(texts_of(s.cur.doc), (std::vector<std::string>{"abcd", "efgh", "ijkl"}));
  ASSERT_TRUE(s.column_ranges());  // undo brings the block back with the text
  EXPECT_EQ(s.selection_text(), "bc\n\njk");
  ASSERT_TRUE(s.execute("edit.redo", Tree::object()));
  EXPECT_EQ(texts_of(s.cur.doc), (std::vector<std::string>{"aXd", "efgh", "il"}));
  EXPECT_FALSE(s.cur.column_selection);
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));

  // A command that fails after the rows were removed puts back the text and the block.
  select_block(s);
  EXPECT_FALSE(s.execute("text.insert", params(R"({"text":5})")));
  EXPECT_EQ(texts_of(s.cur.doc), (std::vector<std::string>{"abcd", "efgh", "ijkl"}));
  ASSERT_TRUE(s.column_ranges());
  EXPECT_EQ(s.selection_text(), "bc\n\njk");

  auto r = s.execute("text.backspace", Tree::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(texts_of(s.cur.doc), (std::vector<std::string>{"ad", "efgh", "il"}));
  EXPECT_EQ(s.cur.anchor, at(0, 1));
  EXPECT_EQ(s.cur.focus, at(0, 1));
  EXPECT_EQ(result_compact(*r), result_compact(selection_result(s)));
}

TEST(EngineColumnSelection, OtherChangesCollapseToTheFirstRow) {
  Session s = column_session({"abcd", "efgh", "ijkl"});
  select_block(s);
  ASSERT_TRUE(s.execute("shape.fill", Tree::object()));
  EXPECT_EQ(g_calls, (std::vector<std::pair<Pos, Pos>>{{at(0, 1), at(0, 1)}}));
  EXPECT_FALSE(s.cur.column_selection);
  // Setting the caret drops the block even where the selection stays.
  select_block(s);
  Tree p = Tree::object();
  p.insert("pos", pos_to_json(at(2, 3)));
  p.insert("extend", Tree::boolean(true));
  s.cur.anchor = at(0, 1);
  ASSERT_TRUE(s.execute("caret.set", p));
  EXPECT_FALSE(s.cur.column_selection);
}

}  // namespace
}  // namespace penloom::engine
