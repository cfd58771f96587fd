// Section text columns and numbers in table formulas.

#include <gtest/gtest.h>

#include <cmath>

#include "penloom/doc/formula_numbers.hpp"
#include "penloom/doc/section_props.hpp"

namespace penloom::doc {
namespace {

using Spans = std::vector<std::pair<float, float>>;

SectionProps page(uint32_t count, float space) {
  SectionProps s;
  s.pageW = 612;
  s.marginLeft = s.marginRight = 72;
  s.gutter = 0;
  s.columns.count = count;
  s.columns.space = space;
  return s;
}

TEST(DocSectionColumns, Spans) {
  EXPECT_EQ(page(2, 36).column_spans(), (Spans{{0, 216}, {252, 216}}));
  SectionProps rtl = page(2, 36);
  rtl.rtl = true;
  EXPECT_EQ(rtl.column_spans(), (Spans{{252, 216}, {0, 216}}));
  EXPECT_EQ(page(0, 36).column_spans(), (Spans{{0, 468}}));
  EXPECT_EQ(page(100, 0).column_spans().size(), 45u);
  EXPECT_EQ(page(2, -10).column_spans(), (Spans{{0, 234}, {234, 234}}));
  SectionProps narrow = page(1, 0);
  narrow.marginLeft = narrow.marginRight = 300;
  EXPECT_EQ(narrow.column_spans(), (Spans{{0, 18}}));
  EXPECT_EQ(page(40, 0).column_spans()[1], (std::pair<float, float>{18, 18}));  // past the usable width
  SectionProps given = page(2, 36);
  given.columns.widths = {{100, 20}, {10, 0}};
  EXPECT_EQ(given.column_spans(), (Spans{{0, 100}, {120, 18}}));
  given.columns.widths.push_back({5, 5});
  EXPECT_EQ(given.column_spans(), page(2, 36).column_spans());

  EXPECT_EQ(enum_from_name<DocGridType>("snapToChars"), DocGridType::snapToChars);
  EXPECT_FALSE(enum_from_name<DocGridType>("Lines"));
  SectionProps a, b;
  a.headers.first = 1;
  b.headers = {2, 3, 4};
  b.footers = {5, 6, 7};
  a.fill_headers_from(b);
  EXPECT_EQ(a.headers.first, 1u);
  EXPECT_EQ(a.headers.default_, 2u);
  EXPECT_EQ(a.footers.even, 7u);
}

TEST(DocFormulaNumbers, DecimalSeparator) {
  for (std::string_view comma : {"de", "es-ES", "fr"}) EXPECT_EQ(decimal_separator(comma), ",") << comma;
  for (std::string_view point : {"de-CH", "de_ch", "de-CH-1996", "es-419", "en-US", "ja"})
    EXPECT_EQ(decimal_separator(point), ".") << point;
  EXPECT_EQ(decimal_separator(std::nullopt), ".");
}

TEST(DocFormulaNumbers, Parse) {
  struct Case {
    std::string text;
    std::string lang;
    std::optional<double> want;
  };
  const std::optional<double> none;
  for (const Case& c : std::vector<Case>{{"1.234,56", "de", 1234.56},
                                         {"1.234", "de", 1234},
                                         {"3.5", "de", 3.5},
                                         {"1.2.3", "de", none},
                                         {"12 345,5 \xE2\x82\xAC", "de", 12345.5},
                                         {"\xE2\x88\x92" "7", "de", -7},
                                         {"-3.5", "de", -3.5},
                                         {"1,234.5", "en", 1234.5},
                                         {"1,5", "en", none},
                                         {"0,500", "en", none},
                                         {"1 234", "en", 1234},
                                         {"$1,000", "en", 1000},
                                         {"50%", "en", 50},
                                         {"USD 12", "en", 12},
                                         {"12 kr", "en", 12},
                                         {"B/. 5", "en", 5},
                                         {",5", "en", none},
                                         {"5,", "en", none},
                                         {",5", "de", 0.5},
                                         {"5,", "de", 5},
                                         {"-", "en", none},
                                         {"+", "en", none},
                                         {"", "en", none},
                                         {"%", "en", none},
                                         {std::string(401, '1'), "en", none}})
    EXPECT_EQ(parse_formula_number(c.text, c.lang), c.want) << c.text << " " << c.lang;
}

TEST(DocFormulaNumbers, Format) {
  EXPECT_EQ(format_formula_number(3, std::nullopt), "3");
  EXPECT_EQ(format_formula_number(2.5, std::nullopt), "2.50");
  EXPECT_EQ(format_formula_number(2.5, "fr"), "2,50");
  EXPECT_EQ(format_formula_number(-0.001, std::nullopt), "0.00");
  EXPECT_EQ(format_formula_number(-0.0, std::nullopt), "0");
  EXPECT_EQ(format_formula_number(INFINITY, std::nullopt), "0");
  EXPECT_EQ(format_formula_number(1e19, std::nullopt), "10000000000000000000.00");
}

}  // namespace
}  // namespace penloom::doc
