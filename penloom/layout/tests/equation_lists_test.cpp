// Small list derivations: assembly expansion, spacing atoms, merged groups.

#include "equation_test_support.hpp"

#include <penloom/layout/equation_lists.hpp>

namespace penloom::layout {
namespace {
using namespace testing;
using Part = fonts::GlyphConstruction::Part;

TEST(LayoutEquationLists, AssembliesExpandTheirExtenders) {
  std::vector<Part> parts{{1, 0, 0, 10, false}, {2, 0, 0, 5, true}, {3, 0, 0, 10, false}, {2, 0, 0, 5, true},
                          {4, 0, 0, 10, false}};
  auto glyphs = [](const std::vector<Part>& ps) {
    std::vector<uint32_t> out;
    for (auto& p : ps) out.push_back(p.glyph);
    return out;
  };
  EXPECT_EQ(glyphs(expand_glyph_assembly(parts, 2)), (std::vector<uint32_t>{1, 2, 2, 3, 2, 2, 4}));
  EXPECT_EQ(glyphs(expand_glyph_assembly(parts, 0)), (std::vector<uint32_t>{1, 3, 4}));
}

TEST(LayoutEquationLists, SpacingAtomsSkipTransparentBoxesAndStayInTheRow) {
  std::vector<MathBox> row(5);
  row[2].spacingTransparent = true;
  EXPECT_EQ(spacing_atoms(row, 0, 5), (std::vector<size_t>{0, 1, 3, 4}));
  EXPECT_EQ(spacing_atoms(row, 3, 9), (std::vector<size_t>{3, 4}));
  EXPECT_TRUE(spacing_atoms(row, 4, 2).empty());
}

TEST(LayoutEquationLists, GroupsMergeSideBySide) {
  std::vector<std::vector<MathBox>> groups(3);
  for (float w : {1.0f, 2.0f}) {
    MathBox b;
    b.width = w;
    groups[0].push_back(b);
  }
  MathBox tall;
  tall.width = 4, tall.ascent = 9;
  groups[1].push_back(tall);
  auto merged = line_groups_merged(std::move(groups));
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].width, 3);
  EXPECT_EQ(merged[1].ascent, 9);
  EXPECT_EQ(merged[2].width, 0);
}

}  // namespace
}  // namespace penloom::layout
