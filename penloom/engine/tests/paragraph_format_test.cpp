// The paragraph commands as a table: the paragraphs' direct properties and the selection
// before, the command, and the properties, result and caret after; undo restores the document.

#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;
using Props = std::vector<doc::ParaProps>;

doc::ParaProps P(const std::function<void(doc::ParaProps&)>& f) {
  doc::ParaProps p;
  f(p);
  return p;
}

struct ParaCase {
  const char* name;
  Props before;
  doc::Pos anchor, focus;
  const char* id;
  const char* params;
  Props after;
  float default_tab = 36;
};

class EngineParagraphFormat : public ::testing::TestWithParam<ParaCase> {};

TEST_P(EngineParagraphFormat, RunsAndUndoes) {
  const ParaCase& c = GetParam();
  doc::Document d = doc_of(std::vector<std::string>(c.before.size(), "text"));
  for (std::size_t i = 0; i < c.before.size(); ++i)
    d.paragraph_mut(doc::StoryRef::body(), {static_cast<uint32_t>(i)}).value()->props = c.before[i];
  d.settings.defaultTab = c.default_tab;
  Session s = Session::create(std::move(d));
  s.cur.anchor = c.anchor;
  s.cur.focus = c.focus;
  const doc::Document original = s.cur.doc;

  auto r = s.execute(c.id, params(c.params));
  ASSERT_TRUE(r) << r.error().display();
  for (std::size_t i = 0; i < c.after.size(); ++i)
    EXPECT_EQ(s.cur.doc.paragraph_at(doc::StoryRef::body(), {static_cast<uint32_t>(i)})->props, c.after[i]) << i;
  EXPECT_EQ(s.cur.anchor, c.anchor);
  EXPECT_EQ(s.cur.focus, c.focus);
  EXPECT_EQ(pos_from_json(*r->find("focus")), c.focus);

  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_TRUE(s.cur.doc.content_eq(original));
}

const doc::ParaProps kNone;
doc::ParaProps spacing(doc::LineRule rule, float v) { return P([&](auto& p) { p.lineSpacing = doc::LineSpacing{rule, v}; }); }
doc::ParaProps left(float v) { return P([&](auto& p) { p.indentLeft = v; p.indentLeftChars = 0.0f; }); }
doc::ParaProps list(uint8_t level, bool indents) {
  return P([&](auto& p) {
    p.numbering = doc::NumRef{3, level};
    if (indents) { p.indentLeft = 50.0f; p.indentFirst = -10.0f; p.indentLeftChars = 2.0f; }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineParagraphFormat,
    ::testing::Values(
        ParaCase{"SelectionToNextParagraphStartEditsFirstOnly", {kNone, kNone}, at(0, 2), at(1, 0), "para.keepNext", "{}",
                 {P([](auto& p) { p.keepNext = true; }), kNone}},
        ParaCase{"BackwardSelectionEditsBoth", {kNone, kNone}, at(1, 2), at(0, 1), "para.keepLines", "{}",
                 {P([](auto& p) { p.keepLines = true; }), P([](auto& p) { p.keepLines = true; })}},
        ParaCase{"ToggleOffWhenSet", {P([](auto& p) { p.pageBreakBefore = true; })}, at(0, 0), at(0, 0),
                 "para.pageBreakBefore", "{}", {P([](auto& p) { p.pageBreakBefore = false; })}},
        ParaCase{"ExplicitValueWins", {P([](auto& p) { p.widowControl = false; })}, at(0, 0), at(0, 0),
                 "para.widowControl", "{\"value\": false}", {P([](auto& p) { p.widowControl = false; })}},
        ParaCase{"NonBooleanValueToggles", {kNone}, at(0, 0), at(0, 0), "para.keepNext", "{\"value\": 1}",
                 {P([](auto& p) { p.keepNext = true; })}},
        ParaCase{"MultipleClampedHigh", {kNone}, at(0, 0), at(0, 0), "para.lineSpacing", "{\"value\": 200}",
                 {spacing(doc::LineRule::multiple, 132)}},
        ParaCase{"MultipleClampedLow", {kNone}, at(0, 0), at(0, 0), "para.lineSpacing", "{\"value\": 0}",
                 {spacing(doc::LineRule::multiple, 0.06f)}},
        ParaCase{"ExactlyClamped", {kNone}, at(0, 0), at(0, 0), "para.lineSpacing", "{\"exactly\": 0.1}",
                 {spacing(doc::LineRule::exactly, 0.7f)}},
        ParaCase{"AtLeastClamped", {kNone}, at(0, 0), at(0, 0), "para.lineSpacing", "{\"atLeast\": -5}",
                 {spacing(doc::LineRule::atLeast, 0)}},
        ParaCase{"BadAtLeastFallsToExactly", {kNone}, at(0, 0), at(0, 0), "para.lineSpacing",
                 "{\"atLeast\": \"x\", \"exactly\": 12}", {spacing(doc::LineRule::exactly, 12)}},
        ParaCase{"IndentToNextStep", {P([](auto& p) { p.indentLeft = 40.0f; })}, at(0, 0), at(0, 0), "para.indent", "{}",
                 {left(72)}},
        ParaCase{"OutdentToPreviousStep", {P([](auto& p) { p.indentLeft = 40.0f; })}, at(0, 0), at(0, 0), "para.outdent",
                 "{}", {left(36)}},
        ParaCase{"OutdentStopsAtZero", {P([](auto& p) { p.indentLeft = 20.0f; })}, at(0, 0), at(0, 0), "para.outdent",
                 "{}", {left(0)}},
        ParaCase{"TinyTabStepIsOnePoint", {kNone}, at(0, 0), at(0, 0), "para.indent", "{}", {left(1)}, 0.5f},
        ParaCase{"ListIndentRaisesLevel", {list(2, true)}, at(0, 0), at(0, 0), "para.indent", "{}", {list(3, false)}},
        ParaCase{"ListAtLastLevelKeepsIndents", {list(8, true)}, at(0, 0), at(0, 0), "para.indent", "{}",
                 {list(8, true)}},
        ParaCase{"ListOutdentLowersLevel", {list(1, true)}, at(0, 0), at(0, 0), "para.outdent", "{}", {list(0, false)}},
        ParaCase{"AsianFlagsSetOnlyGiven", {P([](auto& p) { p.kinsoku = false; })}, at(0, 0), at(0, 0),
                 "para.asianTypography", "{\"wordWrap\": false, \"kinsoku\": 1}",
                 {P([](auto& p) { p.kinsoku = false; p.wordWrap = false; })}},
        ParaCase{"SetMirrorsOnPageForRightToLeft", {kNone}, at(0, 0), at(0, 0), "para.set",
                 "{\"props\": {\"bidi\": true}, \"onPage\": {\"align\": \"left\", \"left\": 10}}",
                 {P([](auto& p) { p.bidi = true; p.align = doc::Align::right; p.indentRight = 10.0f; })}},
        ParaCase{"SetBothIsJustify", {kNone}, at(0, 0), at(0, 0), "para.set",
                 "{\"onPage\": {\"align\": \"both\"}, \"props\": {}}",
                 {P([](auto& p) { p.align = doc::Align::justify; })}},
        ParaCase{"SetPointIndentClearsCharIndent", {P([](auto& p) { p.indentLeftChars = 2.0f; })}, at(0, 0), at(0, 0),
                 "para.set", "{\"props\": {\"indentLeft\": 18}}",
                 {P([](auto& p) { p.indentLeft = 18.0f; p.indentLeftChars = 0.0f; })}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineParagraphFormat, SetRefusesBadParameters) {
  for (const char* bad : {"{\"props\": {}, \"onPage\": {\"align\": \"middle\"}}", "{}"}) {
    Session s = Session::create(doc_of({"a"}));
    auto r = s.execute("para.set", params(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().kind, CmdError::Kind::BadParams);
    EXPECT_TRUE(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props.is_empty());
  }
  Session s = Session::create(doc_of({"a"}));
  EXPECT_EQ(s.execute("para.set", params("{\"props\": {}, \"onPage\": {\"align\": \"middle\"}}")).error().display(),
            "bad parameters: unknown alignment `middle`");
}

TEST(EngineParagraphFormat, LineSpacingNeedsANumber) {
  Session s = Session::create(doc_of({"a"}));
  auto r = s.execute("para.lineSpacing", Tree::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, CmdError::Kind::BadParams);
  EXPECT_FALSE(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props.lineSpacing);
}

TEST(EngineParagraphFormat, AsianTypographyReportsResolvedFlags) {
  Session s = Session::create(doc_of({"a"}));
  auto r = s.execute("para.asianTypography", Tree::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(result_compact(*r->find("asianTypography")),
            "{\"autoSpaceDE\":true,\"autoSpaceDN\":true,\"kinsoku\":true,\"overflowPunct\":true,"
            "\"topLinePunct\":false,\"wordWrap\":true}");
  EXPECT_TRUE(s.cur.history.undo.empty() || s.cur.doc.content_eq(s.cur.history.undo.back()->doc));
}

}  // namespace
}  // namespace penloom::engine
