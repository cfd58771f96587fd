// Each command of the families as a table: the document and selection before, the command, and
// the document, result and caret after; every case also checks that undo restores the document
// before and that redo brings the change back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine_fixture.hpp"
#include "loom/json/record.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

struct FamilyCase {
  const char* name;
  std::vector<std::string> before;
  doc::Pos anchor;
  doc::Pos focus;
  const char* id;
  const char* params;
  std::vector<std::string> after;
  doc::Pos caret_anchor;
  doc::Pos caret_focus;
};

class EngineFamily : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(EngineFamily, RunsUndoesAndRedoes) {
  const FamilyCase& c = GetParam();
  Session s = Session::create(doc_of(c.before));
  s.cur.anchor = c.anchor;
  s.cur.focus = c.focus;
  const doc::Document original = s.cur.doc;

  expect_command(s, c.id, c.params, c.after, c.caret_anchor, c.caret_focus);
  if (HasFatalFailure()) return;

  const bool mutates = s.catalog->find(c.id)->mutates;
  if (!mutates) return;
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_TRUE(s.cur.doc.content_eq(original));
  EXPECT_EQ(s.cur.anchor, c.anchor);
  EXPECT_EQ(s.cur.focus, c.focus);
  ASSERT_TRUE(s.execute("edit.redo", Tree::object()));
  EXPECT_EQ(texts_of(s.cur.doc), c.after);
  EXPECT_EQ(s.cur.focus, c.caret_focus);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EngineFamily,
    ::testing::Values(
        FamilyCase{"InsertIntoEmpty", {""}, at(0, 0), at(0, 0), "text.insert", R"({"text":"Hello"})", {"Hello"}, at(0, 5), at(0, 5)},
        FamilyCase{"InsertReplacesSelection", {"Hello world"}, at(0, 6), at(0, 11), "text.insert", R"({"text":"there"})",
                   {"Hello there"}, at(0, 11), at(0, 11)},
        FamilyCase{"InsertAcrossParagraphsSelection", {"abc", "def"}, at(0, 1), at(1, 2), "text.insert", R"({"text":"X"})",
                   {"aXf"}, at(0, 2), at(0, 2)},
        FamilyCase{"InsertParagraphs", {"ab"}, at(0, 1), at(0, 1), "text.insert",
                   R"({"text":"x\r\ny\nz","paragraphs":true})", {"ax", "y", "zb"}, at(2, 1), at(2, 1)},
        FamilyCase{"InsertMultibyte", {"ab"}, at(0, 1), at(0, 1), "text.insert", R"({"text":"\u00e9"})", {"a\xC3\xA9" "b"},
                   at(0, 3), at(0, 3)},
        FamilyCase{"InsertCarriageReturnStartsAParagraph", {"ab"}, at(0, 1), at(0, 1), "text.insert",
                   R"({"text":"x\ry\u2029z"})", {"ax", "y", "zb"}, at(2, 1), at(2, 1)},
        FamilyCase{"InsertVerticalTabIsALineBreak", {""}, at(0, 0), at(0, 0), "text.insert", R"({"text":"x\u000by"})",
                   {"x\ny"}, at(0, 3), at(0, 3)},
        FamilyCase{"EnterSplits", {"Hello"}, at(0, 2), at(0, 2), "text.newParagraph", "{}", {"He", "llo"}, at(1, 0), at(1, 0)},
        FamilyCase{"EnterAtEnd", {"Hi"}, at(0, 2), at(0, 2), "text.newParagraph", "{}", {"Hi", ""}, at(1, 0), at(1, 0)},
        FamilyCase{"Tab", {"ab"}, at(0, 1), at(0, 1), "text.tab", "{}", {"a\tb"}, at(0, 2), at(0, 2)},
        FamilyCase{"LineBreak", {"ab"}, at(0, 1), at(0, 1), "text.lineBreak", "{}", {"a\nb"}, at(0, 2), at(0, 2)},
        FamilyCase{"EmDash", {""}, at(0, 0), at(0, 0), "text.emDash", "{}", {"\xE2\x80\x94"}, at(0, 3), at(0, 3)},
        FamilyCase{"BackspaceChar", {"a\xC3\xA9"}, at(0, 3), at(0, 3), "text.backspace", "{}", {"a"}, at(0, 1), at(0, 1)},
        FamilyCase{"BackspaceJoins", {"ab", "cd"}, at(1, 0), at(1, 0), "text.backspace", "{}", {"abcd"}, at(0, 2), at(0, 2)},
        FamilyCase{"DeleteJoins", {"ab", "cd"}, at(0, 2), at(0, 2), "text.delete", "{}", {"abcd"}, at(0, 2), at(0, 2)},
        FamilyCase{"DeleteSelection", {"abcdef"}, at(0, 4), at(0, 1), "text.delete", "{}", {"aef"}, at(0, 1), at(0, 1)},
        FamilyCase{"CaretRight", {"a\xC3\xA9"}, at(0, 1), at(0, 1), "caret.right", "{}", {"a\xC3\xA9"}, at(0, 3), at(0, 3)},
        FamilyCase{"CaretRightIntoNext", {"a", "b"}, at(0, 1), at(0, 1), "caret.right", "{}", {"a", "b"}, at(1, 0), at(1, 0)},
        FamilyCase{"CaretLeftExtends", {"abc"}, at(0, 2), at(0, 2), "caret.left", R"({"extend":true})", {"abc"}, at(0, 2),
                   at(0, 1)},
        FamilyCase{"CaretLeftCollapses", {"abc"}, at(0, 1), at(0, 3), "caret.left", "{}", {"abc"}, at(0, 1), at(0, 1)},
        FamilyCase{"CaretExtendWrongTypeIsAbsent", {"abc"}, at(0, 2), at(0, 2), "caret.left", R"({"extend":"yes"})", {"abc"},
                   at(0, 1), at(0, 1)},
        FamilyCase{"DocEnd", {"a", "bcd"}, at(0, 0), at(0, 0), "caret.docEnd", "{}", {"a", "bcd"}, at(1, 3), at(1, 3)},
        FamilyCase{"DocStart", {"a", "bcd"}, at(1, 2), at(1, 2), "caret.docStart", "{}", {"a", "bcd"}, at(0, 0), at(0, 0)},
        FamilyCase{"ParaDownAtLast", {"a", "bcd"}, at(1, 1), at(1, 1), "caret.paraDown", "{}", {"a", "bcd"}, at(1, 3),
                   at(1, 3)},
        FamilyCase{"ParaUp", {"a", "bcd"}, at(1, 0), at(1, 0), "caret.paraUp", "{}", {"a", "bcd"}, at(0, 0), at(0, 0)},
        FamilyCase{"SetClamped", {"abc"}, at(0, 0), at(0, 0), "caret.set",
                   R"({"pos":{"story":"body","path":[0],"off":99}})", {"abc"}, at(0, 3), at(0, 3)},
        FamilyCase{"SetShortForm", {"abc", "de"}, at(0, 0), at(0, 0), "caret.set", R"({"pos":{"block":1,"off":1}})",
                   {"abc", "de"}, at(1, 1), at(1, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineFamilyErrors, BadParametersAndRefusals) {
  struct Row {
    const char* id;
    const char* params;
    const char* message;
  };
  const Row rows[] = {
      {"text.insert", "{}", "bad parameters: `text` (string) is required"},
      {"text.insert", R"({"text":12})", "bad parameters: `text` (string) is required"},
      {"text.insert", "[1,2]", "bad parameters: `text` (string) is required"},
      {"caret.set", R"({"pos":{"path":[0],"off":0}})", "bad parameters: `pos` must be a position {\"story\", \"path\", \"off\"}"},
      {"edit.undoTo", R"({"count":1})", "not available: edit.undoTo: there is nothing to undo"},
      {"file.closeDocument", R"({"id":99999})", "bad parameters: no open document has id 99999"},
      {"file.closeDocument", R"({"id":-1})", "bad parameters: `id` must be an open document's id"},
      {"file.setAuthor", R"({"name":" \u0001 "})", "bad parameters: `name` must not be blank"},
      {"file.rename", R"({"name":"a/b"})", "bad parameters: Enter a valid document name (up to 200 characters, without path separators)."},
      {"file.setAuthor", "null", "bad parameters: `name` (string) is required"},
      {"no.such", "{}", "unknown command `no.such`"},
      {"Text.insert", "{}", "unknown command `Text.insert`"},
  };
  for (const Row& row : rows) {
    Session s = Session::create(doc_of({"abc"}));
    auto r = s.execute(row.id, params(row.params));
    ASSERT_FALSE(r) << row.id;
    EXPECT_EQ(r.error().display(), row.message) << row.id << " " << row.params;
    EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"abc"});
    EXPECT_TRUE(s.cur.history.undo.empty());
  }
}

TEST(EngineFamilyEdit, UndoHistoryAndUndoTo) {
  Session s = Session::create(doc_of({""}));
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"a"})")));
  ASSERT_TRUE(s.execute("text.newParagraph", Tree::object()));
  ASSERT_TRUE(s.execute("text.tab", Tree::object()));
  auto h = s.execute("edit.undoHistory", Tree::object());
  ASSERT_TRUE(h);
  EXPECT_EQ(result_compact(*h), R"({"depth":3,"redo":null,"undo":["Tab","New Paragraph","Typing"]})");
  auto r = s.execute("edit.undoTo", params(R"({"count":2.7})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->find("undone")->as_unsigned(), 2u);
  EXPECT_EQ(r->find("depth")->as_unsigned(), 1u);
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"a"});
  EXPECT_EQ(s.execute("edit.undoTo", params(R"({"count":0.5})")).error().display(),
            "bad parameters: `count` must be 1 or more");
  EXPECT_EQ(s.execute("edit.undoTo", params(R"({"count":-1})")).error().display(),
            "bad parameters: `count` (whole number, 1 or more) is required");
  h = s.execute("edit.undoHistory", Tree::object());
  EXPECT_EQ(h->find("redo")->as_string(), "New Paragraph");
}

TEST(EngineFamilyText, ReadsTextOfTheFocusStory) {
  Session s = Session::create(doc_of({"ab", "c"}));
  auto r = s.execute("document.text", Tree::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->find("text")->as_string(), s.cur.doc.story_text(doc::StoryRef::body()));
}

TEST(EngineFamilyText, HostileParameterStrings) {
  // A 10 MB text is typed as one edit, undone as one step.
  Session s = Session::create(doc_of({""}));
  Tree p = Tree::object();
  p.insert("text", Tree::string(std::string(10u << 20, 'x')));
  ASSERT_TRUE(s.execute("text.insert", p));
  EXPECT_EQ(s.cur.focus.off, 10u << 20);
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{""});
  // More than 10000 lines as paragraphs is refused with nothing changed.
  std::string lines;
  for (int i = 0; i < 10001; ++i) lines += "l\n";
  Tree q = Tree::object();
  q.insert("text", Tree::string(lines));
  q.insert("paragraphs", Tree::boolean(true));
  auto r = s.execute("text.insert", q);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: `text` holds more than 10000 lines");
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{""});
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

TEST(EngineFamilyFile, Properties) {
  Session s = Session::create(doc_of({""}));
  auto q = s.execute("file.properties", Tree::object());
  ASSERT_TRUE(q);
  EXPECT_EQ(q->find("custom")->items().size(), 0u);
  EXPECT_TRUE(s.cur.history.undo.empty());  // a query records no step

  ASSERT_TRUE(s.execute("file.properties", params(R"({"title":5,"author":"Ann","custom":{"client":"x"}})")));
  EXPECT_EQ(s.cur.doc.core.title, "");
  EXPECT_EQ(s.cur.doc.core.creator, "Ann");
  ASSERT_TRUE(s.execute("file.properties",
                        params(R"({"custom":{"Client":{"value":"y","linkTarget":"bm"},"Other":"z"}})")));
  ASSERT_EQ(s.cur.doc.customProps.size(), 2u);
  EXPECT_EQ(s.cur.doc.customProps[0].name, "client");
  EXPECT_EQ(s.cur.doc.customProps[0].value, "y");
  EXPECT_EQ(s.cur.doc.customProps[0].linkTarget, "bm");
  auto r = s.execute("file.properties", params(R"({"custom":{"client":"w","OTHER":null,"other":"v"}})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(s.cur.doc.customProps[0].linkTarget, "bm");  // a text keeps the link
  ASSERT_EQ(s.cur.doc.customProps.size(), 2u);
  EXPECT_EQ(s.cur.doc.customProps[1].name, "other");
  EXPECT_EQ(result_compact(loom::json::to_tree(s.cur.doc.customProps[1])), result_compact(r->find("custom")->items()[1]));

  struct Row {
    const char* params;
    const char* message;
  };
  const Row refused[] = {
      {R"({"custom":5})", "bad parameters: `custom` must be an object of name \u2192 text, linked text value, or null"},
      {R"({"custom":{"n":5}})", "bad parameters: custom property `n` must be text (\u2264 1048576 bytes), a linked text value, or null"},
      {R"({"custom":{"   ":"x"}})", "bad parameters: custom property names are 1\u2013255 characters"},
  };
  for (const Row& row : refused) {
    const doc::Document before = s.cur.doc;
    auto e = s.execute("file.properties", params(std::string(R"({"title":"T",)") + (row.params + 1)));
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().display(), row.message);
    EXPECT_TRUE(s.cur.doc.content_eq(before));  // the whole command rolls back
  }
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_TRUE(s.cur.doc.customProps.empty());
  EXPECT_EQ(s.cur.doc.core.creator, "");
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

doc::Document doc_with_table() {
  doc::Document d = doc_of({"before"});
  doc::Table t = doc::Table::new_grid(2, 2, 400);
  d.body.push_back(doc::share(std::move(t)));
  d.body.push_back(doc::share(doc::Paragraph::from_text("after", doc::CharProps{})));
  return d;
}
doc::Pos in_cell(uint32_t row, uint32_t cell, std::size_t off = 0) { return doc::Pos{doc::StoryRef::body(), {1, row, cell, 0}, off}; }

TEST(EngineFamilyTab, MovesBetweenCellsAndAddsARow) {
  Session s = Session::create(doc_with_table());
  s.cur.anchor = s.cur.focus = in_cell(0, 0);
  ASSERT_TRUE(s.execute("text.tab", Tree::object()));
  EXPECT_EQ(s.cur.anchor, in_cell(0, 1));
  EXPECT_EQ(s.cur.focus, in_cell(0, 1));
  EXPECT_EQ(s.cur.history.undo.size(), 1u);  // the selection changed: a step
  ASSERT_TRUE(s.execute("text.tab", Tree::object()));
  EXPECT_EQ(s.cur.focus, in_cell(1, 0));
  ASSERT_TRUE(s.execute("text.tab", Tree::object()));
  ASSERT_TRUE(s.execute("text.tab", Tree::object()));  // from the last cell: a new row
  EXPECT_EQ(s.cur.doc.table_at(doc::StoryRef::body(), {1})->rows.size(), 3u);
  EXPECT_EQ(s.cur.focus, in_cell(2, 0));
  ASSERT_EQ(s.cur.history.undo.size(), 4u);
  ASSERT_TRUE(s.execute("text.backTab", Tree::object()));
  EXPECT_EQ(s.cur.focus, in_cell(1, 1));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_EQ(s.cur.focus, in_cell(2, 0));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_EQ(s.cur.doc.table_at(doc::StoryRef::body(), {1})->rows.size(), 2u);
  s.cur.anchor = s.cur.focus = in_cell(0, 0);
  ASSERT_TRUE(s.execute("text.backTab", Tree::object()));  // first cell: stays
  EXPECT_EQ(s.cur.focus, in_cell(0, 0));
}

TEST(EngineFamilyTab, ChangesListLevels) {
  doc::Document d = doc_of({"item"});
  {
    doc::Paragraph* p = *d.paragraph_mut(doc::StoryRef::body(), {0});
    p->props.numbering = doc::NumRef{3, 7};
    p->props.indentLeft = 36;
  }
  Session s = Session::create(std::move(d));
  auto level = [&] { return s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props.numbering->level; };
  ASSERT_TRUE(s.execute("text.tab", Tree::object()));
  EXPECT_EQ(level(), 8);
  EXPECT_FALSE(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props.indentLeft);
  ASSERT_TRUE(s.execute("text.tab", Tree::object()));  // at most 8: no change, no step
  EXPECT_EQ(s.cur.history.undo.size(), 1u);
  s.cur.focus.off = s.cur.anchor.off = 2;
  ASSERT_TRUE(s.execute("text.backTab", Tree::object()));  // whatever the offset
  EXPECT_EQ(level(), 7);
  ASSERT_TRUE(s.execute("text.tab", Tree::object()));  // not at the start: a tab character
  EXPECT_EQ(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->text, "it\tem");
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_EQ(level(), 7);
  EXPECT_EQ(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props.indentLeft, 36.0f);
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

TEST(EngineFamilyFile, RenameCloseAndAuthor) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("engine-rename-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Session s = Session::create(doc_of({"x"}));
  auto named = s.execute("file.rename", params(R"({"name":"  Plan 1.2 "})"));
  ASSERT_TRUE(named);
  EXPECT_EQ(result_compact(*named), R"({"name":"Plan 1.2","path":null})");
  EXPECT_EQ(s.cur.name, "Plan 1.2");
  ASSERT_TRUE(s.execute("file.save", params(R"({"path":")" + (dir / "notes.json").string() + R"("})")));
  auto moved = s.execute("file.rename", params(R"({"name":"Report"})"));
  ASSERT_TRUE(moved) << moved.error().display();
  EXPECT_EQ(s.cur.path, (dir / "Report.json").string());
  EXPECT_TRUE(fs::exists(dir / "Report.json"));
  EXPECT_FALSE(fs::exists(dir / "notes.json"));
  ASSERT_TRUE(s.execute("file.rename", params(R"({"name":"Report.JSON"})")));  // the extension as given
  EXPECT_EQ(s.cur.path, (dir / "Report.JSON").string());
  std::string name201(201, 'n');
  EXPECT_FALSE(s.execute("file.rename", params(R"({"name":")" + name201 + R"("})")));
  EXPECT_TRUE(s.execute("file.rename", params(R"({"name":")" + name201.substr(1) + R"("})")));

  auto author = s.execute("file.setAuthor", params(R"({"name":" Ann\u0007 Lee "})"));
  ASSERT_TRUE(author);
  EXPECT_EQ(author->find("name")->as_string(), "Ann Lee");

  const uint64_t first = s.cur.id;
  ASSERT_TRUE(s.execute("file.new", Tree::object()));
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"unsaved"})")));
  auto refused = s.execute("file.closeDocument", Tree::object());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "the document has unsaved changes: save it first, or pass \"force\": true to discard them");
  auto closed = s.execute("file.closeDocument", params(R"({"force":true})"));
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->find("active")->as_unsigned(), first);
  ASSERT_EQ(closed->find("documents")->items().size(), 1u);
  EXPECT_EQ(closed->find("documents")->items()[0].find("title")->as_string(), name201.substr(1));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

TEST(EngineFamilyEnter, EndsListsAndContinuesStyles) {
  doc::Document d = doc_of({"", "Title"});
  {
    doc::Paragraph* p = *d.paragraph_mut(doc::StoryRef::body(), {0});
    p->props.numbering = doc::NumRef{2, 1};
    p->props.indentLeft = 72;
    doc::Paragraph* h = *d.paragraph_mut(doc::StoryRef::body(), {1});
    h->props.style = "Heading1";
    doc::Style heading;
    heading.id = "Heading1";
    heading.name = "heading 1";
    heading.next = "Normal";
    d.styles_mut().styles.push_back(heading);
  }
  Session s = Session::create(std::move(d));
  auto numbering = [&] { return s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props.numbering; };
  ASSERT_TRUE(s.execute("text.newParagraph", Tree::object()));  // an empty item: one level out
  EXPECT_EQ(numbering(), (doc::NumRef{2, 0}));
  EXPECT_FALSE(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props.indentLeft);
  ASSERT_TRUE(s.execute("text.newParagraph", Tree::object()));  // out of the list
  EXPECT_EQ(numbering(), (doc::NumRef{0, 0}));
  EXPECT_EQ(texts_of(s.cur.doc).size(), 2u);  // nothing was split
  s.cur.anchor = s.cur.focus = at(1, 5);
  ASSERT_TRUE(s.execute("text.newParagraph", Tree::object()));
  EXPECT_EQ(s.cur.doc.paragraph_at(doc::StoryRef::body(), {2})->props.style, "Normal");
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_EQ(numbering(), (doc::NumRef{2, 1}));
}

TEST(EngineFamilyText, TrackedTyping) {
  doc::Document d = doc_of({"ab"});
  d.settings.trackChanges = true;
  Session s = Session::create(std::move(d));
  s.author = "Ann";
  s.cur.anchor = s.cur.focus = at(0, 1);
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"X"})")));
  ASSERT_TRUE(s.execute("text.newParagraph", Tree::object()));
  const auto& revs = s.cur.doc.revisions;
  ASSERT_GE(revs.size(), 1u);
  EXPECT_EQ(revs[0].kind, doc::RevisionKind::insert);
  EXPECT_EQ(revs[0].author, "Ann");
  const doc::Paragraph* p = s.cur.doc.paragraph_at(doc::StoryRef::body(), {0});
  ASSERT_EQ(p->runs.size(), 2u);
  EXPECT_FALSE(p->runs[0].props->ins.has_value());  // the text that was there
  EXPECT_EQ(p->runs[1].props->ins, 0u);             // the typed letter
  EXPECT_TRUE(p->mark->ins.has_value());          // the new paragraph mark
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_TRUE(s.cur.doc.revisions.empty());
}

}  // namespace
}  // namespace penloom::engine
