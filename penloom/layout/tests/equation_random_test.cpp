// Random equation trees of every node kind, with odd properties, through every entry: each ends
// with finite metrics, balanced context stacks and sized carets.

#include "equation_test_support.hpp"

#include <cmath>
#include <random>

#include <penloom/layout/equation_object.hpp>

namespace penloom::layout {
namespace {
using namespace testing;
using namespace loom::math;

class TreeMaker {
 public:
  explicit TreeMaker(uint32_t seed) : rng_(seed) {}

  MList list(int depth) {
    MList out;
    int n = depth > 6 ? 0 : int(pick(4));
    for (int i = 0; i < n; ++i) out.push_back(node(depth + 1));
    return out;
  }

 private:
  uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
  char32_t chr() {
    static const char32_t kChars[] = {U'(', U')', U'[', U'|', U'{', U'\u2211', U'\u222B', U'\u221A', U'\u0302',
                                      U'\u20D7', U'\u23DF', U'\u2212', U'+', U'=', U'#', U'&', U'x', U'\u4E2D',
                                      U'\U000F0001', U'\u0305', U'\u2190', U' '};
    return kChars[pick(std::size(kChars))];
  }
  std::string text() {
    static const char* kTexts[] = {"x", "a+b", "-1", "a&=b", "x#(1)", "sin", "\u03B1\u0393", "a b", "'*", "",
                                   "\xff\xfe", "\u4E2D\u6587", "12.5", "\u2211\u222B"};
    return kTexts[pick(std::size(kTexts))];
  }
  MNode node(int depth) {
    switch (pick(17)) {
      case 0: case 1: case 2: {
        MRun r;
        r.text = text();
        if (pick(4) == 0) r.sty = Sty(pick(4));
        if (pick(4) == 0) r.scr = Scr(pick(6));
        r.nor = pick(6) == 0;
        r.lit = pick(6) == 0;
        if (pick(5) == 0) r.size = std::array<float, 5>{NAN, -3, 0, 5000, INFINITY}[pick(5)];
        if (pick(5) == 0) r.brk = uint8_t(pick(4));
        return MNode(r);
      }
      case 3: { MFrac f; f.kind = FracKind(pick(4)); f.num = list(depth); f.den = list(depth); return MNode(f); }
      case 4: { MScript s; s.kind = ScriptKind(pick(4)); s.base = list(depth); s.sub = list(depth); s.sup = list(depth); return MNode(s); }
      case 5: { MRad r; r.deg_hide = pick(2); r.deg = list(depth); r.e = list(depth); return MNode(r); }
      case 6: {
        MNary n; n.chr = chr(); n.grow = pick(2); n.sub_hide = pick(2); n.sup_hide = pick(2);
        if (pick(2)) n.lim_loc = LimLoc(pick(2));
        n.sub = list(depth); n.sup = list(depth); n.e = list(depth); return MNode(n);
      }
      case 7: {
        MDelim d; d.grow = pick(2); d.shp_match = pick(2);
        if (pick(3) == 0) d.beg.reset(); else d.beg = chr();
        if (pick(3) == 0) d.end.reset(); else d.end = chr();
        if (pick(2)) d.sep = chr();
        for (uint32_t i = pick(4); i > 0; --i) d.elems.push_back(list(depth));
        return MNode(d);
      }
      case 8: { MFunc f; f.name = list(depth); f.e = list(depth); return MNode(f); }
      case 9: { MLim l; l.upper = pick(2); l.e = list(depth); l.lim = list(depth); return MNode(l); }
      case 10: { MAcc a; a.chr = chr(); a.e = list(depth); return MNode(a); }
      case 11: { MBar b; b.top = pick(2); b.e = list(depth); return MNode(b); }
      case 12: {
        MBorderBox b;
        for (auto& h : b.hide) h = pick(2);
        for (auto& s : b.strike) s = pick(2);
        b.e = list(depth);
        return MNode(b);
      }
      case 13: { MGroupChr g; g.chr = chr(); g.top = pick(2); g.e = list(depth); return MNode(g); }
      case 14: {
        MEqArr a;
        for (uint32_t i = pick(4); i > 0; --i) a.rows.push_back(list(depth));
        return MNode(a);
      }
      case 15: {
        MMatrix m;
        for (uint32_t i = pick(3); i > 0; --i) {
          m.rows.emplace_back();
          for (uint32_t j = pick(3); j > 0; --j) m.rows.back().push_back(list(depth));
        }
        if (pick(2)) m.col_jc = {ColJc(pick(3))};
        return MNode(m);
      }
      default: {
        MPhant p; p.show = pick(2); p.zero_wid = pick(2); p.zero_asc = pick(2); p.zero_desc = pick(2);
        p.e = list(depth);
        return MNode(p);
      }
    }
  }

  std::mt19937 rng_;
};

bool finite(const MathBox& b) { return std::isfinite(b.width) && std::isfinite(b.ascent) && std::isfinite(b.descent); }

TEST(LayoutEquationRandom, EveryEntryEndsWithFiniteBoxesAndBalancedStacks) {
  auto& fonts = math_fonts();
  for (uint32_t seed = 0; seed < 300; ++seed) {
    TreeMaker maker(seed);
    MList nodes = maker.list(0);
    for (bool withTable : {true, false}) {
      auto ctx = withTable ? math_ctx(11) : plain_ctx(11);
      MathBox inl = layout_math_inline(ctx, nodes, {});
      EXPECT_TRUE(finite(inl)) << seed;
      EXPECT_TRUE(ctx.path.empty() && ctx.nodeIndexStack.empty()) << seed;
      loom::math::MathProps props;
      props.brkBin = BrkBin(seed % 3);
      props.brkBinSub = BrkBinSub(seed / 3 % 3);
      props.wrapRight = seed % 2;
      props.wrapIndent = std::array<float, 4>{72, NAN, -10, 1e9f}[seed % 4];
      MathBox disp = layout_math_display(ctx, nodes, {.display = true}, float(seed % 7) * 20, props);
      EXPECT_TRUE(finite(disp)) << seed;
      uint32_t counter = UINT32_MAX - 1;
      MathBox num = layout_math_numbered_array(ctx, {nodes, nodes}, {.display = true}, 100, counter);
      EXPECT_TRUE(finite(num)) << seed;
      EXPECT_TRUE(ctx.path.empty() && ctx.nodeIndexStack.empty()) << seed;
    }
    doc::object::Equation e;
    e.math.nodes = nodes;
    e.display = seed % 2;
    uint32_t counter = 0;
    MathBox obj = layout_equation_object(*fonts.db, e, {"Source Serif 4", 11, std::nullopt, seed % 3 == 0}, 150, {}, counter);
    EXPECT_TRUE(finite(obj)) << seed;
    EXPECT_GE(obj.width, 0);
    for (const auto& s : obj.caretStops) EXPECT_FALSE(s.unset()) << seed;
  }
}

}  // namespace
}  // namespace penloom::layout
