// The equation depth budget: the deepest tree it allows, of every nesting shape, travels through
// the JSON form wherever the equation stands and through Office Math XML unchanged, and the
// readers of outside formats cut what lies deeper.

#include <gtest/gtest.h>

#include <functional>

#include "builders.hpp"
#include "equations.hpp"
#include "loom/json/reader.hpp"
#include "loom/json/record.hpp"
#include "loom/json/source.hpp"
#include "loom/math/json.hpp"
#include "loom/math/linear.hpp"
#include "loom/math/mathml.hpp"
#include "loom/math/omml.hpp"

namespace {
using namespace mt;
namespace js = loom::json;

// Every shape a level can take; the matrix costs the JSON form most (four nesting levels).
struct Shape {
  std::string_view name;
  std::function<MNode(MList)> wrap;
};
const Shape kShapes[] = {
    {"matrix",
     [](MList in) {
       MMatrix m{{{std::move(in), {r("1")}}}, {ColJc::center, ColJc::center}};  // columns as written
       return MNode(std::move(m));
     }},
    {"delimiter", [](MList in) { return delim({std::move(in)}); }},
    {"fraction", [](MList in) { return frac(std::move(in), {r("2")}); }},
    {"equation array", [](MList in) { return MNode(MEqArr{{std::move(in), {r("b")}}}); }},
    {"n-ary", [](MList in) { return nary(U'∑', {r("i")}, {r("n")}, std::move(in)); }},
};

// A tree `levels` deep: `levels - 1` structures of the shape around one run.
MList tree_of_depth(const Shape& shape, uint32_t levels) {
  MList inner{r("x")};
  for (uint32_t i = 1; i < levels; ++i) inner = MList{shape.wrap(std::move(inner))};
  return inner;
}

// Reads the math inside `outer` enclosing arrays, as a document nests it.
std::optional<Math> read_nested(std::string_view math_json, int outer) {
  const std::string text = std::string(outer, '[') + std::string(math_json) + std::string(outer, ']');
  js::Reader reader(text);
  for (int i = 0; i < outer; ++i) {
    reader.peek();
    if (!reader.enter()) return std::nullopt;
    reader.bump();
  }
  reader.peek();
  Math m;
  js::In in = js::In::text(reader);
  if (!MathJsonCodec::read(in, m)) return std::nullopt;
  return m;
}

TEST(MathDepthBudget, DeepestTreeReadsBackFromJsonWhereverItStands) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    const Math deepest = of(tree_of_depth(shape, kMathMaxDepth));
    ASSERT_FALSE(math_list_exceeds_depth(deepest.nodes));
    std::string text;
    js::to_compact(deepest, text);
    for (int outer : {0, 60, 126}) {
      SCOPED_TRACE(outer);
      auto back = read_nested(text, outer);
      ASSERT_TRUE(back);
      EXPECT_EQ(*back, deepest);
    }
  }
  // The structure around an equation keeps its own budget: 127 open levels, no more.
  EXPECT_TRUE(read_nested(R"({"nodes":[]})", 127));
  EXPECT_FALSE(read_nested(R"({"nodes":[]})", 128));
}

TEST(MathDepthBudget, DeepestTreeRoundTripsThroughOfficeMath) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    const MList deepest = tree_of_depth(shape, kMathMaxDepth);
    std::string written;
    omml_write(written, deepest);
    auto back = omml_read_first_math(wrap_omath(written));
    ASSERT_TRUE(back && *back);
    EXPECT_EQ(unicodemath_string((*back)->nodes), unicodemath_string(deepest));
    EXPECT_EQ((*back)->nodes, deepest);
  }
}

TEST(MathDepthBudget, ReadersOfOutsideFormatsCutWhatLiesDeeper) {
  // Office Math: fractions 40 deep.
  std::string omml;
  for (int i = 0; i < 40; ++i) omml += "<m:f><m:num>";
  omml += "<m:r><m:t>x</m:t></m:r>";
  for (int i = 0; i < 40; ++i) omml += "</m:num><m:den><m:r><m:t>2</m:t></m:r></m:den></m:f>";
  auto read = omml_read_first_math(wrap_omath(omml));
  ASSERT_TRUE(read && *read);
  const MList& from_omml = (*read)->nodes;
  EXPECT_FALSE(math_list_exceeds_depth(from_omml));
  MList expected{frac({}, {})};  // the last level keeps its structure, without arguments
  for (uint32_t i = 1; i < kMathMaxDepth; ++i) expected = MList{frac(std::move(expected), {r("2")})};
  EXPECT_EQ(from_omml, expected);

  // MathML: square roots 40 deep.
  std::string ml = "<math>";
  for (int i = 0; i < 40; ++i) ml += "<msqrt>";
  ml += "<mi>x</mi>";
  for (int i = 0; i < 40; ++i) ml += "</msqrt>";
  ml += "</math>";
  auto tree = mathml_parse(ml);
  ASSERT_TRUE(tree);
  const MList from_mathml = mathml_read_math(*tree);
  EXPECT_FALSE(math_list_exceeds_depth(from_mathml));
  EXPECT_TRUE(math_list_exceeds_depth(MList{rad({}, from_mathml)}));  // cut at the budget, not above
}

TEST(MathDepthBudget, ClippingKeepsTheStructuresOfTheLastLevel) {
  MList tree = tree_of_depth(kShapes[1], kMathMaxDepth + 5);
  ASSERT_TRUE(math_list_exceeds_depth(tree));
  math_clip_depth(tree);
  EXPECT_FALSE(math_list_exceeds_depth(tree));
  // The 31st level is a delimiter with an empty argument where the deeper levels were.
  MList expected{delim({{}})};
  for (uint32_t i = 1; i < kMathMaxDepth; ++i) expected = MList{delim({std::move(expected)})};
  EXPECT_EQ(tree, expected);
}

}  // namespace
