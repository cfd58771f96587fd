// The built-in catalogue: its listing against the checked-in golden file, the fixed points of its
// order, and the one refusal of commands that are listed but not built.

#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "penloom/engine/catalog.hpp"
#include "penloom/engine/catalog_search.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t position(const CommandCatalog& c, std::string_view id) {
  for (std::size_t i = 0; i < c.records.size(); ++i)
    if (c.records[i].id == id) return i;
  ADD_FAILURE() << id << " is not listed";
  return c.records.size();
}

// Regenerate with PENLOOM_UPDATE_GOLDEN=1 after a deliberate change of the listing.
TEST(EngineCatalog, ListingEqualsGolden) {
  const std::string path = std::string(PENLOOM_ENGINE_TEST_DATA) + "/catalog.json";
  const std::string json = catalog_json(CommandCatalog::build()) + "\n";
  if (std::getenv("PENLOOM_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << json;
  const std::string golden = read_file(path);
  ASSERT_FALSE(golden.empty()) << path;
  EXPECT_TRUE(json == golden) << "the listing differs from " << path;
}

TEST(EngineCatalog, FixedPointsOfTheOrder) {
  const CommandCatalog c = CommandCatalog::build();
  ASSERT_FALSE(c.records.empty());
  EXPECT_EQ(c.records.front().id, "text.insert");
  EXPECT_EQ(c.records.back().id, "developer.removeControl");
  const std::size_t column = position(c, "select.column");
  ASSERT_GT(column, 0u);
  ASSERT_LT(column + 1, c.records.size());
  EXPECT_TRUE(c.records[column - 1].id.starts_with("caret.") || c.records[column - 1].id.starts_with("select."));
  EXPECT_TRUE(c.records[column + 1].id.starts_with("edit."));
  EXPECT_EQ(position(c, "review.restrict"), position(c, "file.listTemplates") + 1);
  // Own records in their steps: paste special after editing, phonetic guide before paragraphs,
  // the options after the file family, the connector after the shape fill.
  EXPECT_LT(position(c, "edit.undo"), position(c, "edit.pasteSpecial"));
  EXPECT_LT(position(c, "format.phonetic"), position(c, "para.set"));
  EXPECT_LT(position(c, "document.text"), position(c, "file.options"));
  EXPECT_EQ(position(c, "text.overtype"), position(c, "file.options") + 1);
  EXPECT_LT(position(c, "shape.fill"), position(c, "shape.connect"));
  EXPECT_LT(position(c, "review.restrict"), position(c, "developer.richText"));
}

TEST(EngineCatalog, EveryIdOnceAndFoundWhereListed) {
  const CommandCatalog c = CommandCatalog::build();
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < c.records.size(); ++i) {
    const CommandRecord& r = c.records[i];
    EXPECT_TRUE(seen.insert(r.id).second) << r.id << " is listed twice";
    EXPECT_EQ(c.find(r.id), &c.records[i]);
    EXPECT_TRUE(r.available && r.run) << r.id;
    EXPECT_FALSE(r.label.empty()) << r.id;
    EXPECT_FALSE(r.location.empty()) << r.id;
  }
  EXPECT_EQ(c.find("File.save"), nullptr);
  EXPECT_EQ(c.find("file.save "), nullptr);
}

// Every listed command without a handler answers the same refusal, and leaves the document and
// the selection as they were.
TEST(EngineCatalog, NotBuiltCommandsRefuseAlike) {
  Session s = Session::create(doc_of({"alpha", "beta"}));
  s.cur.anchor = at(0, 1);
  s.cur.focus = at(1, 2);
  const doc::Document before = s.cur.doc;
  std::size_t refused = 0;
  for (const CommandRecord& r : s.catalog->records) {
    if (r.available != &not_built) continue;
    ++refused;
    for (const char* p : {"{}", "{\"value\": 1e308, \"text\": \"x\"}", "[1, 2]"}) {
      auto res = s.execute(r.id, params(p));
      ASSERT_FALSE(res) << r.id;
      EXPECT_EQ(res.error().display(), "not available: " + std::string(r.id) + ": not built in this version");
      EXPECT_TRUE(s.cur.doc.content_eq(before)) << r.id;
      EXPECT_EQ(s.cur.anchor, at(0, 1)) << r.id;
      EXPECT_EQ(s.cur.focus, at(1, 2)) << r.id;
    }
  }
  EXPECT_GE(refused, 14u);
  EXPECT_TRUE(s.cur.history.undo.empty());
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

TEST(EngineCatalogSearch, QueryWords) {
  struct Case {
    std::string query;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"  Insert \t Table  ", {"insert", "table"}},
      {"   ", {}},
      {"", {}},
      {"ÉCRIRE\u00a0ΣΟΦΙΑ", {"écrire", "σοφια"}},  // no-break space separates; full case mapping
      {"a\u2003b", {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(search_query_words(c.query), c.words) << c.query;
}

std::vector<std::string> ids_of(const Tree& result) {
  std::vector<std::string> ids;
  for (const Tree& m : result.find("matches")->items()) ids.emplace_back(m.find("id")->as_string());
  return ids;
}

TEST(EngineCatalogSearch, FindsCommandsInOrderAndCaps) {
  Session s = Session::create(doc_of({""}));
  auto r = s.execute("tools.search", params(R"({"query": "SAVE file"})"));
  ASSERT_TRUE(r) << r.error().display();
  const auto ids = ids_of(*r);
  EXPECT_NE(std::find(ids.begin(), ids.end(), "file.save"), ids.end());
  for (const std::string& id : ids) {
    const CommandRecord* rec = s.catalog->find(id);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(command_matches_query(*rec, search_query_words("save file"))) << id;
  }
  // Entries carry exactly four texts, an empty shortcut included.
  const Tree& first = r->find("matches")->items().front();
  EXPECT_EQ(first.members().size(), 4u);
  // A word in most locations matches more than the cap; the first 50 in catalogue order come back.
  auto many = s.execute("tools.search", params(R"({"query": "e"})"));
  ASSERT_TRUE(many);
  const auto all = ids_of(*many);
  ASSERT_EQ(all.size(), kMaxSearchMatches);
  std::vector<std::string> expected;
  for (const CommandRecord& rec : s.catalog->records)
    if (expected.size() < kMaxSearchMatches && command_matches_query(rec, std::vector<std::string>{"e"}))
      expected.emplace_back(rec.id);
  EXPECT_EQ(all, expected);
  // Blanks only: no matches and no event; no query: the search box opens.
  const std::size_t events = s.events.size();
  auto blank = s.execute("tools.search", params(R"({"query": "   "})"));
  ASSERT_TRUE(blank);
  EXPECT_TRUE(ids_of(*blank).empty());
  EXPECT_EQ(s.events.size(), events);
  auto none = s.execute("tools.search", params("{}"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(ids_of(*none).empty());
  ASSERT_EQ(s.events.size(), events + 1);
  EXPECT_EQ(result_compact(s.events.back()), R"({"open":"commands"})");
}

TEST(EngineCatalogSearch, HostileQueryEndsQuickly) {
  Session s = Session::create(doc_of({""}));
  std::string query;
  for (int i = 0; i < 1'000'000; ++i) query += "e ";
  Tree p = Tree::object();
  p.insert("query", Tree::string(std::move(query)));
  auto r = s.execute("tools.search", p);
  ASSERT_TRUE(r);
  EXPECT_EQ(ids_of(*r).size(), kMaxSearchMatches);
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

bool value_of(const CmdResult& r) { return r && r->find("value") && r->find("value")->as_bool(); }

TEST(EngineCatalogView, FlagTogglesFlipOrTakeTheValue) {
  const char* ids[] = {"view.marks", "view.hideWhiteSpace", "view.focus", "view.fullScreenView", "view.ruler",
                       "view.gridlines", "table.viewGridlines", "view.navigationPane", "view.darkMode",
                       "view.stylesPane", "view.commentsPane", "view.accessibilityPane", "view.altTextPane",
                       "view.formatShapePane", "view.fullScreen", "review.showMarkup"};
  for (const char* id : ids) {
    Session s = Session::create(doc_of({"x"}));
    const std::string before = doc::write_document_json(s.cur.doc);
    auto first = s.execute(id, params("{}"));
    ASSERT_TRUE(first) << id << ": " << first.error().display();
    auto second = s.execute(id, params("{\"value\": 1}"));  // not a boolean: flips
    ASSERT_TRUE(second) << id;
    EXPECT_NE(value_of(first), value_of(second)) << id;
    EXPECT_TRUE(value_of(s.execute(id, params("{\"value\": true}")))) << id;
    EXPECT_TRUE(value_of(s.execute(id, params("{\"value\": true}")))) << id;
    EXPECT_FALSE(value_of(s.execute(id, params("{\"value\": false}")))) << id;
    EXPECT_TRUE(value_of(s.execute(id, params("[]")))) << id;
    EXPECT_EQ(doc::write_document_json(s.cur.doc), before) << id;
    EXPECT_TRUE(s.cur.history.undo.empty()) << id;
  }
}

TEST(EngineCatalogView, SwitchStatesAndExclusions) {
  Session s = Session::create(doc_of({"x"}));
  // Markup starts shown, white space too: the first toggles hide them.
  EXPECT_FALSE(value_of(s.execute("review.showMarkup", params("{}"))));
  EXPECT_TRUE(value_of(s.execute("view.hideWhiteSpace", params("{}"))));
  EXPECT_FALSE(s.cur.view.white_space);
  ASSERT_TRUE(s.execute("view.focus", params("{\"value\": true}")));
  ASSERT_TRUE(s.execute("view.fullScreenView", params("{\"value\": true}")));
  EXPECT_FALSE(s.cur.view.focus);
  EXPECT_TRUE(s.cur.view.full_screen_view);
  ASSERT_TRUE(s.execute("view.focus", params("{}")));
  EXPECT_TRUE(s.cur.view.focus);
  EXPECT_FALSE(s.cur.view.full_screen_view);
}

TEST(EngineCatalogView, ReadingTextSize) {
  struct Case {
    const char* params;
    const char* result;  // compact result, or the error's display
    double size;         // the view's factor afterwards
  };
  const Case cases[] = {
      {R"({"value": 150})", R"({"percent":150})", 1.5},
      {R"({"value": 75})", R"({"percent":75})", 0.75},
      {R"({"value": 200})", "bad parameters: reading text size must be 75–150%", 1.0},
      {R"({"value": 150.5})", "bad parameters: reading text size must be 75–150%", 1.0},
      {R"({"value": -1})", "bad parameters: reading text size must be 75–150%", 1.0},
      {R"({"value": 1e308})", "bad parameters: reading text size must be 75–150%", 1.0},
      {R"({"value": "120"})", "bad parameters: reading text size must be a percentage", 1.0},
      {R"({})", "bad parameters: reading text size must be a percentage", 1.0},
  };
  for (const Case& c : cases) {
    Session s = Session::create(doc_of({"x"}));
    auto r = s.execute("view.readTextSize", params(c.params));
    EXPECT_EQ(r ? result_compact(*r) : r.error().display(), c.result) << c.params;
    EXPECT_DOUBLE_EQ(s.cur.view.read_text_size, c.size) << c.params;
  }
}

}  // namespace
}  // namespace penloom::engine
