#include <gtest/gtest.h>

#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/script_classes.hpp>

#include "test_fonts.hpp"

namespace penloom::fonts {
namespace {

using testing::fresh_db;
namespace fs = std::filesystem;

std::string name_of(const std::optional<FaceRef>& f) { return f ? (*f)->family() + "/" + (*f)->style() : "none"; }

struct FallbackCase {
  const char* what;
  uint32_t c;
  const char* want;
};

TEST(CharacterFallback, FindsAFaceForEveryScriptInPreferenceOrder) {
  auto db = fresh_db();
  db->set_auto_load(false);
  const FallbackCase cases[] = {
      {"Latin", 'A', "Source Sans 3/Regular"},
      {"Latin accented", 0x0151, "Source Sans 3/Regular"},
      {"Greek", 0x03A9, "Source Sans 3/Regular"},
      {"Cyrillic", 0x0416, "Source Sans 3/Regular"},
      {"Arabic (right-to-left list)", 0x0627, "Noto Sans Arabic/Regular"},
      {"Arabic-Indic digit", 0x0663, "Noto Sans Arabic/Regular"},
      {"Hebrew (right-to-left list)", 0x05D0, "Noto Sans Hebrew/Regular"},
      {"Devanagari (shaping table first)", 0x0915, "Noto Sans Devanagari/Regular"},
      {"Thai", 0x0E01, "Noto Sans Thai/Regular"},
      {"Georgian", 0x10D0, "Noto Sans Georgian/Regular"},
      {"Hangul", 0xD55C, "Noto Sans CJK SC/Regular"},
      {"Han, Japanese faces first", 0x4E2D, "Shippori Mincho/Regular"},
      {"Han, simplified only", 0x8FD9, "Noto Sans CJK SC/Regular"},
      {"Hiragana", 0x3042, "Shippori Mincho/Regular"},
      {"Symbol in a Japanese face", 0x2603, "BIZ UDMincho/Regular"},
      {"Alchemical symbol", 0x1F700, "Noto Sans Symbols/Regular"},
      {"Emoji presentation", 0x2B50, "Noto Sans Symbols 2/Regular"},
      {"Emoji block", 0x1FA00, "Noto Sans Symbols 2/Regular"},
      {"Black circle", 0x25CF, "Source Sans 3/Regular"},
  };
  for (const auto& c : cases) {
    auto f = fontdb_face_for_char(*db, c.c, 0, false, false);
    EXPECT_EQ(name_of(f), c.want) << c.what;
    if (f) {
      EXPECT_TRUE((*f)->has_char(c.c)) << c.what;
    }
  }
}

TEST(CharacterFallback, ReportsCharactersNoFaceCanDraw) {
  auto db = fresh_db();
  db->set_auto_load(false);
  for (uint32_t c : {0x0378u, 0x1F600u, 0x10FFFDu}) EXPECT_FALSE(fontdb_face_for_char(*db, c, 0, false, false)) << c;
  uint32_t mixed[] = {0x41, 0x0378};
  EXPECT_FALSE(fontdb_face_for_chars(*db, mixed, 0, false, false));
}

TEST(CharacterFallback, SkipsTheFailedFaceAndHonoursBoldAndItalic) {
  auto db = fresh_db();
  db->set_auto_load(false);
  auto regular = fontdb_face_for_char(*db, 'A', 0, false, false);
  ASSERT_TRUE(regular);
  auto other = fontdb_face_for_char(*db, 'A', (*regular)->id(), false, false);
  ASSERT_TRUE(other);
  EXPECT_NE((*other)->id(), (*regular)->id());
  EXPECT_EQ(name_of(fontdb_face_for_char(*db, 'A', 0, true, false)), "Source Sans 3/Bold");
  EXPECT_EQ(name_of(fontdb_face_for_char(*db, 'A', 0, false, true)), "Source Sans 3/Italic");
  // Asked unstyled again: the remembered answer, not the styled one.
  EXPECT_EQ(name_of(fontdb_face_for_char(*db, 'A', 0, false, false)), "Source Sans 3/Regular");
}

TEST(CharacterFallback, BallotBoxesComeFromOneFace) {
  auto db = fresh_db();
  db->set_auto_load(false);
  uint32_t boxes[] = {0x2612, 0x2610, 0x2611, 0x2610};
  auto f = fontdb_face_for_chars(*db, boxes, 0, false, false);
  ASSERT_TRUE(f);
  for (uint32_t c : {0x2610u, 0x2611u, 0x2612u}) EXPECT_TRUE((*f)->has_char(c));
  auto single = fontdb_face_for_char(*db, 0x2611, 0, false, false);
  ASSERT_TRUE(single);
  for (uint32_t c : {0x2610u, 0x2611u, 0x2612u}) EXPECT_TRUE((*single)->has_char(c));
  EXPECT_FALSE(fontdb_check_box_face(*db, 0x2613, 0).first);
  auto [box, len] = fontdb_check_box_face(*db, 0x2610, (*f)->id());
  if (box) {
    EXPECT_NE((*box)->id(), (*f)->id());
  }
}

TEST(CharacterFallback, ClustersRankByRightToLeftList) {
  auto db = fresh_db();
  db->set_auto_load(false);
  uint32_t cluster[] = {'a', 0x05D0};
  EXPECT_EQ(name_of(fontdb_face_for_chars(*db, cluster, 0, false, false)), "none");  // no face has both
  uint32_t hebrew[] = {0x05D0, 0x05D1, 0x05B8};
  EXPECT_EQ(name_of(fontdb_face_for_chars(*db, hebrew, 0, false, false)), "Noto Sans Hebrew/Regular");
}

TEST(RunFallback, PrefersTheWishedSerifClass) {
  auto db = fresh_db();
  db->set_auto_load(false);
  uint32_t han[] = {0x6587, 0x4E2D};
  // Serif wish: the Mincho faces; sans wish: a Gothic face.
  auto serif = fontdb_fallback_face_for_run(*db, han, 0, 1);
  auto sans = fontdb_fallback_face_for_run(*db, han, 0, 0);
  ASSERT_TRUE(serif && sans);
  EXPECT_TRUE((*serif)->is_serif());
  EXPECT_FALSE((*sans)->is_serif());
  uint32_t reordered[] = {0x4E2D, 0x6587, 0x4E2D};
  EXPECT_EQ((*fontdb_fallback_face_for_run(*db, reordered, 0, 1))->id(), (*serif)->id());
  uint32_t hebrew[] = {0x05D0};
  EXPECT_EQ(name_of(fontdb_fallback_face_for_run(*db, hebrew, 0, 1)), "Noto Sans Hebrew/Regular");
  EXPECT_FALSE(fontdb_fallback_face_for_run(*db, {}, 0, 1));
}

TEST(CharacterFallback, LoadsCataloguedFontsOnDemandOnce) {
  auto tamil = testing::system_font("NotoSansTamil-Regular.ttf");
  if (!tamil) GTEST_SKIP() << "the Noto font package is not installed";
  testing::TempDir dir;
  fs::copy_file(*tamil, dir.path / "NotoSansTamil-Regular.ttf");
  auto db = fresh_db({dir.path});
  size_t before = db->face_count();
  auto f = fontdb_face_for_char(*db, 0x0B95, 0, false, false);  // TAMIL LETTER KA
  EXPECT_EQ(name_of(f), "Noto Sans Tamil/Regular");
  EXPECT_EQ(db->face_count(), before + 1);
  // A character nothing covers is searched once, then answered from memory.
  EXPECT_FALSE(fontdb_face_for_char(*db, 0x0378, 0, false, false));
  uint64_t computed = fontdb_coverage_computations(*db);
  EXPECT_FALSE(fontdb_face_for_char(*db, 0x0378, 0, false, false));
  EXPECT_EQ(fontdb_coverage_computations(*db), computed);
}

TEST(CharacterFallback, AnswersAreDroppedWhenTheFontSetChanges) {
  auto db = fresh_db();
  db->set_auto_load(false);
  auto first = fontdb_face_for_char(*db, 'A', 0, false, false);
  uint64_t gen = db->font_set_generation();
  fontdb_font_set_changed(*db);
  EXPECT_EQ(db->font_set_generation(), gen + 1);
  EXPECT_EQ(name_of(fontdb_face_for_char(*db, 'A', 0, false, false)), name_of(first));
}

TEST(ScriptClasses, RightToLeftEmojiAndComplexScripts) {
  EXPECT_TRUE(is_rtl_char(0x05D0));
  EXPECT_TRUE(is_rtl_char(0x0660));  // Arabic-Indic digit, class AN, Arabic block
  EXPECT_TRUE(is_rtl_char(0x0710));  // Syriac
  EXPECT_FALSE(is_rtl_char('0'));
  EXPECT_TRUE(is_emoji_presentation(0x2B50));
  EXPECT_FALSE(is_emoji_presentation(0x2764));
  EXPECT_TRUE(is_emoji_presentation(0x1FA70));
  EXPECT_TRUE(is_emoji_presentation(0x1F7E0));
  EXPECT_TRUE(needs_complex_shaping(0x0E01));
  EXPECT_TRUE(needs_complex_shaping(0x1A20));  // Tai Tham
  EXPECT_FALSE(needs_complex_shaping(0x05D0));
  EXPECT_FALSE(needs_complex_shaping(0x4E2D));
  EXPECT_EQ(rtl_family_position("NOTO SANS HEBREW"), 7u);
  EXPECT_EQ(rtl_family_position("Liberation Sans"), 14u);
  EXPECT_EQ(script_family_rank(0x1F600, "Noto Color Emoji"), 2u);
  EXPECT_EQ(script_family_rank(0x1F600, "Arial"), 4u);
  EXPECT_EQ(script_family_rank(0x0E01, "Noto Serif Thai"), 5u);
  EXPECT_EQ(script_family_rank(0x0E01, "Noto Sans Thai Looped"), 6u);
  EXPECT_EQ(script_family_rank(0x0E01, "Sarabun"), 7u);
  EXPECT_EQ(script_family_rank(0x0B95, "Nirmala UI"), 0u);
  EXPECT_EQ(script_family_rank(0x0B95, "Latha TAMIL"), 1u);
  EXPECT_EQ(script_family_rank(0x0B95, "Arial"), 2u);
  EXPECT_EQ(script_family_rank(0x1A20, "Noto Sans Tai Tham"), 0u);
}

TEST(ScriptClasses, ScriptAndDirectionRuns) {
  using R = ScriptRun;
  EXPECT_EQ(script_runs(""), (std::vector<R>{{0, 0}}));
  EXPECT_EQ(script_runs("plain ascii, text."), (std::vector<R>{{0, 18}}));
  EXPECT_EQ(script_runs("abc \u05D0\u05D1\u05D2"), (std::vector<R>{{0, 4}, {4, 10}}));
  EXPECT_EQ(script_runs("123 \u05D0\u05D1\u05D2\u05D3"), (std::vector<R>{{0, 12}}));
  EXPECT_EQ(script_runs("\u65E5\u672C\u3042\u30A2"), (std::vector<R>{{0, 12}}));
  EXPECT_EQ(script_runs("\uD55C\uAD6D\uC5B4 abc"), (std::vector<R>{{0, 10}, {10, 13}}));
  EXPECT_EQ(script_runs("e\u0301"), (std::vector<R>{{0, 3}}));
  using D = DirectionRun;
  EXPECT_EQ(direction_runs("abc \u05D0\u05D1\u05D2"), (std::vector<D>{{0, 4, false}, {4, 10, true}}));
  EXPECT_EQ(direction_runs("123 \u0627\u0628"), (std::vector<D>{{0, 8, true}}));
  EXPECT_EQ(direction_runs(""), (std::vector<D>{{0, 0, false}}));
}

}  // namespace
}  // namespace penloom::fonts

#include "database_state.hpp"

namespace penloom::fonts {
namespace {

TEST(CoverageIndex, RangesNormaliseWithoutWrapping) {
  using V = std::vector<std::pair<uint32_t, uint32_t>>;
  V a = {{10, 12}, {5, 9}};
  coverage_ranges_normalize(a);
  EXPECT_EQ(a, (V{{5, 12}}));
  V b = {{11, 12}, {5, 9}};
  coverage_ranges_normalize(b);
  EXPECT_EQ(b, (V{{5, 9}, {11, 12}}));
  V c = {{0, UINT32_MAX}, {7, 8}};
  coverage_ranges_normalize(c);
  EXPECT_EQ(c, (V{{0, UINT32_MAX}}));
  V d;
  coverage_ranges_normalize(d);
  EXPECT_TRUE(d.empty());
}

TEST(CoverageIndex, CataloguedFilesAnswerFromTheirCharacterMaps) {
  auto serif = testing::system_font("NotoSerif-Regular.ttf");
  if (!serif) GTEST_SKIP() << "the Noto font package is not installed";
  testing::TempDir dir;
  fs::copy_file(*serif, dir.path / "Serif.ttf");
  auto db = fresh_db({dir.path});
  EXPECT_TRUE(fontdb_catalog_family_has_char(*db, "Noto Serif", 'A'));
  EXPECT_FALSE(fontdb_catalog_family_has_char(*db, "Noto Serif", 0x4E2D));
  EXPECT_FALSE(fontdb_catalog_family_has_char(*db, "Not Installed", 'A'));
  EXPECT_EQ(fontdb_coverage_computations(*db), 1u);  // computed once, then reused
  // The file was not loaded to answer.
  EXPECT_FALSE(fontdb_find_face(*db, "Noto Serif", "Regular"));
}

TEST(CoverageIndex, BallotBoxesStayTogether) {
  auto db = fresh_db();
  FaceRef symbols2 = fontdb_face_for_family_style(*db, "Noto Sans Symbols 2", "Regular");
  FaceRef hebrew = fontdb_face_for_family_style(*db, "Noto Sans Hebrew", "Regular");
  uint32_t tick[] = {0x2611};
  ASSERT_TRUE(symbols2->has_char(0x2610) && symbols2->has_char(0x2611) && symbols2->has_char(0x2612));
  EXPECT_TRUE(face_covers_chars(*symbols2, *symbols2, tick));
  EXPECT_FALSE(face_covers_chars(*hebrew, *symbols2, tick));
  EXPECT_TRUE(face_covers_chars(*symbols2, *hebrew, std::span<const uint32_t>()));
  EXPECT_FALSE(face_covers_chars(*hebrew, *symbols2, std::span<const uint32_t>()));
}

}  // namespace
}  // namespace penloom::fonts
