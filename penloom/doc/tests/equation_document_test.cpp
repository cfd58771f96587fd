// Equation edits through a document, checked as every document edit is: the result and the
// caret, the normal form afterwards, a copy taken before unchanged and still sharing every block
// the edit left alone, and a JSON round trip of the result.

#include <gtest/gtest.h>

#include <functional>

#include "equation_test_util.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/equation_edit.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

using namespace test;
using namespace math_edit;

const StoryRef B = StoryRef::body();

InlineObject equation(MList nodes) {
  object::Equation e;
  e.linear = "kept";
  e.math.nodes = std::move(nodes);
  e.math.omml = "<m:oMath/>";
  return InlineObject{std::move(e)};
}

// "intro" | "x@y" with an equation a/(b) holding a fraction and a run | "outro".
Document fixture() {
  Document d;
  d.body.clear();
  d.body.push_back(share(para("intro")));
  d.body.push_back(share(para_with("x@y", {equation({r("ab"), frac({r("1")}, {})})})));
  d.body.push_back(share(para("outro")));
  return d;
}

const Pos kEq{B, {1}, 1};

const lm::Math& math_of(const Document& d) {
  return d.paragraph_at(B, {1})->object_at(1)->get<object::Equation>()->math;
}

struct DocCase {
  const char* name;
  const char* caret;
  std::function<std::optional<MathPos>(MList&, const MathPos&)> edit;
  const char* want_tree;
  const char* want_caret;
};

TEST(DocEquationDocument, EditTable) {
  const std::vector<DocCase> cases = {
      {"type", "@1", [](MList& l, const MathPos& p) { return std::optional(insert_text(l, p, "z", false)); },
       "azb frac(1;)", "@2"},
      {"backspace into the fraction", "@3", [](MList& l, const MathPos& p) { return std::optional(delete_backward(l, p)); },
       "ab frac(1;)", "1.1@0"},
      {"delete a character", "@0", [](MList& l, const MathPos& p) { return std::optional(delete_forward(l, p)); },
       "b frac(1;)", "@0"},
      {"insert a radical", "1.1@0",
       [](MList& l, const MathPos& p) { return std::optional(insert_nodes(l, p, {rad({}, {}, true)})); },
       "ab frac(1;rad-(;))", "1.1/0.1@0"},
      {"structure action", "1.0@0",
       [](MList& l, const MathPos& p) { return apply_structure_action(l, p, 0, "frac.skewed"); },
       "ab frac.skewed(1;)", "1.0@0"},
      {"build-up", "@2",
       [](MList& l, const MathPos& p) {
         l.insert(l.begin() + 1, r("/c"));
         return build_up_at_caret(l, MathPos{{}, p.off + 2}, false);
       },
       "frac(ab;c) frac(1;)", "@1"},
  };
  for (const DocCase& c : cases) {
    Document d = fixture();
    const Document before = d;
    const std::string before_json = write_document_json(before);

    auto math = equation_math_mut(d, kEq);
    ASSERT_TRUE(math) << c.name;
    const auto caret = c.edit((*math)->nodes, at(c.caret));
    EXPECT_EQ(show((*math)->nodes), c.want_tree) << c.name;
    EXPECT_EQ(show(caret), c.want_caret) << c.name;
    EXPECT_TRUE((*math)->omml.empty()) << c.name;  // the kept XML no longer says what the tree says

    EXPECT_TRUE(d.is_normal()) << c.name;
    // The copy taken before is unchanged and shares the blocks the edit left alone.
    EXPECT_EQ(write_document_json(before), before_json) << c.name;
    EXPECT_EQ(math_of(before).omml, "<m:oMath/>") << c.name;
    EXPECT_TRUE(ptr_eq(before.body[0], d.body[0])) << c.name;
    EXPECT_FALSE(ptr_eq(before.body[1], d.body[1])) << c.name;
    EXPECT_TRUE(ptr_eq(before.body[2], d.body[2])) << c.name;
    EXPECT_NE(before.paragraph_at(B, {1})->stamp, d.paragraph_at(B, {1})->stamp) << c.name;

    // JSON round trip.
    const std::string text = write_document_json(d);
    auto back = read_document_json(text);
    ASSERT_TRUE(back) << c.name << ": " << back.error();
    EXPECT_EQ(math_of(*back), math_of(d)) << c.name;
    EXPECT_EQ(write_document_json(*back), text) << c.name;
  }
}

TEST(DocEquationDocument, NoEquationThere) {
  Document d = fixture();
  auto none_there = equation_math_mut(d, Pos{B, {1}, 0});
  ASSERT_FALSE(none_there);
  EXPECT_EQ(none_there.error().message(), "no equation at offset 0");
  EXPECT_FALSE(equation_math_mut(d, Pos{B, {7}, 0}));
}

}  // namespace
}  // namespace penloom::doc

namespace penloom::doc {
namespace {

using namespace test;

TEST(DocEquationDocument, EquationObjectJson) {
  object::Equation e;
  e.linear = "a/b";
  e.display = true;
  e.math.nodes = {frac({r("a")}, {})};
  EXPECT_EQ(loom::json::to_compact(InlineObject{e}),
            R"({"type":"equation","linear":"a/b","display":true,"math":{"nodes":[{"t":"frac","kind":"bar","num":[{"t":"run","text":"a"}],"den":[]}]}})");
  e.math.nodes.clear();
  EXPECT_EQ(loom::json::to_compact(InlineObject{e}), R"({"type":"equation","linear":"a/b","display":true})");
  // A tree kept only as Office Math XML keeps it through the JSON form.
  e.math.omml = "<m:oMath/>";
  const std::string text = loom::json::to_compact(InlineObject{e});
  EXPECT_EQ(text, R"({"type":"equation","linear":"a/b","display":true,"math":{"omml":"<m:oMath/>"}})");
  auto back = loom::json::from_text<InlineObject>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, InlineObject{e});
  // A run without text is refused.
  EXPECT_FALSE(loom::json::from_text<InlineObject>(
      R"({"type":"equation","linear":"","display":false,"math":{"nodes":[{"t":"run","sty":"bold"}]}})"));
}

}  // namespace
}  // namespace penloom::doc
