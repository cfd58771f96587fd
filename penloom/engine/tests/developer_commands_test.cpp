// Inserting content controls: block, wrapping and new-control placement for each kind, the
// parameters each kind takes, fresh ids, lock refusals, and the text and date rules they use.

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/engine/content_controls.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;
namespace ck = doc::control_kind;

const std::string M = "\xEF\xBF\xBC";  // the object character each marker occupies

std::vector<doc::ControlSpan> controls_of(const Session& s) { return s.cur.doc.content_controls(doc::StoryRef::body()); }

struct PlaceCase {
  const char* name;
  std::vector<std::string> before;
  doc::Pos anchor;
  doc::Pos focus;
  const char* id;
  const char* params;
  std::vector<std::string> after;
  doc::Pos caret_anchor;
  doc::Pos caret_focus;
  bool block;
  bool showing_placeholder;
};

class EngineDeveloperPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(EngineDeveloperPlace, PlacesTheControlAndUndoes) {
  const PlaceCase& c = GetParam();
  Session s = Session::create(doc_of(c.before));
  s.cur.anchor = c.anchor;
  s.cur.focus = c.focus;
  const doc::Document original = s.cur.doc;

  expect_command(s, c.id, c.params, c.after, c.caret_anchor, c.caret_focus);
  if (HasFatalFailure()) return;

  auto spans = controls_of(s);
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans.front().control.block, c.block);
  EXPECT_EQ(spans.front().control.showingPlaceholder, c.showing_placeholder);
  EXPECT_EQ(spans.front().control.id, std::optional<int64_t>(1000000));

  // The document survives its JSON form.
  auto text = doc::write_document_json(s.cur.doc);
  auto back = doc::read_document_json(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(doc::write_document_json(*back), text);

  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_TRUE(s.cur.doc.content_eq(original));
  EXPECT_EQ(s.cur.anchor, c.anchor);
  EXPECT_EQ(s.cur.focus, c.focus);
}

const std::string kTypeHere = M + "Type here." + M;

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineDeveloperPlace,
    ::testing::Values(
        PlaceCase{"RichTextCaretInEmptyParagraph", {""}, at(0, 0), at(0, 0), "developer.richText", "{}", {kTypeHere},
                  at(0, 3), at(0, 3), false, true},
        PlaceCase{"RichTextCaretInText", {"ab"}, at(0, 1), at(0, 1), "developer.richText", "{}",
                  {"a" + kTypeHere + "b"}, at(0, 4), at(0, 4), false, true},
        PlaceCase{"RichTextTwoWholeParagraphs", {"ab", "cd"}, at(0, 0), at(1, 2), "developer.richText", "{}",
                  {M + "ab", "cd" + M}, at(0, 3), at(0, 3), true, false},
        PlaceCase{"RichTextMiddleToMiddle", {"ab", "cd"}, at(1, 1), at(0, 1), "developer.richText", "{}",
                  {M + "ab", "cd" + M}, at(0, 3), at(0, 3), true, false},
        PlaceCase{"RichTextWholeParagraph", {"ab", "cd"}, at(0, 0), at(0, 2), "developer.richText", "{}",
                  {M + "ab" + M, "cd"}, at(0, 3), at(0, 3), true, false},
        PlaceCase{"RichTextWrapsPartOfParagraph", {"hello world"}, at(0, 6), at(0, 11), "developer.richText", "{}",
                  {"hello " + M + "world" + M}, at(0, 9), at(0, 14), false, false},
        PlaceCase{"PlainTextWrapsBackwardSelection", {"hello world"}, at(0, 5), at(0, 0), "developer.plainText", "{}",
                  {M + "hello" + M + " world"}, at(0, 3), at(0, 8), false, false},
        PlaceCase{"PlainTextAcrossParagraphsIsNew", {"ab", "cd"}, at(0, 1), at(1, 1), "developer.plainText", "{}",
                  {"a" + kTypeHere + "d"}, at(0, 4), at(0, 4), false, true},
        PlaceCase{"BuildingBlockWrapsParagraph", {"abc"}, at(0, 1), at(0, 1), "developer.buildingBlock", "{}",
                  {M + "abc" + M}, at(0, 3), at(0, 3), true, false},
        PlaceCase{"BuildingBlockInEmptyParagraph", {""}, at(0, 0), at(0, 0), "developer.buildingBlock", "{}",
                  {kTypeHere}, at(0, 3), at(0, 3), true, true},
        PlaceCase{"RepeatingSectionInEmptyParagraph", {""}, at(0, 0), at(0, 0), "developer.repeatingSection", "{}",
                  {M + M + M + M}, at(0, 6), at(0, 6), true, false},
        PlaceCase{"CheckBoxChecked", {""}, at(0, 0), at(0, 0), "developer.checkBox", R"({"checked":true})",
                  {M + "\u2612" + M}, at(0, 3), at(0, 3), false, false},
        PlaceCase{"CheckBoxReplacesSelection", {"xyz"}, at(0, 1), at(0, 2), "developer.checkBox", R"({"checked":"yes"})",
                  {"x" + M + "\u2610" + M + "z"}, at(0, 4), at(0, 4), false, false},
        PlaceCase{"PictureHasNoPlaceholderText", {"ab"}, at(0, 2), at(0, 2), "developer.picture", "{}",
                  {"ab" + M + M}, at(0, 5), at(0, 5), false, true},
        PlaceCase{"ComboBoxShowsPickAnOption", {""}, at(0, 0), at(0, 0), "developer.comboBox", "{}",
                  {M + "Pick an option." + M}, at(0, 3), at(0, 3), false, true},
        PlaceCase{"DatePickerWithDate", {""}, at(0, 0), at(0, 0), "developer.datePicker", R"({"date":"2024-03-05"})",
                  {M + "3/5/2024" + M}, at(0, 3), at(0, 3), false, false},
        PlaceCase{"DatePickerDateNotAString", {""}, at(0, 0), at(0, 0), "developer.datePicker", R"({"date":5})",
                  {M + "Pick a date." + M}, at(0, 3), at(0, 3), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineDeveloperInsert, PlaceholderIsInThePlaceholderStyleAddedOnce) {
  Session s = Session::create(doc_of({"", ""}));
  const std::size_t styles0 = s.cur.doc.styles->styles.size();
  ASSERT_TRUE(s.execute("developer.richText", Tree::object()));
  s.cur.anchor = s.cur.focus = at(1, 0);
  ASSERT_TRUE(s.execute("developer.comboBox", Tree::object()));
  EXPECT_EQ(s.cur.doc.styles->styles.size(), styles0 + 1);
  const doc::Style* st = s.cur.doc.styles->get("PlaceholderText");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->kind, doc::StyleKind::character);
  EXPECT_EQ(st->chr.color, std::optional<doc::Color>(doc::ColorRgb{doc::Rgb{0x66, 0x66, 0x66}}));
  EXPECT_EQ(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props_at(6)->style,
            std::optional<std::string>("PlaceholderText"));
}

TEST(EngineDeveloperInsert, ExistingPlaceholderStyleByNameIsUsed) {
  doc::Document d = doc_of({""});
  doc::Style st;
  st.id = "MyPh";
  st.name = "placeholder text";
  st.kind = doc::StyleKind::character;
  d.styles_mut().styles.push_back(st);
  Session s = Session::create(std::move(d));
  const std::size_t styles0 = s.cur.doc.styles->styles.size();
  ASSERT_TRUE(s.execute("developer.richText", Tree::object()));
  EXPECT_EQ(s.cur.doc.styles->styles.size(), styles0);
  EXPECT_EQ(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props_at(6)->style, std::optional<std::string>("MyPh"));
}

TEST(EngineDeveloperInsert, KindParametersAreCleanedAndStored) {
  Session s = Session::create(doc_of({""}));
  std::string long_title(1500, 't');
  Tree p = params(R"({"tag":"a\nb\tc","items":["A",{"display":"B","value":"b"},{"value":"x"},"",7]})");
  p.insert("title", Tree::string(long_title));
  ASSERT_TRUE(s.execute("developer.comboBox", p));
  auto spans = controls_of(s);
  ASSERT_EQ(spans.size(), 1u);
  const doc::ContentControl& c = spans[0].control;
  EXPECT_EQ(c.title, std::string(1024, 't'));
  EXPECT_EQ(c.tag, "abc");
  const auto& k = std::get<ck::ComboBox>(c.kind);
  EXPECT_EQ(k.items, (std::vector<doc::ListItem>{{"A", "A"}, {"B", "b"}}));
}

TEST(EngineDeveloperInsert, KindDefaults) {
  Session s = Session::create(doc_of({"", "", ""}));
  ASSERT_TRUE(s.execute("developer.datePicker", params(R"({"format":"   ","date":" 2024-02-29T10:00:00Z "})")));
  s.cur.anchor = s.cur.focus = at(1, 0);
  ASSERT_TRUE(s.execute("developer.buildingBlock", Tree::object()));
  s.cur.anchor = s.cur.focus = at(2, 0);
  ASSERT_TRUE(s.execute("developer.repeatingSection", Tree::object()));
  auto spans = controls_of(s);
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_EQ(std::get<ck::Date>(spans[0].control.kind),
            (ck::Date{"2024-02-29T00:00:00Z", "M/d/yyyy", "en-US", "gregorian", "dateTime"}));
  EXPECT_EQ(texts_of(s.cur.doc)[0], M + "2/29/2024" + M);
  EXPECT_EQ(std::get<ck::Gallery>(spans[1].control.kind), (ck::Gallery{true, "Quick Parts", "General", false}));
  EXPECT_TRUE(std::holds_alternative<ck::RepeatingSection>(spans[2].control.kind));
  EXPECT_TRUE(std::holds_alternative<ck::RepeatingSectionItem>(spans[3].control.kind));
  EXPECT_EQ(spans[3].control.id, std::optional<int64_t>(*spans[2].control.id + 1));
  EXPECT_TRUE(spans[3].control.block);
}

TEST(EngineDeveloperInsert, FreshIdSkipsTakenOnes) {
  Session s = Session::create(doc_of({"", "", ""}));
  ASSERT_TRUE(s.execute("developer.richText", Tree::object()));
  s.cur.anchor = s.cur.focus = at(1, 0);
  ASSERT_TRUE(s.execute("developer.richText", Tree::object()));
  EXPECT_EQ(controls_of(s)[1].control.id, std::optional<int64_t>(1000001));
  // Ids 1000000 and 1000002: two ids, so 1000002 is tried first and taken.
  s.cur.doc.control_mut_at(controls_of(s)[1].start)->id = 1000002;
  s.cur.anchor = s.cur.focus = at(2, 0);
  ASSERT_TRUE(s.execute("developer.richText", Tree::object()));
  EXPECT_EQ(controls_of(s)[2].control.id, std::optional<int64_t>(1000003));
}

TEST(EngineDeveloperInsert, RefusalsChangeNothingButTheStatus) {
  Session s = Session::create(doc_of({"", "x"}));
  ASSERT_TRUE(s.execute("developer.richText", Tree::object()));
  s.cur.doc.control_mut_at(controls_of(s)[0].start)->lock = doc::ControlLock::contentLocked;
  const doc::Document before = s.cur.doc;
  const std::size_t steps = s.cur.history.undo.size();
  s.cur.anchor = s.cur.focus = at(0, 5);
  for (const char* id : {"developer.richText", "developer.checkBox", "developer.repeatingSection"}) {
    auto r = s.execute(id, Tree::object());
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error().display(), "The contents of this content control can't be edited.");
    EXPECT_EQ(s.status_message, "The contents of this content control can't be edited.");
    EXPECT_TRUE(s.cur.doc.content_eq(before));
    EXPECT_EQ(s.cur.history.undo.size(), steps);
  }

  s.cur.anchor = at(0, 0);
  s.cur.focus = doc::Pos{doc::StoryRef::body(), {7}, 0};
  auto r = s.execute("developer.richText", Tree::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "no paragraph at the selection");

  // An unreadable date fails after the selection was removed; the dispatcher puts it back.
  s.cur.anchor = at(1, 0);
  s.cur.focus = at(1, 1);
  r = s.execute("developer.datePicker", params(R"({"date":"2024-02-30"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, CmdError::Kind::BadParams);
  EXPECT_EQ(r.error().text, "date: YYYY-MM-DD");
  EXPECT_TRUE(s.cur.doc.content_eq(before));
}

TEST(EngineDeveloperInsert, CatalogueRecords) {
  Session s = Session::create(doc_of({""}));
  const auto& recs = s.catalog->records;
  const char* ids[] = {"developer.richText",    "developer.plainText", "developer.picture",
                       "developer.buildingBlock", "developer.checkBox", "developer.comboBox",
                       "developer.dropDown",    "developer.datePicker", "developer.repeatingSection"};
  // The developer family comes last, its insert commands first.
  constexpr std::size_t kFamily = 16;
  ASSERT_GE(recs.size(), kFamily);
  for (std::size_t i = 0; i < std::size(ids); ++i) {
    const CommandRecord& r = recs[recs.size() - kFamily + i];
    EXPECT_EQ(r.id, ids[i]);
    EXPECT_EQ(r.location, "Developer › Controls");
    EXPECT_TRUE(r.mutates);
  }
  EXPECT_EQ(s.catalog->find("developer.dropDown")->label, "Drop-Down List Content Control");
  ASSERT_TRUE(s.execute("developer.dropDown", Tree::object()));
  EXPECT_EQ(s.cur.history.undo.back()->label, "Drop-Down List Content Control");
}

TEST(EngineDeveloperTyping, TypingReplacesThePlaceholder) {
  Session s = Session::create(doc_of({""}));
  ASSERT_TRUE(s.execute("developer.richText", Tree::object()));
  const doc::Document before = s.cur.doc;
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"abc"})")));
  EXPECT_EQ(texts_of(s.cur.doc)[0], M + "abc" + M);
  EXPECT_FALSE(controls_of(s)[0].control.showingPlaceholder);
  EXPECT_FALSE(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props_at(5)->style.has_value());
  EXPECT_EQ(s.cur.focus, at(0, 6));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_TRUE(s.cur.doc.content_eq(before));
  EXPECT_TRUE(controls_of(s)[0].control.showingPlaceholder);
}

TEST(EngineDeveloperTyping, TypedTextTakesTheControlsRunProps) {
  Session s = Session::create(doc_of({""}));
  ASSERT_TRUE(s.execute("developer.comboBox", Tree::object()));
  doc::CharProps bold;
  bold.bold = true;
  bold.style = "PlaceholderText";
  s.cur.doc.control_mut_at(controls_of(s)[0].start)->runProps = bold;
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"z"})")));
  EXPECT_EQ(texts_of(s.cur.doc)[0], M + "z" + M);
  const doc::CharProps& typed = s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props_at(4);
  EXPECT_EQ(typed.bold, std::optional<bool>(true));
  EXPECT_FALSE(typed.style.has_value());
}

TEST(EngineDeveloperTyping, ControlsThatTakeNoText) {
  Session s = Session::create(doc_of({""}));
  ASSERT_TRUE(s.execute("developer.dropDown", Tree::object()));
  // Strictly inside a drop-down list: refused, the caret stays.
  s.cur.anchor = s.cur.focus = at(0, 5);
  auto r = s.execute("text.insert", params(R"({"text":"x"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "Choose an entry from the list.");
  EXPECT_EQ(s.status_message, "Choose an entry from the list.");
  EXPECT_EQ(s.cur.focus, at(0, 5));
  // At its inner edge the caret steps out in front of it and the text goes there.
  s.cur.anchor = s.cur.focus = at(0, 3);
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"x"})")));
  EXPECT_EQ(texts_of(s.cur.doc)[0], "x" + M + "Pick an option." + M);
}

TEST(EngineDeveloperTyping, EmptiedControlShowsItsPlaceholderAgain) {
  Session s = Session::create(doc_of({""}));
  ASSERT_TRUE(s.execute("developer.plainText", Tree::object()));
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"a"})")));
  ASSERT_TRUE(s.execute("text.backspace", Tree::object()));
  EXPECT_EQ(texts_of(s.cur.doc)[0], kTypeHere);
  EXPECT_TRUE(controls_of(s)[0].control.showingPlaceholder);
  EXPECT_EQ(s.cur.focus, at(0, 3));
  EXPECT_EQ(s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->props_at(6)->style,
            std::optional<std::string>("PlaceholderText"));
  // A picture control stays empty.
  Session p = Session::create(doc_of({""}));
  ASSERT_TRUE(p.execute("developer.picture", Tree::object()));
  p.cur.anchor = p.cur.focus = at(0, 3);
  ASSERT_TRUE(p.execute("text.delete", Tree::object()));
  EXPECT_EQ(texts_of(p.cur.doc)[0], M + M);
}

TEST(EngineContentControlText, StripControlChars) {
  EXPECT_EQ(strip_control_chars("a\tb\x7f" "c\xC2\x85" "d\xEF\xBF\xBC" "e", 1024), "abcde");
  EXPECT_EQ(strip_control_chars("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(strip_control_chars(" x ", 1024), " x ");
}

TEST(EngineContentControlText, ParseIsoDate) {
  struct Row {
    const char* text;
    std::optional<IsoDate> want;
  };
  const Row rows[] = {
      {"2024-02-29", IsoDate{2024, 2, 29}},
      {"  2024-02-29\t", IsoDate{2024, 2, 29}},
      {"2024-02-29 and more", IsoDate{2024, 2, 29}},
      {"2024-05-06T00:00:00Z", IsoDate{2024, 5, 6}},
      {"\u30002000-02-29\u3000", IsoDate{2000, 2, 29}},
      {"2023-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-2-29", std::nullopt},
      {"0000-01-01", std::nullopt},
      {"2024-04-31", std::nullopt},
      {"2024/04/01", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(parse_iso_date(r.text), r.want) << r.text;
  EXPECT_EQ(control_date_text("dddd d MMMM yyyy", IsoDate{2024, 3, 5}), "Tuesday 5 March 2024");
  EXPECT_EQ(control_date_text("M/d/yyyy", IsoDate{1, 1, 1}), "1/1/0001");
}

}  // namespace
}  // namespace penloom::engine
