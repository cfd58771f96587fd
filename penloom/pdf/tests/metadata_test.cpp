#include <gtest/gtest.h>

#include <cstdlib>

#include <penloom/doc/document.hpp>
#include <penloom/pdf/metadata.hpp>

using namespace penloom::pdf;

namespace {

// Sets SOURCE_DATE_EPOCH for one test and puts back what was there.
struct EpochScope {
  std::optional<std::string> old;
  explicit EpochScope(const char* value) {
    if (const char* v = std::getenv("SOURCE_DATE_EPOCH")) old = v;
    if (value) setenv("SOURCE_DATE_EPOCH", value, 1);
    else unsetenv("SOURCE_DATE_EPOCH");
  }
  ~EpochScope() {
    if (old) setenv("SOURCE_DATE_EPOCH", old->c_str(), 1);
    else unsetenv("SOURCE_DATE_EPOCH");
  }
};

}  // namespace

TEST(PdfMetadataDates, CoreDateTexts) {
  struct Case {
    const char* text;
    std::optional<CoreDate> date;
  };
  const Case cases[] = {
      {"2023-11-02T10:20:30Z", CoreDate{2023, 11, 2, 10, 20, 30}},
      {"  2023-11-02  ", CoreDate{2023, 11, 2, 0, 0, 0}},
      {"2023/11/02 10.20", CoreDate{2023, 11, 2, 10, 20, 0}},
      {"2023-11-02T99:99", CoreDate{2023, 11, 2, 23, 59, 0}},
      {"2024-05-06T07:08:09+02:00", CoreDate{2024, 5, 6, 7, 8, 9}},
      {"2024-05-06T+7:xx:09", CoreDate{2024, 5, 6, 7, 0, 9}},
      {"-001-01-01", CoreDate{-1, 1, 1, 0, 0, 0}},
      {"2023-13-02", std::nullopt},
      {"2023-00-02", std::nullopt},
      {"2023-11-32", std::nullopt},
      {"2023-11", std::nullopt},
      {"20x3-11-02", std::nullopt},
      {"202", std::nullopt},
      {"", std::nullopt},
      {"2023-1\xC3\xA9-02", std::nullopt},  // a field cut through a character
  };
  for (const auto& c : cases) EXPECT_EQ(parse_core_date(c.text), c.date) << c.text;
  EXPECT_EQ(timestamp_text(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(timestamp_text(1700000000), "2023-11-14T22:13:20Z");
}

TEST(PdfMetadataBuild, CorePropertiesOverridesAndPrivacy) {
  penloom::doc::Document d;
  d.core.title = "   ";
  d.core.creator = "Grace";
  d.core.subject = "";
  d.core.description = "About things";
  d.core.keywords = "alpha, beta;;gamma ,";
  d.core.created = "2023-11-02T10:20:30Z";
  auto m = build_pdf_metadata(d, {});
  EXPECT_FALSE(m.title);
  EXPECT_EQ(m.authors, std::vector<std::string>{"Grace"});
  EXPECT_EQ(m.subject, "About things");
  EXPECT_EQ(m.keywords, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(m.creator, "Penloom");
  EXPECT_EQ(m.producer, "Penloom");
  EXPECT_EQ(m.creation_date, (loom::pdf::DateTime{2023, 11, 2, 10, 20, 30}));
  EXPECT_FALSE(m.modification_date);

  auto o = build_pdf_metadata(d, MetadataOverrides{"Override", std::nullopt});
  EXPECT_EQ(o.title, "Override");
  d.settings.removePersonalInfo = true;
  EXPECT_TRUE(build_pdf_metadata(d, {}).authors.empty());
  EXPECT_EQ(build_pdf_metadata(d, MetadataOverrides{std::nullopt, "Ada"}).authors, std::vector<std::string>{"Ada"});
  EXPECT_TRUE(pdf_split_list(",;, ;", U',', U';').empty());
  EXPECT_EQ(pdf_split_list("  word  ", U',', U';'), std::vector<std::string>{"word"});
}

TEST(PdfMetadataBuild, MissingDatesComeFromSourceDateEpoch) {
  EpochScope epoch("0");
  penloom::doc::Document d;
  d.core.created = "";
  auto copy = document_with_creation_date(d);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->core.created, "1970-01-01T00:00:00Z");
  EXPECT_EQ(d.core.created, "");  // the document itself is left alone
  EXPECT_EQ(build_pdf_metadata(d, {}).creation_date, (loom::pdf::DateTime{1970, 1, 1, 0, 0, 0}));
  d.core.created = "2001-02-03";
  EXPECT_FALSE(document_with_creation_date(d));
  {
    EpochScope bad("12abc");  // not a count: the clock is used
    d.core.created = "";
    auto now = build_pdf_metadata(d, {}).creation_date;
    ASSERT_TRUE(now);
    EXPECT_GE(now->year, 2024);
  }
}
