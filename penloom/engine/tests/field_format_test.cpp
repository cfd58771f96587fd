// Field result writing: case keywords, numbering format keywords, date pictures and locales.

#include "penloom/engine/field_format.hpp"

#include <gtest/gtest.h>

namespace penloom::engine {
namespace {

TEST(EngineFieldFormat, CaseKeywords) {
  struct Case {
    const char* code;
    const char* text;
    const char* expected;
  } const cases[] = {
      {"REF a \\* Upper", "straße", "STRASSE"},
      {"REF a \\* lower \\* MERGEFORMAT", "ÉCOLE Pré", "école pré"},
      {"REF a \\* FirstCap", "hello big world", "Hello big world"},
      {"REF a \\* Caps", "hello  big\tworld", "Hello  Big\tWorld"},
      {"REF a \\* Caps \\* Upper", "mixed Case", "MIXED CASE"},
      {"REF a \"\\* Upper\"", "quoted", "quoted"},  // inside a quoted argument: no switch
      {"REF a \\* Roman", "text", "text"},
      {"REF a", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(apply_text_format_switches(c.code, c.text), c.expected) << c.code;
}

TEST(EngineFieldFormat, NumberKeywords) {
  using NF = doc::NumFormat;
  struct Case {
    const char* code;
    std::optional<NF> format;
  } const cases[] = {
      {"PAGE \\* ROMAN", NF::UpperRoman},         {"PAGE \\* roman", NF::LowerRoman},
      {"PAGE \\* ALPHABETIC", NF::UpperLetter},   {"PAGE \\* alphabetic", NF::LowerLetter},
      {"PAGE \\* Arabic", NF::Decimal},           {"PAGE \\* CardText", NF::CardinalText},
      {"PAGE \\* OrdText", NF::OrdinalText},      {"PAGE \\* Hex", NF::Hex},
      {"PAGE \\* ArabicDash", NF::NumberInDash},  {"PAGE \\* DollarText", NF::DollarText},
      {"PAGE \\* MERGEFORMAT \\* roman", NF::LowerRoman},
      {"PAGE \\* MERGEFORMAT", std::nullopt},     {"PAGE", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(field_number_format(c.code), c.format) << c.code;
  EXPECT_EQ(format_number_by_numfmt("PAGE \\* Upper", doc::NumFormat::CardinalText, 21), "TWENTY-ONE");
  EXPECT_EQ(format_number_by_numfmt("SEQ x \\* DollarText", doc::NumFormat::DollarText, 7), "seven and 00/100");
}

TEST(EngineFieldFormat, DatePictureOfACode) {
  EXPECT_EQ(field_date_picture("DATE \\@ \"d MMMM yyyy\" \\* MERGEFORMAT"), "d MMMM yyyy");
  EXPECT_EQ(field_date_picture("DATE \\@   yyyy-MM-dd \\* Upper"), "yyyy-MM-dd");
  EXPECT_EQ(field_date_picture("DATE \\@ \"\""), std::nullopt);
  EXPECT_EQ(field_date_picture("DATE \\@"), std::nullopt);
  EXPECT_EQ(field_date_picture("DATE"), std::nullopt);
}

TEST(EngineFieldFormat, TimestampsByPicture) {
  const int64_t tuesday = 1709647629;  // 2024-03-05T14:07:09Z
  const int64_t january = 1704157200;  // 2024-01-02T01:00:00Z
  struct Case {
    const char* picture;
    const char* lang;
    int64_t at;
    int64_t offset;
    const char* expected;
  } const cases[] = {
      {"dddd, MMMM d, yyyy", nullptr, tuesday, 0, "Tuesday, March 5, 2024"},
      {"ddd dd MMM yy", nullptr, tuesday, 0, "Tue 05 Mar 24"},
      {"DDDD D", nullptr, tuesday, 0, "Tuesday 5"},
      {"h:mm am/pm", nullptr, tuesday, 0, "2:07 PM"},
      {"hh:mm AM/PM", nullptr, january, 0, "01:00 AM"},
      {"h am/pm", nullptr, january - 3600, 0, "12 AM"},
      {"HH:mm:ss", nullptr, tuesday, 0, "14:07:09"},
      {"H:m:s", nullptr, tuesday, 3600, "15:7:9"},
      {"'It''s' d 'o''clock' x", nullptr, tuesday, 0, "It's 5 o'clock x"},
      {"''", nullptr, tuesday, 0, "'"},
      {"dddd, d. MMMM yyyy", "de-DE", tuesday, 0, "Dienstag, 5. März 2024"},
      {"MMMM", "de-AT", january, 0, "Jänner"},
      {"MMMM", "de-CH", january, 0, "Januar"},
      {"dddd, d 'de' MMMM", "pt-BR", tuesday, 0, "terça-feira, 5 de março"},
      {"yyyy-MM-dd", nullptr, january, -7200, "2024-01-01"},
      {"yyyy-MM-dd", nullptr, -86400, 0, "1969-12-31"},
  };
  for (const Case& c : cases) {
    auto lang = c.lang ? std::optional<std::string_view>(c.lang) : std::nullopt;
    EXPECT_EQ(format_timestamp(c.picture, lang, c.at, c.offset), c.expected) << c.picture;
  }
}

TEST(EngineFieldFormat, LocaleDefaults) {
  EXPECT_EQ(date_locale_for_language(std::nullopt).date_picture, "M/d/yyyy");
  EXPECT_EQ(date_locale_for_language("fr-FR").time_picture, "h:mm am/pm");
  EXPECT_EQ(date_locale_for_language("pt").date_picture, "dd/MM/yyyy");
  EXPECT_EQ(date_locale_for_language("de-AT").time_picture, "HH:mm");
  EXPECT_EQ(date_locale_for_language("DE").date_picture, "dd.MM.yyyy");
}

}  // namespace
}  // namespace penloom::engine
