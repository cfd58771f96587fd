// The layout context: hits and misses across layouts, edits, style changes, trials and pruning.

#include <gtest/gtest.h>

#include <limits>

#include <penloom/layout/context.hpp>
#include <penloom/layout/lines.hpp>

#include "layout_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

// One pass over the body's paragraphs through the cache, as a page pass goes through it.
std::vector<SharedParaLayout> pass(LayoutContext& ctx, const doc::Document& d, float width = 300) {
  LayoutOptions options;
  ctx.begin_pass(layout_styles_fingerprint(d, ctx, options));
  std::vector<SharedParaLayout> out;
  for (const auto& block : d.body)
    if (const auto* p = block->para()) out.push_back(layout_para_cached(ctx, d, *p, width));
  ctx.end_pass();
  return out;
}

doc::Document sample_doc() {
  std::vector<doc::Paragraph> paras;
  for (int i = 0; i < 6; ++i) {
    auto p = make_para("Paragraph number " + std::to_string(i) + " with a few words in it.");
    if (i % 2 == 1) p.props.style = "Heading1";
    paras.push_back(std::move(p));
  }
  return make_doc(std::move(paras));
}

LayoutContext test_context() {
  LayoutContext ctx = layout_context_new();
  ctx.set_fonts(&test_db());
  return ctx;
}

TEST(LayoutCache, SecondLayoutOfAnUnchangedDocumentHasNoMisses) {
  auto ctx = test_context();
  auto d = sample_doc();
  auto first = pass(ctx, d);
  EXPECT_EQ(ctx.misses(), 6u);
  EXPECT_EQ(ctx.hits(), 0u);
  auto copy = d;  // a snapshot shares every block
  auto second = pass(ctx, copy);
  EXPECT_EQ(ctx.misses(), 6u);
  EXPECT_EQ(ctx.hits(), 6u);
  for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(ptr_eq(first[i], second[i]));
}

TEST(LayoutCache, TypingOneCharacterRelaysExactlyThatParagraph) {
  auto ctx = test_context();
  auto d = sample_doc();
  auto before = pass(ctx, d);
  auto edited = d;
  auto para = edited.paragraph_mut(doc::StoryRef{}, doc::BlockPath{2});
  ASSERT_TRUE(para.has_value());
  ASSERT_TRUE((*para)->insert_text(0, "x", (*para)->runs[0].props).has_value());
  uint64_t misses = ctx.misses();
  auto after = pass(ctx, edited);
  EXPECT_EQ(ctx.misses(), misses + 1);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(ptr_eq(before[i], after[i]), i != 2) << i;
}

TEST(LayoutCache, ChangingAStyleChangesTheStampAndRelaysTheDocument) {
  auto ctx = test_context();
  auto d = sample_doc();
  pass(ctx, d);
  uint64_t stamp = ctx.stamp();
  auto edited = d;
  doc::Style heading = *edited.styles->get("Heading1");
  heading.chr.italic = true;
  edited.styles_mut().set_style(heading);
  uint64_t misses = ctx.misses();
  auto after = pass(ctx, edited);
  EXPECT_NE(ctx.stamp(), stamp);
  EXPECT_EQ(ctx.misses(), misses + 6);
  EXPECT_TRUE(after[1]->run_styles[0]->italic);
  EXPECT_FALSE(after[0]->run_styles[0]->italic);
  // The same style sheet object again: the digest is reused and nothing is laid out.
  pass(ctx, edited);
  EXPECT_EQ(ctx.misses(), misses + 6);
}

TEST(LayoutCache, RejectedTrialLeavesTheCacheAsItWas) {
  auto ctx = test_context();
  auto d = sample_doc();
  pass(ctx, d);
  LayoutOptions options;
  ctx.begin_pass(layout_styles_fingerprint(d, ctx, options));
  layout_para_cached(ctx, d, *d.body[0]->para(), 300);
  auto before = ctx.snapshot();
  uint64_t hits = ctx.hits(), misses = ctx.misses();
  size_t used = ctx.keys_used();
  size_t mark = ctx.begin_trial();
  // The trial lays paragraphs out at another width, hits old entries and tries a changed one.
  layout_para_cached(ctx, d, *d.body[1]->para(), 200);
  layout_para_cached(ctx, d, *d.body[2]->para(), 300);
  size_t inner = ctx.begin_trial();
  auto changed = make_para("A paragraph that exists only in the trial.");
  layout_para_cached(ctx, d, changed, 300);
  ctx.commit_trial(inner);
  EXPECT_NE(ctx.snapshot(), before);
  ctx.rollback_trial(mark);
  EXPECT_EQ(ctx.snapshot(), before);
  EXPECT_EQ(ctx.hits(), hits);
  EXPECT_EQ(ctx.misses(), misses);
  EXPECT_EQ(ctx.keys_used(), used);
  // An accepted trial keeps what it built.
  size_t again = ctx.begin_trial();
  layout_para_cached(ctx, d, *d.body[1]->para(), 200);
  ctx.commit_trial(again);
  EXPECT_EQ(ctx.snapshot().size(), before.size() + 1);
}

TEST(LayoutCache, EndOfPassPrunesOnlyPastTheSlack) {
  struct Case {
    size_t used;
    size_t cached;
    size_t kept;
  };
  const Case cases[] = {{100, 612, 612}, {100, 613, 100}, {613, 1226, 1226}, {613, 1227, 613}, {2000, 3024, 3024},
                        {2000, 3025, 2000}};
  auto layout = SharedParaLayout::make();
  for (const auto& c : cases) {
    LayoutContext ctx;
    ctx.begin_pass(1);
    for (size_t i = 0; i < c.cached; ++i) {
      LayoutMeasureKey k;
      k.para_stamp = i + 1;
      ctx.insert_layout(k, layout);
    }
    for (size_t i = 0; i < c.used; ++i) {
      LayoutMeasureKey k;
      k.para_stamp = i + 1;
      ctx.find_layout(k);
    }
    ctx.end_pass();
    EXPECT_EQ(ctx.layouts_cached(), c.kept) << c.used << " used, " << c.cached << " cached";
  }
}

TEST(LayoutCache, NewFingerprintEmptiesAndResetKeepsTheStamp) {
  auto ctx = test_context();
  auto d = sample_doc();
  pass(ctx, d);
  EXPECT_EQ(ctx.layouts_cached(), 6u);
  uint64_t stamp = ctx.stamp();
  ctx.reset();
  EXPECT_EQ(ctx.layouts_cached(), 0u);
  EXPECT_EQ(ctx.stamp(), stamp);
  pass(ctx, d);
  EXPECT_EQ(ctx.stamp(), stamp);
  ctx.begin_pass(stamp + 1);
  EXPECT_EQ(ctx.layouts_cached(), 0u);
}

TEST(LayoutCache, KeysTellWidthsAndLabelsApart) {
  auto ctx = test_context();
  auto d = sample_doc();
  const auto& p = *d.body[0]->para();
  auto a = layout_para_cached(ctx, d, p, 300);
  auto b = layout_para_cached(ctx, d, p, 300.5f);
  auto c = layout_para_cached(ctx, d, p, 300);
  EXPECT_FALSE(ptr_eq(a, b));
  EXPECT_TRUE(ptr_eq(a, c));
  ListLabel label;
  label.text = "1.";
  auto e = layout_para_cached(ctx, d, p, 300, label);
  EXPECT_FALSE(ptr_eq(a, e));
  EXPECT_EQ(ctx.misses(), 3u);
  EXPECT_EQ(ctx.hits(), 1u);
}

TEST(LayoutCache, ContentWidthWalk) {
  auto item = [](LayoutItemKind k, float w, uint8_t br = 0) {
    LayoutItem i;
    i.kind = k;
    i.width = w;
    i.break_after = br;
    return i;
  };
  using K = LayoutItemKind;
  ResolvedParaProps props;
  struct Case {
    std::vector<LayoutItem> items;
    float min_w, max_w;
  };
  const std::vector<Case> cases = {
      {{item(K::text, 5), item(K::text, 7, 1)}, 12, 12},                                    // one word
      {{item(K::text, 5, 1), item(K::space, 3), item(K::text, 7, 1)}, 7, 15},               // spaces between count
      {{item(K::text, 5, 1), item(K::space, 3)}, 5, 5},                                     // trailing spaces do not
      {{item(K::text, 5, 1), item(K::lineBreak, 0), item(K::text, 9, 1)}, 9, 9},
      {{item(K::text, std::numeric_limits<float>::infinity()), item(K::text, -4), item(K::text, 2e5f, 1)}, 100000, 100000},
  };
  for (const auto& c : cases) {
    auto [mn, mx] = content_widths(c.items, props);
    EXPECT_FLOAT_EQ(mn, c.min_w);
    EXPECT_FLOAT_EQ(mx, c.max_w);
  }
  props.indentLeft = 36;
  props.indentFirst = 18;
  props.indentRight = -5;
  EXPECT_EQ(content_widths(cases[0].items, props), (std::pair<float, float>{66, 66}));
  props.indentFirst = -18;
  EXPECT_EQ(content_widths(cases[0].items, props), (std::pair<float, float>{48, 48}));
}

TEST(LayoutCache, WidthsAreMeasuredOnceAndIncludeIndents) {
  auto ctx = test_context();
  auto d = sample_doc();
  auto p = make_para("alpha beta gamma");
  p.props.indentLeft = 10;
  LineBuildParams params;
  params.document = &d;
  params.width = 300;
  auto [min_w, pref_w] = layout_para_widths(ctx, p, params);
  EXPECT_NEAR(min_w, 10 + face_width("Source Sans 3", 10, "gamma"), 0.02);
  EXPECT_NEAR(pref_w, 10 + face_width("Source Sans 3", 10, "alpha beta gamma"), 0.02);
  uint64_t misses = ctx.misses();
  layout_para_widths(ctx, p, params);
  EXPECT_EQ(ctx.misses(), misses);
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutCache, LineNumberLabels) {
  auto d = make_doc({});
  LineNumberLabels labels;
  auto zero = labels.get(d, 0, test_db());
  auto big = labels.get(d, 1000000, test_db());
  EXPECT_EQ(zero->text_len, 1u);
  EXPECT_EQ(big->text_len, 7u);
  EXPECT_TRUE(ptr_eq(labels.get(d, 0, test_db()), zero));
  EXPECT_EQ(labels.size(), 2u);
  // A character style named "Line Number" is used; a paragraph style of that name is not.
  doc::Style s;
  s.id = "LnNum";
  s.name = "Line Number";
  s.kind = doc::StyleKind::character;
  s.chr.italic = true;
  d.styles_mut().set_style(s);
  LineNumberLabels styled;
  EXPECT_TRUE(styled.get(d, 7, test_db())->run_styles[0]->italic);
  s.kind = doc::StyleKind::paragraph;
  d.styles_mut().set_style(s);
  LineNumberLabels plain;
  EXPECT_FALSE(plain.get(d, 7, test_db())->run_styles[0]->italic);
}

}  // namespace
}  // namespace penloom::layout
