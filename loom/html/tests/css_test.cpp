#include "loom/html/css.hpp"

#include <gtest/gtest.h>

namespace loom::html {
namespace {

TEST(HtmlCss, SplitsDeclarationsAndStripsImportant) {
  auto d = css_declarations(" COLOR : red !important; nothing ; font-size:12pt;x:");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].name, "color");
  EXPECT_EQ(d[0].value, "red");
  EXPECT_EQ(d[1].value, "12pt");
  EXPECT_EQ(d[2].value, "");
  EXPECT_EQ(css_strip_important("red!IMPORTANT"), "red");
  EXPECT_EQ(css_strip_important("red ! important"), "red");
  EXPECT_EQ(css_strip_important("a!b"), "a!b");
}

TEST(HtmlCss, ReadsAtMost512Pieces) {
  std::string text;
  for (int i = 0; i < 600; ++i) text += "a:b;";
  EXPECT_EQ(css_declarations(text).size(), 512u);
}

TEST(HtmlCss, AppliesRunAndBlockProperties) {
  flow::FlowRunStyle s;
  CssBlockTarget b;
  css_apply_declarations(
      "font-weight:700; font-style:oblique; color:#ff0000; font-size:16px; text-align:center;"
      "text-decoration:underline line-through; vertical-align:super; white-space:pre-wrap;"
      "page-break-before:always; font-family:'My \\46 ont', serif; background-color:rgb(0,0,255)",
      s, b, std::nullopt);
  EXPECT_TRUE(s.is_bold());
  EXPECT_TRUE(s.is_italic());
  EXPECT_EQ(s.color, (flow::Rgb{255, 0, 0}));
  EXPECT_EQ(s.size, 12.0f);
  EXPECT_TRUE(s.underline);
  EXPECT_TRUE(s.is_strike());
  EXPECT_TRUE(s.superscript);
  ASSERT_TRUE(s.font);
  EXPECT_EQ(**s.font, "My Font");
  EXPECT_EQ(s.background, (flow::Rgb{0, 0, 255}));
  EXPECT_EQ(b.align, 1);
  EXPECT_TRUE(b.preserve_white_space);
  EXPECT_TRUE(b.break_before);

  // Flags turn off on any other value; sizes out of range and unreadable colours change nothing.
  css_apply_declarations("font-weight:500; font-style:x; font-size:5000pt; color:nonsense; text-align:middle", s, b,
                         std::nullopt);
  EXPECT_FALSE(s.is_bold());
  EXPECT_FALSE(s.is_italic());
  EXPECT_EQ(s.size, 12.0f);
  EXPECT_EQ(s.color, (flow::Rgb{255, 0, 0}));
  EXPECT_EQ(b.align, 1);
}

TEST(HtmlCss, LengthsInPoints) {
  const std::pair<const char*, float> cases[] = {{"12pt", 12}, {"16px", 12}, {"1in", 72}, {"2.54cm", 72},
                                                 {"1pc", 12},  {"+3pt", 3},  {"8", 6}};
  for (auto [in, pt] : cases) {
    auto v = css_length_points(in);
    ASSERT_TRUE(v) << in;
    EXPECT_NEAR(*v, pt, 1e-3) << in;
  }
  EXPECT_FALSE(css_length_points("12em"));
  EXPECT_FALSE(css_length_points("pt"));
}

}  // namespace
}  // namespace loom::html
