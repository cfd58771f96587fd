// Field update as a table: the document before, `references.updateFields` with its parameters,
// and the field results, document title and caret after; undo brings back the document before.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <variant>

#include "engine_fixture.hpp"
#include "penloom/engine/field_format.hpp"
#include "penloom/engine/field_update.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;
using Seg = std::variant<std::string, doc::InlineObject>;

struct Para {
  std::string style;
  std::vector<Seg> segs;
};

doc::InlineObject F(std::string code, std::string result = "old", bool locked = false) {
  doc::object::Field f;
  f.instr = std::move(code);
  f.result = std::move(result);
  f.locked = locked;
  f.dirty = true;
  return f;
}
doc::InlineObject BS(std::string n) { return doc::object::BookmarkStart{std::move(n)}; }
doc::InlineObject BE(std::string n) { return doc::object::BookmarkEnd{std::move(n)}; }

doc::Paragraph make_para(const Para& spec) {
  doc::Paragraph p = doc::Paragraph::from_text("", doc::CharProps{});
  for (const auto& s : spec.segs) {
    if (auto* t = std::get_if<std::string>(&s)) EXPECT_TRUE(p.insert_text(p.text.size(), *t, doc::CharProps{}));
    else EXPECT_TRUE(p.insert_object(p.text.size(), std::get<doc::InlineObject>(s), doc::CharProps{}));
  }
  if (!spec.style.empty()) p.props.style = spec.style;
  return p;
}

doc::Document make_doc(const std::vector<Para>& paras, std::string title = {}) {
  doc::Document d = doc_of({});
  d.body.clear();
  for (const auto& p : paras) d.body.push_back(doc::share(make_para(p)));
  d.core.title = std::move(title);
  d.core.creator = "Ann Lee";
  d.core.revision = 7;
  return d;
}

// Every simple field's result in the body, in document order.
std::vector<std::string> results_of(const doc::Document& d) {
  std::vector<std::string> out;
  for (const auto& path : d.paragraph_paths(doc::StoryRef::body()))
    for (const auto& o : d.paragraph_at(doc::StoryRef::body(), path)->objects)
      if (auto* f = std::get_if<doc::object::Field>(&o.value)) out.push_back(f->result);
  return out;
}

struct FieldCase {
  const char* name;
  std::vector<Para> before;
  const char* params;
  std::vector<std::string> results;
  std::string title_after;
};

class EngineFieldUpdate : public ::testing::TestWithParam<FieldCase> {};

TEST_P(EngineFieldUpdate, UpdatesAndUndoes) {
  const FieldCase& c = GetParam();
  Session s = Session::create(make_doc(c.before, "T0"));
  s.author = "Zoe Quinn Park";
  s.cur.anchor = s.cur.focus = at(0, 0);
  const doc::Document original = s.cur.doc;

  auto r = s.execute("references.updateFields", params(c.params));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(results_of(s.cur.doc), c.results);
  EXPECT_EQ(s.cur.doc.core.title, c.title_after);
  Tree expected = Tree::object();
  expected.insert("anchor", pos_to_json(at(0, 0)));
  expected.insert("focus", pos_to_json(at(0, 0)));
  EXPECT_EQ(result_compact(*r), result_compact(expected));
  EXPECT_EQ(s.cur.focus, at(0, 0));
  EXPECT_TRUE(s.cur.doc.is_normal());

  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_TRUE(s.cur.doc.content_eq(original));
  EXPECT_EQ(results_of(s.cur.doc), results_of(original));
}

const std::string kLong(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineFieldUpdate,
    ::testing::Values(
        FieldCase{"RefToBookmarkText",
                  {{"", {"See ", F("REF bm1 \\h")}}, {"", {BS("bm1"), " Chapter One ", BE("bm1"), "."}}},
                  "{}", {"Chapter One"}, "T0"},
        FieldCase{"RefSwitchesKeepResult",
                  {{"", {F("REF bm1 \\p"), F("REF bm1 \\n \\t"), F("REF bm1", "k", true)}},
                   {"", {BS("bm1"), "x", BE("bm1")}}},
                  "{}", {"old", "old", "k"}, "T0"},
        FieldCase{"RefBookmarkOverTwoParagraphsShowsItsFirstParagraph",
                  {{"", {F("REF bm1")}}, {"", {BS("bm1"), "a "}}, {"", {"b", BE("bm1")}}}, "{}", {"a"}, "T0"},
        FieldCase{"CaseKeywords",
                  {{"", {BS("bm1"), "Chapter one", BE("bm1"), F("REF bm1 \\* Upper"), F("AUTHOR \\* Lower"),
                         F("USERNAME \"ann lee\" \\* Caps"), F("USERNAME \"ann lee\" \\* FirstCap \\* MERGEFORMAT")}}},
                  "{}", {"CHAPTER ONE", "ann lee", "Ann Lee", "Ann lee"}, "T0"},
        FieldCase{"NumberKeywords",
                  {{"", {"a b c", F("REVNUM \\* ROMAN"), F("REVNUM \\* alphabetic"), F("REVNUM \\* Ordinal"),
                         F("NUMWORDS \\* CardText"), F("REVNUM \\* MERGEFORMAT")}}},
                  "{}", {"VII", "g", "7th", "Three", "7"}, "T0"},
        FieldCase{"DocumentProperties",
                  {{"", {F("DOCPROPERTY Title"), F("DOCPROPERTY \"author\" \\* Upper"), F("DOCPROPERTY RevisionNumber"),
                         F("DOCPROPERTY \"Revision Number\""), F("DOCPROPERTY Nothing"), F("DOCPROPERTY")}}},
                  "{}", {"T0", "ANN LEE", "old", "7", "old", "old"}, "T0"},
        FieldCase{"RefFallsBackToLaterSet",
                  {{"", {F("REF v")}}, {"", {F("SET v \"later\"", "")}}}, "{}", {"later", ""}, "T0"},
        FieldCase{"RefSeesEarlierSetFirst",
                  {{"", {F("SET v one", "")}}, {"", {F("REF v")}}, {"", {F("SET v two", "")}}}, "{}",
                  {"", "one", ""}, "T0"},
        FieldCase{"LockedSetOnlyDefinesWholeScope",
                  {{"", {F("SET v early", "", true)}}, {"", {F("REF v")}}, {"", {F("SET v late", "")}}}, "{}",
                  {"", "late", ""}, "T0"},
        FieldCase{"MissingReferenceKeepsResult", {{"", {F("REF nowhere")}}}, "{}", {"old"}, "T0"},
        FieldCase{"SequenceNumbers",
                  {{"", {F("SEQ Figure"), F("SEQ Figure"), F("SEQ Figure \\c"), F("SEQ Figure \\r 10"),
                         F("SEQ Figure"), F("SEQ Figure \\h"), F("SEQ Table")}}},
                  "{}", {"1", "2", "2", "10", "11", "", "1"}, "T0"},
        FieldCase{"SequenceRestartsAfterHeading",
                  {{"", {F("SEQ Figure \\s 1")}},
                   {"Heading1", {"Intro"}},
                   {"", {F("SEQ Figure \\s 1"), F("SEQ Figure \\s 1")}},
                   {"Heading 1", {"Next"}},
                   {"", {F("SEQ Figure \\s 1")}}},
                  "{}", {"1", "1", "2", "1"}, "T0"},
        FieldCase{"SequenceFormatsAndFirstSwitches",
                  {{"", {F("SEQ A \\* ROMAN"), F("SEQ A \\* alphabetic"), F("SEQ A \\r x \\r 5"), F("SEQ A"),
                         F("SEQ A \\s +1"), F("SEQ A \\* CardText \\* Upper")}}},
                  "{}", {"I", "b", "3", "4", "5", "SIX"}, "T0"},
        FieldCase{"LockedSequenceStillCounts",
                  {{"", {F("SEQ Figure", "9", true), F("SEQ Figure")}}}, "{}", {"9", "2"}, "T0"},
        FieldCase{"PropertyFieldsShowAndSet",
                  {{"", {F("TITLE \"New Title\""), F("AUTHOR"), F("REVNUM"), F("TITLE")}}}, "{}",
                  {"New Title", "Ann Lee", "7", "New Title"}, "New Title"},
        FieldCase{"TitleArgumentCutTo255", {{"", {F("TITLE " + kLong)}}}, "{}", {std::string(255, 'x')},
                  std::string(255, 'x')},
        FieldCase{"Counts", {{"", {"one two  three ", F("NUMWORDS", ""), F("NUMCHARS", "")}}}, "{}", {"3", "11"}, "T0"},
        // Unicode white space and ideographs count as the document's word count does; every count
        // of one update is of the body as the update began, not after earlier fields' results.
        FieldCase{"CountsUnicodeOncePerUpdate",
                  {{"", {"a, b \u00A0\u65E5\u672C \u2013 x", F("NUMWORDS", "")}},
                   {"", {F("NUMWORDS", ""), F("NUMCHARS", ""), F("NUMWORDS \\* ROMAN", "")}}},
                  "{}", {"5", "5", "7", "V"}, "T0"},
        FieldCase{"UserAndFile",
                  {{"", {F("USERNAME"), F("USERINITIALS"), F("USERINITIALS \"QQ\""), F("FILENAME"),
                         F("UNKNOWNTYPE"), F("PAGE")}}},
                  "{\"all\": false}", {"Zoe Quinn Park", "ZQP", "QQ", "Document1", "old", "old"}, "T0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Dates: a picture of the code, the language's default picture, the creation time in its
// accepted forms, and a creation time that cannot be read.
TEST(EngineFieldUpdate, DateFields) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  struct Case {
    std::string created;
    doc::InlineObject field;
    std::string expected;  // "year" for the current year
  };
  const Case cases[] = {
      {"2024-03-05T10:20:30Z", F("CREATEDATE \\@ \"yyyy-MM-dd HH:mm\""), "2024-03-05 10:20"},
      {"2024-03-05T10:20Z", F("CREATEDATE \\@ \"d MMM yyyy h:mm am/pm\""), "5 Mar 2024 10:20 AM"},
      {"2024-03-05T10:20:00+02:00", F("CREATEDATE \\@ HH:mm"), "08:20"},
      {"2024-03-05", F("CREATEDATE"), "3/5/2024"},
      {"not a date", F("CREATEDATE"), "old"},
      {"not a date", F("CREATEDATE \\@ yyyy", ""), "year"},
      {"", F("DATE \\@ yyyy"), "year"},
      {"", F("SAVEDATE \\@ \"'Year' yyyy\" \\* Upper"), "YEAR year"},
  };
  const std::string year = format_date_time_now("yyyy", std::nullopt);
  for (const Case& c : cases) {
    doc::Document d = make_doc({{"", {c.field}}});
    d.core.created = c.created;
    Session s = Session::create(std::move(d));
    ASSERT_TRUE(s.execute("references.updateFields", Tree::object()));
    std::string want = c.expected;
    if (auto at = want.find("year"); at != std::string::npos) want.replace(at, 4, year);
    EXPECT_EQ(results_of(s.cur.doc), std::vector<std::string>{want}) << c.created;
  }
  // A German paragraph takes the German default pictures.
  doc::Document d = make_doc({{"", {F("DATE"), F("TIME")}}});
  d.styles.make_mut().defaultChr.lang = "de-DE";
  Session s = Session::create(std::move(d));
  ASSERT_TRUE(s.execute("references.updateFields", Tree::object()));
  auto r = results_of(s.cur.doc);
  EXPECT_EQ(r[0], format_date_time_now("dd.MM.yyyy", std::nullopt));
  EXPECT_EQ(r[1].size(), 5u);  // HH:mm
}

// A sequence field in deleted text neither counts nor changes; one in a text box counts where
// the box is anchored, once however often the box is reached.
TEST(EngineFieldUpdate, SequencesInDeletedTextAndTextBoxes) {
  doc::Document d = make_doc({{"", {F("SEQ Figure")}}, {"", {F("SEQ Figure", "gone")}}, {"", {F("SEQ Figure")}}});
  {
    auto p = d.paragraph_mut(doc::StoryRef::body(), {1});
    for (doc::Run& r : (*p)->runs) r.props.edit().del = 1;
  }
  doc::Blocks box;
  box.push_back(doc::share(make_para({"", {F("SEQ Figure")}})));
  const uint32_t id = d.add_part_or_log(doc::PartKind::textBox, std::move(box));
  doc::object::Shape shape;
  shape.story = id;
  {
    auto p = d.paragraph_mut(doc::StoryRef::body(), {0});
    ASSERT_TRUE((*p)->insert_object((*p)->text.size(), doc::InlineObject{shape}, doc::CharProps{}));
    auto q = d.paragraph_mut(doc::StoryRef::body(), {2});
    ASSERT_TRUE((*q)->insert_object((*q)->text.size(), doc::InlineObject{shape}, doc::CharProps{}));
  }
  Session s = Session::create(std::move(d));
  ASSERT_TRUE(s.execute("references.updateFields", Tree::object()));
  EXPECT_EQ(results_of(s.cur.doc), (std::vector<std::string>{"1", "gone", "3"}));
  const auto* bp = s.cur.doc.paragraph_at(doc::StoryRef::part(id), {0});
  EXPECT_EQ(std::get<doc::object::Field>(bp->objects[0].value).result, "2");
}

TEST(EngineFieldUpdate, TypeNames) {
  EXPECT_EQ(field_type_name("  ==ref bm1"), "REF");
  EXPECT_EQ(field_type_name("seq\tFigure"), "SEQ");
  EXPECT_EQ(field_type_name(""), "");
}

TEST(EngineFieldUpdate, HeaderOnlyUpdatesItsOwnStory) {
  doc::Document d = make_doc({{"", {F("SEQ Figure"), F("REF v")}}});
  doc::Blocks header;
  header.push_back(doc::share(make_para({"", {F("SET v hv", ""), F("REF v")}})));
  const uint32_t id = d.add_part_or_log(doc::PartKind::header, std::move(header));
  Session s = Session::create(std::move(d));
  s.cur.anchor = s.cur.focus = doc::Pos{doc::StoryRef::part(id), {0}, 0};
  ASSERT_TRUE(s.execute("references.updateFields", params("{\"all\": false}")));
  EXPECT_EQ(results_of(s.cur.doc), (std::vector<std::string>{"old", "old"}));
  const auto* hp = s.cur.doc.paragraph_at(doc::StoryRef::part(id), {0});
  EXPECT_EQ(std::get<doc::object::Field>(hp->objects[1].value).result, "hv");
}

TEST(EngineFieldUpdate, VariableTableHoldsTenThousandNames) {
  std::vector<Para> paras;
  for (int i = 0; i < 10'001; ++i) paras.push_back({"", {F("SET v" + std::to_string(i) + " x", "")}});
  paras.push_back({"", {F("REF v9999"), F("REF v10000")}});
  Session s = Session::create(make_doc(paras));
  ASSERT_TRUE(s.execute("references.updateFields", Tree::object()));
  auto r = results_of(s.cur.doc);
  EXPECT_EQ(r[r.size() - 2], "x");
  EXPECT_EQ(r.back(), "old");
}

TEST(EngineFieldUpdate, RejectsBadAll) {
  Session s = Session::create(make_doc({{"", {F("SEQ A")}}}));
  auto r = s.execute("references.updateFields", params("{\"all\": 3}"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, CmdError::Kind::BadParams);
  EXPECT_EQ(results_of(s.cur.doc), (std::vector<std::string>{"old"}));
}

// Refresh for output: sequence numbers and plain cross-references brought up to date in a copy,
// the document given left as it was.

TEST(EngineFieldRefresh, CrossReferencesAndSequencesInACopy) {
  struct Case {
    const char* name;
    std::vector<Para> before;
    std::vector<std::string> after;  // empty: no copy at all
  };
  const std::string missing = "Error! Reference source not found.";
  const Case cases[] = {
      {"UpToDate", {{"", {F("SEQ Figure", "1"), F("REF bm", "Text")}}, {"", {BS("bm"), " Text ", BE("bm")}}}, {}},
      {"Sequences", {{"", {F("SEQ Figure", "1"), F("SEQ Figure", "1")}}}, {"1", "2"}},
      {"BookmarkText", {{"", {F("REF bm \\* Upper")}}, {"", {BS("bm"), "abc", BE("bm"), " tail"}}}, {"ABC"}},
      {"MissingBookmark", {{"", {F("REF nowhere \\* Upper"), F("REF")}}}, {missing, missing}},
      {"OverTwoParagraphsKeeps", {{"", {F("REF bm"), F("REF x")}}, {"", {BS("bm"), "a"}}, {"", {"b", BE("bm")}}},
       {"old", missing}},
      {"NumberSwitchesKeep", {{"", {F("REF bm \\n"), F("REF bm \\p"), F("REF bm \\r"), F("REF bm \\w"), F("REF x")}},
                              {"", {BS("bm"), "a", BE("bm")}}},
       {"old", "old", "old", "old", missing}},
      {"LockedKeeps", {{"", {F("REF nowhere", "old", true)}}}, {}},
  };
  for (const Case& c : cases) {
    const doc::Document input = make_doc(c.before);
    const std::vector<std::string> was = results_of(input);
    auto out = evaluate_ref_field(input);
    EXPECT_EQ(out.has_value(), !c.after.empty()) << c.name;
    if (out) EXPECT_EQ(results_of(*out), c.after) << c.name;
    EXPECT_EQ(results_of(input), was) << c.name;
  }
}

TEST(EngineFieldRefresh, BodyBookmarksHidePartBookmarksAndPartsKeepTheirFields) {
  doc::Document d = make_doc({{"", {F("REF bm"), F("REF boxed")}}, {"", {BS("bm"), "Body", BE("bm")}}});
  doc::Blocks box;
  box.push_back(doc::share(make_para({"", {BS("bm"), "Box", BE("bm"), BS("boxed"), "Boxed", BE("boxed")}})));
  d.add_part_or_log(doc::PartKind::textBox, std::move(box));
  doc::Blocks header;
  header.push_back(doc::share(make_para({"", {F("REF nowhere")}})));
  const uint32_t hid = d.add_part_or_log(doc::PartKind::header, std::move(header));
  auto out = evaluate_ref_field(d);
  ASSERT_TRUE(out);
  EXPECT_EQ(results_of(*out), (std::vector<std::string>{"Body", "Boxed"}));
  const auto* hp = out->paragraph_at(doc::StoryRef::part(hid), {0});
  EXPECT_EQ(std::get<doc::object::Field>(hp->objects[0].value).result, "old");
  EXPECT_TRUE(styleref_field_updates(d).empty());
}

}  // namespace
}  // namespace penloom::engine
