// The dispatcher's transaction rules, each with its case, over a catalogue of test commands
// added to the real one.

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "loom/base/panic.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

CmdResult edit_then_fail(Session& s, const Tree&) {
  (void)s.cur.doc.insert_text(s.cur.focus, "junk", doc::CharProps{});
  s.cur.focus.off += 4;
  s.author = "changed only by the handler";
  return loom::fail(CmdError::message("test.fail: it went wrong"));
}
CmdResult edit_then_panic(Session& s, const Tree&) {
  (void)s.cur.doc.insert_text(s.cur.focus, "junk", doc::CharProps{});
  loom::panic("boom");
}
CmdResult change_nothing(Session& s, const Tree&) { return selection_result(s); }
CmdResult nested_typing(Session& s, const Tree&) {
  auto after = s.cur.doc.insert_text(s.cur.focus, "A", doc::CharProps{});
  s.cur.anchor = s.cur.focus = *after;
  s.cur.continues_step = true;
  return s.execute("text.insert", params(R"({"text":"B"})"));
}
CmdResult open_then_fail(Session& s, const Tree&) {
  s.open_beside(doc_of({"other"}), s.next_untitled_number());
  return loom::fail(CmdError::message("test.openFail: failed after opening"));
}
CmdResult state_then_fail(Session& s, const Tree&) {
  s.preferred_language = "de-DE";
  s.cur.paste_options = DocState::PasteOptions{"keepText", "handler", 9};
  s.cur.equation_editing.reset();
  s.cur.hf_return_selection = std::pair{at(0, 1), at(0, 2)};
  return loom::fail(CmdError::message("test.stateFail: failed"));
}
CmdResult identity_then_fail(Session& s, const Tree&) {
  s.cur.path = "/elsewhere/compared.docx";
  s.cur.name = "Compared";
  s.cur.citation_style = "MLA";
  s.cur.password = SecretText("secret");
  s.cur.compare_sources.push_back({"original", "/a.docx", doc_of({"a"})});
  return loom::fail(CmdError::message("review.compare: failed"));
}
CmdResult open_only(Session& s, const Tree&) {
  s.open_beside(doc_of({"new"}), s.next_untitled_number());
  return Tree::object();
}
CmdResult first_version(Session&, const Tree&) { return Tree::string("first"); }
CmdResult second_version(Session&, const Tree&) { return Tree::string("second"); }
std::optional<std::string> never(const Session&) { return std::string("not in Read Mode"); }

std::shared_ptr<const CommandCatalog> test_catalog() {
  CommandCatalog c = CommandCatalog::build();
  const CommandRecord extra[] = {
      {"test.fail", "Fail", "Test", "", "{}", always_available, edit_then_fail, true},
      {"test.panic", "Panic", "Test", "", "{}", always_available, edit_then_panic, true},
      {"test.noop", "Nothing", "Test", "", "{}", always_available, change_nothing, true},
      {"test.nested", "Nested", "Test", "", "{}", always_available, nested_typing, true},
      {"test.openFail", "Open and fail", "Test", "", "{}", always_available, open_then_fail, true},
      {"test.never", "Never", "Test", "", "{}", never, change_nothing, true},
      {"test.twice", "One", "Test", "", "{}", always_available, first_version, false},
      {"test.twice", "Two", "Test", "", "{}", always_available, second_version, false},
      {"test.stateFail", "State", "Test", "", "{}", always_available, state_then_fail, true},
      {"review.compare", "Compare", "Test", "", "{}", always_available, identity_then_fail, true},
      {"test.openOnly", "Open", "Test", "", "{}", always_available, open_only, true},
  };
  for (const auto& r : extra) c.records.push_back(r);
  for (std::size_t i = 0; i < c.records.size(); ++i) c.index[c.records[i].id] = i;
  return std::make_shared<const CommandCatalog>(std::move(c));
}

Session session_of(std::vector<std::string> paragraphs) { return Session::construct(doc_of(paragraphs), test_catalog()); }

TEST(EngineDispatch, FailureRestoresEverything) {
  Session s = session_of({"abc"});
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"x"})")));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));  // leaves a redo step to keep
  s.cur.dirty = false;
  const doc::Document doc = s.cur.doc;
  const auto undo = s.cur.history.undo;
  const auto redo = s.cur.history.redo;
  const uint64_t revision = s.cur.revision;
  for (const char* id : {"test.fail", "test.panic"}) {
    auto r = s.execute(id, Tree::object());
    ASSERT_FALSE(r);
    EXPECT_TRUE(s.cur.doc.content_eq(doc)) << id;
    EXPECT_EQ(s.cur.focus, at(0, 0)) << id;
    EXPECT_EQ(s.cur.history.undo.size(), undo.size()) << id;
    ASSERT_EQ(s.cur.history.redo.size(), 1u) << id;
    EXPECT_EQ(s.cur.history.redo[0].get(), redo[0].get()) << id;  // the very same step
    EXPECT_FALSE(s.cur.dirty) << id;
    EXPECT_EQ(s.cur.revision, revision) << id;
    EXPECT_EQ(s.last_error, r.error().display()) << id;
  }
  EXPECT_EQ(s.last_error, "test.panic panicked: boom");
}

TEST(EngineDispatch, FailurePutsBackTheSessionsState) {
  Session s = session_of({"abc"});
  s.preferred_language = "pl-PL";
  s.cur.paste_options = DocState::PasteOptions{"merge", "clipboard", 1};
  const DocState::EquationEditing eq{at(0, 1), {{0, 1}}, 2, 7};
  s.cur.equation_editing = eq;
  ASSERT_FALSE(s.execute("test.stateFail", Tree::object()));
  EXPECT_EQ(s.preferred_language, std::optional<std::string>("pl-PL"));
  EXPECT_EQ(s.cur.paste_options, (DocState::PasteOptions{"merge", "clipboard", 1}));
  EXPECT_EQ(s.cur.equation_editing, eq);
  EXPECT_FALSE(s.cur.hf_return_selection);

  s.cur.path = "/docs/mine.docx";
  s.cur.dirty = true;
  const uint64_t id = s.cur.id;
  ASSERT_FALSE(s.execute("review.compare", Tree::object()));
  EXPECT_EQ(s.cur.path, std::optional<std::string>("/docs/mine.docx"));
  EXPECT_FALSE(s.cur.name);
  EXPECT_EQ(s.cur.citation_style, "APA");
  EXPECT_FALSE(s.cur.password);
  EXPECT_TRUE(s.cur.compare_sources.empty());
  EXPECT_EQ(s.cur.id, id);
  EXPECT_TRUE(s.cur.dirty);
}

TEST(EngineDispatch, CommandsLeaveEquationEditingByKind) {
  doc::Document d = doc_of({"abc"});
  ASSERT_TRUE(d.insert_object(at(0, 1), doc::object::Equation{}, doc::CharProps{}));
  Session s = Session::construct(std::move(d), test_catalog());
  s.cur.equation_editing = DocState::EquationEditing{at(0, 1), {}, 0, 1};
  ASSERT_TRUE(s.execute("document.text", Tree::object()));
  EXPECT_TRUE(s.cur.equation_editing);
  // Typing ends it and types in front of the equation.
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"x"})")));
  EXPECT_FALSE(s.cur.equation_editing);
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"ax\xEF\xBF\xBC" "bc"});
}

TEST(EngineDispatch, RecordedStateFollowsTheCommandKind) {
  Session s = session_of({"abc"});
  s.macro_recording = Session::MacroRecording{"m", {}};
  s.cur.review_cursor = at(0, 1);
  s.cur.paste_options = DocState::PasteOptions{"merge", "clipboard", 1};
  ASSERT_TRUE(s.execute("document.text", Tree::object()));
  EXPECT_TRUE(s.cur.review_cursor);
  EXPECT_TRUE(s.cur.paste_options);
  ASSERT_TRUE(s.execute("caret.right", Tree::object()));
  EXPECT_FALSE(s.cur.review_cursor);
  EXPECT_TRUE(s.cur.paste_options);
  s.cur.review_cursor = at(0, 1);
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"x","password":"p"})")));
  EXPECT_FALSE(s.cur.review_cursor);
  EXPECT_FALSE(s.cur.paste_options);
  s.cur.paste_options = DocState::PasteOptions{"merge", "clipboard", 1};
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_FALSE(s.cur.paste_options);
  const auto& steps = s.macro_recording->steps;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].id, "caret.right");
  EXPECT_EQ(steps[1].id, "text.insert");
  EXPECT_EQ(steps[1].params.find("password"), nullptr);
  EXPECT_NE(steps[1].params.find("text"), nullptr);
}

TEST(EngineDispatch, OpeningADocumentLeavesNoStepOnTheFirst) {
  Session s = session_of({"mine"});
  const uint64_t first = s.cur.id;
  ASSERT_TRUE(s.execute("test.openOnly", Tree::object()));
  EXPECT_NE(s.cur.id, first);
  ASSERT_TRUE(s.activate_document(first));
  EXPECT_TRUE(s.cur.history.undo.empty());
}

TEST(EngineDispatch, UnknownIdLeavesLastError) {
  Session s = session_of({"abc"});
  ASSERT_FALSE(s.execute("test.fail", Tree::object()));
  auto r = s.execute("TEST.fail", Tree::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, CmdError::Kind::UnknownCommand);
  EXPECT_EQ(s.last_error, "test.fail: it went wrong");
}

TEST(EngineDispatch, AvailabilityRefusesBeforeAnything) {
  Session s = session_of({"abc"});
  auto r = s.execute("test.never", Tree::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "not available: test.never: not in Read Mode");
  EXPECT_TRUE(s.cur.history.undo.empty());
  EXPECT_FALSE(s.last_repeatable.has_value());
}

TEST(EngineDispatch, TypingMergesUntilTheCaretMoves) {
  Session s = session_of({""});
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"a"})")));
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"b"})")));
  EXPECT_EQ(s.cur.history.undo.size(), 1u);
  EXPECT_EQ(s.cur.history.undo[0]->label, "Typing");
  ASSERT_TRUE(s.execute("caret.left", Tree::object()));
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"c"})")));
  EXPECT_EQ(s.cur.history.undo.size(), 2u);
  ASSERT_TRUE(s.execute("text.newParagraph", Tree::object()));
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"d"})")));
  EXPECT_EQ(s.cur.history.undo.size(), 4u);
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"acb"});
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"ab"});
  EXPECT_TRUE(s.cur.dirty);
}

TEST(EngineDispatch, NoOpLeavesNoStepAndKeepsRedo) {
  Session s = session_of({""});
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"a"})")));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  s.cur.dirty = false;
  const uint64_t revision = s.cur.revision;
  ASSERT_TRUE(s.execute("test.noop", Tree::object()));
  EXPECT_TRUE(s.cur.history.undo.empty());
  EXPECT_EQ(s.cur.history.redo.size(), 1u);
  EXPECT_FALSE(s.cur.dirty);
  EXPECT_EQ(s.cur.revision, revision);
  // Deleting at the start of the story changes nothing either.
  ASSERT_TRUE(s.execute("text.backspace", Tree::object()));
  EXPECT_TRUE(s.cur.history.undo.empty());
}

TEST(EngineDispatch, NestedCommandJoinsTheStep) {
  Session s = session_of({""});
  ASSERT_TRUE(s.execute("test.nested", Tree::object()));
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"AB"});
  ASSERT_EQ(s.cur.history.undo.size(), 1u);
  EXPECT_EQ(s.cur.history.undo[0]->label, "Nested");
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{""});
}

TEST(EngineDispatch, FailureClosesDocumentsItOpened) {
  Session s = session_of({"mine"});
  const uint64_t id = s.cur.id;
  ASSERT_FALSE(s.execute("test.openFail", Tree::object()));
  EXPECT_EQ(s.cur.id, id);
  EXPECT_EQ(s.document_count(), 1u);
  EXPECT_EQ(s.open_order, std::vector<uint64_t>{id});
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"mine"});
}

TEST(EngineDispatch, LaterRecordOfAnIdRuns) {
  Session s = session_of({""});
  auto r = s.execute("test.twice", Tree::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->as_string(), "second");
  std::size_t listed = 0;
  for (const auto& rec : s.catalog->records) listed += rec.id == "test.twice";
  EXPECT_EQ(listed, 2u);
}

TEST(EngineDispatch, RepeatMemoryDropsPassword) {
  Session s = session_of({""});
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"a","password":"secret"})")));
  ASSERT_TRUE(s.last_repeatable);
  EXPECT_EQ(s.last_repeatable->id, "text.insert");
  EXPECT_EQ(s.last_repeatable->params.find("password"), nullptr);
  EXPECT_NE(s.last_repeatable->params.find("text"), nullptr);
}

TEST(EngineDispatch, EditPositionsKeepTheLastFour) {
  Session s = session_of({"a", "b", "c", "d", "e"});
  for (uint32_t i = 0; i < 5; ++i) {
    s.cur.anchor = s.cur.focus = at(i, 0);
    ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"x"})")));
    ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"y"})")));
  }
  ASSERT_EQ(s.cur.edit_positions.size(), 4u);
  EXPECT_EQ(s.cur.edit_positions.front(), at(1, 2));
  EXPECT_EQ(s.cur.edit_positions.back(), at(4, 2));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_EQ(s.cur.edit_positions.back(), at(4, 2));
}

TEST(EngineDispatch, TypingHintCoversTheWord) {
  Session s = session_of({"hello wor"});
  s.cur.anchor = s.cur.focus = at(0, 9);
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"d"})")));
  ASSERT_TRUE(s.cur.typing_hint);
  EXPECT_EQ(s.cur.typing_hint->start, 6u);
  EXPECT_EQ(s.cur.typing_hint->end, 10u);
  ASSERT_TRUE(s.execute("caret.left", Tree::object()));
  EXPECT_FALSE(s.cur.typing_hint);
}

TEST(EngineSession, HistoryLimitAndEvents) {
  Session s = session_of({""});
  for (int i = 0; i < 501; ++i) ASSERT_TRUE(s.execute("text.newParagraph", Tree::object()));
  EXPECT_EQ(s.cur.history.undo.size(), History::kMaxSteps);
  EXPECT_EQ(s.cur.history.dropped, 1u);
  // A command failing at the limit puts back the oldest step its push would have dropped.
  const StepRef oldest = s.cur.history.undo.front();
  ASSERT_FALSE(s.execute("text.insert", Tree::object()));
  EXPECT_EQ(s.cur.history.undo.size(), History::kMaxSteps);
  EXPECT_TRUE(ptr_eq(s.cur.history.undo.front(), oldest));
  EXPECT_EQ(s.cur.history.dropped, 1u);
  ASSERT_TRUE(s.execute("text.newParagraph", Tree::object()));
  EXPECT_EQ(s.cur.history.undo.size(), History::kMaxSteps);
  EXPECT_EQ(s.cur.history.dropped, 2u);
  for (int i = 0; i < 65; ++i) s.push_event(Tree::unsigned_int(static_cast<uint64_t>(i)));
  EXPECT_EQ(s.events.size(), 64u);
  EXPECT_EQ(s.events.front().as_unsigned(), 1u);
}

TEST(EngineSession, IdsTitlesAndInitials) {
  Session a = Session::create(doc_of({""}));
  Session b = Session::create(doc_of({""}));
  EXPECT_GT(b.cur.id, a.cur.id);
  EXPECT_EQ(a.document_title().first, "Document1");
  a.cur.path = "/tmp/x/report.json";
  EXPECT_EQ(a.document_title(), (std::pair<std::string, std::string>{"report.json", "/tmp/x/report.json"}));
  EXPECT_EQ(a.user_initials(), "PU");
  a.initials = "  JK ";
  EXPECT_EQ(a.user_initials(), "JK");
}

TEST(EngineCatalog, ListingLayout) {
  Session s = Session::create(doc_of({""}));
  EXPECT_EQ(s.catalog->records.front().id, "text.insert");
  const std::string text = catalog_text(*s.catalog);
  const std::string first = text.substr(0, text.find('\n'));
  EXPECT_EQ(first, std::string("text.insert") + std::string(21, ' ') + " Type Text" + std::string(27, ' ') + " " +
                       std::string(24, ' ') + " Editing");
  const std::string json = catalog_json(*s.catalog);
  EXPECT_TRUE(json.starts_with("[\n  {\n    \"id\": \"text.insert\",\n    \"label\": \"Type Text\",")) << json.substr(0, 80);
  EXPECT_NE(json.find("\"shortcut\": \"\""), std::string::npos);
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

TEST(EngineDocuments, OpenActivateCloseAndReplace) {
  Session s = Session::create(doc_of({""}));
  const uint64_t first = s.cur.id;
  EXPECT_FALSE(s.replaceable_reason());
  const uint64_t second = s.open_beside(doc_of({"two"}), s.next_untitled_number());
  const uint64_t third = s.open_beside(doc_of({"three"}), s.next_untitled_number());
  EXPECT_EQ(s.open_order, (std::vector<uint64_t>{first, second, third}));
  EXPECT_EQ(s.document_title().first, "Document3");
  ASSERT_TRUE(s.activate_document(second));
  EXPECT_EQ(s.open_order, (std::vector<uint64_t>{first, second, third}));  // activation keeps the order
  EXPECT_EQ(s.activate_document(99).error().display(), "bad parameters: no open document has id 99");
  // Each document keeps its own selection and history through a switch.
  s.cur.anchor = s.cur.focus = at(0, 2);
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"X"})")));
  ASSERT_TRUE(s.switch_document(third));
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"three"});
  EXPECT_TRUE(s.cur.history.undo.empty());
  EXPECT_EQ(s.switch_document(99).error().display(), "bad parameters: no open document has id 99");
  EXPECT_EQ(s.cur.id, third);
  ASSERT_TRUE(s.switch_document(second));
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"twXo"});
  EXPECT_EQ(s.cur.focus, at(0, 3));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"two"});
  ASSERT_TRUE(s.close_document(second));  // shows the one opened before it
  EXPECT_EQ(s.cur.id, first);
  ASSERT_TRUE(s.close_document(first));  // the first: shows the one after it
  EXPECT_EQ(s.cur.id, third);
  ASSERT_TRUE(s.close_document(third));  // the last: a new blank document
  EXPECT_EQ(s.document_count(), 1u);
  EXPECT_EQ(s.open_order, std::vector<uint64_t>{s.cur.id});
  EXPECT_EQ(s.document_title().first, "Document4");
  EXPECT_EQ(s.close_document(12345).error().display(), "bad parameters: no open document has id 12345");

  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"x"})")));
  EXPECT_EQ(s.replaceable_reason(), "it has unsaved changes");
  const uint64_t before = s.cur.id;
  doc::CharProps bold;
  bold.bold = true;
  s.cur.pending_props = bold;  // chosen for the old document's caret: never carried into the new one
  s.replace_document(doc_of({"new"}));
  EXPECT_FALSE(s.cur.pending_props);
  EXPECT_NE(s.cur.id, before);
  EXPECT_EQ(s.open_order, std::vector<uint64_t>{s.cur.id});
  EXPECT_TRUE(s.cur.history.undo.empty());
  EXPECT_FALSE(s.cur.dirty);
  EXPECT_EQ(s.replaceable_reason(), "it has text");
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

TEST(EngineSelection, TypingPropsAndQueries) {
  doc::Document d = doc_of({"ab link cd", "second"});
  {
    doc::Paragraph* p = *d.paragraph_mut(doc::StoryRef::body(), {0});
    ASSERT_TRUE(p->update_runs_in_range(3, 7, [](doc::CharProps& c) {
      c.link = "https://example.org";
      c.style = "Hyperlink";
    }));
    ASSERT_TRUE(p->update_runs_in_range(0, 2, [](doc::CharProps& c) { c.style = "FootnoteReference"; c.bold = true; }));
  }
  Session s = Session::create(std::move(d));
  auto typed_at = [&](std::size_t off) {
    s.cur.anchor = s.cur.focus = at(0, off);
    return s.typing_props();
  };
  EXPECT_EQ(typed_at(5).link, "https://example.org");  // inside a link: extends it
  EXPECT_FALSE(typed_at(7).link);                        // at its end: does not
  EXPECT_FALSE(typed_at(7).style);
  EXPECT_FALSE(typed_at(2).style);                       // no note reference style
  EXPECT_EQ(typed_at(2).bold, true);
  // Pending properties belong to their caret.
  s.cur.anchor = s.cur.focus = at(1, 3);
  doc::CharProps italic;
  italic.italic = true;
  s.cur.pending_props = italic;
  s.cur.pending_props_at = at(1, 3);
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"X"})")));
  EXPECT_EQ(s.cur.doc.paragraph_at(doc::StoryRef::body(), {1})->runs[1].props->italic, true);
  EXPECT_FALSE(s.cur.pending_props);  // the caret moved on: dropped
  // A failing command keeps them.
  s.cur.pending_props = italic;
  s.cur.pending_props_at = s.cur.focus;
  ASSERT_FALSE(s.execute("edit.undoTo", params(R"({"count":0})")));
  EXPECT_TRUE(s.cur.pending_props);

  s.cur.anchor = at(0, 3);
  s.cur.focus = at(1, 2);
  EXPECT_EQ(s.selection_text(), "link cd\nse");
  EXPECT_FALSE(s.selection_covers_story());
  s.cur.anchor = at(0, 0);
  s.cur.focus = s.cur.doc.story_end(doc::StoryRef::body());
  EXPECT_TRUE(s.selection_covers_story());
}

// The properties a format command reads: the run at the selection's start, in document order.
TEST(EngineSelection, SelectionPropsFollowTheStart) {
  doc::Document d = doc_of({"ab link cd", "second"});
  {
    doc::Paragraph* p = *d.paragraph_mut(doc::StoryRef::body(), {0});
    ASSERT_TRUE(p->update_runs_in_range(3, 7, [](doc::CharProps& c) {
      c.link = "https://example.org";
      c.style = "Hyperlink";
      c.italic = true;
    }));
    ASSERT_TRUE(p->update_runs_in_range(0, 2, [](doc::CharProps& c) { c.style = "FootnoteReference"; c.bold = true; }));
  }
  Session s = Session::create(std::move(d));
  struct Case {
    doc::Pos anchor, focus;
    std::optional<bool> bold, italic;
    std::optional<std::string> link;
  };
  const Case cases[] = {
      {at(0, 5), at(0, 1), true, std::nullopt, std::nullopt},    // backwards: the start's run, without the note style
      {at(0, 4), at(1, 2), std::nullopt, true, std::nullopt},    // a link's run without the link
      {at(0, 10), at(1, 2), std::nullopt, std::nullopt, std::nullopt},  // start at the paragraph's end: typing props
      {at(0, 5), at(0, 5), std::nullopt, true, "https://example.org"},  // a caret inside a link: typing props
      {at(0, 2), at(0, 2), true, std::nullopt, std::nullopt},    // a caret after the bold run
  };
  for (const Case& c : cases) {
    s.cur.anchor = c.anchor;
    s.cur.focus = c.focus;
    const doc::CharProps p = s.selection_props();
    EXPECT_EQ(p.bold, c.bold) << c.anchor.off << ".." << c.focus.off;
    EXPECT_EQ(p.italic, c.italic) << c.anchor.off << ".." << c.focus.off;
    EXPECT_EQ(p.link, c.link) << c.anchor.off << ".." << c.focus.off;
    EXPECT_FALSE(p.style && (*p.style == "FootnoteReference" || (!p.link && *p.style == "Hyperlink")));
  }
}

// A caret command with "extend" grows the selection from where the extension began.
TEST(EngineSelection, ExtendingKeepsItsAnchor) {
  Session s = Session::create(doc_of({"abcdef", "gh"}));
  s.cur.anchor = s.cur.focus = at(0, 2);
  const Tree extend = params(R"({"extend":true})");
  auto r = s.execute("caret.right", extend);
  ASSERT_TRUE(r);
  ASSERT_TRUE(s.execute("caret.right", extend));
  EXPECT_EQ(s.cur.anchor, at(0, 2));
  EXPECT_EQ(s.cur.focus, at(0, 4));
  EXPECT_EQ(s.extend_anchor(), at(0, 2));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.execute("caret.left", extend));  // back across the start
  EXPECT_EQ(s.cur.anchor, at(0, 2));
  EXPECT_EQ(s.cur.focus, at(0, 1));
  r = s.execute("caret.docEnd", extend);
  ASSERT_TRUE(r);
  EXPECT_EQ(result_compact(*r), result_compact(selection_result(s)));
  EXPECT_EQ(s.cur.anchor, at(0, 2));
  EXPECT_EQ(s.cur.focus, at(1, 2));
  // A failing extension leaves the selection as it was.
  EXPECT_FALSE(s.execute("caret.set", params(R"({"extend":true,"pos":5})")));
  EXPECT_EQ(s.cur.anchor, at(0, 2));
  EXPECT_EQ(s.cur.focus, at(1, 2));
  // Once the selection is set otherwise, the remembered anchor no longer applies.
  s.cur.anchor = at(1, 0);
  EXPECT_EQ(s.extend_anchor(), at(1, 0));
  ASSERT_TRUE(s.execute("caret.left", extend));
  EXPECT_EQ(s.cur.anchor, at(1, 0));
  EXPECT_EQ(s.cur.focus, at(1, 1));
  // Without "extend" (or with it false) the caret moves alone.
  ASSERT_TRUE(s.execute("caret.right", params(R"({"extend":false})")));
  EXPECT_EQ(s.cur.anchor, s.cur.focus);
}

// Header and footer editing follows the focus after each command.
TEST(EngineSelection, HeaderFooterEditingFollowsTheFocus) {
  doc::Document d = doc_of({"body text"});
  auto part = [&](doc::PartKind kind, std::string text) {
    doc::Blocks blocks;
    blocks.push_back(doc::share(doc::Paragraph::from_text(text, doc::CharProps{})));
    return d.add_part_or_log(kind, std::move(blocks));
  };
  const uint32_t header = part(doc::PartKind::header, "head");
  const uint32_t footer = part(doc::PartKind::footer, "foot");
  const uint32_t note = part(doc::PartKind::footnote, "note");
  Session s = Session::create(std::move(d));
  auto set_caret = [&](doc::StoryRef story, std::size_t off) {
    Tree p = Tree::object();
    p.insert("pos", pos_to_json(doc::Pos{story, {0}, off}));
    ASSERT_TRUE(s.execute("caret.set", p));
  };
  s.cur.anchor = at(0, 1);
  s.cur.focus = at(0, 4);
  set_caret(doc::StoryRef::part(header), 2);
  ASSERT_TRUE(s.cur.hf_return_selection);
  EXPECT_EQ(s.cur.hf_return_selection->first, at(0, 1));
  EXPECT_EQ(s.cur.hf_return_selection->second, at(0, 4));
  s.cur.hf_editing = true;
  set_caret(doc::StoryRef::part(footer), 1);  // header to footer: still editing
  EXPECT_TRUE(s.cur.hf_editing);
  EXPECT_EQ(s.cur.hf_return_selection->second, at(0, 4));  // only entering from the body records
  set_caret(doc::StoryRef::part(note), 0);  // into a footnote: editing ends
  EXPECT_FALSE(s.cur.hf_editing);
  s.cur.hf_editing = true;
  set_caret(doc::StoryRef::body(), 3);  // from a part back to the body
  EXPECT_FALSE(s.cur.hf_editing);
}

TEST(EngineSelection, GoBackWalksRecentEdits) {
  Session s = Session::create(doc_of({"a", "b", "c"}));
  EXPECT_FALSE(s.go_back());
  for (uint32_t i = 0; i < 3; ++i) {
    s.cur.anchor = s.cur.focus = at(i, 0);
    ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"x"})")));
  }
  // The caret stands at the newest edit: going back skips it.
  EXPECT_EQ(s.go_back(), at(1, 1));
  s.cur.anchor = s.cur.focus = at(1, 1);
  EXPECT_EQ(s.go_back(), at(0, 1));
  s.cur.anchor = s.cur.focus = at(0, 1);
  EXPECT_EQ(s.go_back(), at(2, 1));  // and round again
}

TEST(EngineSelection, WordCountRootsTakeInTextBoxes) {
  doc::Document d = doc_of({"body words"});
  doc::object::Shape box;
  box.story = 5;
  ASSERT_TRUE(d.insert_object(at(0, 4), box, doc::CharProps{}));
  doc::Part part;
  part.kind = doc::PartKind::textBox;
  part.blocks.push_back(doc::share(doc::Paragraph::from_text("boxed", doc::CharProps{})));
  d.parts.emplace(5, std::move(part));
  doc::Part header;
  header.kind = doc::PartKind::header;
  header.blocks.push_back(doc::share(doc::Paragraph::from_text("not counted", doc::CharProps{})));
  d.parts.emplace(6, std::move(header));
  Session s = Session::create(std::move(d));
  EXPECT_EQ(s.word_count_roots(), (std::vector<doc::StoryRef>{doc::StoryRef::body(), doc::StoryRef::part(5)}));
  EXPECT_EQ(s.word_count_text(), s.cur.doc.story_text(doc::StoryRef::body()) + "\nboxed");
  s.word_count_text_boxes = false;
  EXPECT_EQ(s.word_count_roots(), std::vector<doc::StoryRef>{doc::StoryRef::body()});
}

TEST(EngineSelection, EquationEditingEndsWhenItsEquationGoes) {
  doc::Document d = doc_of({"ab"});
  ASSERT_TRUE(d.insert_object(at(0, 1), doc::object::Equation{}, doc::CharProps{}));
  Session s = Session::create(std::move(d));
  s.cur.equation_editing = DocState::EquationEditing{at(0, 1), {}, 0, 1};
  s.normalize_selection();
  EXPECT_TRUE(s.cur.equation_editing);
  s.cur.equation_editing->equation = at(0, 0);
  s.normalize_selection();
  EXPECT_FALSE(s.cur.equation_editing);
}

}  // namespace
}  // namespace penloom::engine
