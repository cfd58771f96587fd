#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "penloom/page_setup/paper.hpp"

namespace {

using namespace penloom::page_setup;

TEST(FormatsPaper, NamesResolveToTableRows) {
  const std::pair<const char*, const char*> cases[] = {
      {" a4\t", "A4"}, {"LETTER", "Letter"}, {"b5 (jis)", "B5 (JIS)"}, {"A 4", nullptr}, {"Envelope #9", nullptr},
      {"", nullptr},   {"B5", nullptr}};
  for (const auto& [text, want] : cases) {
    auto p = paper_size_by_name(text);
    EXPECT_EQ(p.has_value(), want != nullptr) << text;
    if (p && want) EXPECT_EQ(p->name, want) << text;
  }
  EXPECT_EQ(paper_size_by_name("a4")->width, 595.28f);
}

TEST(FormatsPaper, RectOutset) {
  EXPECT_EQ(rect_outset({10, 10, 20, 0}, 5), (Rect{5, 5, 30, 10}));
  EXPECT_EQ(rect_outset({0, 0, 4, 4}, -3), (Rect{2, 2, 0, 0}));
  EXPECT_EQ(rect_outset({1, 2, 3, 4}, NAN), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(rect_outset({1, 2, 3, 4}, INFINITY), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(rect_outset({0, 0, -10, 5}, 0), (Rect{-5, 0, 0, 5}));
  EXPECT_EQ(rect_outset({NAN, 0, 1, 1}, 0).x, 0);
}

TEST(FormatsPaper, RotationAndMirroring) {
  auto same = [](Affine a, Affine b) {
    for (auto [x, y] : {std::pair{a.a, b.a}, {a.b, b.b}, {a.c, b.c}, {a.d, b.d}, {a.e, b.e}, {a.f, b.f}})
      if (std::fabs(x - y) > 1e-4f) return false;
    return true;
  };
  EXPECT_TRUE(same(rotation_flip_transform({450, false, false}, 3, 4), rotation_flip_transform({90, false, false}, 3, 4)));
  EXPECT_TRUE(same(rotation_flip_transform({-90, false, false}, 3, 4), rotation_flip_transform({270, false, false}, 3, 4)));
  EXPECT_TRUE(same(rotation_flip_transform({NAN, false, false}, 3, 4), Affine{}));
  EXPECT_TRUE(same(rotation_flip_transform({0, true, true}, 50, 100), Affine{-1, 0, 0, -1, 100, 200}));
}

TEST(FormatsLocale, Parsing) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"en_US.UTF-8", "en", "US"}, {"de_DE@euro", "de", "DE"}, {"zh-Hant-TW", "zh", "TW"}, {"es_419", "es", "419"},
      {"EN-gb", "en", "GB"},       {"en", "en", "US"},         {"en_", "en", "US"},      {"en-x-private", "en", "US"},
      {"fr", "fr", ""},            {"", "en", "US"},           {"C", "en", "US"},        {"c", "en", "US"},
      {"posix", "en", "US"},       {"C.UTF-8", "en", "US"},    {"abcd", "en", "US"},     {"1_US", "en", "US"},
      {"de-1996-AT", "de", "AT"},  {"de-a-AT", "de", ""}};
  for (const auto& [text, lang, region] : cases) {
    Locale l = locale_parse(text);
    EXPECT_EQ(l.language, lang) << text;
    EXPECT_EQ(l.region, region) << text;
  }
  EXPECT_EQ(locale_parse(std::string(62, ' ') + "de_AT").region, "");  // only the first 64 characters count
}

TEST(FormatsLocale, UsableTextsOverridesPaperAndSeparator) {
  EXPECT_FALSE(locale_text_is_usable("C.UTF-8"));
  EXPECT_TRUE(locale_text_is_usable("c.UTF-8"));
  EXPECT_FALSE(locale_text_is_usable("POSIX"));
  EXPECT_TRUE(locale_text_is_usable("en_US"));
  const Locale fr = locale_parse("fr_FR");
  EXPECT_EQ(locale_with_overrides(fr, "en", std::nullopt).paper, PaperPreference::Letter);
  EXPECT_EQ(locale_with_overrides(fr, "fr", std::nullopt).paper, PaperPreference::A4);
  EXPECT_EQ(locale_with_overrides(fr, "es_419", std::nullopt).paper, PaperPreference::A4);
  EXPECT_EQ(locale_with_overrides(fr, std::nullopt, "en_LR").units, UnitsPreference::Inches);
  EXPECT_EQ(locale_with_overrides(fr, std::nullopt, "en_GB").units, UnitsPreference::Metric);
  EXPECT_EQ(default_paper_for_region(locale_parse("fr_CA")).name, "Letter");
  EXPECT_EQ(default_paper_for_region(locale_parse("es_419")).name, "A4");
  Locale us_a4 = locale_parse("en_US");
  us_a4.paper = PaperPreference::A4;
  EXPECT_EQ(default_paper_for_region(us_a4).name, "A4");
  const std::pair<const char*, char> seps[] = {{"de-CH", '.'}, {"de-AT", ','}, {"it-CH", '.'}, {"it-IT", ','},
                                               {"es-MX", '.'}, {"es-ES", ','}, {"es-419", '.'}, {"en-ZA", ','},
                                               {"en-US", '.'}, {"ja-JP", '.'}, {"fr", ','}};
  for (const auto& [text, sep] : seps) EXPECT_EQ(locale_decimal_separator(locale_parse(text)), sep) << text;
}

TEST(FormatsLocale, FromTheEnvironment) {
  auto env = [](std::map<std::string, std::string> vars) {
    return [vars](std::string_view name) -> std::optional<std::string> {
      auto it = vars.find(std::string(name));
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  };
  EXPECT_EQ(locale_from_environment(env({})).region, "US");
  EXPECT_EQ(locale_from_environment(env({{"LANG", "de_DE.UTF-8"}})).region, "DE");
  EXPECT_EQ(locale_from_environment(env({{"LC_ALL", "C"}, {"LANG", "fr_CA"}})).region, "CA");
  EXPECT_EQ(locale_from_environment(env({{"PENLOOM_REGION", "en_GB"}, {"LC_ALL", "fr_CA"}})).region, "GB");
  Locale l = locale_from_environment(env({{"LANG", "de_DE"}, {"LC_PAPER", "en_US"}, {"LC_MEASUREMENT", "en_US"}}));
  EXPECT_EQ(default_paper_for_region(l).name, "Letter");
  EXPECT_TRUE(locale_uses_inches(l));
  EXPECT_EQ(locale_decimal_separator(l), ',');
}

}  // namespace
