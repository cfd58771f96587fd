#include <gtest/gtest.h>

#include <penloom/fonts/font_database.hpp>

#include "test_fonts.hpp"

namespace penloom::fonts {
namespace {

TEST(FontFace, NamesStyleAndClasses) {
  auto db = testing::fresh_db();
  FaceRef semibold = fontdb_face_for_family_style(*db, "Source Serif 4", "SemiBold");
  EXPECT_EQ(semibold->weight(), 600);
  EXPECT_FALSE(semibold->italic());
  EXPECT_TRUE(semibold->is_serif());
  EXPECT_TRUE(semibold->answers_to_family("SOURCE SERIF 4"));
  EXPECT_FALSE(semibold->answers_to_family(" Source Serif 4"));
  EXPECT_FALSE(semibold->answers_to_family("SemiBold"));
  FaceRef italic = fontdb_face_for_family_style(*db, "Source Sans 3", "Italic");
  EXPECT_TRUE(italic->italic());
  EXPECT_FALSE(italic->is_serif());
  EXPECT_TRUE(fontdb_face_for_family_style(*db, "Shippori Mincho", "Regular")->is_serif());
  EXPECT_FALSE(fontdb_face_for_family_style(*db, "BIZ UDPGothic", "Regular")->is_serif());
  EXPECT_TRUE(fontdb_face_for_family_style(*db, "Noto Sans CJK SC", "Regular")->is_cjk());
  EXPECT_FALSE(fontdb_face_for_family_style(*db, "Inter", "Regular")->is_cjk());
  EXPECT_TRUE(fontdb_face_for_family_style(*db, "Noto Sans Thai", "Regular")->has_gsub());
}

TEST(FontFace, CharactersAndGlyphs) {
  auto db = testing::fresh_db();
  FaceRef f = fontdb_face_for_family_style(*db, "Source Sans 3", "Regular");
  EXPECT_TRUE(f->has_char('A'));
  EXPECT_FALSE(f->has_char(0));
  EXPECT_FALSE(f->has_char(0x4E2D));
  EXPECT_NE(f->glyph_index('A'), 0u);
  auto map = f->char_map();
  ASSERT_FALSE(map.empty());
  EXPECT_TRUE(std::is_sorted(map.begin(), map.end()));
  for (size_t i = 1; i < map.size(); ++i) EXPECT_LT(map[i - 1].first, map[i].first);
  FaceRef cjk = fontdb_face_for_family_style(*db, "Noto Sans CJK SC", "Regular");
  EXPECT_TRUE(cjk->has_char(0x20000) || !cjk->glyph_index(0x20000));  // above the plane: from the character map
  EXPECT_EQ(cjk->has_char(0x4E2D), cjk->glyph_index(0x4E2D) != 0);
  EXPECT_FALSE(FontFace::from_data(FontData::shared(loom::Arc<std::vector<uint8_t>>::make(std::vector<uint8_t>(40, 0))), 0));
}

}  // namespace
}  // namespace penloom::fonts

namespace penloom::fonts {
namespace {

TEST(FontFace, TheFaceTableKeepsOneFacePerId) {
  auto db = testing::fresh_db();
  FaceRef f = db->faces().front();
  FaceRef held = fontdb_face_by_index(*db, f);
  EXPECT_TRUE(ptr_eq(held, f));
  EXPECT_TRUE(ptr_eq(fontdb_face_by_index(*db, f), held));
  auto twin = FontFace::create(f->data(), 0, "Twin", "Regular", "Twin", {}, {});
  ASSERT_TRUE(twin);
  EXPECT_NE((*twin)->id(), f->id());
  EXPECT_TRUE(ptr_eq(fontdb_face_by_index(*db, *twin), *twin));
}

}  // namespace
}  // namespace penloom::fonts

namespace penloom::fonts {
namespace {

TEST(FontFace, BrokenDataBuildsNoFace) {
  auto db = testing::fresh_db();
  auto sfnt = testing::compiled_bytes(*db, "Noto Sans Hebrew");
  auto shared = [](std::vector<uint8_t> b) { return FontData::shared(loom::Arc<std::vector<uint8_t>>::make(std::move(b))); };
  EXPECT_TRUE(FontFace::from_data(shared(sfnt), 0));
  EXPECT_FALSE(FontFace::from_data(shared(sfnt), 1));  // a single font has no face 1
  std::vector<uint8_t> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  ttc.insert(ttc.end(), sfnt.begin(), sfnt.end());
  // The collection's only offset points at byte 16, where the font starts, but its tables'
  // offsets count from the start of the file: they now lie 16 bytes off.
  auto face = FontFace::from_data(shared(ttc), 0);
  if (face) {
    (void)(*face)->glyph_outline((*face)->glyph_index(0x05D0));
    (void)(*face)->has_char(0x05D0);
  }
  EXPECT_FALSE(FontFace::from_data(shared(ttc), 1));   // index out of range
  EXPECT_FALSE(FontFace::from_data(shared(ttc), 99));
  std::vector<uint8_t> truncated(sfnt.begin(), sfnt.begin() + 100);
  EXPECT_FALSE(FontFace::from_data(shared(truncated), 0));
}

}  // namespace
}  // namespace penloom::fonts
