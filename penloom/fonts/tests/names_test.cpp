#include <gtest/gtest.h>

#include <penloom/fonts/names.hpp>

namespace penloom::fonts {
namespace {

TEST(StyleWords, WeightAndSlope) {
  struct Case {
    const char* style;
    float weight;
    bool italic;
  };
  const Case cases[] = {
      {"Extra-Light Italic", 200, true}, {"Ultra Light", 200, false}, {"SemiBold", 600, false},
      {"Demi Bold", 600, false},         {"Bold Italic", 700, true},  {"ExtraBold", 800, false},
      {"Black", 900, false},             {"Heavy", 900, false},       {"Medium", 500, false},
      {"Thin", 100, false},              {"Hairline", 100, false},    {"Regular", 400, false},
      {"Book", 400, false},              {"", 400, false},            {"It", 400, true},
      {"IT", 400, true},                 {"BoldIt", 700, false},      {"Slanted Oblique", 400, true},
      {"semilight", 300, false},         {"extrablack", 900, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(style_text_weight(c.style), c.weight) << c.style;
    EXPECT_EQ(style_text_is_italic(c.style), c.italic) << c.style;
  }
  EXPECT_EQ(style_text_key("Bold-Italic"), "bolditalic");
  EXPECT_EQ(instance_family_name("Inter", "Display SemiBold Italic"), "Inter Display SemiBold");
  EXPECT_EQ(instance_family_name("Inter", "Bold Italic{wght:700}"), "Inter");
  EXPECT_TRUE(is_basic_style_word("REGULAR"));
  EXPECT_FALSE(is_basic_style_word("Regular2"));
  EXPECT_EQ(file_safe_name("Noto Sans (Arabic)!", 64), "Noto Sans _Arabic__");
  EXPECT_EQ(family_name_words("Noto Sans CJK SC"),
            (std::vector<std::string>{"noto", "sans", "cjk", "sc", "notosanscjksc"}));
  EXPECT_EQ(family_name_words("MS PGothic"), (std::vector<std::string>{"ms", "p", "gothic", "mspgothic"}));
  EXPECT_EQ(family_name_words("Times"), (std::vector<std::string>{"times"}));
  EXPECT_EQ(family_name_words("Source3"), (std::vector<std::string>{"source", "3", "source3"}));
  EXPECT_TRUE(family_name_words("---").empty());
  EXPECT_EQ(family_name_serif_class("MS Mincho"), true);
  EXPECT_EQ(family_name_serif_class("Noto Sans Mincho"), false);
  EXPECT_EQ(family_name_serif_class("Sansation"), std::nullopt);
}

TEST(FamilyClasses, MonospaceNames) {
  for (const char* yes : {"Fira Code", "JetBrainsMono", "SourceCodePro", "CascadiaCode-Bold", "FiraCodeRetina",
                          "firacoderegular", "sourcecodeprobolditalic", "KimonoMono", "XMLCode"})
    EXPECT_TRUE(family_name_is_monospace(yes)) << yes;
  for (const char* no : {"Consolas", "Kimono", "Monotype Corsiva", "Bold", "", "---", "Mono2x"})
    EXPECT_FALSE(family_name_is_monospace(no)) << no;
}

TEST(FamilyClasses, SubstituteLists) {
  struct Case {
    const char* name;
    const char* first;
    bool definite;
  };
  const Case cases[] = {
      {"Leelawadee UI Semilight", "Cordia New", true}, {"TH SarabunPSK", "Cordia New", true},
      {"JasmineUPC", "Angsana New", true},             {"Arial Hebrew", "Noto Sans Hebrew", true},
      {"Khmer OS", "Leelawadee UI", true},             {"Battambang", "Leelawadee UI", true},
      {"B Nazanin", "Noto Naskh Arabic", true},        {"B Yekan", "Vazirmatn", true},
      {"IRANSansX", "Vazirmatn", true},                {"Segoe UI Symbol", "Apple Symbols", true},
      {"Cambria Math", "Caladea", false},              {"Fira Code", "Courier New", false},
      {"Courier New", "Courier New", true},            {"Arial ", "Carlito", false},
      {"", "Carlito", false},                          {"PT Serif", "Caladea", false},
      {"Noto Serif Thai", "Angsana New", true},        {"Nope;Noto Sans Thai", "Cordia New", true},
      {"Nope;Other", "Carlito", false},                {"Nope;Georgia", "Caladea", false},
      {"Palatino", "Palatino Linotype", true},
  };
  for (const auto& c : cases) {
    auto l = family_substitutes(c.name);
    ASSERT_FALSE(l.families.empty()) << c.name;
    EXPECT_EQ(l.families.front(), c.first) << c.name;
    EXPECT_EQ(l.definite, c.definite) << c.name;
  }
}

TEST(FamilyClasses, CharsetSuffixesAndMetricGroups) {
  EXPECT_EQ(strip_charset_suffix("Arial CYR"), "Arial");
  EXPECT_EQ(strip_charset_suffix("Courier New (Arabic)"), "Courier New");
  EXPECT_EQ(strip_charset_suffix("Times New Roman CE"), "Times New Roman");
  EXPECT_EQ(strip_charset_suffix("Arial  Greek"), "Arial");
  EXPECT_EQ(strip_charset_suffix(" cyr"), " cyr");
  EXPECT_EQ(strip_charset_suffix("Arial Greek CYR"), "Arial Greek");
  EXPECT_EQ(strip_charset_suffix("  Arial"), "  Arial");
  EXPECT_EQ(metric_family_canonical(" arial cyr "), "Arial");
  EXPECT_EQ(metric_family_canonical("Arial Black"), std::nullopt);
  EXPECT_TRUE(family_list_matches("Nope;Arial CYR", "Liberation Sans"));
  EXPECT_FALSE(family_list_matches("Nope;Arial CYR", "Helvetica Neue"));
  EXPECT_EQ(symbol_family_line_metrics("Arial;Wingdings"), (std::pair{0.899, 0.205}));
  EXPECT_EQ(symbol_family_line_metrics("Wingdings 2"), std::nullopt);
  EXPECT_EQ(symbol_family_line_metrics("SYMBOL (PCL6)"), (std::pair{1.005, 0.216}));
}

}  // namespace
}  // namespace penloom::fonts

namespace penloom::fonts {
namespace {

TEST(FamilyClasses, ClassQueries) {
  EXPECT_TRUE(family_list_traits("Cordia New;Arial").any_thai);
  EXPECT_TRUE(family_list_traits("Cordia New;Arial").any_definite);
  EXPECT_FALSE(family_list_traits("Foo;Bar").any_thai);
  EXPECT_FALSE(family_list_traits("Foo;Bar").any_definite);
  EXPECT_TRUE(family_has_known_substitutes("Georgia CYR"));
  EXPECT_FALSE(family_has_known_substitutes("Fira Code"));
  EXPECT_TRUE(family_is_serif_or_mono_class("Cambria"));
  EXPECT_TRUE(family_is_serif_or_mono_class("Courier New"));
  EXPECT_FALSE(family_is_serif_or_mono_class("Arial"));
  EXPECT_TRUE(family_has_definite_class("Arial"));
  EXPECT_FALSE(family_has_definite_class("Calibri"));
}

}  // namespace
}  // namespace penloom::fonts
