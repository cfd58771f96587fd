// The JSON form of equations: exact texts, every node kind with every field set, from every
// source, and the refusals.

#include <gtest/gtest.h>

#include <cmath>

#include "builders.hpp"
#include "loom/json/record.hpp"
#include "loom/json/value.hpp"
#include "loom/math/json.hpp"

namespace {
using namespace mt;
namespace js = loom::json;

// A math holding every node kind with non-default values in every field.
Math every_field_math() {
  MRun run;
  run.text = "x";
  run.sty = Sty::boldItalic;
  run.scr = Scr::fraktur;
  run.nor = true;
  run.lit = true;
  run.size = 13.5f;
  run.color = Rgb{1, 2, 3};
  run.font = "Cambria";
  run.brk = 7;
  Math m;
  m.nodes.push_back(MNode(run));
  m.nodes.push_back(frac({r("a")}, {r("b")}, FracKind::noBar));
  m.nodes.push_back(MNode(MScript{ScriptKind::pre, {r("X")}, {r("i")}, {r("j")}}));
  m.nodes.push_back(MNode(MRad{{r("3")}, true, {r("y")}}));
  MNary n;
  n.chr = U'∑';
  n.lim_loc = LimLoc::subSup;
  n.grow = true;
  n.sub_hide = true;
  n.sup_hide = true;
  n.sub = {r("i")};
  n.sup = {r("n")};
  n.e = {r("k")};
  m.nodes.push_back(MNode(n));
  MDelim d;
  d.beg = U'[';
  d.end = std::nullopt;
  d.sep = U'│';
  d.grow = false;
  d.shp_match = true;
  d.elems = {{r("a")}, {}, {r("b")}};
  m.nodes.push_back(MNode(d));
  m.nodes.push_back(func({rp("sin")}, {r("x")}));
  m.nodes.push_back(MNode(MLim{true, {r("lim")}, {r("n")}}));
  m.nodes.push_back(MNode(MAcc{U'\u20D7', {r("v")}}));
  m.nodes.push_back(MNode(MBar{true, {r("z")}}));
  m.nodes.push_back(MNode(MBorderBox{{true, false, true, false}, {false, true, false, true}, {r("q")}}));
  m.nodes.push_back(MNode(MBoxed{{r("w")}}));
  m.nodes.push_back(MNode(MGroupChr{U'⏞', true, {r("g")}}));
  m.nodes.push_back(MNode(MEqArr{{{r("a&=b")}, {r("c&=d")}}}));
  m.nodes.push_back(MNode(MMatrix{{{{r("1")}, {r("2")}}, {{r("3")}}}, {ColJc::left, ColJc::right}}));
  m.nodes.push_back(MNode(MPhant{false, true, true, true, {r("p")}}));
  m.omml = "<m:oMath/>";
  m.jc = Jc::right;
  m.linear = true;
  return m;
}

TEST(MathJson, EveryNodeKindRoundTripsInTextValueAndTreeForm) {
  Math m = every_field_math();
  std::string text = js::to_compact(m);
  auto back = js::from_text<Math>(text);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, m);
  auto value = js::parse_value(text);
  ASSERT_TRUE(value);
  auto from_value = js::from_value<Math>(*value);
  ASSERT_TRUE(from_value) << from_value.error().message();
  EXPECT_EQ(*from_value, m);
  auto from_tree = js::from_tree<Math>(js::to_tree(m));
  ASSERT_TRUE(from_tree) << from_tree.error().message();
  EXPECT_EQ(*from_tree, m);
  auto pretty = js::from_text<Math>(js::to_pretty(m));
  ASSERT_TRUE(pretty);
  EXPECT_EQ(*pretty, m);
  EXPECT_EQ(js::json_length(m), text.size());
}

TEST(MathJson, ExactTexts) {
  struct Case {
    Math math;
    std::string_view json;
  };
  MRun italic;
  italic.text = "x";
  italic.sty = Sty::italic;
  MRun nan_size;
  nan_size.text = "n";
  nan_size.size = NAN;
  Math delim_math;
  delim_math.nodes = {delim({}, std::nullopt, U')')};
  const Case cases[] = {
      {Math{}, "{}"},
      {of({frac({r("a")}, {r("b")}), MNode(italic)}),
       R"({"nodes":[{"t":"frac","kind":"bar","num":[{"t":"run","text":"a"}],"den":[{"t":"run","text":"b"}]},{"t":"run","text":"x","sty":"italic"}]})"},
      {of({MNode(nan_size)}), R"({"nodes":[{"t":"run","text":"n","size":null}]})"},
      {delim_math, R"j({"nodes":[{"t":"delim","beg":null,"end":")","sep":null,"grow":true,"shp_match":false,"elems":[]}]})j"},
  };
  for (const auto& c : cases) EXPECT_EQ(js::to_compact(c.math), c.json);
  EXPECT_EQ(js::to_compact(MathProps{}),
            R"({"brkBin":"before","brkBinSub":"minusMinus","wrapIndent":72.0,"wrapRight":false})");
}

TEST(MathJson, ReadingDefaultsAndKeyOrder) {
  // "t" anywhere; absent optional keys take the documented defaults.
  auto m = js::from_text<Math>(
      R"({"nodes":[{"elems":[[]],"t":"delim"},{"t":"phant","e":[]},{"t":"nary","chr":"∫","e":[]},)"
      R"({"t":"run","text":"n","size":null,"color":[255,0,0]}]})");
  ASSERT_TRUE(m) << m.error().message();
  const auto& d = *m->nodes[0].get_if<MDelim>();
  EXPECT_FALSE(d.beg);
  EXPECT_FALSE(d.end);
  EXPECT_FALSE(d.sep);
  EXPECT_TRUE(d.grow);
  EXPECT_TRUE(m->nodes[1].get_if<MPhant>()->show);
  EXPECT_FALSE(m->nodes[2].get_if<MNary>()->lim_loc);
  const auto& run = *m->nodes[3].get_if<MRun>();
  EXPECT_FALSE(run.size);
  EXPECT_EQ(run.color, (Rgb{255, 0, 0}));
  auto props = js::from_text<MathProps>(R"({"wrapIndent":null,"brkBin":"repeat"})");
  ASSERT_TRUE(props);
  EXPECT_EQ(props->wrapIndent, 72);
  EXPECT_EQ(props->brkBin, BrkBin::repeat);
}

TEST(MathJson, Refusals) {
  const std::string_view bad[] = {
      R"({"nodes":[{"t":"Frac","num":[],"den":[]}]})",           // wrong case
      R"({"nodes":[{"num":[],"den":[]}]})",                      // no tag
      R"({"nodes":[{"t":"script","base":[]}]})",                 // kind required
      R"({"nodes":[{"t":"run"}]})",                              // text required
      R"({"nodes":[{"t":"run","text":"a","color":[1,2]}]})",     // colour of two channels
      R"({"nodes":[{"t":"acc","chr":"ab","e":[]}]})",            // not one character
      R"({"nodes":[{"t":"run","text":"a","text":"b"}]})",        // repeated key
      R"({"nodes":[],"nodes":[]})",                              // repeated key
      R"({"jc":"middle"})",                                      // unknown spelling
  };
  for (auto text : bad) {
    auto m = js::from_text<Math>(text);
    EXPECT_FALSE(m) << text;
    auto v = js::parse_value(text);
    if (v) {
      EXPECT_FALSE(js::from_value<Math>(*v)) << text;
    }
  }
  auto dup = js::from_text<Math>(R"({"nodes":[{"t":"run","text":"a","text":"b"}]})");
  ASSERT_FALSE(dup);
  EXPECT_NE(dup.error().message().find("duplicate field"), std::string::npos);
  auto missing = js::from_text<Math>(R"({"nodes":[{"t":"frac","num":[]}]})");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message().find("missing field `den`"), std::string::npos);
}

}  // namespace

namespace {
TEST(MathJson, HostileNestingEndsInAnError) {
  std::string open, close;
  for (int i = 0; i < 10000; ++i) {
    open += R"({"t":"boxed","e":[)";
    close += "]}";
  }
  std::string text = R"({"nodes":[)" + open + close + "]}";
  auto m = loom::json::from_text<loom::math::Math>(text);
  EXPECT_FALSE(m);
  auto v = loom::json::parse_value(text);
  EXPECT_FALSE(v);
}
}  // namespace
