#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <penloom/fonts/colour.hpp>
#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/download.hpp>
#include <penloom/fonts/math_table.hpp>
#include <penloom/fonts/resolve.hpp>

#include "test_fonts.hpp"

namespace penloom::fonts {
namespace {

TEST(GradientStops, ResolveAgainstThePaletteAndSortByOffset) {
  std::vector<PaletteColour> palette = {{10, 20, 30, 255}, {1, 2, 3, 100}};
  std::vector<ColourStop> stops = {{1.0f, 0, 0.5f},   {0.0f, 0xFFFF, 0.25f}, {NAN, 0, 1},
                                   {0.5f, 1, 1.5f},   {0.5f, 2, 1},          {INFINITY, 0, 1},
                                   {-0.0f, 0, -0.2f}, {0.0f, 0, NAN}};
  auto out = gradient_stops_resolve(stops, palette);
  ASSERT_EQ(out.size(), 6u);
  using S = StopColor::Solid;
  EXPECT_TRUE(std::signbit(out[0].offset));  // -0.0 before +0.0
  EXPECT_EQ(std::get<S>(out[0].color.value).bgra, (PaletteColour{10, 20, 30, 0}));
  EXPECT_EQ(std::get<StopColor::Foreground>(out[1].color.value).alpha, 0.25f);
  EXPECT_EQ(std::get<S>(out[2].color.value).bgra, (PaletteColour{10, 20, 30, 255}));  // NaN alpha counts as 1
  EXPECT_EQ(std::get<S>(out[3].color.value).bgra, (PaletteColour{1, 2, 3, 100}));      // 1.5 clamps to 1
  EXPECT_EQ(std::get<S>(out[4].color.value).bgra, (PaletteColour{0, 0, 0, 0}));        // index past the palette
  EXPECT_EQ(std::get<S>(out[5].color.value).bgra, (PaletteColour{10, 20, 30, 128}));   // 127.5 rounds up
  EXPECT_TRUE(gradient_stops_resolve({}, palette).empty());
}

TEST(DownloadPages, MatchNamesThatContinueAfterASpace) {
  struct Case {
    const char* name;
    const char* family;
  };
  const Case cases[] = {
      {"Aptos", "Aptos"},          {"APTOS DISPLAY", "Aptos"},     {"Aptos Display Bold", "Aptos"},
      {"AptosDisplay", nullptr},   {"Aptos-Display", nullptr},     {"Aptos\tDisplay", nullptr},
      {"Segoe UI", nullptr},       {"Segoe UI Variable Display", "Segoe UI Variable"},
      {"Calibri; Cascadia Mono", "Cascadia Mono"}, {"Cascadia Code;Aptos", "Cascadia Code"},
      {"", nullptr},               {";;", nullptr},                {"  Selawik  ", "Selawik"},
      {"Aptos CYR", "Aptos"},
  };
  for (const auto& c : cases) {
    const DownloadEntry* e = download_for_family(c.name);
    EXPECT_EQ(e ? e->family : std::string("none"), c.family ? std::string(c.family) : std::string("none")) << c.name;
    if (e) {
      EXPECT_TRUE(e->url.starts_with("https://"));
    }
  }
  EXPECT_TRUE(download_for_family("Segoe UI Variable")->restricted);
  EXPECT_FALSE(download_for_family("Aptos")->restricted);
}

TEST(DownloadPages, ParsingDropsInvalidEntries) {
  auto entries = parse_download_list(R"({"downloads": [
      {"family": "A", "publisher": "P", "url": "http://plain"},
      {"family": "B", "publisher": "P", "url": " https://b ", "restricted": "true"},
      {"family": "  ", "publisher": "P", "url": "https://c"},
      {"family": "D", "publisher": "P", "url": "https://d", "restricted": true}, 7]})");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].family, "B");
  EXPECT_EQ(entries[0].url, "https://b");
  EXPECT_FALSE(entries[0].restricted);
  EXPECT_TRUE(entries[1].restricted);
  EXPECT_TRUE(parse_download_list(R"({"downloads": []} x)").empty());
  EXPECT_TRUE(parse_download_list(R"({"downloads": {}})").empty());
  EXPECT_TRUE(parse_download_list("[]").empty());
}

// A MATH table (the table ends after `constants_length` bytes of constants unless variants follow),
// with one vertical construction shared by two glyphs.
std::vector<uint8_t> math_table(size_t constants_length, uint16_t version = 1, bool with_variants = true) {
  std::vector<uint8_t> t(10, 0);
  auto put = [&](size_t at, uint16_t v) {
    if (t.size() < at + 2) t.resize(at + 2, 0);
    t[at] = uint8_t(v >> 8), t[at + 1] = uint8_t(v);
  };
  put(0, version);
  put(4, 10);  // MathConstants
  put(10, 80);
  for (size_t i = 0; i < 51; ++i) put(10 + 8 + 4 * i, uint16_t(i + 1));
  t.resize(10 + constants_length);
  if (!with_variants) return t;
  size_t variants = t.size();
  put(8, uint16_t(variants));
  put(variants, 3);              // minConnectorOverlap
  put(variants + 2, 14);         // vertical coverage
  put(variants + 6, 2);          // two vertical glyphs
  put(variants + 10, 24);        // both point at one construction
  put(variants + 12, 24);
  put(variants + 14, 1), put(variants + 16, 2), put(variants + 18, 7), put(variants + 20, 9);  // coverage format 1
  put(variants + 24, 0), put(variants + 26, 300);  // construction: no assembly, 300 variants declared
  for (size_t i = 0; i < 300; ++i) put(variants + 28 + 4 * i, uint16_t(100 + i)), put(variants + 30 + 4 * i, 50);
  return t;
}

TEST(MathTables, ReadWithinTheirLimits) {
  auto full = parse_math_table(math_table(220));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->script_percent_scale_down, 80);
  EXPECT_EQ(full->constants[50], 51);
  EXPECT_EQ(full->min_connector_overlap, 3);
  ASSERT_EQ(full->vertical_constructions.size(), 2u);
  EXPECT_TRUE(ptr_eq(full->vertical_constructions.at(7), full->vertical_constructions.at(9)));
  EXPECT_EQ(full->vertical_constructions.at(7)->variants.size(), 256u);
  auto cut = parse_math_table(math_table(100, 1, false));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->constants[22], 23);
  EXPECT_EQ(cut->constants[23], 0);
  EXPECT_EQ(cut->radical_degree_bottom_raise_percent, 60);
  EXPECT_FALSE(parse_math_table(math_table(220, 2)));
  EXPECT_FALSE(parse_math_table({}));
}

// The font with one more table: a new directory, the tables copied after it in their order.
std::vector<uint8_t> with_table(const std::vector<uint8_t>& font, std::string_view tag, const std::vector<uint8_t>& table) {
  auto be16 = [&](size_t at) { return uint16_t((font[at] << 8) | font[at + 1]); };
  auto be32 = [&](size_t at) { return (uint32_t(be16(at)) << 16) | be16(at + 2); };
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8), b[at + 3] = uint8_t(v);
  };
  size_t count = be16(4);
  std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> records;  // (record, table)
  for (size_t i = 0; i < count; ++i) {
    size_t rec = 12 + 16 * i;
    uint32_t off = be32(rec + 8), len = be32(rec + 12);
    records.push_back({{font.begin() + long(rec), font.begin() + long(rec + 16)},
                       {font.begin() + off, font.begin() + off + len}});
  }
  std::vector<uint8_t> record(16, 0);
  std::copy(tag.begin(), tag.end(), record.begin());
  put32(record, 12, uint32_t(table.size()));
  records.push_back({record, table});
  std::sort(records.begin(), records.end());  // the directory is sorted by tag
  std::vector<uint8_t> out(font.begin(), font.begin() + 12);
  out[4] = uint8_t(records.size() >> 8), out[5] = uint8_t(records.size());
  out.resize(12 + 16 * records.size(), 0);
  for (size_t i = 0; i < records.size(); ++i) {
    std::copy(records[i].first.begin(), records[i].first.end(), out.begin() + long(12 + 16 * i));
    put32(out, 12 + 16 * i + 8, uint32_t(out.size()));
    out.insert(out.end(), records[i].second.begin(), records[i].second.end());
    out.resize((out.size() + 3) & ~size_t(3), 0);
  }
  return out;
}

// Each per-face cache stays within its bound, a face dropped by every holder is not kept alive
// by the face table, and an answer pushed out comes back the same when asked again.
TEST(FontDatabase, PerFaceCachesAreBoundedAndAnswerTheSameAfterEviction) {
  auto db = testing::fresh_db();
  auto bytes = loom::Arc<std::vector<uint8_t>>::make(
      with_table(testing::compiled_bytes(*db, "Noto Sans Hebrew"), "MATH", math_table(220)));
  auto build = [&] {
    auto face = FontFace::from_data(FontData::shared(bytes), 0);
    if (!face) ADD_FAILURE() << "the font with a MATH table builds a face";
    return *face;
  };
  FaceRef math = build();
  FaceRef plain = fontdb_face_for_family_style(*db, "Source Serif 4", "Regular");
  auto metrics = fontdb_face_metrics_cached(*db, *plain);
  auto table = fontdb_math_table(*db, *math);
  ASSERT_TRUE(table);
  EXPECT_FALSE(fontdb_math_table(*db, *plain));
  EXPECT_TRUE(ptr_eq(fontdb_face_by_index(*db, math), math));
  loom::Weak<FontFace> dropped = [&] {
    FaceRef f = build();
    fontdb_face_by_index(*db, f);
    return f.downgrade();
  }();
  EXPECT_TRUE(dropped.upgrade());  // held by the face table alone

  // Faces built from the same bytes each have their own id: enough of them push every first answer out.
  for (size_t i = 0; i < FACE_METRICS_CACHE_LIMIT; ++i) {
    FaceRef f = build();
    fontdb_face_metrics_cached(*db, *f);
    if (i < MATH_TABLE_CACHE_LIMIT) {
      EXPECT_TRUE(fontdb_math_table(*db, *f));
    }
    if (i < FACE_TABLE_LIMIT) fontdb_face_by_index(*db, f);
  }
  auto full = std::array{FACE_TABLE_LIMIT, FACE_METRICS_CACHE_LIMIT, MATH_TABLE_CACHE_LIMIT};
  EXPECT_EQ(fontdb_face_cache_sizes(*db), full);
  EXPECT_FALSE(dropped.upgrade());

  EXPECT_EQ(fontdb_face_metrics_cached(*db, *plain), metrics);
  auto again = fontdb_math_table(*db, *math);
  ASSERT_TRUE(again);
  EXPECT_FALSE(ptr_eq(*again, *table));  // read again from the face, with the same values
  EXPECT_EQ((*again)->constants, (*table)->constants);
  EXPECT_EQ((*again)->vertical_constructions.size(), 2u);
  EXPECT_EQ((*again)->vertical_constructions.at(7)->variants.size(), 256u);
  EXPECT_FALSE(fontdb_math_table(*db, *plain));
  EXPECT_TRUE(ptr_eq(fontdb_face_by_index(*db, math), math));
  EXPECT_EQ(fontdb_face_cache_sizes(*db), full);
}

TEST(MathTables, WithoutAMathFontTheOrdinaryFaceServes) {
  auto db = testing::fresh_db();
  auto [face, table] = fontdb_math_face(*db, "Cambria Math");
  EXPECT_FALSE(table);
  EXPECT_EQ(face->family(), "Source Serif 4");  // Cambria's class substitute
}

}  // namespace
}  // namespace penloom::fonts

namespace penloom::fonts {
namespace {

TEST(PaintRecorder, ClosesBalancedRecordingsWithinTheirLimits) {
  auto db = testing::fresh_db();
  FaceRef face = fontdb_face_for_family_style(*db, "Source Sans 3", "Regular");
  PaintRecorder empty(*face, {});
  auto none = empty.finish();
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  PaintRecorder rec(*face, {{10, 20, 30, 255}});
  rec.push_clip_box(0, 0, 10, 20);
  Brush fg;
  fg.palette_index = 0xFFFF;
  fg.alpha = 0.5f;
  rec.fill(fg);
  Brush solid;
  solid.alpha = 0.5f;
  rec.fill(solid);
  Brush out_of_range;
  out_of_range.palette_index = 1;
  rec.fill(out_of_range);
  rec.pop_clip();
  rec.push_clip_glyph(face->glyph_index('o'));
  rec.fill(solid);
  rec.pop_transform();  // kinds are not matched, only the depth
  auto cmds = rec.finish();
  ASSERT_TRUE(cmds);
  ASSERT_EQ(cmds->size(), 8u);
  const auto& box = std::get<paint::PushClip>((*cmds)[0]).path.elements;
  EXPECT_EQ(box[2].pts[0], 10);
  EXPECT_EQ(box[2].pts[1], 20);
  EXPECT_EQ(std::get<paint::Solid>((*cmds)[1]).color, (PaintColor{PaintColor::Foreground{0.5f}}));
  EXPECT_EQ(std::get<paint::Solid>((*cmds)[2]).color, (PaintColor{PaintColor::Rgba{10, 20, 30, 128}}));
  EXPECT_EQ(std::get<paint::Solid>((*cmds)[3]).color, (PaintColor{PaintColor::Rgba{0, 0, 0, 0}}));
  // Glyph clips are recorded in the font's y-up units.
  const auto& glyph = std::get<paint::PushClip>((*cmds)[5]).path.elements;
  auto drawn = face->glyph_outline(face->glyph_index('o'));
  ASSERT_FALSE(glyph.empty());
  EXPECT_EQ(glyph[0].pts[1], -drawn.elements[0].pts[1]);
  EXPECT_EQ(glyph[0].pts[0], drawn.elements[0].pts[0]);

  PaintRecorder open(*face, {});
  open.push_layer(3);
  EXPECT_FALSE(open.finish());
  PaintRecorder starts_with_pop(*face, {});
  starts_with_pop.pop_layer();
  starts_with_pop.push_layer(3);
  EXPECT_FALSE(starts_with_pop.finish());
  PaintRecorder many(*face, {});
  for (size_t i = 0; i < PAINT_COMMAND_LIMIT; ++i) many.fill(solid);
  EXPECT_TRUE(PaintRecorder(many).finish());
  many.fill(solid);
  EXPECT_FALSE(many.finish());
  PaintRecorder stops(*face, {});
  Brush gradient;
  gradient.kind = Brush::Kind::Linear;
  gradient.stops.assign(PAINT_ELEMENT_BUDGET, {0.5f, 0, 1});
  stops.fill(gradient);
  EXPECT_TRUE(PaintRecorder(stops).finish());
  gradient.stops.resize(1);
  stops.fill(gradient);
  EXPECT_FALSE(stops.finish());
}

TEST(PaintRecorder, PlacesBitmapGlyphs) {
  StrikeGlyph g;
  g.width = g.height = 100;
  g.data.assign(100 * 100 * 4, 0);
  g.ppem_x = g.ppem_y = 100;
  g.outer_y = 800;
  auto img = bitmap_glyph_image(g, 1000);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->x0, 0);
  EXPECT_EQ(img->x1, 1000);
  EXPECT_EQ(img->y0, -800);
  EXPECT_EQ(img->y1, 200);
  g.width = 2048;
  g.data.resize(2048 * 100 * 4);
  EXPECT_TRUE(bitmap_glyph_image(g, 1000));
  g.width = 2049;
  EXPECT_FALSE(bitmap_glyph_image(g, 1000));
  g.width = 100;
  g.data.resize(100);
  EXPECT_FALSE(bitmap_glyph_image(g, 1000));
}

TEST(ColourGlyphs, EmojiComeFromTheirStrikeAndFallbackFindsThem) {
  auto emoji = testing::system_font("NotoColorEmoji.ttf");
  if (!emoji) GTEST_SKIP() << "the colour emoji font is not installed";
  testing::TempDir dir;
  std::filesystem::copy_file(*emoji, dir.path / "NotoColorEmoji.ttf");
  auto db = testing::fresh_db({dir.path});
  auto face = fontdb_face_for_char(*db, 0x1F600, 0, false, false);
  ASSERT_TRUE(face);
  EXPECT_EQ((*face)->family(), "Noto Color Emoji");
  EXPECT_TRUE((*face)->has_color_tables());
  auto glyph = colour_glyph(**face, (*face)->glyph_index(0x1F600), 0);
  auto* img = std::get_if<BitmapGlyphImage>(&glyph.value);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->kind, BitmapGlyphImage::Kind::Bgra);
  EXPECT_EQ(img->data.size(), size_t(img->width) * img->height * 4);
  EXPECT_LT(img->x0, img->x1);
  EXPECT_LT(img->y0, img->y1);
  // A face without colour tables has no colour form.
  FaceRef plain = fontdb_face_for_family_style(*db, "Source Sans 3", "Regular");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(colour_glyph(*plain, plain->glyph_index('A'), 12).value));
}

}  // namespace
}  // namespace penloom::fonts
