// The equation editing commands: each case edits an equation through the dispatcher and checks
// the stored linear text (rewritten from the tree), the caret, and that undo restores the document.

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "penloom/doc/equation_text.hpp"
#include "penloom/engine/document_io.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {
namespace {

using testing::at;
using testing::doc_of;
using testing::params;
using testing::texts_of;
using Steps = std::vector<std::pair<uint64_t, uint64_t>>;

// "x" + equation + "y", the equation's tree read from `linear` (or given), edited at `path`/`off`.
Session editing(std::string_view linear, Steps path, uint64_t off, std::optional<loom::math::MList> nodes = {}) {
  doc::Document d = doc_of({"xy"});
  doc::object::Equation eq;
  eq.math.nodes = nodes ? *nodes : doc::math_from_linear_text(linear);
  eq.linear = std::string(linear);
  eq.math.omml = "<m:oMath/>";
  EXPECT_TRUE(d.insert_object(at(0, 1), std::move(eq), doc::CharProps{}));
  Session s = Session::create(std::move(d));
  s.cur.anchor = s.cur.focus = at(0, 1);
  s.cur.equation_editing = DocState::EquationEditing{at(0, 1), std::move(path), off, 1};
  return s;
}

const doc::object::Equation& equation(const Session& s) {
  const doc::Paragraph* p = s.cur.doc.paragraph_at(doc::StoryRef::body(), {0});
  return *p->object_at(1)->get<doc::object::Equation>();
}

loom::math::MList run(std::string text) {
  loom::math::MRun r;
  r.text = std::move(text);
  return {loom::math::MNode{r}};
}

struct EditCase {
  std::string_view name;
  std::string_view linear;  // the equation before
  Steps path;
  uint64_t off;
  std::string_view id;
  std::string params;
  std::string want_linear;
  Steps want_path;
  uint64_t want_off;
};

TEST(EngineEquationCommands, EditsRewriteTheLinearTextAndMoveTheCaret) {
  const EditCase cases[] = {
      {"typed fraction builds up on a blank", "", {}, 0, "equation.type", R"({"text":"a/b "})", "a/b", {}, 1},
      {"blank after plain text is typed", "", {}, 0, "equation.type", R"({"text":"x+1 "})", "x+1 ", {}, 4},
      {"control word becomes its symbol", "", {}, 0, "equation.type", R"({"text":"\\alpha "})", "\xCE\xB1", {}, 1},
      {"relation builds up, then goes in", "", {}, 0, "equation.type", R"({"text":"a/b="})", "a/b=", {}, 2},
      {"only the first 10000 characters", "", {}, 0, "equation.type",
       "{\"text\":\"" + std::string(10001, 'x') + "\"}", std::string(10000, 'x'), {}, 10000},
      {"backspace removes a character", "ab", {}, 2, "equation.backspace", "{}", "a", {}, 1},
      {"backspace after a fraction enters it", "a/b", {}, 1, "equation.backspace", "{}", "a/b", {{0, 1}}, 1},
      {"delete removes a character", "ab", {}, 0, "equation.delete", "{}", "b", {}, 0},
      {"symbol at the caret", "ab", {}, 1, "equation.insertSymbol", R"({"char":"\u221E"})", "a\xE2\x88\x9E" "b", {}, 2},
      {"structure from linear text", "x", {}, 1, "equation.insertStructure", R"({"linear":"a/b"})", "xa/b", {}, 2},
      {"structure from LaTeX with an empty slot", "x", {}, 1, "equation.insertStructure",
       R"({"latex":"\\frac{}{}"})", "x()/()", {{1, 0}}, 0},
      {"fraction to skewed", "a/b", {{0, 0}}, 1, "equation.structure", R"({"action":"frac.skewed"})", "a⁄b", {{0, 0}}, 1},
      {"removing a fraction keeps its parts", "a/b", {{0, 1}}, 0, "equation.structure", R"({"action":"remove"})", "ab",
       {}, 0},
      {"explicit level, truncated", "a/b", {{0, 0}}, 1, "equation.structure", R"({"action":"frac.linear","level":0.7})",
       "a∕b", {{0, 0}}, 1},
      {"around the caret", "abc", {}, 2, "equation.deleteSurrounding", R"({"before":1,"after":1.9})", "a", {}, 1},
      {"enter builds up", "", {}, 0, "equation.enter", "{}", "", {}, 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = editing(c.linear, c.path, c.off);
    const doc::Document before = s.cur.doc;
    auto r = s.execute(c.id, params(c.params));
    ASSERT_TRUE(r) << r.error().display();
    if (c.id == "equation.enter") continue;  // checked below
    EXPECT_EQ(equation(s).linear, c.want_linear);
    EXPECT_TRUE(equation(s).math.omml.empty());
    ASSERT_TRUE(s.cur.equation_editing);
    EXPECT_EQ(s.cur.equation_editing->path, c.want_path);
    EXPECT_EQ(s.cur.equation_editing->caret, c.want_off);
    if (c.id != "equation.deleteSurrounding") {
      EXPECT_EQ(result_compact(*r).find("\"editing\":true") != std::string::npos, true) << result_compact(*r);
    }
    ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
    EXPECT_TRUE(s.cur.doc.content_eq(before));
  }
}

TEST(EngineEquationCommands, TypingAndEnterFollowTheInputSettings) {
  // Normal text goes in as typed, blank included, without build-up.
  Session s = editing("", {}, 0);
  ASSERT_TRUE(s.execute("equation.normalText", params(R"({"value":true})")));
  ASSERT_TRUE(s.execute("equation.type", params(R"({"text":"a/b "})")));
  EXPECT_EQ(equation(s).math.nodes.size(), 1u);
  EXPECT_EQ(std::get<loom::math::MRun>(equation(s).math.nodes[0]).text, "a/b ");
  EXPECT_TRUE(std::get<loom::math::MRun>(equation(s).math.nodes[0]).nor);
  auto toggled = s.execute("equation.normalText", Tree::object());
  ASSERT_TRUE(toggled);
  EXPECT_EQ(result_compact(*toggled), R"({"normalText":false})");

  // LaTeX input reads what was typed as LaTeX; the format name is matched ignoring case.
  Session l = editing("", {}, 0);
  auto f = l.execute("equation.inputFormat", params(R"({"format":"LaTeX"})"));
  ASSERT_TRUE(f);
  EXPECT_EQ(result_compact(*f), R"({"format":"latex"})");
  ASSERT_TRUE(l.execute("equation.type", params(R"({"text":"\\frac{a}{b} "})")));
  ASSERT_EQ(equation(l).math.nodes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<loom::math::MFrac>(equation(l).math.nodes[0]));

  // Linear form: text goes in whole and the top-level runs become literal.
  Session lin = editing("", {}, 0);
  lin.cur.doc.paragraph_mut(doc::StoryRef::body(), {0}).value()->object_at_mut(1)->get<doc::object::Equation>()->math.linear =
      true;
  ASSERT_TRUE(lin.execute("equation.type", params(R"({"text":"a/b "})")));
  EXPECT_EQ(equation(lin).linear, "a/b ");
  EXPECT_TRUE(std::get<loom::math::MRun>(equation(lin).math.nodes[0]).lit);
}

TEST(EngineEquationCommands, TypingAnOperatorGoesOnIntoItsOperand) {
  Session s = editing("", {}, 0);
  // The blank after "\sum" is consumed; the blank after the limits builds the operator up and
  // puts the caret in its empty operand, where the next letter goes.
  for (std::string_view text : {"\\\\sum ", "_(i=1)^n ", "i"})
    ASSERT_TRUE(s.execute("equation.type", params(std::string(R"({"text":")") + std::string(text) + "\"}")));
  const auto& nodes = equation(s).math.nodes;
  ASSERT_EQ(nodes.size(), 1u);
  const auto* nary = std::get_if<loom::math::MNary>(&nodes[0]);
  ASSERT_TRUE(nary);
  EXPECT_EQ(nary->chr, U'\u2211');
  ASSERT_EQ(nary->e.size(), 1u);
  EXPECT_EQ(std::get<loom::math::MRun>(nary->e[0]).text, "i");
  EXPECT_EQ(s.cur.equation_editing->path, (Steps{{0, 2}}));
  EXPECT_EQ(s.cur.equation_editing->caret, 1u);
  // Consecutive typing is one undo step.
  EXPECT_EQ(s.cur.history.undo.size(), 1u);
}

TEST(EngineEquationCommands, EnterWrapsANumberedEquationThenLeaves) {
  Session s = editing("x=1#(1)", {}, 7, run("x=1#(1)"));
  auto r = s.execute("equation.enter", Tree::object());
  ASSERT_TRUE(r) << r.error().display();
  ASSERT_EQ(equation(s).math.nodes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<loom::math::MEqArr>(equation(s).math.nodes[0]));
  ASSERT_TRUE(s.cur.equation_editing);
  EXPECT_EQ(s.cur.equation_editing->caret, 1u);
  // Nothing left to do: Enter leaves the equation and starts a paragraph after it.
  ASSERT_TRUE(s.execute("equation.enter", Tree::object()));
  EXPECT_FALSE(s.cur.equation_editing);
  EXPECT_EQ(texts_of(s.cur.doc), (std::vector<std::string>{"x\xEF\xBF\xBC", "y"}));
  EXPECT_EQ(s.cur.focus, at(1, 0));
}

TEST(EngineEquationCommands, MovesBuildUpFirstAndLeaveAtTheEdges) {
  struct Case {
    std::string_view dir;
    Steps path;
    uint64_t off;
    Steps want_path;
    uint64_t want_off;
  };
  // "a/b" is one fraction: numerator a, denominator b.
  const Case cases[] = {
      {"right", {}, 0, {{0, 0}}, 0},        {"down", {{0, 0}}, 1, {{0, 1}}, 1}, {"up", {{0, 1}}, 0, {{0, 0}}, 0},
      {"home", {{0, 1}}, 1, {{0, 1}}, 0},   {"end", {{0, 1}}, 1, {}, 1},        {"up", {}, 1, {}, 1},
      {"next", {}, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dir));
    Session s = editing("a/b", c.path, c.off);
    auto r = s.execute("equation.move", params(std::string(R"({"dir":")") + std::string(c.dir) + "\"}"));
    ASSERT_TRUE(r) << r.error().display();
    ASSERT_TRUE(s.cur.equation_editing);
    EXPECT_EQ(s.cur.equation_editing->path, c.want_path);
    EXPECT_EQ(s.cur.equation_editing->caret, c.want_off);
    EXPECT_TRUE(s.cur.history.undo.empty());
  }
  // Left at the start leaves before the equation; right at the end (the default) after it.
  Session l = editing("a/b", {}, 0);
  ASSERT_TRUE(l.execute("equation.move", params(R"({"dir":"left"})")));
  EXPECT_FALSE(l.cur.equation_editing);
  EXPECT_EQ(l.cur.focus, at(0, 1));
  Session r = editing("a/b", {}, 1);
  ASSERT_TRUE(r.execute("equation.move", params(R"({"dir":3})")));
  EXPECT_FALSE(r.cur.equation_editing);
  EXPECT_EQ(r.cur.focus, at(0, 4));

  // Typed text is built up before the caret moves, as one "Build Up" undo step.
  Session b = editing("", {}, 3, run("a/b"));
  ASSERT_TRUE(b.execute("equation.move", params(R"({"dir":"left"})")));
  EXPECT_EQ(equation(b).linear, "a/b");
  ASSERT_TRUE(std::holds_alternative<loom::math::MFrac>(equation(b).math.nodes.at(0)));
  EXPECT_EQ(b.cur.equation_editing->path, (Steps{{0, 1}}));
  ASSERT_EQ(b.cur.history.undo.size(), 1u);
  EXPECT_EQ(b.cur.history.undo.back()->label, "Build Up");
  ASSERT_TRUE(b.execute("edit.undo", Tree::object()));
  EXPECT_EQ(equation(b).math.nodes, run("a/b"));

  // Nor in linear form, with normal text on, or in a document protected from editing.
  for (int variant = 0; variant < 3; ++variant) {
    Session k = editing("", {}, 3, run("a/b"));
    if (variant == 0)
      k.cur.doc.paragraph_mut(doc::StoryRef::body(), {0}).value()->object_at_mut(1)->get<doc::object::Equation>()->math.linear =
          true;
    if (variant == 1) k.cur.equation_normal_text = true;
    if (variant == 2) k.cur.doc.settings.protection = "readOnly";
    ASSERT_TRUE(k.execute("equation.move", params(R"({"dir":"left"})")));
    EXPECT_EQ(equation(k).math.nodes, run("a/b"));
    EXPECT_EQ(k.cur.equation_editing->caret, 2u);
    EXPECT_TRUE(k.cur.history.undo.empty());
  }
}

TEST(EngineEquationCommands, StructureActionsListTheModelsActions) {
  Session s = editing("√(a/b)", {{0, 1}, {0, 0}}, 1);
  auto r = s.execute("equation.structureActions", Tree::object());
  ASSERT_TRUE(r) << r.error().display();
  const std::string text = result_compact(*r);
  EXPECT_EQ(text.find(R"({"actions":[{"action":"frac.skewed","label":"Change to Skewed Fraction","level":1})"), 0u)
      << text;
  EXPECT_NE(text.find(R"({"action":"remove","label":"Remove Radical","level":0}]})"), std::string::npos) << text;
  Session root = editing("ab", {}, 1);
  EXPECT_EQ(result_compact(*root.execute("equation.structureActions", Tree::object())), R"({"actions":[]})");
}

TEST(EngineEquationCommands, RefusalsLeaveTheEquationAsItWas) {
  struct Case {
    std::string_view name;
    std::string_view linear;
    Steps path;
    uint64_t off;
    std::string_view id;
    std::string_view params;
    std::string_view error;
  };
  const Case cases[] = {
      {"action missing", "a/b", {{0, 0}}, 0, "equation.structure", R"({"action":5})",
       "bad parameters: `action` (string) is required"},
      {"action offered nowhere", "ab", {}, 1, "equation.structure", R"({"action":"frac.skewed"})",
       "bad parameters: frac.skewed doesn't apply here"},
      {"model refuses at a level", "a/b", {{0, 0}}, 0, "equation.structure", R"({"action":"rad.toggleDegree","level":0})",
       "bad parameters: rad.toggleDegree doesn't apply here"},
      {"direction is case-sensitive", "ab", {}, 0, "equation.move", R"({"dir":"Left"})",
       "bad parameters: unknown direction Left"},
      {"text missing", "ab", {}, 0, "equation.type", "{}", "bad parameters: `text` (string) is required"},
      {"char empty", "ab", {}, 0, "equation.insertSymbol", R"({"char":""})", "bad parameters: empty char"},
      {"no structure given", "ab", {}, 0, "equation.insertStructure", R"({"linear":1})",
       "bad parameters: give an id, linear or latex"},
      {"nothing to delete", "ab", {}, 1, "equation.deleteSurrounding", R"({"before":0,"after":0})",
       "bad parameters: nothing to delete"},
      {"a count missing", "ab", {}, 1, "equation.deleteSurrounding", R"({"before":1})",
       "bad parameters: at most 64 units on each side"},
      {"a count too large", "ab", {}, 1, "equation.deleteSurrounding", R"({"before":65,"after":0})",
       "bad parameters: at most 64 units on each side"},
      {"runs out of units", "ab", {}, 2, "equation.deleteSurrounding", R"({"before":3,"after":0})",
       "the equation cannot delete that many units"},
      {"moving into a structure is no progress", "a/b", {}, 1, "equation.deleteSurrounding", R"({"before":1,"after":0})",
       "the equation delete made no progress"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = editing(c.linear, c.path, c.off);
    const doc::Document before = s.cur.doc;
    const auto state = s.cur.equation_editing;
    auto r = s.execute(c.id, params(c.params));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    EXPECT_TRUE(s.cur.doc.content_eq(before));
    EXPECT_EQ(s.cur.equation_editing, state);
    EXPECT_TRUE(s.cur.history.undo.empty());
  }
}

TEST(EngineEquationCommands, EditingCommandsNeedAnEditedEquation) {
  Session s = Session::create(doc_of({"xy"}));
  for (std::string_view id : {"equation.type", "equation.move", "equation.backspace", "equation.delete",
                              "equation.deleteSurrounding", "equation.enter", "equation.structureActions",
                              "equation.structure"}) {
    auto r = s.execute(id, params(R"({"text":"a","action":"remove"})"));
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error().display(), "not available: " + std::string(id) + ": not editing an equation");
  }
}

TEST(EngineEquationCommands, InsertingOutsideAnEquationStartsOne) {
  Session s = Session::create(doc_of({""}));
  auto r = s.execute("equation.insertSymbol", params(R"({"char":"α"})"));
  ASSERT_TRUE(r) << r.error().display();
  ASSERT_TRUE(s.cur.equation_editing);
  EXPECT_EQ(s.cur.equation_editing->equation, at(0, 0));
  const doc::Paragraph* p = s.cur.doc.paragraph_at(doc::StoryRef::body(), {0});
  const auto* eq = p->object_at(0)->get<doc::object::Equation>();
  ASSERT_TRUE(eq);
  EXPECT_EQ(eq->linear, "α");
  EXPECT_TRUE(eq->display);  // alone in its paragraph
  EXPECT_EQ(result_compact(*r), R"({"display":true,"editing":true,"linear":"α","pos":{"off":1,"path":[]}})");
}

TEST(EngineEquationCommands, DeletingInAnEmptyEquationRemovesIt) {
  Session s = editing("", {}, 0);
  auto r = s.execute("equation.backspace", Tree::object());
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_FALSE(s.cur.equation_editing);
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"xy"});
  EXPECT_EQ(s.cur.focus, at(0, 1));
  ASSERT_TRUE(s.execute("edit.undo", Tree::object()));
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{"x\xEF\xBF\xBCy"});
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

// The top-level nodes of the equation a new `equation.insertStructure` made in an empty paragraph.
loom::math::MList inserted(std::string_view json) {
  Session s = Session::create(testing::doc_of({""}));
  auto r = s.execute("equation.insertStructure", testing::params(json));
  EXPECT_TRUE(r) << json;
  const doc::Paragraph* p = s.cur.doc.paragraph_at(doc::StoryRef::body(), {0});
  const doc::InlineObject* o = p ? p->object_at(0) : nullptr;
  const auto* eq = o ? o->get<doc::object::Equation>() : nullptr;
  return eq ? eq->math.nodes : loom::math::MList{};
}

TEST(EngineEquationGallery, TemplatesAndBuiltinsInsertByExactId) {
  using namespace loom::math;
  auto one = [](const MList& l) -> const MNode* { return l.size() == 1 ? &l[0] : nullptr; };
  // Empty slots stay empty; limits follow the template.
  auto frac = inserted(R"({"id":"frac.stacked"})");
  ASSERT_TRUE(one(frac) && std::holds_alternative<MFrac>(frac[0]));
  EXPECT_TRUE(std::get<MFrac>(frac[0]).num.empty());
  auto stacked = inserted(R"({"id":"int.stacked"})");
  ASSERT_TRUE(one(stacked) && std::holds_alternative<MNary>(stacked[0]));
  EXPECT_EQ(std::get<MNary>(stacked[0]).lim_loc, LimLoc::undOvr);
  auto side = inserted(R"({"id":"int.limits"})");
  ASSERT_TRUE(one(side) && std::holds_alternative<MNary>(side[0]));
  EXPECT_EQ(std::get<MNary>(side[0]).lim_loc, LimLoc::subSup);
  // A function name joins its argument.
  auto sine = inserted(R"({"id":"fn.sin"})");
  ASSERT_TRUE(one(sine) && std::holds_alternative<MFunc>(sine[0]));
  auto matrix = inserted(R"({"id":"mat.2x3"})");
  ASSERT_TRUE(one(matrix) && std::holds_alternative<MMatrix>(matrix[0]));
  EXPECT_EQ(std::get<MMatrix>(matrix[0]).rows.size(), 2u);

  auto r = Session::create(testing::doc_of({""})).execute("equation.insertStructure",
                                                          testing::params(R"({"builtin":"pythagoras"})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(result_compact(*r), R"({"display":true,"editing":true,"linear":"a^2+b^2=c^2","pos":{"off":5,"path":[]}})");
  // Ids are exact, and the first key given as a string decides.
  for (std::string_view json : {R"({"builtin":"Pythagoras"})", R"({"id":"FRAC.STACKED"})",
                                R"({"id":"nothing","linear":"a/b"})"}) {
    auto bad = Session::create(testing::doc_of({""})).execute("equation.insertStructure", testing::params(json));
    ASSERT_FALSE(bad) << json;
    EXPECT_EQ(bad.error().display(), "bad parameters: give an id, linear or latex");
  }
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

using testing::at;
using testing::doc_of;
using testing::params;

// `levels` delimiters, each the argument of the one before, the innermost around "x".
loom::math::MList nested_delimiters(uint32_t levels) {
  loom::math::MList inner;
  loom::math::MRun x;
  x.text = "x";
  inner.push_back(loom::math::MNode(x));
  for (uint32_t i = 0; i < levels; ++i) {
    loom::math::MDelim d;
    d.elems = {std::move(inner)};
    inner = {loom::math::MNode(std::move(d))};
  }
  return inner;
}

TEST(EngineEquationDepth, EditsThatWouldNestPastTheBudgetAreRefused) {
  // The caret sits after "x" at the deepest level a node may have: structures can't go there.
  const uint32_t around = loom::math::kMathMaxDepth - 1;
  const std::vector<std::pair<uint64_t, uint64_t>> path(around, {0, 0});
  const std::string refusal =
      "the equation would nest deeper than " + std::to_string(loom::math::kMathMaxDepth) + " levels";
  struct Case {
    std::string_view name, id, params;
  };
  const Case cases[] = {
      {"structure from linear text", "equation.insertStructure", R"({"linear":"a/b"})"},
      {"structure from LaTeX", "equation.insertStructure", R"({"latex":"\\frac{a}{b}"})"},
      {"gallery template", "equation.insertStructure", R"({"id":"frac.dydx"})"},
      {"typed text built up", "equation.type", R"({"text":"a/b "})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Document d = doc_of({"xy"});
    doc::object::Equation eq;
    eq.math.nodes = nested_delimiters(around);
    eq.linear = doc::math_latex::to_linear(eq.math.nodes);
    ASSERT_TRUE(d.insert_object(at(0, 1), std::move(eq), doc::CharProps{}));
    Session s = Session::create(std::move(d));
    s.cur.anchor = s.cur.focus = at(0, 1);
    s.cur.equation_editing = DocState::EquationEditing{at(0, 1), path, 1, 1};
    const doc::Document before = s.cur.doc;
    const auto state = s.cur.equation_editing;
    auto r = s.execute(c.id, params(c.params));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), refusal);
    EXPECT_TRUE(s.cur.doc.content_eq(before));
    EXPECT_EQ(s.cur.equation_editing, state);
    EXPECT_TRUE(s.cur.history.undo.empty());
    // Plain text still goes in at that level.
    auto typed = s.execute("equation.type", params(R"({"text":"y"})"));
    EXPECT_TRUE(typed) << typed.error().display();
  }
  // A new equation deeper than the budget is not started.
  Session s = Session::create(doc_of({""}));
  const std::string too_deep = R"({"linear":")" + std::string(loom::math::kMathMaxDepth + 1, '(') + R"("})";
  auto r = s.execute("equation.insertStructure", params(too_deep));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), refusal);
  EXPECT_FALSE(s.cur.equation_editing);
  EXPECT_TRUE(s.cur.doc.content_eq(doc_of({""})));
}

TEST(EngineEquationDepth, TheDeepestEquationAllowedIsSavedAndOpensAgain) {
  Session s = Session::create(doc_of({""}));
  const std::string deepest = R"({"linear":")" + std::string(loom::math::kMathMaxDepth, '(') + R"("})";
  auto r = s.execute("equation.insertStructure", params(deepest));
  ASSERT_TRUE(r) << r.error().display();
  const doc::Paragraph* p = s.cur.doc.paragraph_at(doc::StoryRef::body(), {0});
  const auto* eq = p->object_at(0)->get<doc::object::Equation>();
  ASSERT_TRUE(eq);
  ASSERT_FALSE(loom::math::math_list_exceeds_depth(eq->math.nodes));
  ASSERT_TRUE(loom::math::math_list_exceeds_depth({loom::math::MNode(loom::math::MBoxed{eq->math.nodes})}));
  for (const char* path : {"deep.json", "deep.docx", "deep.xml"}) {
    SCOPED_TRACE(path);
    auto bytes = document_bytes_for_path(s.cur.doc, path);
    ASSERT_TRUE(bytes) << bytes.error();
    auto opened = open_document_bytes(path, *bytes);
    ASSERT_TRUE(opened) << opened.error();
    if (std::string_view(path).ends_with(".json")) EXPECT_TRUE(opened->doc.content_eq(s.cur.doc));
    // Every format gives the same tree back (a package also keeps the Office Math it was read from).
    const doc::Paragraph* q = opened->doc.paragraph_at(doc::StoryRef::body(), {0});
    ASSERT_TRUE(q && q->object_at(0));
    const auto* back = q->object_at(0)->get<doc::object::Equation>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->math.nodes, eq->math.nodes);
    EXPECT_EQ(back->linear, eq->linear);
  }
}

}  // namespace
}  // namespace penloom::engine
