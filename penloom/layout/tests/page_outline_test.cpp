// The outline view: levels, hidden flags under a level limit and collapsed headings, and the
// indent of each paragraph by its level.

#include <gtest/gtest.h>

#include "page_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutPageOutline, HiddenFlags) {
  struct Case {
    std::vector<uint8_t> levels;
    std::optional<uint8_t> max_level;
    std::set<uint64_t> collapsed;
    std::vector<bool> hidden;
  } cases[] = {
      {{}, std::nullopt, {}, {}},
      {{1, 2, 10, 3}, 0, {}, {false, false, false, false}},
      {{1, 2, 10, 3}, 10, {}, {false, false, false, false}},
      {{1, 2, 10, 3}, 1, {}, {false, true, true, true}},
      {{2, 3, 10, 2}, std::nullopt, {0}, {false, true, true, false}},
      {{2, 1, 10}, std::nullopt, {0}, {false, false, false}},
      {{1, 10, 10}, std::nullopt, {1}, {false, false, false}},   // body text never collapses
      {{1, 3, 10, 1}, 2, {1}, {false, true, true, false}},      // a collapsed heading beyond the limit
      {{1, 2, 3, 10, 2, 3}, std::nullopt, {0, 1}, {false, true, true, true, true, true}},
      {{2, 3, 10, 1, 3}, std::nullopt, {1}, {false, false, true, false, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layout_outline_hidden_flags(c.levels, 0, c.max_level, c.collapsed), c.hidden)
        << ::testing::PrintToString(c.levels);
}

doc::Paragraph heading(int level) {
  doc::Paragraph p = lines_para(1);
  p.props.outlineLevel = static_cast<uint8_t>(level - 1);
  return p;
}

TEST(LayoutPageOutline, ParagraphsIndentByLevel) {
  doc::Document d = doc_of({heading(1), heading(3), lines_para(2), heading(3), lines_para(1)});
  doc::Paragraph nine = lines_para(1);
  nine.props.outlineLevel = 8;
  d.body.push_back(doc::share(std::move(nine)));
  EXPECT_EQ(layout_outline_levels(d, d.body), (std::vector<uint8_t>{1, 3, 10, 3, 10, 9}));
  LayoutOptions o;
  o.view = static_cast<uint8_t>(ViewKind::outline);
  o.outline_collapsed = {{3}};
  const LaidOutDocument laid = lay(d, o);
  ASSERT_EQ(laid.pages.size(), 1u);
  std::vector<std::pair<uint32_t, float>> xs;
  for (const PageItem& it : laid.pages[0].items)
    if (const auto* p = it.get<item::Paragraph>()) xs.emplace_back(p->path[0], p->x - 18);
  // Level 1 at the margin; level 3 two steps in; body text one step under its heading; the
  // body text and the deeper heading under the collapsed heading are left out.
  const std::vector<std::pair<uint32_t, float>> want{{0, 16}, {1, 16 + 43.2f}, {2, 16 + 64.8f}, {3, 16 + 43.2f}};
  ASSERT_EQ(xs.size(), want.size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    EXPECT_EQ(xs[i].first, want[i].first);
    EXPECT_NEAR(xs[i].second, want[i].second, 0.001);
  }
  // The collapsed heading with hidden content is underlined with the grey line.
  bool underline = false;
  for (const PageItem& it : laid.pages[0].items)
    if (const auto* l = it.get<item::Line>()) underline |= l->style == 8 && l->color == 0x6E6E6E;
  EXPECT_TRUE(underline);
}

}  // namespace
}  // namespace penloom::layout
