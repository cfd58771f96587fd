// Every catalogued command on small documents, with empty and with hostile parameters built from
// the names in its hint: each call ends with a result or an error; a failed call leaves the
// document and the selection as they were; a command not marked as changing leaves the document
// alone; a changing command followed by undo gives back the document it started from.

#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/engine/catalog.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

// Commands that read or write files, or replace the open document, stay out: the sweep runs
// in the test's working folder and checks one document.
const std::set<std::string_view> kExceptions = {
    "file.new",    "file.open",      "file.closeDocument", "file.save",
    "file.saveAs", "file.rename",    "file.exportPng",     "file.strictReport",
};

std::vector<std::string> hint_keys(std::string_view hint) {
  std::vector<std::string> keys;
  static const std::regex key("\"([A-Za-z][A-Za-z0-9]*)\"\\??:");
  const std::string text(hint);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it)
    keys.push_back((*it)[1]);
  return keys;
}

std::vector<Tree> hostile_params(const CommandRecord& r) {
  std::vector<Tree> out{Tree::object(), Tree::array(), Tree::string("x")};
  Tree deep = Tree::array();
  for (int i = 0; i < 1000; ++i) {
    Tree outer = Tree::array();
    outer.push(std::move(deep));
    deep = std::move(outer);
  }
  const std::vector<Tree> values = {Tree::floating(1e308), Tree::signed_int(-1), Tree::floating(18446744073709551616.0),
                                    Tree::floating(0.5), Tree::string(std::string(1 << 20, 'a')), Tree::boolean(true),
                                    Tree::object(), deep};
  for (const std::string& k : hint_keys(r.params))
    for (const Tree& v : values) {
      Tree p = Tree::object();
      p.insert(k, v);
      out.push_back(std::move(p));
    }
  return out;
}

doc::Document fixture(int which) {
  if (which == 0) return doc_of({""});
  return doc_of({"Alpha beta. Gamma delta.", "Second paragraph", "third"});
}

TEST(EngineCatalogSweep, EveryCommandEndsCleanly) {
  const CommandCatalog catalog = CommandCatalog::build();
  for (int which = 0; which < 2; ++which)
    for (const CommandRecord& r : catalog.records) {
      if (kExceptions.contains(r.id)) continue;
      for (const Tree& p : hostile_params(r)) {
        Session s = Session::create(fixture(which));
        if (which) {
          s.cur.anchor = at(0, 2);
          s.cur.focus = at(1, 3);
        }
        const std::string before = doc::write_document_json(s.cur.doc);
        const doc::Pos anchor = s.cur.anchor, focus = s.cur.focus;
        auto res = s.execute(r.id, p);
        const std::string after = doc::write_document_json(s.cur.doc);
        if (!res) {
          EXPECT_EQ(after, before) << r.id << " failed and changed the document";
          EXPECT_EQ(s.cur.anchor, anchor) << r.id;
          EXPECT_EQ(s.cur.focus, focus) << r.id;
          continue;
        }
        if (!r.mutates) {
          EXPECT_EQ(after, before) << r.id << " is not marked as changing";
          continue;
        }
        if (after == before) continue;
        ASSERT_TRUE(s.execute("edit.undo", Tree::object())) << r.id;
        EXPECT_EQ(doc::write_document_json(s.cur.doc), before) << r.id << " undone";
      }
    }
}

}  // namespace
}  // namespace penloom::engine
