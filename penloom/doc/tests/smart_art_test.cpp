// SmartArt templates, names, normalising, parents and item accents.

#include <gtest/gtest.h>

#include "penloom/doc/smart_art.hpp"

namespace penloom::doc {
namespace {

using L = SmartArtLayout;
using C = SmartArtColors;

SmartArtSpec outline(L layout, C colors, std::vector<uint8_t> levels) {
  SmartArtSpec s;
  s.layout = layout;
  s.colors = colors;
  for (uint8_t l : levels) s.items.push_back(SmartArtItem{"x", l, std::nullopt, std::nullopt});
  return s;
}

std::vector<std::optional<int>> accents(const SmartArtSpec& s) {
  std::vector<std::optional<int>> out;
  for (std::size_t i = 0; i < s.items.size(); ++i) out.push_back(smart_art_item_accent(s, i));
  return out;
}

TEST(DocSmartArt, Templates) {
  SmartArtSpec h = smart_art_template(L::Hierarchy);
  EXPECT_EQ(h.layout, L::Hierarchy);
  EXPECT_EQ(h.colors, C::Accent1);
  std::vector<std::pair<std::string, int>> got;
  for (const SmartArtItem& i : h.items) {
    got.emplace_back(i.text, i.level);
    EXPECT_FALSE(i.color);
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                     {"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Test", 2}}));
  struct Case {
    L layout;
    std::size_t count;
    const char* first;
  };
  for (const Case& c : {Case{L::BasicList, 5, "Ideas"}, Case{L::Process, 4, "Plan"}, Case{L::Cycle, 4, "Plan"},
                        Case{L::Pyramid, 3, "People"}, Case{L::Venn, 3, "People"}, Case{L::Radial, 5, "Goal"},
                        Case{L::Matrix, 4, "Strengths"}}) {
    SmartArtSpec s = smart_art_template(c.layout);
    ASSERT_EQ(s.items.size(), c.count);
    EXPECT_EQ(s.items[0].text, c.first);
    SmartArtSpec n = s;
    smart_art_normalize(n);
    EXPECT_EQ(n, s);  // templates are already normal
  }
  EXPECT_EQ(smart_art_template(L::Radial).items[4].level, 1);
}

TEST(DocSmartArt, Normalising) {
  SmartArtSpec big = outline(L::BasicList, C::Accent1, std::vector<uint8_t>(150, 0));
  smart_art_normalize(big);
  EXPECT_EQ(big.items.size(), 100u);

  struct Case {
    std::vector<uint8_t> in, want;
  };
  for (const Case& c : {Case{{0, 3, 9}, {0, 1, 2}}, Case{{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 7}},
                        Case{{4, 4}, {0, 1}}}) {
    SmartArtSpec s = outline(L::Hierarchy, C::Accent1, c.in);
    smart_art_normalize(s);
    std::vector<uint8_t> levels;
    for (const SmartArtItem& i : s.items) levels.push_back(i.level);
    EXPECT_EQ(levels, c.want);
  }
  EXPECT_EQ(clean_smart_art_text("\tIdea\u0007one  "), "Idea one");
  EXPECT_EQ(clean_smart_art_text(std::string(300, 'a')), std::string(255, 'a'));
  EXPECT_EQ(clean_smart_art_text(" \u00A0"), "");
}

TEST(DocSmartArt, Parents) {
  SmartArtSpec s = outline(L::Hierarchy, C::Accent1, {0, 1, 2, 1, 2, 2, 0, 1});
  EXPECT_EQ(smart_art_parents(s), (std::vector<std::optional<std::size_t>>{std::nullopt, 0, 1, 0, 3, 3, std::nullopt, 6}));
}

TEST(DocSmartArt, NamesAndLabels) {
  for (const char* t : {"Basic Venn", "basic-venn", "BASIC_VENN", "venn", " Venn "})
    EXPECT_EQ(parse_smart_art_layout(t), L::Venn) << t;
  EXPECT_EQ(parse_smart_art_layout("List"), L::BasicList);
  EXPECT_EQ(parse_smart_art_layout("basicList"), L::BasicList);
  EXPECT_EQ(parse_smart_art_layout("Basic Process"), L::Process);
  EXPECT_EQ(parse_smart_art_layout("process"), L::Process);
  EXPECT_EQ(parse_smart_art_layout("Hierarchy"), L::Hierarchy);
  for (const char* t : {"", "venns", "basic", "Basic Lists"}) EXPECT_FALSE(parse_smart_art_layout(t)) << t;

  EXPECT_EQ(parse_smart_art_colors("Accent 3"), C::Accent3);
  EXPECT_EQ(parse_smart_art_colors("colorful"), C::Colorful);
  EXPECT_EQ(parse_smart_art_colors("ACCENT_6"), C::Accent6);
  for (const char* t : {"accent7", "accent", "list", "colourful"}) EXPECT_FALSE(parse_smart_art_colors(t)) << t;

  EXPECT_EQ(smart_art_layout_label(L::Process), "Basic Process");
  EXPECT_EQ(smart_art_colors_label(C::Colorful), "Colorful");
}

TEST(DocSmartArt, ItemAccents) {
  using A = std::vector<std::optional<int>>;
  const auto none = std::nullopt;
  EXPECT_EQ(accents(outline(L::BasicList, C::Colorful, {0, 0, 1, 0, 0, 0, 0, 0})), (A{1, 2, none, 3, 4, 5, 6, 1}));
  // Radial: the centre, then its children around the ring; grandchildren take none.
  EXPECT_EQ(accents(outline(L::Radial, C::Colorful, {0, 1, 1, 2, 1, 1, 1, 1, 1})),
            (A{1, 2, 3, none, 4, 5, 6, 1, 2}));
  EXPECT_EQ(accents(outline(L::Hierarchy, C::Colorful, {0, 1, 2, 1, 2, 2, 1})), (A{1, 2, 3, 4, 5, 6, 1}));
  for (L layout : {L::BasicList, L::Hierarchy, L::Radial, L::Matrix}) {
    SmartArtSpec s = outline(layout, C::Accent4, {0, 1, 0});
    for (std::size_t i = 0; i < 3; ++i)
      if (auto a = smart_art_item_accent(s, i)) EXPECT_EQ(*a, 4);
    EXPECT_EQ(smart_art_item_accent(s, 0), 4);
    EXPECT_FALSE(smart_art_item_accent(s, 3));
  }
  EXPECT_EQ(accents(outline(L::Hierarchy, C::Accent2, {0, 1, 2})), (A{2, 2, 2}));
}

}  // namespace
}  // namespace penloom::doc
