#include "loom/base/shared_library.hpp"

#include <gtest/gtest.h>

namespace {

TEST(BaseSharedLibrary, OpensTheFirstNameThatLoads) {
  EXPECT_EQ(loom::open_first_library({}), nullptr);
  EXPECT_EQ(loom::open_first_library({"libloom-absent.so.7", "libloom-absent.so"}), nullptr);
  EXPECT_NE(loom::last_library_error(), "");
  // A missing first choice falls through to the next name.
  void* libc = loom::open_first_library({"libloom-absent.so.7", "libc.so.6"});
  ASSERT_NE(libc, nullptr);
  EXPECT_EQ(loom::last_library_error(), "");
}

TEST(BaseSharedLibrary, ResolvesSymbolsAndReportsMissingOnes) {
  void* libc = loom::open_first_library({"libc.so.6"});
  ASSERT_NE(libc, nullptr);
  size_t (*len)(const char*) = nullptr;
  ASSERT_TRUE(loom::load_symbol(libc, len, "strlen"));
  EXPECT_EQ(len("four"), 4u);

  int (*absent)() = [] { return 1; };
  EXPECT_FALSE(loom::load_symbol(libc, absent, "loom_no_such_function"));
  EXPECT_EQ(absent, nullptr);
  EXPECT_FALSE(loom::load_symbol(nullptr, len, "strlen"));
  EXPECT_EQ(len, nullptr);
}

TEST(BaseSharedLibrary, TellsWhetherALibraryIsLoadedWithoutLoadingIt) {
  EXPECT_TRUE(loom::library_loaded("libc.so.6"));
  EXPECT_FALSE(loom::library_loaded("libloom-absent.so.7"));
  // The shared zlib is on every Debian system and nothing in this test links it.
  EXPECT_FALSE(loom::library_loaded("libz.so.1"));
  EXPECT_FALSE(loom::library_loaded("libz.so.1"));
  ASSERT_NE(loom::open_first_library({"libz.so.1"}), nullptr);
  EXPECT_TRUE(loom::library_loaded("libz.so.1"));
}

}  // namespace
