// Chart number and date format codes: sections, placeholders, grouping, percent, scientific
// notation, serial dates and date and time fields.
#include <gtest/gtest.h>

#include "loom/docx/number_format.hpp"

namespace loom::docx {
namespace {

TEST(DocxNumberFormat, CodesGiveLabels) {
  struct Case {
    double value;
    std::string_view code;
    double step;
    std::string_view want;
  } cases[] = {
      {2.25, "General", 0.5, "2.2"},  // one decimal from the step, the tie to the even digit
      {3, "", 1, "3"},
      {3, "General", 0.001, "3.000"},
      {-0.0000000001, "0.0", 1, "0.0"},
      {-0.0000000001, "0.0", 0.00000000001, "0.0"},
      {1234567.891, "#,##0", 1, "1,234,568"},
      {-0.001, "0.00", 1, "0.00"},
      {-1234.5, "$#,##0.00", 1, "-$1,234.50"},
      {-1234.5, "0.0E+00", 1, "-1.2E+03"},
      {-5, "0;(0)", 1, "(5)"},
      {-5, "0;", 1, "5"},
      {0.1234, "0.0%", 1, "12.3%"},
      {3, "0.##", 1, "3.00"},
      {0.5, "#.00", 1, "0.50"},
      {12345, "0.00E+00", 1, "1.23E+04"},
      {0.00012345, "0.00E+00", 1, "1.23E-04"},
      {0, "0.00E+00", 1, "0.00E+00"},
      {12345, "0.00E-00", 1, "1.23E04"},
      {12345, "0.0E+0000000", 1, "1.2E+0004"},
      {1.5, "[Red]0.00", 1, "1.50"},
      {1234, "[$\xE2\x82\xAC-407]#,##0", 1, "\xE2\x82\xAC" "1,234"},
      {2, "0.00_)", 1, "2.00 "},
      {7.5, "\"units\"", 1, "8"},
      {7.5, "\"units\"", 0.5, "7.5"},
      {0, "0;-0;0.0", 1, "0"},
      {1, "0.000000000000000", 1, "1.000000000000"},
      {5, "\"a;b\"0", 1, "a;b5"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number_code(c.value, c.code, c.step), c.want) << c.code << " " << c.value;
  EXPECT_EQ(split_format_sections("a\\;b;\"c;d\";").size(), 3u);
  EXPECT_EQ(pattern_decimal_places("0."), 0);
  EXPECT_EQ(pattern_decimal_places("#,##0.0#.0"), 3);
}

TEST(DocxNumberFormat, SerialDates) {
  struct Case {
    double serial;
    bool date1904;
    std::optional<SerialDateParts> want;
  } cases[] = {
      {1, false, SerialDateParts{1900, 1, 1, 0, 0}},
      {60, false, SerialDateParts{1900, 2, 29, 3, 0}},
      {61, false, SerialDateParts{1900, 3, 1, 4, 0}},
      {0, false, SerialDateParts{1900, 1, 0, 6, 0}},
      {2958465.99, false, SerialDateParts{9999, 12, 31, 5, 85536}},
      {2958466, false, std::nullopt},
      {-1, false, std::nullopt},
      {0, true, SerialDateParts{1904, 1, 1, 5, 0}},
      {-1, true, SerialDateParts{1903, 12, 31, 4, 0}},
      {-1463, true, std::nullopt},
      {1.999999999, false, SerialDateParts{1900, 1, 1, 0, 86399}},
  };
  for (const auto& c : cases) EXPECT_EQ(serial_date_parts(c.serial, c.date1904), c.want) << c.serial;
}

TEST(DocxNumberFormat, DateCodes) {
  const auto at = [](double serial, std::string_view code) { return format_date_code(*serial_date_parts(serial, false), code); };
  const double one_pm = 45000 + (13 * 60 + 5) / 1440.0, half_past_midnight = 45000 + 30 / 1440.0;
  EXPECT_EQ(at(one_pm, "h:mm"), "13:05");
  EXPECT_EQ(at(one_pm, "mm:ss"), "05:00");
  EXPECT_EQ(at(one_pm, "m/d/yyyy"), "3/15/2023");
  EXPECT_EQ(at(one_pm, "mmm ss"), "Mar 00");
  EXPECT_EQ(at(one_pm, "h:mm AM/PM"), "1:05 PM");
  EXPECT_EQ(at(half_past_midnight, "h:mm am/pm"), "12:30 AM");
  EXPECT_EQ(at(one_pm, "h:mm a/p"), "1:05 P");
  EXPECT_EQ(at(1.0625, "[h]:mm"), ":01");
  EXPECT_EQ(at(45000, "dddd, mmmm d, yyyy"), "Wednesday, March 15, 2023");
  EXPECT_EQ(at(45000, "ddd mmmmm yy"), "Wed M 23");
  EXPECT_EQ(at(45000, "\"on\" dd\\-mm"), "on 15-03");

  EXPECT_FALSE(format_code_is_date("0.00"));
  EXPECT_FALSE(format_code_is_date("0 \"h\""));
  EXPECT_FALSE(format_code_is_date("[h]"));
  EXPECT_TRUE(format_code_is_date("d-mmm"));
  EXPECT_TRUE(format_code_is_date("0 s"));
  EXPECT_TRUE(format_code_is_date("\\d"));
}

}  // namespace
}  // namespace loom::docx
