#include <gtest/gtest.h>

#include "loom/flow/color.hpp"

namespace {

using loom::flow::css_color_parse;
using loom::wordmodel::Rgb;

struct ColorCase {
  const char* text;
  std::optional<Rgb> want;
};

TEST(FlowCssColor, ReadsEveryNotation) {
  const ColorCase cases[] = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {" Red ", Rgb{255, 0, 0}},
      {"#F00", Rgb{255, 0, 0}},
      {"#f008", Rgb{255, 119, 119}},
      {"#ff000080", Rgb{255, 127, 127}},
      {"#gg0", std::nullopt},
      {"#ff00001", std::nullopt},
      {"##ff0000", Rgb{255, 0, 0}},
      {"#336699", Rgb{0x33, 0x66, 0x99}},
      {"rgb(255, 0, 0)", Rgb{255, 0, 0}},
      {"RGB(100%,50%,0%)", Rgb{255, 128, 0}},
      {"rgb(300,-5,127.5)", Rgb{255, 0, 128}},
      {"rgb(10,20,30", Rgb{10, 20, 30}},
      {"rgb(255 0 0 / 50%)", Rgb{255, 128, 128}},
      {"rgb(50% 50% 50% / 25%)", Rgb{223, 223, 223}},
      {"rgba(0,0,0,0)", Rgb{255, 255, 255}},
      {"rgb(0 0 0 / none)", Rgb{255, 255, 255}},
      {"rgb(1,2,3,0.5,9)", Rgb{128, 129, 129}},
      {"rgb(1,2,3/abc)", Rgb{1, 2, 3}},
      {"rgba(255,0,0,150%)", Rgb{255, 0, 0}},
      {"rgb()", std::nullopt},
      {"rgb(1,2)", std::nullopt},
      {"rgb(1,2,x)", std::nullopt},
      {"rgb(1 2, 3)", std::nullopt},
      {"rgb (1,2,3)", std::nullopt},
      {"hsl(120, 100%, 50%)", Rgb{0, 255, 0}},
      {"hsl(0.5turn 100% 50%)", Rgb{0, 255, 255}},
      {"hsl(-120deg 100% 50%)", Rgb{0, 0, 255}},
      {"hsl(3.14159rad 100% 50%)", Rgb{0, 255, 255}},
      {"hsl(210 50 40)", Rgb{51, 102, 153}},
      {"hsla(120,100%,50%,0.5)", Rgb{128, 255, 128}},
      {"hsl(100grad, 50%, 50%)", std::nullopt},
      {"transparent", std::nullopt},
      {"darkred", std::nullopt},
      {"orange", Rgb{255, 165, 0}},
  };
  for (const auto& c : cases) {
    auto got = css_color_parse(c.text);
    EXPECT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got && c.want) {
      EXPECT_EQ(got->r, c.want->r) << c.text;
      EXPECT_EQ(got->g, c.want->g) << c.text;
      EXPECT_EQ(got->b, c.want->b) << c.text;
    }
  }
}

TEST(FlowCssColor, ChannelsRoundHalfAwayFromZero) {
  const std::pair<const char*, int> cases[] = {{"50%", 128}, {"20%", 51},   {"10%", 26}, {"1%", 3},
                                               {"100%", 255}, {"127.5", 128}, {"300", 255}, {"-5", 0}};
  for (const auto& [t, v] : cases) EXPECT_EQ(loom::flow::css_rgb_channel_parse(t), v) << t;
  EXPECT_EQ(loom::flow::css_rgb_channel_parse("nan"), 0);
  EXPECT_FALSE(loom::flow::css_rgb_channel_parse("1 2"));
}

}  // namespace
