#pragma once
// Documents and sessions for the engine's tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "loom/json/value.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine::testing {

// A body of one paragraph per text.
inline doc::Document doc_of(const std::vector<std::string>& paragraphs) {
  doc::Document d;
  d.body.clear();
  for (const auto& p : paragraphs) d.body.push_back(doc::share(doc::Paragraph::from_text(p, doc::CharProps{})));
  if (paragraphs.empty()) d.body.push_back(doc::share(doc::Paragraph::from_text("", doc::CharProps{})));
  return d;
}

inline std::vector<std::string> texts_of(const doc::Document& d) {
  std::vector<std::string> out;
  for (const auto& path : d.paragraph_paths(doc::StoryRef::body()))
    out.push_back(d.paragraph_at(doc::StoryRef::body(), path)->text);
  return out;
}

inline loom::json::Tree params(std::string_view json) {
  auto t = loom::json::parse_tree(json);
  if (!t) return loom::json::Tree::object();
  return *t;
}

inline doc::Pos at(uint32_t block, std::size_t off) { return doc::Pos{doc::StoryRef::body(), {block}, off}; }

// Runs a command on the session and checks the paragraphs' texts after it, the selection it
// leaves, its result (the standard selection result) and the document's normal form.
inline void expect_command(Session& s, const char* id, const char* json, const std::vector<std::string>& after,
                           const doc::Pos& anchor, const doc::Pos& focus) {
  auto r = s.execute(id, params(json));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(texts_of(s.cur.doc), after);
  EXPECT_EQ(s.cur.anchor, anchor);
  EXPECT_EQ(s.cur.focus, focus);
  loom::json::Tree expected = loom::json::Tree::object();
  expected.insert("anchor", pos_to_json(anchor));
  expected.insert("focus", pos_to_json(focus));
  EXPECT_EQ(result_compact(*r), result_compact(expected));
  EXPECT_TRUE(s.cur.doc.is_normal());
}

}  // namespace penloom::engine::testing
