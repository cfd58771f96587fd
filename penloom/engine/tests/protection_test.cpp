// Document protection: the gate's answers by mode and command, and the dispatcher's check that a
// confined command changed only the editable regions (putting the document back when not).

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "penloom/engine/protection.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

const std::string M = "\xEF\xBF\xBC";

// "ab[cd]ef": an editing exception around "cd" for `group`/`editor`.
doc::Document doc_with_exception(std::string group, std::string editor, const char* mode) {
  doc::Document d = doc_of({"abcdef", "xyz"});
  auto r = d.insert_object(at(0, 4), doc::object::PermEnd{7}, doc::CharProps{});
  EXPECT_TRUE(r);
  r = d.insert_object(at(0, 2), doc::object::PermStart{7, std::move(group), std::move(editor)}, doc::CharProps{});
  EXPECT_TRUE(r);
  d.settings.protection = mode;
  return d;
}

struct GateCase {
  const char* name;
  const char* mode;  // nullptr: no protection text
  bool protect_formatting;
  const char* id;
  const char* params;
  const char* refusal;  // nullptr: passes
  bool confine;
};

class EngineProtectionGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(EngineProtectionGate, Answers) {
  const GateCase& c = GetParam();
  doc::Document d = doc_of({"text"});
  if (c.mode) d.settings.protection = c.mode;
  d.settings.protectFormatting = c.protect_formatting;
  doc::Style locked;
  locked.id = "Heading1";
  locked.name = "heading 1";
  locked.locked = true;
  d.styles_mut().set_style(locked);
  Session s = Session::create(std::move(d));
  GateResult r = protection_gate(s, c.id, params(c.params));
  if (c.refusal) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, CmdError::Kind::NotAvailable);
    EXPECT_EQ(r.error().text, c.refusal);
  } else {
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, c.confine);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineProtectionGate,
    ::testing::Values(
        GateCase{"FormattingWithoutProtectionText", nullptr, true, "format.bold", "{}", nullptr, false},
        GateCase{"DirectFormattingRefused", "none", true, "format.bold", "{}",
                 "format.bold: formatting is limited to the document's styles", false},
        GateCase{"FormatStatePasses", "none", true, "format.state", "{}", nullptr, false},
        GateCase{"LockedHeadingRefused", "none", true, "para.heading1", "{}",
                 "para.heading1: the style Heading1 is locked in this document", false},
        GateCase{"HeadingNotLockedPasses", "none", true, "para.heading2", "{}", nullptr, false},
        GateCase{"LockedStyleByNameAnyCase", "none", true, "para.style", R"({"style":"HEADING 1"})",
                 "para.style: the style HEADING 1 is locked in this document", false},
        GateCase{"StyleIdInOtherCasePasses", "none", true, "para.style", R"({"style":"heading1"})", nullptr, false},
        GateCase{"ParaStyleWithoutStyleIsDirect", "none", true, "para.style", "{}",
                 "para.style: formatting is limited to the document's styles", false},
        GateCase{"ReadOnlyWithoutException", "readOnly", false, "text.insert", "{}",
                 "text.insert: the document is protected (read only)", false},
        GateCase{"CommentsOnly", "comments", false, "text.insert", "{}",
                 "text.insert: only comments are allowed in this document", false},
        GateCase{"CommentCommandPassesUnconfined", "comments", false, "review.newComment", "{}", nullptr, false},
        GateCase{"ReplyPassesUnconfined", "comments", false, "review.reply", "{}", nullptr, false},
        GateCase{"TrackedReviewDecision", "trackedChanges", false, "review.acceptAll", "{}",
                 "review.acceptAll: changes to this document are tracked", false},
        GateCase{"TrackedTyping", "trackedChanges", false, "text.insert", "{}", nullptr, false},
        GateCase{"FormsInsertControl", "forms", false, "developer.checkBox", "{}",
                 "developer.checkBox: stop protection before inserting a content control", false},
        GateCase{"FormsWithoutControls", "forms", false, "text.insert", "{}",
                 "text.insert: the document is protected (read only)", false},
        GateCase{"LockNullRefusedEvenUnrestricted", "none", false, "developer.properties", R"({"lockEdit":null})",
                 "developer.properties: stop protection before changing a content control's locks", false},
        GateCase{"InspectWithEmptyRemoveIsExempt", "readOnly", false, "file.inspect", R"({"remove":[]})", nullptr,
                 false},
        GateCase{"InspectRemoving", "readOnly", false, "file.inspect", R"({"remove":["comments"]})",
                 "file.inspect: stop protection before removing content with the inspector", false},
        GateCase{"SaveIsExempt", "readOnly", false, "file.save", "{}", nullptr, false},
        GateCase{"RestrictIsExempt", "forms", false, "review.restrict", "{}", nullptr, false},
        GateCase{"Properties", "trackedChanges", false, "file.properties", "{}",
                 "file.properties: stop protection before changing the document's properties", false},
        GateCase{"SetAuthorWhole", "none", false, "file.setAuthor", "{}",
                 "file.setAuthor: stop protection before changing the user name", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineProtection, ExceptionAppliesToEveryoneOrTheNamedEditor) {
  EXPECT_TRUE(exception_applies("EVERYONE", "", std::string_view("x")));
  EXPECT_TRUE(exception_applies("", "Ann Lee", std::string_view("  ann LEE\u00A0")));
  EXPECT_FALSE(exception_applies("", "Ann Lee", std::string_view("Bob")));
  EXPECT_FALSE(exception_applies("everyone", "", std::nullopt));
  EXPECT_FALSE(exception_applies("", "", std::string_view("")));
}

TEST(EngineProtection, ReadOnlyEditsStayInsideTheUsersException) {
  Session s = Session::create(doc_with_exception("everyone", "", "readOnly"));
  ASSERT_EQ(texts_of(s.cur.doc)[0], "ab" + M + "cd" + M + "ef");
  EXPECT_TRUE(protection_gate(s, "text.insert", Tree::object()).value());

  // Inside the exception: typing and Enter pass.
  s.cur.anchor = s.cur.focus = at(0, 7);
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"Z"})")));
  ASSERT_TRUE(s.execute("text.newParagraph", Tree::object()));
  EXPECT_EQ(texts_of(s.cur.doc), (std::vector<std::string>{"ab" + M + "cdZ", M + "ef", "xyz"}));

  // Outside: refused after the handler ran, and everything put back.
  const doc::Document before = s.cur.doc;
  const std::size_t steps = s.cur.history.undo.size();
  const uint64_t revision = s.cur.revision;
  s.cur.anchor = s.cur.focus = at(2, 1);
  auto r = s.execute("text.insert", params(R"({"text":"Q"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(),
            "not available: text.insert: only the editable regions of this protected document can change");
  EXPECT_TRUE(s.cur.doc.content_eq(before));
  EXPECT_EQ(s.cur.history.undo.size(), steps);
  EXPECT_EQ(s.cur.revision, revision);
  EXPECT_EQ(s.cur.anchor, at(2, 1));
}

TEST(EngineProtection, AnotherEditorsExceptionIsProtected) {
  Session s = Session::create(doc_with_exception("", "Someone Else", "readOnly"));
  EXPECT_FALSE(protection_gate(s, "text.insert", Tree::object()));
  s.author = " someone else ";
  EXPECT_TRUE(protection_gate(s, "text.insert", Tree::object()));
}

TEST(EngineProtection, TrackedChangesProtectionTracksEveryEdit) {
  doc::Document d = doc_of({"ab"});
  d.settings.protection = "trackedChanges";
  Session s = Session::create(std::move(d));
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"x"})")));
  EXPECT_TRUE(s.cur.doc.settings.trackChanges);
  EXPECT_TRUE(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props_at(1)->ins.has_value());
}

TEST(EngineProtection, FormsAllowOnlyEditableControls) {
  Session s = Session::create(doc_of({"", "tail"}));
  ASSERT_TRUE(s.execute("developer.plainText", Tree::object()));
  s.cur.doc.settings.protection = "forms";
  EXPECT_EQ(editable_areas(s).controls, 1u);

  // Inside the unlocked control.
  s.cur.anchor = at(0, 3);
  s.cur.focus = at(0, 13);
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"filled"})")));
  EXPECT_EQ(texts_of(s.cur.doc)[0], M + "filled" + M);

  // Outside it.
  s.cur.anchor = s.cur.focus = at(1, 0);
  auto r = s.execute("text.insert", params(R"({"text":"no"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(texts_of(s.cur.doc)[1], "tail");

  // A document whose only control is content-locked has nothing editable.
  s.cur.doc.control_mut_at(s.cur.doc.content_controls(doc::StoryRef::body())[0].start)->lock =
      doc::ControlLock::contentLocked;
  s.cur.anchor = s.cur.focus = at(0, 4);
  r = s.execute("text.insert", params(R"({"text":"no"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "text.insert: the document is protected (read only)");
}

TEST(EngineProtection, RecordsAConfinedCommandMustLeaveAlone) {
  const doc::Document before = doc_with_exception("everyone", "", "readOnly");
  const std::optional<std::string_view> user("u");
  EXPECT_TRUE(edits_confined_to_editable_regions(before, before, user));

  doc::Document added_style = before;
  doc::Style st;
  st.id = "NewOne";
  added_style.styles_mut().styles.push_back(st);
  EXPECT_TRUE(edits_confined_to_editable_regions(before, added_style, user));

  doc::Document changed_style = before;
  doc::Style normal = *changed_style.styles->get("Normal");
  normal.locked = !normal.locked;
  changed_style.styles_mut().set_style(normal);
  EXPECT_FALSE(edits_confined_to_editable_regions(before, changed_style, user));

  doc::Document tracked = before;
  tracked.settings.trackChanges = !tracked.settings.trackChanges;
  EXPECT_FALSE(edits_confined_to_editable_regions(before, tracked, user));

  // Deleting the exception with its markers merges the protected text around it.
  doc::Document removed = before;
  ASSERT_TRUE(removed.delete_range(at(0, 2), at(0, 10)));
  EXPECT_FALSE(edits_confined_to_editable_regions(before, removed, user));
}

}  // namespace
}  // namespace penloom::engine
