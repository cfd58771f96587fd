#include "loom/wordmodel/links.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wm = loom::wordmodel;

TEST(WordmodelLinks, ThaiDigitsKeepOnlyAsciiDigits) {
  EXPECT_EQ(wm::to_thai_digits(""), "");
  EXPECT_EQ(wm::to_thai_digits("abc"), "");
  EXPECT_EQ(wm::to_thai_digits("12a3"), "\u0E51\u0E52\u0E53");
  EXPECT_EQ(wm::to_thai_digits("0"), "\u0E50");
  EXPECT_EQ(wm::to_thai_digits("2024"), "\u0E52\u0E50\u0E52\u0E54");
  // Thai and Arabic-Indic digits are not ASCII digits: dropped.
  EXPECT_EQ(wm::to_thai_digits("\u0E51\u0661" "9"), "\u0E59");
}

TEST(WordmodelLinks, LinkControlsRemovedEverywhere) {
  EXPECT_EQ(wm::strip_link_controls(" \thttp://a b\r\n/c\x7f "), "http://ab/c");
  EXPECT_EQ(wm::strip_link_controls(std::string("a\0b", 3)), "ab");
  EXPECT_EQ(wm::strip_link_controls("a\u00A0b\u2028"), "a\u00A0b\u2028");
  EXPECT_EQ(wm::strip_link_controls(""), "");
}

TEST(WordmodelLinks, TargetAllowedTable) {
  struct Case {
    const char* target;
    bool allowed;
  };
  const Case cases[] = {
      {"http://example.com", true},
      {"HTTPS://example.com", true},
      {"MailTo:someone@example.com", true},
      {"ftp://example.com", false},
      {"file:///etc/passwd", false},
      {"data:text/html,x", false},
      {"javascript:alert(1)", false},
      {"java\tscript:alert(1)", false},
      {" jav ascr\nipt:alert(1)", false},
      {"//host/share", false},
      {"\\\\host\\share", false},
      {"/\\host", false},
      {"\\/host", false},
      {"C:\\Windows\\x.exe", false},
      {"report.docx", true},
      {"folder/sub/file.html", true},
      {"#anchor", true},
      {"", false},
      {" \t\r\n\x7f", false},
      {"1abc:def", true},
      {"a/b:c", true},
      {"a\\b:c", true},
      {"a_b:c", true},
      {":leading", true},
      {"http://a\u0085b", false},
      {"http://a\uFFFF", false},
      {"page\u0080.html", false},
      {"x\uFFFE", false},
      {"h t t p://ok", true},
  };
  for (const Case& c : cases) EXPECT_EQ(wm::wordmodel_link_target_allowed(c.target), c.allowed) << c.target;
}

TEST(WordmodelLinks, HyperlinkFieldTargetTable) {
  struct Case {
    const char* instruction;
    std::optional<std::string> target;
  };
  const Case cases[] = {
      {R"(hyperlink "http://x.org" \l "mark")", "http://x.org#mark"},
      {R"( HYPERLINK "http://x.org" \l "##mark" )", "http://x.org#mark"},
      {R"(HYPERLINK \l "mark")", "#mark"},
      {R"(HYPERLINK \l mark)", "#mark"},
      {R"(HYPERLINK "http://x.org/p#old" \l "new")", "http://x.org/p#new"},
      {R"(HYPERLINK \o "tool tip" "http://x.org")", "http://x.org"},
      {R"(HYPERLINK \m "http://x.org")", "http://x.org"},
      {R"(HYPERLINK \n "http://x.org" "second")", "http://x.org"},
      {R"(HYPERLINK "a" \l "one" \L "two")", "a#two"},
      {R"(HYPERLINK \l \o "tip" "a")", "a"},
      {R"(HYPERLINK "a" \l)", "a"},
      {R"(HYPERLINK "C:\\dir\\f.doc")", "C:\\dir\\f.doc"},
      {R"(HYPERLINK "say \"hi\"")", "say \"hi\""},
      {R"(HYPERLINK C:\dir\f.doc)", "C:\\dir\\f.doc"},
      {R"(HYPERLINK "http://unterminated)", "http://unterminated"},
      {"HYPERLINK \"a\\", "a"},
      {"HYPERLINK\u00A0\"  spaced  \"", "spaced"},
      {R"(HYPERLINK"glued")", "glued"},  // a quote starts a new token
      {R"(HYPERLINKS "http://x.org")", std::nullopt},
      {R"("HYPERLINK" "http://x.org")", std::nullopt},
      {"HYPERLINK", std::nullopt},
      {"", std::nullopt},
      {R"(HYPERLINK "" \l "")", std::nullopt},
      {R"(HYPERLINK "  " \l " # ")", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wm::wordmodel_hyperlink_field_target(c.instruction), c.target) << c.instruction;
}
