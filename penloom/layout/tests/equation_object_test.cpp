// The equation object entry: which layout an equation gets, its size, and its final caret sizes.

#include "equation_test_support.hpp"

#include <cmath>

#include <penloom/layout/equation_object.hpp>

namespace penloom::layout {
namespace {
using namespace testing;

doc::object::Equation equation(MList nodes, bool display) {
  doc::object::Equation e;
  e.display = display;
  e.math.nodes = std::move(nodes);
  return e;
}

// A database that also knows the system's math font.
fonts::FontDatabase& system_db() {
  static auto db = fonts::FontDatabase::create({"/usr/share/fonts/truetype/dejavu"});
  return *db;
}

TEST(LayoutEquationObject, TheEquationsShapeChoosesItsLayout) {
  auto& db = system_db();
  EquationRunStyle run{"Source Serif 4", 10, std::nullopt, false};
  uint32_t counter = 0;
  loom::math::MathProps props;

  MathBox empty = layout_equation_object(db, equation({}, false), run, 300, props, counter);
  EXPECT_EQ(drawn_text(empty), "Type an equation");

  // Linear text stands in for a missing tree.
  doc::object::Equation typed;
  typed.linear = "a/b";
  MathBox fromText = layout_equation_object(db, typed, run, 300, props, counter);
  EXPECT_EQ(rules(fromText).size(), 1u);

  loom::math::MEqArr arr;
  arr.rows = {text("a=b#"), text("c=d#")};
  MathBox numbered = layout_equation_object(db, equation({MNode(arr)}, true), run, 300, props, counter);
  EXPECT_EQ(counter, 2u);
  EXPECT_FLOAT_EQ(numbered.width, 300);
  // Inline, the same array is no numbered equation.
  layout_equation_object(db, equation({MNode(arr)}, false), run, 300, props, counter);
  EXPECT_EQ(counter, 2u);

  MList longer = text("a+b+c+d+e+f+g+h");
  MathBox oneLine = layout_equation_object(db, equation(longer, false), run, 40, props, counter);
  MathBox broken = layout_equation_object(db, equation(longer, true), run, 40, props, counter);
  EXPECT_GT(oneLine.width, 40);
  EXPECT_GT(broken.ascent + broken.descent, 2 * (oneLine.ascent + oneLine.descent));
  // A width that is no number is taken as 0: a display equation breaks at every operator it can.
  MathBox nan = layout_equation_object(db, equation(longer, true), run, NAN, props, counter);
  EXPECT_GT(nan.ascent + nan.descent, broken.ascent + broken.descent);

  for (const MathBox* b : {&empty, &fromText, &numbered, &oneLine, &broken, &nan})
    for (const auto& s : b->caretStops) EXPECT_FALSE(s.unset());
}

TEST(LayoutEquationObject, RaisedRunsSetTheirEquationsSmaller) {
  auto& db = system_db();
  uint32_t counter = 0;
  struct Case {
    float size;
    bool reduced;
    float expected;
  };
  for (auto c : {Case{11, true, 7}, Case{13, true, 8.5f}, Case{2000, false, 1638}, Case{0.5f, false, 1}}) {
    EquationRunStyle run{"Source Serif 4", c.size, Rgb{9, 8, 7}, c.reduced};
    MathBox box = layout_equation_object(db, equation(text("1"), false), run, 100, {}, counter);
    auto runs = glyph_runs(box);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FLOAT_EQ(runs[0]->size, c.expected) << c.size;
    EXPECT_EQ(runs[0]->colour, (Rgb{9, 8, 7}));
  }
}

}  // namespace
}  // namespace penloom::layout
