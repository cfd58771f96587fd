#include <gtest/gtest.h>

#include <random>
#include <thread>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <penloom/fonts/font_database.hpp>

#include "test_fonts.hpp"

namespace penloom::fonts {
namespace {

// FreeType's own points of a glyph, loaded with the given flags at the given size (0: font units).
std::vector<std::pair<long, long>> freetype_points(const FontFace& face, uint32_t glyph, FT_Int32 flags, long size64) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face f;
  FT_New_Memory_Face(lib, face.data().bytes.data(), FT_Long(face.data().bytes.size()), 0, &f);
  if (size64) FT_Set_Char_Size(f, size64, size64, 72, 72);
  std::vector<std::pair<long, long>> pts;
  if (FT_Load_Glyph(f, glyph, flags) == 0)
    for (int i = 0; i < f->glyph->outline.n_points; ++i)
      pts.emplace_back(f->glyph->outline.points[i].x, f->glyph->outline.points[i].y);
  FT_Done_Face(f);
  FT_Done_FreeType(lib);
  return pts;
}

// The on-curve end points of our path, back in FreeType's units and orientation.
std::set<std::pair<long, long>> path_points(const GlyphPath& path, double scale) {
  std::set<std::pair<long, long>> out;
  for (const auto& e : path.elements) {
    int n = e.verb == PathVerb::MoveTo || e.verb == PathVerb::LineTo ? 1 : e.verb == PathVerb::QuadTo ? 2 : e.verb == PathVerb::CurveTo ? 3 : 0;
    for (int i = 0; i < n; ++i)
      out.emplace(std::lround(e.pts[size_t(2 * i)] * scale), std::lround(-e.pts[size_t(2 * i + 1)] * scale));
  }
  return out;
}

TEST(GlyphOutlines, MatchFreeTypeForTheSameFaceAndSize) {
  auto db = testing::fresh_db();
  for (const char* family : {"Noto Sans CJK SC", "Source Serif 4", "Noto Sans Hebrew"}) {
    FaceRef face = fontdb_face_for_family_style(*db, family, "Regular");
    bool own_hinting = !face->table("glyf").empty() && (!face->table("fpgm").empty() || !face->table("prep").empty());
    for (uint32_t c : {uint32_t('g'), uint32_t('A'), 0x4E2Du, 0x05D0u}) {
      uint32_t glyph = face->glyph_index(c);
      if (!glyph) continue;
      GlyphPath path = face->glyph_outline(glyph);
      ASSERT_FALSE(path.elements.empty()) << family << " " << c;
      // Unhinted in font units, or hinted at one pixel per unit for faces with their own program.
      auto ft = own_hinting ? freetype_points(*face, glyph, FT_LOAD_NO_AUTOHINT | FT_LOAD_NO_BITMAP,
                                              long(face->units_per_em()) * 64)
                            : freetype_points(*face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, 0);
      double scale = own_hinting ? 64.0 : 1.0;
      auto ours = path_points(path, scale);
      std::set<std::pair<long, long>> theirs(ft.begin(), ft.end());
      // Every point we drew is one of FreeType's (implied on-curve points of quadratic runs aside).
      for (const auto& p : theirs) EXPECT_TRUE(ours.count(p)) << family << " " << c;
      // Hinted outlines at a pixel size match FreeType at that size.
      auto hinted = fontdb_hinted_outline_cached(*db, face, glyph, 12.0f);
      ASSERT_TRUE(hinted) << family;
      auto ft12 = freetype_points(*face, glyph, (own_hinting ? FT_LOAD_NO_AUTOHINT : FT_LOAD_FORCE_AUTOHINT) | FT_LOAD_NO_BITMAP, 12 * 64);
      auto ours12 = path_points(**hinted, 64.0);
      std::set<std::pair<long, long>> theirs12(ft12.begin(), ft12.end());
      for (const auto& p : theirs12) EXPECT_TRUE(ours12.count(p)) << family << " " << c;
    }
    // Advances equal FreeType's unscaled advances.
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face f;
    FT_New_Memory_Face(lib, face->data().bytes.data(), FT_Long(face->data().bytes.size()), 0, &f);
    for (uint32_t g : {1u, 5u, 40u, 200u}) {
      if (g >= uint32_t(f->num_glyphs)) continue;
      FT_Fixed adv = 0;
      ASSERT_EQ(FT_Get_Advance(f, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &adv), 0);
      EXPECT_EQ(face->glyph_advance(g), double(adv)) << family << " " << g;
    }
    EXPECT_EQ(face->glyph_advance(uint32_t(f->num_glyphs) + 10), face->units_per_em() / 2);
    auto measurer = face->advance_measurer();
    for (uint32_t g : {1u, 5u, 40u, uint32_t(f->num_glyphs) + 10}) EXPECT_EQ(measurer.advance(g), face->glyph_advance(g));
    FT_Done_Face(f);
    FT_Done_FreeType(lib);
  }
}

TEST(GlyphOutlines, HintedSizesAndBounds) {
  auto db = testing::fresh_db();
  FaceRef face = fontdb_face_for_family_style(*db, "Source Sans 3", "Regular");
  uint32_t g = face->glyph_index('H');
  EXPECT_TRUE(fontdb_hinted_outline_cached(*db, face, g, 4.0f));
  EXPECT_TRUE(fontdb_hinted_outline_cached(*db, face, g, 96.0f));
  EXPECT_FALSE(fontdb_hinted_outline_cached(*db, face, g, 3.99f));
  EXPECT_FALSE(fontdb_hinted_outline_cached(*db, face, g, 96.01f));
  EXPECT_FALSE(fontdb_hinted_outline_cached(*db, face, g, std::nanf("")));
  auto bounds = fontdb_glyph_bounds(*db, face, g);
  ASSERT_TRUE(bounds);
  EXPECT_LT(bounds->left, bounds->right);
  EXPECT_GT(bounds->top, 600);  // cap height of 'H' in a 1000-unit em
  EXPECT_NEAR(bounds->bottom, 0, 1);
  EXPECT_FALSE(fontdb_glyph_bounds(*db, face, face->glyph_index(' ')));
}

TEST(GlyphOutlines, TheCacheEvictsFirstInFirstOut) {
  auto db = testing::fresh_db();
  FaceRef face = fontdb_face_for_family_style(*db, "Noto Sans CJK SC", "Regular");
  auto first = fontdb_glyph_outline_cached(*db, face, 1);
  for (uint32_t g = 2; g <= OUTLINE_CACHE_LIMIT; ++g) fontdb_glyph_outline_cached(*db, face, g);
  EXPECT_EQ(fontdb_outline_cache_sizes(*db)[0], OUTLINE_CACHE_LIMIT);
  // A hit is shared and does not move its key.
  EXPECT_TRUE(ptr_eq(fontdb_glyph_outline_cached(*db, face, 1), first));
  fontdb_glyph_outline_cached(*db, face, OUTLINE_CACHE_LIMIT + 1);
  EXPECT_EQ(fontdb_outline_cache_sizes(*db)[0], OUTLINE_CACHE_LIMIT);
  auto again = fontdb_glyph_outline_cached(*db, face, 1);
  EXPECT_FALSE(ptr_eq(again, first));  // evicted and rebuilt
  EXPECT_EQ(*again, *first);
  EXPECT_TRUE(ptr_eq(fontdb_glyph_outline_cached(*db, face, 3), fontdb_glyph_outline_cached(*db, face, 3)));
}

TEST(GlyphOutlines, CachesAreSafeFromSixteenThreads) {
  auto db = testing::fresh_db();
  std::vector<FaceRef> faces = {fontdb_face_for_family_style(*db, "Source Sans 3", "Regular"),
                                fontdb_face_for_family_style(*db, "Noto Sans CJK SC", "Regular"),
                                fontdb_face_for_family_style(*db, "Source Serif 4", "Bold")};
  // References drawn on one thread, without the caches.
  std::map<std::pair<size_t, uint32_t>, GlyphPath> reference;
  for (size_t f = 0; f < faces.size(); ++f)
    for (uint32_t g = 1; g < 60; ++g) reference[{f, g}] = faces[f]->glyph_outline(g);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 rng{uint32_t(t)};
      for (int i = 0; i < 3000; ++i) {
        size_t f = rng() % faces.size();
        uint32_t g = 1 + rng() % 59;
        if (*fontdb_glyph_outline_cached(*db, faces[f], g) != reference[{f, g}]) ++mismatches;
        if (i % 7 == 0) fontdb_hinted_outline_cached(*db, faces[f], g, float(8 + rng() % 8));
        // Far glyphs churn the cache so eviction runs concurrently with hits.
        if (i % 3 == 0) fontdb_glyph_outline_cached(*db, faces[1], 1000 + rng() % 30000);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  auto sizes = fontdb_outline_cache_sizes(*db);
  EXPECT_LE(sizes[0], OUTLINE_CACHE_LIMIT);
  EXPECT_LE(sizes[1], HINTED_OUTLINE_CACHE_LIMIT);
  EXPECT_LE(sizes[2], HINTING_INSTANCE_CACHE_LIMIT);
}

TEST(OutlineRecorder, NegatesYAndCapsElements) {
  OutlineRecorder r;
  r.remaining = 3;
  r.move_to(10, 20);
  r.curve_to(1, 2, 3, 4, 5, 6);
  r.close();
  r.line_to(7, 8);
  r.close();
  ASSERT_EQ(r.path.elements.size(), 3u);
  EXPECT_EQ(r.path.elements[0].pts[1], -20);
  EXPECT_EQ(r.path.elements[1].pts[5], -6);
  EXPECT_TRUE(r.overflowed);
}

}  // namespace
}  // namespace penloom::fonts
