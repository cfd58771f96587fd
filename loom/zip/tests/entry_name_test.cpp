#include <gtest/gtest.h>

#include "loom/zip/entry_name.hpp"

using loom::zip::zip_entry_name_is_unsafe;

TEST(ZipEntryName, SafetyRule) {
  struct Case {
    std::string name;
    bool unsafe;
  };
  const Case cases[] = {
      {"word/document.xml", false},
      {"", false},
      {"a//b", false},
      {"./a", false},
      {".../a", false},
      {"dir/", false},
      {"1:x", false},
      {"a:", true},
      {":", false},
      {"/abs", true},
      {"\\abs", true},
      {"../evil", true},
      {"a/../b", true},
      {"a\\..\\b", true},
      {"a/..", true},
      {"C:/x", true},
      {"c:", true},
      {"dir/c:temp", true},
      {"dir\\D:", true},
      {std::string("a\0b", 3), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zip_entry_name_is_unsafe(c.name), c.unsafe) << c.name;
  }
}
