#include <gtest/gtest.h>

#include <penloom/fonts/font_database.hpp>

#include "test_fonts.hpp"

namespace penloom::fonts {
namespace {

namespace fs = std::filesystem;

struct UserFonts : ::testing::Test {
  std::unique_ptr<FontDatabase> db = testing::fresh_db();
  std::vector<uint8_t> serif;
  void SetUp() override {
    db->set_auto_load(false);
    auto p = testing::system_font("NotoSerif-Regular.ttf");
    if (!p) GTEST_SKIP() << "the Noto font package is not installed";
    serif = testing::read_file(*p);
  }
};

TEST_F(UserFonts, AddListAndRemove) {
  auto before = fontdb_face_for_char(*db, 0x0110, 0, false, false);  // remembered answer before the add
  auto added = fontdb_add_user_font(*db, "/home/me/fonts/My Serif!.woff2", serif);
  ASSERT_TRUE(added) << added.error().message();
  EXPECT_EQ(added->record.file, "My Serif_.ttf");
  EXPECT_EQ(user_font_families(added->record), std::vector<std::string>{"Noto Serif"});
  EXPECT_FALSE(added->warning);
  EXPECT_FALSE(added->record.path);
  EXPECT_EQ(db->font_set_generation(), 1u);
  ASSERT_EQ(fontdb_user_fonts(*db).size(), 1u);
  EXPECT_TRUE(fontdb_find_face(*db, "Noto Serif", "Regular"));

  auto again = fontdb_add_user_font(*db, "copy.ttf", serif);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "already available: Noto Serif");

  auto removed = fontdb_remove_user_font(*db, "NOTO SERIF");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->size(), 1u);
  EXPECT_FALSE(fontdb_find_face(*db, "Noto Serif", "Regular"));
  EXPECT_EQ(db->font_set_generation(), 2u);
  auto missing = fontdb_remove_user_font(*db, "Source Sans 3");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Source Sans 3 isn't a font you added");
  (void)before;
}

TEST_F(UserFonts, WebFontsAreUnpackedAndStoredInTheFolder) {
  testing::TempDir dir;
  testing::write_file(dir.path / "Serif.ttf", {1, 2, 3});
  db->set_user_font_folder(dir.path);
  auto added = fontdb_add_user_font(*db, "Serif.woff", testing::make_woff1(serif));
  ASSERT_TRUE(added) << added.error().message();
  EXPECT_EQ(added->record.file, "Serif-2.ttf");
  ASSERT_TRUE(added->record.path);
  EXPECT_EQ(testing::read_file(*added->record.path), *font_data_load(testing::make_woff1(serif)));
  EXPECT_EQ(fontdb_user_fonts(*db).front().file, "Serif-2.ttf");
  ASSERT_TRUE(fontdb_remove_user_font(*db, "Noto Serif"));
  EXPECT_FALSE(fs::exists(*added->record.path));
}

TEST_F(UserFonts, BrokenFilesEndInTheirErrors) {
  auto error = [&](const std::vector<uint8_t>& data) {
    auto r = fontdb_add_user_font(*db, "bad.ttf", data);
    return r ? std::string("ok") : r.error().message();
  };
  EXPECT_EQ(error({}), "the font file is empty");
  EXPECT_EQ(error({0, 1, 0, 0, 0}), "the font couldn't be read: not a valid OpenType file");
  // Truncated: the table directory lies beyond the data.
  std::vector<uint8_t> truncated(serif.begin(), serif.begin() + 40);
  EXPECT_EQ(error(truncated), "the font couldn't be read: not a valid OpenType file");
  // Lying table offsets: every table claims to start past the end of the file.
  auto lying = serif;
  uint16_t count = uint16_t((lying[4] << 8) | lying[5]);
  for (size_t i = 0; i < count; ++i) lying[12 + i * 16 + 8] = 0x7F;
  EXPECT_EQ(error(lying), "the font couldn't be read: not a valid OpenType file");
  // A face the outline reader cannot open (its hhea table is gone).
  auto no_hhea = serif;
  for (size_t i = 0; i < count; ++i)
    if (std::string(no_hhea.begin() + long(12 + i * 16), no_hhea.begin() + long(16 + i * 16)) == "hhea")
      no_hhea[12 + i * 16] = 'x';
  EXPECT_EQ(error(no_hhea), "the font couldn't be read: Noto Serif Regular doesn't parse");
  // A collection whose face offsets point outside it, or that declares more faces than it holds.
  std::vector<uint8_t> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0x7F, 0, 0, 0};
  EXPECT_EQ(error(ttc), "the font couldn't be read: no face with a family name");
  std::vector<uint8_t> ttc_short = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 9, 0, 0, 0, 16};
  EXPECT_EQ(error(ttc_short), "the font couldn't be read: no face with a family name");
}

struct NameCase {
  const char* source;
  const char* want;
};

TEST(UserFontNames, StoredNamesAndLabels) {
  std::vector<uint8_t> tt = {0, 1, 0, 0}, otf = {'O', 'T', 'T', 'O'}, ttc = {'t', 't', 'c', 'f'};
  const NameCase cases[] = {
      {"C:\\fonts\\My Font!.woff2", "My Font_.ttf"},
      {".woff", "font.ttf"},
      {"-x.ttf", "font-x.ttf"},
      {"/a/b/Noto Sans (Arabic)!.ttf", "Noto Sans _Arabic__.ttf"},
      {"日本語フォント.ttf", "日本語フォント.ttf"},
      {"font", "font.ttf"},
  };
  for (const auto& c : cases) EXPECT_EQ(user_font_file_name(c.source, tt), c.want) << c.source;
  EXPECT_EQ(user_font_file_name("x.woff2", otf), "x.otf");
  EXPECT_EQ(user_font_file_name("x.ttc", ttc), "x.ttc");
  EXPECT_EQ(user_font_file_name(std::string(80, 'a') + ".ttf", tt), std::string(64, 'a') + ".ttf");

  std::vector<UserFontRecord> records;
  for (const char* name : {"Font.ttf", "Font.ttf", "FONT.ttf"}) {
    std::string label = unique_user_font_label(name, records);
    records.push_back({label, {}, {}, std::nullopt});
  }
  EXPECT_EQ(records[1].file, "Font-2.ttf");
  EXPECT_EQ(records[2].file, "FONT-3.ttf");
}

}  // namespace
}  // namespace penloom::fonts
