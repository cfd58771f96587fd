#include <gtest/gtest.h>

#include <penloom/fonts/resolve.hpp>

#include "test_fonts.hpp"

namespace penloom::fonts {
namespace {

TEST(FamilyResolution, SubstitutesKeepThePageClose) {
  auto db = testing::fresh_db();
  struct Case {
    const char* request;
    bool bold;
    const char* family;
    bool substituted;
    const char* metric;
  };
  const Case cases[] = {
      {"Noto Sans Hebrew", false, "Noto Sans Hebrew", false, nullptr},
      {"Source Serif 4 CE", false, "Source Serif 4", false, nullptr},
      {"Arial", false, "Source Sans 3", true, "Arial"},
      {"Times New Roman", false, "Source Serif 4", true, "Times New Roman"},
      {"Courier New", false, "JetBrains Mono", true, "Courier New"},
      {"Fira Code", false, "JetBrains Mono", true, nullptr},
      {"Calibri", false, "Source Sans 3", true, "Calibri"},
      {"Nope;Inter", false, "Inter", false, nullptr},
      {"Nope;Georgia", false, "Source Serif 4", true, nullptr},
      {" ; ;", false, "Source Sans 3", true, nullptr},
      {"Inter", true, "Inter", false, nullptr},
  };
  for (const auto& c : cases) {
    ResolvedFont r = fontdb_resolve_family(*db, c.request, c.bold, false);
    EXPECT_EQ(r.face->family(), c.family) << c.request;
    EXPECT_EQ(r.substituted, c.substituted) << c.request;
    EXPECT_EQ(r.metric_family, c.metric ? std::optional<std::string_view>(c.metric) : std::nullopt) << c.request;
  }
  auto bold_inter = fontdb_resolve_family(*db, "Inter", true, false);
  EXPECT_EQ(bold_inter.face->style(), "SemiBold");
  EXPECT_FALSE(bold_inter.synthetic_bold);  // weight 600 counts as bold
  auto bold_mono = fontdb_resolve_family(*db, "JetBrains Mono", true, true);
  EXPECT_TRUE(bold_mono.synthetic_bold);
  EXPECT_TRUE(bold_mono.synthetic_italic);
}

TEST(FaceMetrics, LineAscentAndDescent) {
  auto db = testing::fresh_db();
  FaceRef f = fontdb_face_for_family_style(*db, "Source Sans 3", "Regular");
  auto [a, d] = fontdb_face_metrics_cached(*db, *f);
  EXPECT_GT(a, 0);
  EXPECT_GT(d, 0);
  EXPECT_LE(a + d, 2 * f->units_per_em());
  EXPECT_EQ(fontdb_face_metrics_cached(*db, *f), std::pair(a, d));
}

}  // namespace
}  // namespace penloom::fonts

namespace penloom::fonts {
namespace {

TEST(FamilyResolution, MetricCompatibleFamiliesStandIn) {
  const std::filesystem::path dir("/usr/share/fonts/truetype/liberation2");
  if (!std::filesystem::exists(dir / "LiberationSans-Regular.ttf")) GTEST_SKIP() << "Liberation is not installed";
  testing::TempDir folder;
  for (const char* f : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSerif-Regular.ttf"})
    std::filesystem::copy_file(dir / f, folder.path / f);
  auto db = testing::fresh_db({folder.path});
  struct Case {
    const char* request;
    bool bold;
    const char* family;
    const char* style;
    bool substituted;
    const char* metric;
  };
  const Case cases[] = {
      {"Arial", false, "Liberation Sans", "Regular", true, "Arial"},
      {"Arial CYR", true, "Liberation Sans", "Bold", true, "Arial"},
      {"Helvetica", false, "Liberation Sans", "Regular", true, nullptr},
      {"Times New Roman", true, "Liberation Serif", "Regular", true, "Times New Roman"},
      {"Nope;Times New Roman", false, "Liberation Serif", "Regular", true, "Times New Roman"},
      {"Nope;Liberation Sans", false, "Liberation Sans", "Regular", false, nullptr},
  };
  for (const auto& c : cases) {
    ResolvedFont r = fontdb_resolve_family(*db, c.request, c.bold, false);
    EXPECT_EQ(r.face->family() + "/" + r.face->style(), std::string(c.family) + "/" + c.style) << c.request;
    EXPECT_EQ(r.substituted, c.substituted) << c.request;
    EXPECT_EQ(r.metric_family, c.metric ? std::optional<std::string_view>(c.metric) : std::nullopt) << c.request;
  }
  // Bold of a family without a bold face is imitated.
  EXPECT_TRUE(fontdb_resolve_family(*db, "Times New Roman", true, false).synthetic_bold);
  EXPECT_FALSE(fontdb_resolve_family(*db, "Arial", true, false).synthetic_bold);
}

}  // namespace
}  // namespace penloom::fonts
