// Random edit scripts over equations: every operation in any order, on any caret, keeps the caret
// in normal form and the tree readable from its JSON form (the fuzzer's check, run on a fixed
// set of scripts).

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../fuzz/equation_edit_script.hpp"

namespace penloom::doc {
namespace {

TEST(DocEquationScript, RandomScriptsKeepTheInvariants) {
  const std::string_view texts[] = {"", "a/b+√(x^2)", "■(a&b@c&d)", "∑_(i=1)^n▒i", "(a|b)/c_d^e", "E=mc^2#(1)"};
  std::mt19937 rng(14);
  for (int script = 0; script < 1000; ++script) {
    std::vector<uint8_t> ops(128);
    for (auto& b : ops) b = static_cast<uint8_t>(rng());
    const std::string_view text = texts[script % std::size(texts)];
    try {
      math_edit::script::run(text, ops);
    } catch (const loom::Panic& p) {
      ADD_FAILURE() << "script " << script << ": " << p.what();
      return;
    }
  }
}

}  // namespace
}  // namespace penloom::doc

namespace penloom::doc {
namespace {

// Structures inserted into the first empty slot of the one before, forty times over: the script
// stops each shape at the depth budget and the tree still reads back from its JSON form.
TEST(DocEquationScript, NestingStopsAtTheDepthBudget) {
  for (uint8_t insert : {0x08, 0x58, 0x78}) {  // fraction, delimiter, matrix
    SCOPED_TRACE(insert);
    std::vector<uint8_t> ops;
    for (int i = 0; i < 40; ++i) ops.insert(ops.end(), {insert, 0x04});
    EXPECT_NO_THROW(math_edit::script::run("x", ops));
  }
}

}  // namespace
}  // namespace penloom::doc
