// Field update as a table: the document before, `references.updateFields` with its parameters,
// and the field results, document title and caret after; undo brings back the document before.

#include <gtest/gtest.h>

#include <variant>

#include "engine_fixture.hpp"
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
        FieldCase{"RefBookmarkOverTwoParagraphsKeepsResult",
                  {{"", {F("REF bm1")}}, {"", {BS("bm1"), "a"}}, {"", {"b", BE("bm1")}}}, "{}", {"old"}, "T0"},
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
        FieldCase{"LockedSequenceStillCounts",
                  {{"", {F("SEQ Figure", "9", true), F("SEQ Figure")}}}, "{}", {"9", "2"}, "T0"},
        FieldCase{"PropertyFieldsShowAndSet",
                  {{"", {F("TITLE \"New Title\""), F("AUTHOR"), F("REVNUM"), F("TITLE")}}}, "{}",
                  {"New Title", "Ann Lee", "7", "New Title"}, "New Title"},
        FieldCase{"TitleArgumentCutTo255", {{"", {F("TITLE " + kLong)}}}, "{}", {std::string(255, 'x')},
                  std::string(255, 'x')},
        FieldCase{"Counts", {{"", {"one two  three ", F("NUMWORDS", ""), F("NUMCHARS", "")}}}, "{}", {"3", "11"}, "T0"},
        FieldCase{"UserAndFile",
                  {{"", {F("USERNAME"), F("USERINITIALS"), F("USERINITIALS \"QQ\""), F("FILENAME"),
                         F("UNKNOWNTYPE"), F("PAGE")}}},
                  "{\"all\": false}", {"Zoe Quinn Park", "ZQP", "QQ", "Document1", "old", "old"}, "T0"}),
    [](const auto& info) { return std::string(info.param.name); });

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

}  // namespace
}  // namespace penloom::engine
