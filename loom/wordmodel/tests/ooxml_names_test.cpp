#include <gtest/gtest.h>

#include "loom/wordmodel/ooxml_names.hpp"

#include <cmath>

#include "loom/wordmodel/para_props.hpp"

namespace wm = loom::wordmodel;

namespace {

TEST(WordmodelOoxmlNames, CharacterEnumerationValues) {
  using U = wm::Underline;
  const std::pair<const char*, U> underlines[] = {{"dashLongHeavy", U::Dash}, {"wavyHeavy", U::Wave},
                                                  {"false", U::None},         {"true", U::Single},
                                                  {"1", U::Single},           {"Double", U::Single},
                                                  {"", U::Single},            {"wavyDouble", U::DoubleWave},
                                                  {"dashDotDotHeavy", U::DotDotDash}};
  for (auto [v, want] : underlines) EXPECT_EQ(wm::wordmodel_underline_from_ooxml(v), want) << v;
  EXPECT_EQ(wm::wordmodel_theme_font_from_ooxml("minorHAnsi"), wm::ThemeFont::MinorHAnsi);
  EXPECT_FALSE(wm::wordmodel_theme_font_from_ooxml("minorHansi"));
  EXPECT_EQ(wm::wordmodel_highlight_from_ooxml("darkGray"), wm::Highlight::Gray50);
  EXPECT_EQ(wm::wordmodel_highlight_from_ooxml("darkCyan"), wm::Highlight::Teal);
  EXPECT_EQ(wm::wordmodel_highlight_from_ooxml("Yellow"), wm::Highlight::None);
  EXPECT_EQ(wm::wordmodel_emphasis_from_ooxml(" dot "), wm::EmphasisMark::Dot);
  EXPECT_EQ(wm::wordmodel_emphasis_from_ooxml("Dot"), wm::EmphasisMark::None);
  EXPECT_EQ(wm::wordmodel_combine_brackets_from_ooxml("curly"), wm::CombineBrackets::Curly);
  EXPECT_FALSE(wm::wordmodel_combine_brackets_from_ooxml(" round"));
}

TEST(WordmodelOoxmlNames, LigaturesBothWays) {
  auto l = wm::wordmodel_ligatures_from_ooxml("standardContextual");
  ASSERT_TRUE(l);
  EXPECT_EQ(*l, (wm::Ligatures{true, true, false, false}));
  EXPECT_FALSE(wm::wordmodel_ligatures_from_ooxml("contextualStandard"));
  EXPECT_EQ(wm::wordmodel_ligatures_from_ooxml("all"), (wm::Ligatures{true, true, true, true}));
  EXPECT_EQ(wm::wordmodel_ligatures_from_ooxml("none"), wm::Ligatures{});
  EXPECT_EQ(wm::wordmodel_ligatures_to_ooxml({true, false, false, true}), "standardDiscretional");
  EXPECT_EQ(wm::wordmodel_ligatures_to_ooxml({false, true, true, true}), "contextualHistoricalDiscretional");
  for (int k = 0; k < 16; ++k) {
    wm::Ligatures g{(k & 1) != 0, (k & 2) != 0, (k & 4) != 0, (k & 8) != 0};
    EXPECT_EQ(wm::wordmodel_ligatures_from_ooxml(wm::wordmodel_ligatures_to_ooxml(g)), g) << k;
  }
}

TEST(WordmodelOoxmlNames, InlineObjectValuesAndStackingScan) {
  EXPECT_EQ(wm::wordmodel_ptab_align_from_name("center"), wm::PosTabAlign::Center);
  EXPECT_EQ(wm::wordmodel_ruby_align_from_name("center"), wm::RubyAlign::Center);
  EXPECT_EQ(wm::wordmodel_ruby_align_from_name("rightVertical"), wm::RubyAlign::RightVertical);
  for (const char* bad : {"Left", "centre", "", "rightVert"}) {
    EXPECT_FALSE(wm::wordmodel_ptab_align_from_name(bad)) << bad;
    EXPECT_FALSE(wm::wordmodel_ruby_align_from_name(bad)) << bad;
  }
  EXPECT_FALSE(wm::wordmodel_ptab_relative_from_name("page"));
  EXPECT_EQ(wm::wordmodel_ptab_relative_from_name("indent"), wm::PosTabBase::Indent);

  auto scan = wm::StackingScan::create(100);
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan->bits(), 11u);
  scan->mark(4294967295u);
  scan->mark(4294967294u);
  scan->mark(251658240u);
  auto free_value = std::move(*scan).finish();
  ASSERT_TRUE(free_value);
  EXPECT_EQ(*free_value, 4294967293u);
  auto top_free = wm::StackingScan::create(100);
  top_free->mark(4294967294u);
  EXPECT_EQ(*std::move(*top_free).finish(), std::nullopt);
  auto tiny = wm::StackingScan::create(0);
  tiny->mark(4294967295u);
  auto full = std::move(*tiny).finish();
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), "stacking-order scan did not cover its source");
  auto huge = wm::StackingScan::create(2147483649ull);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "stacking-order source exceeds 2 GiB");
  EXPECT_TRUE(wm::StackingScan::create(2147483648ull));
}

TEST(WordmodelOoxmlNames, ParagraphTextDirectionIsExact) {
  using D = wm::ParagraphTextDirection;
  EXPECT_EQ(wm::wordmodel_para_text_direction_from_ooxml("tbRl"), D::TbRl);
  EXPECT_EQ(wm::wordmodel_para_text_direction_from_ooxml("lrV"), D::LrV);
  EXPECT_EQ(wm::wordmodel_para_text_direction_from_ooxml("btLr"), D::BtLr);
  EXPECT_EQ(wm::wordmodel_para_text_direction_from_ooxml("TBRL"), std::nullopt);
  EXPECT_EQ(wm::wordmodel_para_text_direction_from_ooxml(" tbRl"), std::nullopt);
  EXPECT_EQ(wm::wordmodel_para_text_direction_from_ooxml(""), std::nullopt);
}

TEST(WordmodelOoxmlNames, BorderStylesFold) {
  using S = wm::BorderStyle;
  const std::pair<const char*, S> cases[] = {
      {"nil", S::None},           {"none", S::None},
      {"single", S::Single},      {"dashDotStroked", S::Single},
      {"threeDEmboss", S::Single}, {"apples", S::Single},
      {"", S::Single},            {"NONE", S::Single},
      {"double", S::Double},      {"dotted", S::Dotted},
      {"dashed", S::Dashed},      {"dashSmallGap", S::Dashed},
      {"thick", S::Thick},        {"triple", S::Triple},
      {"dotDash", S::DotDash},    {"dotDotDash", S::DotDash},
      {"wave", S::Wave},          {"doubleWave", S::Wave},
      {"thinThickSmallGap", S::ThinThickSmallGap},
      {"thickThinMediumGap", S::ThickThinMediumGap},
      {"thinThickThinLargeGap", S::ThinThickThinLargeGap},
  };
  for (const auto& [name, style] : cases) EXPECT_EQ(wm::wordmodel_border_style_from_ooxml(name), style) << name;
}

TEST(WordmodelBorders, VisibilityAndHairlines) {
  using S = wm::BorderStyle;
  wm::Borders none;
  EXPECT_FALSE(none.any_visible());
  wm::Borders between;
  between.between = wm::Border{S::Single, 0.5f, std::nullopt, 0};
  EXPECT_TRUE(between.any_visible());
  wm::Borders nil;
  nil.left = wm::Border{S::None, 3, std::nullopt, 0};
  EXPECT_FALSE(nil.any_visible());
  wm::Borders zero;
  zero.inside_v = wm::Border{S::Double, 0, std::nullopt, 0};
  EXPECT_FALSE(zero.any_visible());
  zero.inside_v->width = std::nanf("");
  EXPECT_FALSE(zero.any_visible());

  wm::Borders b;
  b.top = wm::Border{S::Single, 0, wm::Rgb{1, 2, 3}, 4};
  b.left = wm::Border{S::None, 0, std::nullopt, 0};
  b.bottom = wm::Border{S::Single, 0.25f, std::nullopt, 0};
  b.right = wm::Border{S::Single, std::nanf(""), std::nullopt, 0};
  b.between = wm::Border{S::Dotted, -0.0f, std::nullopt, 0};
  wm::Borders h = b.with_hairlines();
  EXPECT_EQ(h.top, (wm::Border{S::Single, 0.125f, wm::Rgb{1, 2, 3}, 4}));
  EXPECT_EQ(h.left->width, 0);
  EXPECT_EQ(h.bottom->width, 0.25f);
  EXPECT_TRUE(std::isnan(h.right->width));
  EXPECT_EQ(h.between->width, 0.125f);
  EXPECT_FALSE(h.inside_v);
  EXPECT_TRUE(h.any_visible());
  wm::Borders twice = h.with_hairlines();
  EXPECT_EQ(twice.top, h.top);
  EXPECT_EQ(twice.between, h.between);
  EXPECT_TRUE(std::isnan(twice.right->width));
}

TEST(WordmodelFontNames, MonospaceAndGenericFamilies) {
  using G = wm::GenericFontFamily;
  const std::pair<const char*, G> cases[] = {
      {"", G::Sans},           {"Courier New", G::Mono}, {"DejaVu Sans Mono", G::Mono}, {"Consolas", G::Mono},
      {"Menlo", G::Mono},      {"Source Code Pro", G::Mono}, {"Monaco", G::Mono},      {"Monaco Sans", G::Sans},
      {"MONO", G::Mono},       {"Barcode 39", G::Mono},  {"PT Serif", G::Serif},       {"Noto Sans", G::Sans},
      {"Book Antiqua", G::Serif}, {"Open Sans Serif Book", G::Sans}, {"Times New Roman", G::Serif},
      {"Courier Roman", G::Mono}, {"\u00C9COLE MONO", G::Mono}};
  for (auto [name, want] : cases) {
    EXPECT_EQ(wm::font_generic_family(name), want) << name;
    EXPECT_EQ(wm::font_name_is_monospace(name), want == G::Mono) << name;
  }
}

}  // namespace
