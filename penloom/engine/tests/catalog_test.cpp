// The built-in catalogue: its listing against the checked-in golden file, the fixed points of its
// order, and the one refusal of commands that are listed but not built.

#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "penloom/engine/catalog.hpp"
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
