#include <gtest/gtest.h>

#include <loom/base/ascii.hpp>
#include <penloom/fonts/font_database.hpp>

#include "test_fonts.hpp"

namespace penloom::fonts {
namespace {

using testing::fresh_db;
namespace fs = std::filesystem;

TEST(FontDatabase, StartsWithTheCompiledInFacesInOrder) {
  auto db = fresh_db();
  std::vector<std::string> got;
  for (const auto& f : db->faces()) got.push_back(f->family() + " / " + f->style());
  std::vector<std::string> expected = {
      "Source Sans 3 / Regular",  "Source Sans 3 / SemiBold",    "Source Sans 3 / Bold",
      "Source Sans 3 / Italic",   "Source Serif 4 / Regular",    "Source Serif 4 / Italic",
      "Source Serif 4 / SemiBold", "Source Serif 4 / Bold",      "Source Serif 4 / Bold Italic",
      "Inter / Regular",          "Inter / Medium",              "Inter / SemiBold",
      "JetBrains Mono / Regular", "Shippori Mincho / Regular",   "BIZ UDMincho / Regular",
      "BIZ UDPGothic / Regular",  "BIZ UDPGothic / Bold",        "Noto Sans CJK SC / Regular",
      "Noto Sans Arabic / Regular", "Noto Sans Thai / Regular",  "Noto Sans Georgian / Regular",
      "NanumGothic / Regular",    "Noto Sans Symbols / Regular", "Noto Sans Symbols 2 / Regular",
      "Noto Sans Hebrew / Regular", "Noto Sans Devanagari / Regular"};
  EXPECT_EQ(got, expected);
  // Face ids are unique and drawn in table order.
  auto faces = db->faces();
  for (size_t i = 1; i < faces.size(); ++i) EXPECT_LT(faces[i - 1]->id(), faces[i]->id());
}

TEST(FontDatabase, WithoutSystemFoldersListsTheCompiledFamilies) {
  auto db = fresh_db({"/nonexistent/folder"});
  auto families = fontdb_list_families(*db);
  std::vector<std::string> expected = {"BIZ UDMincho",     "BIZ UDPGothic",       "Inter",
                                       "JetBrains Mono",   "NanumGothic",         "Noto Sans Arabic",
                                       "Noto Sans CJK SC", "Noto Sans Devanagari", "Noto Sans Georgian",
                                       "Noto Sans Hebrew", "Noto Sans Symbols",   "Noto Sans Symbols 2",
                                       "Noto Sans Thai",   "Shippori Mincho",     "Source Sans 3",
                                       "Source Serif 4"};
  EXPECT_EQ(families, expected);
  EXPECT_TRUE(db->catalogue().empty());
}

TEST(FontDatabase, DocumentFontsAppearUnderTheDocumentsNameOnce) {
  auto db = fresh_db();
  auto bytes = testing::compiled_bytes(*db, "Source Serif 4", "Regular");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(fontdb_add_faces(*db, {{bytes, std::string("  Document Serif  ")}}), 1u);
  EXPECT_EQ(fontdb_add_faces(*db, {{bytes, std::string("Document Serif")}}), 0u);
  auto f = fontdb_find_face(*db, "document serif", "Regular");
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)->family(), "Document Serif");
  // Under its own name it is a duplicate of the compiled-in face.
  EXPECT_EQ(fontdb_add_faces(*db, {{bytes, std::nullopt}}), 0u);
  // Data that is not a font adds nothing.
  EXPECT_EQ(fontdb_add_faces(*db, {{{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '!', '!'}, std::nullopt}}), 0u);
}

// A small system font folder: two families, odd names and a link loop.
struct CatalogueFixture : ::testing::Test {
  testing::TempDir dir;
  std::unique_ptr<FontDatabase> db;
  void SetUp() override {
    auto serif = testing::system_font("NotoSerif-Regular.ttf");
    auto serif_bold = testing::system_font("NotoSerif-Bold.ttf");
    auto tamil = testing::system_font("NotoSansTamil-Regular.ttf");
    if (!serif || !serif_bold || !tamil) GTEST_SKIP() << "the Noto font package is not installed";
    fs::create_directories(dir.path / "a" / "deep");
    fs::copy_file(*serif, dir.path / "a" / "NotoSerif-Regular.ttf");
    fs::copy_file(*serif_bold, dir.path / "a" / "deep" / "NotoSerif-Bold.TTF");
    fs::copy_file(*tamil, dir.path / "Tamil.otc.ttf");
    fs::copy_file(*serif, dir.path / ".ttf");
    fs::copy_file(*serif, dir.path / "NotoSerif-Regular.woff");
    fs::create_directory_symlink(dir.path, dir.path / "a" / "loop");
    db = fresh_db({dir.path, dir.path / "a"});
  }
};

TEST_F(CatalogueFixture, WalksEachFolderOnceAndReadsOnlyFontExtensions) {
  auto entries = db->catalogue();
  std::multiset<std::string> files;
  for (const auto& e : entries) files.insert(e.path.filename().string() + ":" + e.family + ":" + e.style);
  EXPECT_EQ(files, (std::multiset<std::string>{"NotoSerif-Regular.ttf:Noto Serif:Regular",
                                               "NotoSerif-Bold.TTF:Noto Serif:Bold",
                                               "Tamil.otc.ttf:Noto Sans Tamil:Regular"}));
  EXPECT_EQ(db->catalogue_generation(), 1u);
  // Catalogued families are known without being loaded.
  size_t before = db->face_count();
  EXPECT_TRUE(fontdb_has_family(*db, "NOTO SERIF"));
  EXPECT_EQ(db->face_count(), before);
  auto files_of = fontdb_catalog_files_for_family(*db, "Noto Serif");
  ASSERT_EQ(files_of.size(), 2u);
  EXPECT_LT(files_of[0], files_of[1]);
}

// Every name a catalogue entry answers to, in any ASCII case, finds its family's files; the
// answers follow a fresh walk of the folders rather than the catalogue they were first built from.
TEST_F(CatalogueFixture, FamilyQueriesAnswerToEveryEntryNameAndFollowARescan) {
  auto upper = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
  };
  auto entries = db->catalogue();
  for (const auto& e : entries) {
    std::vector<std::string> names{e.family, upper(e.family)};
    if (!e.second_family.empty()) names.push_back(e.second_family);
    if (e.full_name) names.push_back(loom::ascii_lowercase(*e.full_name));
    if (e.postscript_name) names.push_back(*e.postscript_name);
    auto want = fontdb_catalog_files_for_family(*db, e.family);
    for (const auto& n : names) {
      SCOPED_TRACE(n);
      EXPECT_TRUE(fontdb_has_family(*db, n));
      EXPECT_EQ(fontdb_catalog_files_for_family(*db, n), want);
    }
  }
  EXPECT_FALSE(fontdb_has_family(*db, "Noto Serif "));
  EXPECT_FALSE(fontdb_has_family(*db, "Noto"));
  EXPECT_TRUE(fontdb_catalog_files_for_family(*db, "Noto").empty());

  fs::remove(dir.path / "Tamil.otc.ttf");
  fs::copy_file(dir.path / "a" / "NotoSerif-Regular.ttf", dir.path / "Copy.ttf");
  fontdb_catalog_system_fonts(*db);
  EXPECT_EQ(db->catalogue_generation(), 2u);
  EXPECT_FALSE(fontdb_has_family(*db, "Noto Sans Tamil"));
  EXPECT_TRUE(fontdb_catalog_files_for_family(*db, "noto sans tamil").empty());
  auto files_of = fontdb_catalog_files_for_family(*db, "noto serif");
  ASSERT_EQ(files_of.size(), 3u);
  EXPECT_TRUE(std::is_sorted(files_of.begin(), files_of.end()));
}

TEST_F(CatalogueFixture, LoadsAFamilyOnFirstNeed) {
  size_t before = db->face_count();
  FaceRef bold = fontdb_face_for_family_style(*db, "Noto Serif", "Bold");
  EXPECT_EQ(bold->family(), "Noto Serif");
  EXPECT_EQ(bold->style(), "Bold");
  EXPECT_EQ(db->face_count(), before + 2);
  fontdb_load_family(*db, "Noto Serif");  // already loaded: nothing more
  EXPECT_EQ(db->face_count(), before + 2);
  auto families = fontdb_list_families(*db);
  EXPECT_EQ(std::count(families.begin(), families.end(), "Noto Serif"), 1);
}

struct ResolveCase {
  const char* family;
  const char* style;
  const char* want_family;
  const char* want_style;
};

TEST(FontDatabase, EveryFamilyAndStyleResolvesToAFace) {
  auto db = fresh_db();
  const ResolveCase cases[] = {
      {"Source Serif 4", "Bold", "Source Serif 4", "Bold"},
      {"source serif 4", "Semibold", "Source Serif 4", "SemiBold"},      // normalised style equality
      {"Source Serif 4", "Demi Bold", "Source Serif 4", "SemiBold"},     // weight 600 exactly
      {"Source Serif 4", "Black", "Source Serif 4", "Bold"},             // nearest weight
      {"Source Serif 4", "Light Italic", "Source Serif 4", "Italic"},    // slope outweighs weight
      {"Source Serif 4", "bold-italic", "Source Serif 4", "Bold Italic"},
      {"Inter", "Bold", "Inter", "SemiBold"},
      {"Inter", "Italic", "Inter", "Regular"},                           // no italic face: nearest upright
      {"JetBrains Mono", "Bold", "JetBrains Mono", "Regular"},           // a single face answers every style
      {"Source Sans 3", "Medium", "Source Sans 3", "Regular"},           // 500: 100 from Regular, 100 from SemiBold
      {"No Such Family", "Bold", "Source Sans 3", "Bold"},               // last resort, nearest style
      {"No Such Family", "Italic", "Source Sans 3", "Italic"},
      {"", "Regular", "Source Sans 3", "Regular"},
      {"SourceSerif4-Bold", "Italic", "Source Serif 4", "Bold"},         // PostScript name: that face, any style
      {"Source Serif 4", "Regular{wght=650}", "Source Serif 4", "Regular"},  // no axes: the base face
  };
  for (const auto& c : cases) {
    FaceRef f = fontdb_face_for_family_style(*db, c.family, c.style);
    EXPECT_EQ(f->family() + "/" + f->style(), std::string(c.want_family) + "/" + c.want_style)
        << c.family << " " << c.style;
  }
  // A variation part on a face without axes answers the base face itself.
  auto base = fontdb_find_face(*db, "Source Serif 4", "Regular{wght:650}");
  ASSERT_TRUE(base);
  EXPECT_EQ((*base)->style(), "Regular");
  EXPECT_FALSE(fontdb_find_face(*db, "No Such Family", "Regular{wght:650}"));
}

TEST(FontDatabase, LocalisedFamilyNamesResolveThroughAliases) {
  auto db = fresh_db();
  // The Japanese faces carry their Japanese family names as aliases.
  std::optional<AliasName> alias;
  for (const auto& f : db->faces())
    if (f->family() == "BIZ UDPGothic" && !f->aliases().empty()) alias = f->aliases().front();
  ASSERT_TRUE(alias);
  EXPECT_EQ(alias->language.substr(0, 2), "ja");
  EXPECT_EQ(fontdb_family_alias(*db, alias->name), "BIZ UDPGothic");
  EXPECT_TRUE(fontdb_has_family(*db, alias->name));
  FaceRef f = fontdb_face_for_family_style(*db, alias->name, "Bold");
  EXPECT_EQ(f->family() + "/" + f->style(), "BIZ UDPGothic/Bold");
}

}  // namespace
}  // namespace penloom::fonts

namespace penloom::fonts {
namespace {

TEST(VariableFaces, NamedInstancesAndVariationStyles) {
  auto path = std::filesystem::path("/usr/share/fonts/truetype/inter-vf/InterDisplay-roman.var.ttf");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the variable Inter package is not installed";
  testing::TempDir dir;
  std::filesystem::copy_file(path, dir.path / "InterDisplay.ttf");
  auto db = fresh_db({dir.path});
  // The catalogue lists one entry per named instance, with its settings and menu family.
  auto entries = db->catalogue();
  ASSERT_GT(entries.size(), 5u);
  auto thin = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.style == "Thin"; });
  ASSERT_NE(thin, entries.end());
  EXPECT_EQ(thin->family, "Inter Display");
  EXPECT_EQ(thin->second_family, "Inter Display Thin");
  EXPECT_FALSE(thin->variations.empty());
  EXPECT_FALSE(thin->full_name);
  // Loading gives each named instance as a face, with its weight from the settings.
  FaceRef bold = fontdb_face_for_family_style(*db, "Inter Display", "Bold");
  EXPECT_EQ(bold->style(), "Bold");
  EXPECT_EQ(bold->weight(), 700);
  EXPECT_FALSE(bold->coords().empty());
  FaceRef regular = fontdb_face_for_family_style(*db, "Inter Display", "Regular");
  // A style with variation settings makes one instance, found again by its style text.
  auto semi = fontdb_find_face(*db, "Inter Display", "Regular{wght:650}");
  ASSERT_TRUE(semi);
  EXPECT_EQ((*semi)->style(), "Regular{wght:650}");
  EXPECT_EQ((*semi)->weight(), 650);
  EXPECT_EQ((*semi)->family(), "Inter Display");
  EXPECT_FALSE((*semi)->full_name());
  size_t count = db->face_count();
  auto again = fontdb_find_face(*db, "Inter Display", "Regular{wght:650}");
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->id(), (*semi)->id());
  EXPECT_EQ(db->face_count(), count);
  // The instance draws differently from the regular face, and FreeType agrees on its advances.
  uint32_t g = regular->glyph_index('H');
  EXPECT_NE(regular->glyph_outline(g), (*semi)->glyph_outline(g));
  EXPECT_GT((*semi)->glyph_advance(g), regular->glyph_advance(g));
  EXPECT_FALSE(fontdb_find_face(*db, "Inter Display", "Regular{wght=650}"));
  EXPECT_FALSE(fontdb_find_face(*db, "Inter Display", "Regular{wght:heavy}"));
  EXPECT_FALSE(fontdb_find_face(*db, "Inter Display", "Regular{wdth}"));
}

}  // namespace
}  // namespace penloom::fonts
