// File services on real files, links and folders in a temporary folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "penloom/engine/file_services.hpp"

namespace penloom::engine {
namespace {

namespace fs = std::filesystem;

class EngineFileServices : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("engine-services-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "html" / "images");
  }
  void TearDown() override {
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root);
  }
  void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  fs::path root;
};

TEST_F(EngineFileServices, ReadsWithinLimits) {
  write(root / "dict.txt", std::string(5000000, 'w'));
  auto r = io_read_file_checked(std::nullopt, root / "dict.txt", 4000000, "dictionary");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (root / "dict.txt").string() + ": the dictionary is larger than 3 MB");
  EXPECT_EQ(io_read_file_checked(std::nullopt, root / "dict.txt", 5000000, "dictionary")->size(), 5000000u);
  EXPECT_EQ(io_read_whole_file(std::nullopt, root / "html").error(), (root / "html").string() + ": not a file");
  fs::create_symlink(root / "dict.txt", root / "link.txt");
  EXPECT_EQ(io_read_whole_file(std::nullopt, root / "link.txt")->size(), 5000000u);  // links are followed
  ::mkfifo((root / "fifo").c_str(), 0600);
  EXPECT_EQ(io_read_whole_file(std::nullopt, root / "fifo").error(), (root / "fifo").string() + ": not a file");

  write(root / "empty", "");
  write(root / "one", "x");
  EXPECT_TRUE(io_is_empty_file(std::nullopt, root / "empty"));
  EXPECT_FALSE(io_is_empty_file(std::nullopt, root / "one"));
  EXPECT_FALSE(io_is_empty_file(std::nullopt, root / "missing"));
  EXPECT_FALSE(io_is_empty_file(std::nullopt, root / "html"));
  Scope scope = *automation_scope_new((root / "html").string(), (root / "html").string());
  EXPECT_FALSE(io_is_empty_file(scope, root / "empty"));
  EXPECT_FALSE(io_canonical_path(scope, root / "empty"));
  EXPECT_EQ(io_canonical_path(std::nullopt, root / "html" / ".." / "empty"), fs::canonical(root / "empty"));
}

TEST_F(EngineFileServices, CustomDictionaryChecks) {
  using K = DictionaryRefusal::Kind;
  write(root / "words.dic", "word\n");
  EXPECT_TRUE(io_check_custom_dictionary_file(std::nullopt, root / "words.dic", 100, "customDictionary"));
  fs::create_symlink(root / "words.dic", root / "link.dic");
  auto link = io_check_custom_dictionary_file(std::nullopt, root / "link.dic", 100, "customDictionary");
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error().kind, K::Link);
  EXPECT_EQ(link.error().text, "`customDictionary`: " + (root / "link.dic").string() + " is a symbolic link, not a regular file");
  EXPECT_EQ(io_check_custom_dictionary_file(std::nullopt, root / "html", 100, "customDictionary").error().kind, K::Folder);
  EXPECT_EQ(io_check_custom_dictionary_file(std::nullopt, root / "words.dic", 2, "customDictionary").error().kind, K::TooLarge);
  EXPECT_EQ(io_check_custom_dictionary_file(std::nullopt, root / "none.dic", 2, "customDictionary").error().kind, K::Unreadable);
  fs::permissions(root / "words.dic", fs::perms::owner_read);
  auto ro = io_check_custom_dictionary_file(std::nullopt, root / "words.dic", 100, "customDictionary");
  ASSERT_FALSE(ro);
  EXPECT_EQ(ro.error().text, (root / "words.dic").string() + ": file is read-only");
}

TEST_F(EngineFileServices, ListsFoldersWithALimit) {
  for (int i = 0; i < 12; ++i) write(root / "html" / ("f" + std::to_string(i)), "abc");
  fs::create_symlink(root / "html" / "f0", root / "html" / "link");
  auto all = io_list_folder(std::nullopt, root / "html", 13);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->entries.size(), 13u);  // 12 files and the images folder; the link is left out
  EXPECT_FALSE(all->truncated);
  auto cut = io_list_folder(std::nullopt, root / "html", 10);
  EXPECT_EQ(cut->entries.size(), 10u);
  EXPECT_TRUE(cut->truncated);
  for (const auto& e : all->entries) EXPECT_EQ(e.size, e.folder ? 0u : 3u);
  EXPECT_FALSE(io_list_folder(std::nullopt, root / "none", 10));
}

TEST_F(EngineFileServices, RenamesWithoutReplacing) {
  write(root / "a.json", "A");
  write(root / "b.json", "B");
  auto clash = document_file_rename(std::nullopt, root / "a.json", root / "b.json");
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error(), "Could not rename document: File exists (os error 17)");
  EXPECT_TRUE(fs::exists(root / "a.json"));
  ASSERT_TRUE(document_file_rename(std::nullopt, root / "a.json", root / "c.json"));
  EXPECT_FALSE(fs::exists(root / "a.json"));
  EXPECT_TRUE(fs::exists(root / "c.json"));
  Scope scope = *automation_scope_new((root / "html").string(), (root / "html").string());
  EXPECT_FALSE(document_file_rename(scope, root / "c.json", root / "html" / "c.json"));
  EXPECT_TRUE(path_allows_password("x/Report.DOCX"));
  EXPECT_FALSE(path_allows_password("x.docx/report"));
  EXPECT_FALSE(path_allows_password("report.json"));
}

TEST_F(EngineFileServices, HtmlPicturesStayInTheirFolder) {
  write(root / "html" / "images" / "a b.png", "PNGDATA");
  write(root / "secret.png", "SECRET");
  fs::create_symlink(root / "secret.png", root / "html" / "images" / "out.png");
  HtmlPictureLoader loader;
  loader.base = fs::canonical(root / "html");
  auto a = loader.load("images/a%20b.png?x=1#frag");
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, "PNGDATA");
  for (const char* refused : {"http://x/a.png", "//host/a.png", "C:/x.png", "/x.png", "data:image/png;base64,AA",
                              "../secret.png", "images/out.png", "images/none.png", "", "images/%ff.png"})
    EXPECT_FALSE(loader.load(refused)) << refused;
  EXPECT_TRUE(loader.load("images/../images/a%20b.png"));
  EXPECT_EQ(loader.cache.size(), 1u);  // read once
  loader.remaining = 10;
  EXPECT_TRUE(loader.load("images/a b.png"));
  EXPECT_FALSE(loader.load("images/a b.png"));  // the budget is spent
  EXPECT_EQ(loader.remaining, 0u);
  HtmlPictureLoader small;
  small.base = loader.base;
  small.per_file_limit = 3;
  EXPECT_FALSE(small.load("images/a b.png"));
}

}  // namespace
}  // namespace penloom::engine
