// Default and bullet list levels, and level text references.

#include <gtest/gtest.h>

#include "penloom/doc/list_levels.hpp"

namespace penloom::doc {
namespace {

TEST(DocListLevels, DefaultLevel) {
  Level l = default_level();
  EXPECT_EQ(l.start, 1u);
  EXPECT_EQ(l.format, NumFormat::Decimal);
  EXPECT_EQ(l.text, "%1.");
  EXPECT_EQ(l.align, Align::left);
  EXPECT_EQ(l.indent, 36.0f);
  EXPECT_EQ(l.hanging, 18.0f);
  EXPECT_EQ(l.suffix, LevelSuffix::tab);
  EXPECT_TRUE(l.chr.is_empty());
  EXPECT_TRUE(l.restart);
  EXPECT_FALSE(l.restartAfter || l.tab || l.legal || l.style);
}

TEST(DocListLevels, BulletLevels) {
  struct Row {
    uint32_t depth;
    char32_t c;
    const char* text;
    float indent;
    const char* font;  // null: none
  };
  const Row rows[] = {
      {0, 0x2022, "\u2022", 36, "Arial"},          {4, 0x25CB, "\u25CB", 180, "Arial"},
      {1, 0x25AA, "\u25AA", 72, "Arial"},          {0, U'-', "-", 36, nullptr},
      {2, 0x2013, "\u2013", 108, nullptr},         {0, 0x2713, "\u2713", 36, "Segoe UI Symbol"},
      {8, 0x1F600, "\U0001F600", 324, "Segoe UI Symbol"},
  };
  for (const Row& r : rows) {
    Level l = bullet_level(r.depth, r.c);
    EXPECT_EQ(l.text, r.text);
    EXPECT_EQ(l.format, NumFormat::Bullet);
    EXPECT_EQ(l.indent, r.indent);
    EXPECT_EQ(l.hanging, 18.0f);
    if (r.font) EXPECT_EQ(l.chr.font, r.font);
    else EXPECT_FALSE(l.chr.font.has_value());
  }
}

TEST(DocListLevels, LevelTextReferences) {
  using V = std::vector<uint32_t>;
  EXPECT_EQ(level_text_references("%1.%2."), (V{0, 1}));
  EXPECT_EQ(level_text_references("%2.%1.%2."), (V{1, 0}));
  EXPECT_EQ(level_text_references("%0"), V{});
  EXPECT_EQ(level_text_references("%a"), V{});
  EXPECT_EQ(level_text_references("100%"), V{});
  EXPECT_EQ(level_text_references("%%1"), V{0});
  EXPECT_EQ(level_text_references("%9"), V{8});
  EXPECT_EQ(level_text_references(std::string(62, 'x') + "%1"), V{0});   // characters 63 and 64
  EXPECT_EQ(level_text_references(std::string(63, 'x') + "%1"), V{});    // the digit is the 65th
  EXPECT_EQ(level_text_references(std::string(64, 'x') + "%1"), V{});
  // Characters, not bytes, are counted.
  std::string wide;
  for (int i = 0; i < 62; ++i) wide += "\u00E9";
  EXPECT_EQ(level_text_references(wide + "%3"), V{2});
}

}  // namespace
}  // namespace penloom::doc
