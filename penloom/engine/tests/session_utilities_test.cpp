// Shared session routines: document entries, comment threads, orderings, name matching, the
// Alt+X code before the caret, ink geometry and the remembered parameters.

#include "penloom/engine/session_utilities.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

TEST(EngineSessionUtilities, DocumentEntry) {
  Session s = Session::create(doc_of({"a"}));
  EXPECT_EQ(result_compact(document_entry_json(s.cur, "Document1", true)),
            "{\"active\":true,\"dirty\":false,\"id\":" + std::to_string(s.cur.id) +
                ",\"path\":null,\"title\":\"Document1\"}");
}

TEST(EngineSessionUtilities, CommentThreads) {
  std::map<uint32_t, doc::Comment> comments;
  comments[1] = doc::Comment{};
  comments[9].parent = 1;
  comments[4].parent = 1;
  comments[7].parent = 4;
  comments[2] = doc::Comment{};
  comments[3].parent = 3;  // answers itself: listed once
  EXPECT_EQ(comment_thread_ids(comments, 1), (std::vector<uint32_t>{1, 4, 9, 7}));
  EXPECT_EQ(comment_thread_ids(comments, 2), (std::vector<uint32_t>{2}));
  EXPECT_EQ(comment_thread_ids(comments, 3), (std::vector<uint32_t>{3}));
}

TEST(EngineSessionUtilities, OrderingsAndMatching) {
  std::vector<Tree> findings{params(R"({"kind":"warning","n":1})"), params(R"({"kind":"error","n":2})"),
                             params(R"({"kind":"tip","n":3})"), params(R"({"kind":"error","n":4})"), params("{}")};
  std::stable_sort(findings.begin(), findings.end(), severity_order);
  std::vector<uint64_t> order;
  for (const Tree& f : findings) order.push_back(f.find("n") ? f.find("n")->as_unsigned() : 0);
  EXPECT_EQ(order, (std::vector<uint64_t>{2, 4, 1, 3, 0}));

  using Named = std::pair<std::string, std::filesystem::path>;
  EXPECT_TRUE(named_path_order(Named{"apple", "/z"}, Named{"Banana", "/a"}));
  EXPECT_TRUE(named_path_order(Named{"Ab", "/a/b"}, Named{"ab", "/a/c"}));
  EXPECT_TRUE(named_path_order(Named{"a", "/x"}, Named{"ab", "/a"}));  // a shorter prefix first

  EXPECT_TRUE(name_equals_ignoring_case("Normal", std::string("NORMAL")));
  EXPECT_FALSE(name_equals_ignoring_case("Normal", std::nullopt));

  const std::vector<std::string> wanted{"FirstName"};
  for (const char* c : {"FIRST_NAME", "first name", "FirstName"})
    EXPECT_EQ(match_field_name({"Other", c}, wanted), std::string(c));
  EXPECT_EQ(match_field_name({"First-Name"}, wanted), std::nullopt);
}

TEST(EngineSessionUtilities, CharacterCodeBeforeCaret) {
  EXPECT_EQ(read_character_code("00E9"), U'é');
  EXPECT_EQ(read_character_code("1F600"), U'\U0001F600');
  EXPECT_EQ(read_character_code("D800"), std::nullopt);
  EXPECT_EQ(read_character_code("110000"), std::nullopt);
  EXPECT_EQ(read_character_code("1234567"), std::nullopt);
  EXPECT_EQ(read_character_code("g1"), std::nullopt);
  EXPECT_EQ(read_character_code(""), std::nullopt);
  const std::string text = "caf U+00e9";
  auto r = code_before_caret(text, {0, 6});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, "é");
  EXPECT_EQ(r->second, 4u);
  auto plain = code_before_caret("x 41", {0, 2, 3});  // the last start that reads: "1"
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->first, "\x01");
  EXPECT_EQ(plain->second, 3u);
  EXPECT_FALSE(code_before_caret("é", {1}));  // not a character boundary
  EXPECT_FALSE(code_before_caret("xyz", {0, 1, 2}));
}

TEST(EngineSessionUtilities, FileNames) {
  EXPECT_EQ(file_name_text("/tmp/x/report.json"), "report.json");
  EXPECT_EQ(file_name_text("report"), "report");
  EXPECT_EQ(file_name_text("/"), "/");
}

TEST(EngineSessionUtilities, InkGeometry) {
  const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<Point> pts{{5, 5}, {15, 5}, {1, 1}, {-1, 5}, {9, 9}};
  EXPECT_EQ(points_inside_polygon(pts, 1, square), (std::pair<std::size_t, std::size_t>{5, 3}));
  EXPECT_EQ(points_inside_polygon(pts, 2, square), (std::pair<std::size_t, std::size_t>{3, 3}));
  EXPECT_EQ(square_up(Rect{0, 0, 100, 90}), (Rect{2.5, -2.5, 95, 95}));
  EXPECT_EQ(square_up(Rect{0, 0, 100, 80}), (Rect{0, 0, 100, 80}));
}

TEST(EngineSessionUtilities, RememberedParameters) {
  EXPECT_EQ(result_compact(params_for_record(params(R"({"password":"s","path":"a","opts":{"password":"n"}})"))),
            R"({"opts":{"password":"n"},"path":"a"})");
  EXPECT_EQ(result_compact(params_for_record(params("[1]"))), "[1]");
}

TEST(EngineSessionUtilities, SelectionIdentityFollowsEquationEditing) {
  DocState a = DocState::make(doc::Document{}, 1);
  DocState b = DocState::make(doc::Document{}, 1);
  b.focus.off = 3;
  EXPECT_FALSE(selection_identity(a) == selection_identity(b));
  // While an equation is edited, its cell path and stamp identify the selection.
  a.equation_editing = b.equation_editing = DocState::EquationEditing{doc::Pos{}, {{1, 2}}, 0, 5};
  EXPECT_TRUE(selection_identity(a) == selection_identity(b));
  b.equation_editing->path = {{1, 3}};
  EXPECT_FALSE(selection_identity(a) == selection_identity(b));
  EXPECT_EQ(selection_identity(b).focus.off, 3u);
}

}  // namespace
}  // namespace penloom::engine
