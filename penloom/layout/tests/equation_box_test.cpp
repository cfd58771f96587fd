#include "equation_test_support.hpp"

namespace penloom::layout {
namespace {
using namespace testing;

TEST(LayoutEquationBox, Smoke) {
  auto ctx = math_ctx(10);
  MathBox b = layout_math_inline(ctx, text("x+1"), MathStyle{});
  EXPECT_GT(b.width, 0);
}

}  // namespace
}  // namespace penloom::layout
