// The view's layout key, the typing hint a layout may use, and the word before the caret.

#include <gtest/gtest.h>

#include <limits>

#include "engine_fixture.hpp"
#include "penloom/engine/view_state.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

TEST(EngineView, DefaultsOfANewDocument) {
  Session s = Session::create(doc_of({""}));
  const ViewState& v = s.cur.view;
  EXPECT_EQ(v.mode, ViewMode::print);
  EXPECT_FALSE(v.read_mode);
  EXPECT_EQ(v.zoom, 1.0);
  EXPECT_EQ(v.web_width, 800.0);
  EXPECT_EQ(v.read_width, 300.0);
  EXPECT_EQ(v.read_height, 500.0);
  EXPECT_EQ(v.read_text_size, 1.0);
  EXPECT_FALSE(v.read_column_width);
  EXPECT_FALSE(v.read_line_spacing);
  EXPECT_EQ(loom::enum_name(ViewMode::outline), "outline");
}

TEST(EngineView, LayoutKeysMatchOnlyForTheSameLayout) {
  ViewState print;
  const LayoutKey base = layout_key(print, 3);
  EXPECT_TRUE(layout_keys_match(base, layout_key(print, 3)));
  EXPECT_FALSE(layout_keys_match(base, layout_key(print, 4)));  // an edit

  // The web width matters in web layout only.
  ViewState wider = print;
  wider.web_width = 1000;
  EXPECT_TRUE(layout_keys_match(base, layout_key(wider, 3)));
  ViewState web = print;
  web.mode = ViewMode::web;
  ViewState web_wider = wider;
  web_wider.mode = ViewMode::web;
  EXPECT_FALSE(layout_keys_match(layout_key(web, 3), layout_key(web_wider, 3)));
  EXPECT_FALSE(layout_keys_match(base, layout_key(web, 3)));

  // Read Mode is the read layout with its own page size and spacing.
  ViewState read = print;
  read.read_mode = true;
  const LayoutKey rk = layout_key(read, 3);
  EXPECT_EQ(rk.mode, ViewMode::read);
  EXPECT_EQ(rk.width, 300.0);
  EXPECT_EQ(rk.height, 500.0);
  ViewState spaced = read;
  spaced.read_line_spacing = 1.5;
  EXPECT_FALSE(layout_keys_match(rk, layout_key(spaced, 3)));
  // Spacing outside Read Mode is not part of the key.
  ViewState print_spaced = print;
  print_spaced.read_line_spacing = 1.5;
  EXPECT_TRUE(layout_keys_match(base, layout_key(print_spaced, 3)));

  // A NaN never matches.
  ViewState nan = web;
  nan.web_width = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(layout_keys_match(layout_key(nan, 3), layout_key(nan, 3)));

  // Outline state counts in outline mode; display switches that change the layout always.
  ViewState outline = print;
  outline.mode = ViewMode::outline;
  ViewState collapsed = outline;
  collapsed.outline_state.collapsed = {{2}};
  EXPECT_FALSE(layout_keys_match(layout_key(outline, 3), layout_key(collapsed, 3)));
  ViewState codes = print;
  codes.display.field_codes = true;
  EXPECT_FALSE(layout_keys_match(base, layout_key(codes, 3)));

  const LayoutKey before = layout_key(print, 3);
  advance_proofing_generation();
  EXPECT_FALSE(layout_keys_match(before, layout_key(print, 3)));
}

TEST(EngineView, WordRangeBefore) {
  struct Row {
    std::string_view text;
    std::size_t off;
    std::optional<std::pair<std::size_t, std::size_t>> want;
  };
  const Row rows[] = {
      {"say hello", 9, std::pair<std::size_t, std::size_t>{4, 9}},
      {"say hello", 4, std::nullopt},
      {"well-known", 10, std::pair<std::size_t, std::size_t>{0, 10}},
      {"it\u2019s", 6, std::pair<std::size_t, std::size_t>{0, 6}},
      {"a_b", 3, std::pair<std::size_t, std::size_t>{2, 3}},
      {"zażółć", 10, std::pair<std::size_t, std::size_t>{0, 10}},
      {"x", 5, std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(word_range_before(r.text, r.off), r.want) << r.text;
}

// Reading on from a word known to end at `known_end` gives what reading the whole text gives.
TEST(EngineView, WordRangeBeforeFromAKnownWord) {
  struct Row {
    std::string_view text;
    std::size_t off, known_start, known_end;
  };
  const Row rows[] = {
      {"say helloxyz", 12, 4, 9},       // letters typed at the end of the word
      {"say hello, xy", 13, 4, 9},      // a separator typed: the word starts after it
      {"say hello ", 10, 4, 9},         // only a separator typed
      {"say hello", 9, 4, 9},           // nothing typed before the caret
      {"say z\xc3\xb3\xc5\x82w", 9, 4, 5},  // two-byte letters typed
      {"say \xc5\x82a", 7, 4, 5},          // the known end inside a character: read it all
      {"say x", 5, 4, 4},               // no word was known to end there
      {"ab", 1, 0, 2},                  // the caret before the known end: read it all
  };
  for (const Row& r : rows)
    EXPECT_EQ(word_range_before(r.text, r.off, r.known_start, r.known_end), word_range_before(r.text, r.off))
        << r.text;
}

// Each keystroke leaves the hint the whole word before the caret: typing letters, separators and
// multi-byte letters, deleting, and typing again after the caret moved.
TEST(EngineView, TypingHintFollowsTheWordAsTyped) {
  Session s = Session::create(doc_of({"one two"}));
  s.cur.anchor = s.cur.focus = at(0, 7);
  auto check = [&](const char* command, const char* p) {
    ASSERT_TRUE(s.execute(command, params(p))) << command << " " << p;
    const doc::Paragraph* para = s.cur.doc.paragraph_at(doc::StoryRef::body(), {0});
    // Moving the caret drops the hint.
    const bool typed = std::string_view(command).starts_with("text.");
    auto want = typed ? word_range_before(para->text, s.cur.focus.off) : std::nullopt;
    ASSERT_EQ(s.cur.typing_hint.has_value(), want.has_value()) << para->text;
    if (!want) return;
    EXPECT_EQ(std::pair(s.cur.typing_hint->start, s.cur.typing_hint->end), *want) << para->text;
    EXPECT_EQ(s.cur.typing_hint->stamp, para->stamp);
  };
  const std::pair<const char*, const char*> steps[] = {
      {"text.insert", R"({"text":"x"})"},      {"text.insert", R"({"text":"y"})"},
      {"text.insert", R"({"text":"\u0142"})"}, {"text.insert", R"({"text":" "})"},
      {"text.insert", R"({"text":"z"})"},      {"text.backspace", "{}"},
      {"text.backspace", "{}"},                {"text.insert", R"({"text":"q-r"})"},
      {"caret.set", R"({"pos":{"block":0,"off":2}})"},
      {"text.insert", R"({"text":"n"})"},      {"text.insert", R"({"text":"e"})"},
      {"text.delete", "{}"},                   {"text.insert", R"({"text":"s"})"},
  };
  for (const auto& [command, p] : steps) check(command, p);
  EXPECT_EQ(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->text, "onnes twoxy\u0142q-r");
}

TEST(EngineView, TypingRunAtCaret) {
  Session s = Session::create(doc_of({"ab"}));
  s.cur.anchor = s.cur.focus = at(0, 2);
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"c"})")));
  auto run = s.typing_run_at_caret();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->start, 0u);
  EXPECT_EQ(run->end, 3u);
  EXPECT_EQ(run->paragraph_stamp, s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->stamp);
  // Moving the caret without a command: the word no longer ends there, and the hint is dropped.
  s.cur.anchor = s.cur.focus = at(0, 1);
  EXPECT_FALSE(s.typing_run_at_caret());
  EXPECT_FALSE(s.cur.typing_hint);
}

}  // namespace
}  // namespace penloom::engine
