// The declared character setters through the dispatcher: toggles, choices, clamped and checked
// numbers, and the size steps, with the targeting every character command shares.

#include <cmath>

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/engine/char_setters.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

// The direct properties of the run holding byte `off` of paragraph `block`.
doc::CharProps run_at(const Session& s, uint32_t block, std::size_t off) {
  const doc::Paragraph* p = s.cur.doc.paragraph_at(doc::StoryRef::body(), {block});
  std::size_t at = 0;
  for (const doc::Run& r : p->runs) {
    if (off < at + r.len) return *r.props;
    at += r.len;
  }
  ADD_FAILURE() << "no run at " << off;
  return {};
}

void format(Session& s, uint32_t block, std::size_t from, std::size_t to, const doc::CharPropsEdit& edit) {
  ASSERT_TRUE(s.cur.doc.update_runs_in_range(at(block, from), at(block, to), edit));
}

void select(Session& s, doc::Pos anchor, doc::Pos focus) {
  s.cur.anchor = anchor;
  s.cur.focus = focus;
}

TEST(EngineCatalogSetters, BoldTogglesByTheFirstRunAndUndoes) {
  Session s = Session::create(doc_of({"ab"}));
  format(s, 0, 0, 1, [](doc::CharProps& c) { c.bold = true; });
  const std::string before = doc::write_document_json(s.cur.doc);
  select(s, at(0, 0), at(0, 2));
  ASSERT_TRUE(s.execute("format.bold", params("{}")));
  EXPECT_EQ(run_at(s, 0, 0).bold, false);
  EXPECT_EQ(run_at(s, 0, 1).bold, false);
  EXPECT_EQ(run_at(s, 0, 1).boldCs, false);
  // A second toggle: the first run is now not bold, so both become bold.
  ASSERT_TRUE(s.execute("format.bold", params("{\"value\": 7}")));
  EXPECT_EQ(run_at(s, 0, 0).bold, true);
  EXPECT_EQ(run_at(s, 0, 1).boldCs, true);
  ASSERT_TRUE(s.execute("edit.undo", params("{}")));
  ASSERT_TRUE(s.execute("edit.undo", params("{}")));
  EXPECT_EQ(doc::write_document_json(s.cur.doc), before);
}

TEST(EngineCatalogSetters, CaretInsideAWordFormatsTheWordElseThePendingFormat) {
  Session s = Session::create(doc_of({"hello world", ""}));
  format(s, 0, 0, 2, [](doc::CharProps& c) { c.italic = true; });
  select(s, at(0, 3), at(0, 3));
  // Mixed runs at a caret: one lacks italic, so the whole word becomes italic.
  ASSERT_TRUE(s.execute("format.italic", params("{}")));
  for (std::size_t off : {0u, 2u, 4u}) EXPECT_EQ(run_at(s, 0, off).italic, true) << off;
  EXPECT_FALSE(run_at(s, 0, 6).italic.has_value());
  // At the end of a word the text stays; the next typed text takes the format.
  const std::string before = doc::write_document_json(s.cur.doc);
  select(s, at(0, 11), at(0, 11));
  ASSERT_TRUE(s.execute("format.strikethrough", params("{}")));
  EXPECT_EQ(doc::write_document_json(s.cur.doc), before);
  ASSERT_TRUE(s.cur.pending_props);
  EXPECT_EQ(s.cur.pending_props->strike, true);
  // An empty paragraph at the caret takes the format on its mark too.
  select(s, at(1, 0), at(1, 0));
  ASSERT_TRUE(s.execute("format.size", params("{\"size\": 20}")));
  EXPECT_EQ(s.cur.doc.paragraph_at(doc::StoryRef::body(), {1})->mark->size, 20.0f);
  EXPECT_EQ(s.cur.pending_props->size, 20.0f);
}

TEST(EngineCatalogSetters, RightToLeftBoldWritesBothFields) {
  Session s = Session::create(doc_of({"abc"}));
  format(s, 0, 0, 3, [](doc::CharProps& c) { c.rtl = true; c.boldCs = true; });
  select(s, at(0, 0), at(0, 3));
  ASSERT_TRUE(s.execute("format.bold", params("{}")));  // state read from boldCs: on, so off
  EXPECT_EQ(run_at(s, 0, 0).bold, false);
  EXPECT_EQ(run_at(s, 0, 0).boldCs, false);
}

TEST(EngineCatalogSetters, ValuesStoredAndRefused) {
  struct Case {
    const char* id;
    const char* params;
    const char* error;  // empty when the call succeeds
    std::function<bool(const doc::CharProps&)> check;
  };
  const Case cases[] = {
      {"format.emphasisMark", R"({"mark": "x"})", "bad parameters: unknown emphasis mark `x` (none, dot, comma, circle, underDot)", {}},
      {"format.emphasisMark", R"({})", "", [](const doc::CharProps& c) { return c.emphasis == doc::EmphasisMark::dot; }},
      {"format.emphasisMark", R"({"mark": " Circle "})", "", [](const doc::CharProps& c) { return c.emphasis == doc::EmphasisMark::circle; }},
      {"format.emphasisMark", R"({"mark": 3})", "", [](const doc::CharProps& c) { return c.emphasis == doc::EmphasisMark::dot; }},
      {"format.size", R"({"size": 10.25})", "", [](const doc::CharProps& c) { return c.size == 10.5f && c.sizeCs == 10.5f; }},
      {"format.size", R"({"size": 1638})", "", [](const doc::CharProps& c) { return c.size == 1638.0f; }},
      {"format.size", R"({"size": 0.5})", "bad parameters: size must be between 1 and 1638", {}},
      {"format.size", R"({"size": 1e308})", "bad parameters: `size` (number) is required", {}},
      {"format.size", R"({"size": "12"})", "bad parameters: `size` (number) is required", {}},
      {"format.spacing", R"({"points": 250})", "", [](const doc::CharProps& c) { return c.spacing == 100.0f; }},
      {"format.position", R"({"points": -2000})", "", [](const doc::CharProps& c) { return c.position == -1584.0f; }},
      {"format.scale", R"({"percent": 0})", "", [](const doc::CharProps& c) { return c.scale == 1.0f; }},
      {"format.subscript", R"({})", "not available: format.subscript: not built in this version", {}},
  };
  for (const Case& c : cases) {
    Session s = Session::create(doc_of({"word"}));
    select(s, at(0, 0), at(0, 4));
    const std::string before = doc::write_document_json(s.cur.doc);
    auto r = s.execute(c.id, params(c.params));
    if (*c.error) {
      ASSERT_FALSE(r) << c.id << " " << c.params;
      EXPECT_EQ(r.error().display(), c.error);
      EXPECT_EQ(doc::write_document_json(s.cur.doc), before);
    } else {
      ASSERT_TRUE(r) << c.id << " " << c.params << ": " << r.error().display();
      EXPECT_TRUE(c.check(run_at(s, 0, 1))) << c.id << " " << c.params;
    }
  }
}

TEST(EngineCatalogSetters, SizeStepsFromEachRunsOwnSize) {
  struct Case {
    const char* id;
    float from;
    float to;
  };
  const Case cases[] = {
      {"format.growFont", 10.4f, 10.5f},   {"format.growFont", 71.995f, 80},  {"format.growFont", 10.495f, 11},
      {"format.growFont", 100, 110},       {"format.growFont", 1635, 1638},   {"format.shrinkFont", 9, 8},
      {"format.shrinkFont", 8, 1},         {"format.shrinkFont", 100, 72},    {"format.shrinkFont1", 1, 1},
      {"format.growFont1", 11, 12},
  };
  for (const Case& c : cases) {
    Session s = Session::create(doc_of({"ab"}));
    format(s, 0, 0, 2, [&](doc::CharProps& p) { p.size = c.from; });
    select(s, at(0, 0), at(0, 2));
    ASSERT_TRUE(s.execute(c.id, params("{}"))) << c.id;
    EXPECT_EQ(run_at(s, 0, 0).size, c.to) << c.id << " from " << c.from;
    EXPECT_EQ(run_at(s, 0, 0).sizeCs, c.to) << c.id << " from " << c.from;
  }
  Session s = Session::create(doc_of({"ab"}));
  format(s, 0, 0, 1, [](doc::CharProps& p) { p.size = 10; });
  format(s, 0, 1, 2, [](doc::CharProps& p) { p.size = 14; });
  select(s, at(0, 2), at(0, 0));
  ASSERT_TRUE(s.execute("format.growFont", params("{}")));
  EXPECT_EQ(run_at(s, 0, 0).size, 10.5f);
  EXPECT_EQ(run_at(s, 0, 1).size, 16.0f);
}

// Repeat runs the last changing command again through the dispatcher, also after it was undone.
TEST(EngineCatalogRepeat, RunsTheUndoneCommandAgain) {
  Session s = Session::create(doc_of({"ab cd"}));
  auto nothing = s.execute("edit.repeat", params("{}"));
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().display(), "nothing to repeat");
  select(s, at(0, 0), at(0, 2));
  ASSERT_TRUE(s.execute("format.size", params("{\"size\": 20}")));
  ASSERT_TRUE(s.execute("caret.right", params("{}")));  // not changing: not repeatable
  ASSERT_TRUE(s.execute("edit.undo", params("{}")));
  EXPECT_FALSE(run_at(s, 0, 0).size.has_value());
  select(s, at(0, 3), at(0, 5));
  auto again = s.execute("edit.repeat", params("{}"));
  ASSERT_TRUE(again) << again.error().display();
  EXPECT_EQ(run_at(s, 0, 3).size, 20.0f);
  EXPECT_FALSE(run_at(s, 0, 0).size.has_value());
  ASSERT_FALSE(s.cur.history.undo.empty());
  EXPECT_EQ(s.cur.history.undo.back()->label, "Font Size");
  // A repeated command that fails answers its own error and changes nothing.
  select(s, at(0, 0), at(0, 1));
  ASSERT_TRUE(s.execute("edit.undo", params("{}")));
  const std::string before = doc::write_document_json(s.cur.doc);
  s.last_repeatable = Session::RepeatableCommand{"format.emphasisMark", params(R"({"mark": "x"})")};
  auto bad = s.execute("edit.repeat", params("{}"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, CmdError::Kind::BadParams);
  EXPECT_EQ(doc::write_document_json(s.cur.doc), before);
}

}  // namespace
}  // namespace penloom::engine
