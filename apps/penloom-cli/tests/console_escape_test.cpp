#include "console_escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace penloom::cli {
namespace {

struct EscapeCase {
  std::string input;
  bool double_backslashes;
  std::string expected;
};

TEST(CliConsoleEscape, EscapesWhatCouldDisturbATerminal) {
  const EscapeCase cases[] = {
      {"", false, ""},
      {"a\tb", false, "a\\tb"},
      {"line1\nline2\r", false, "line1\\nline2\\r"},
      {std::string("nul\0end", 7), false, "nul\\u{0}end"},
      {"\x07\x1b[31m", false, "\\u{7}\\u{1b}[31m"},
      {"\x7f", false, "\\u{7f}"},
      {"\u0085\u009f", false, "\\u{85}\\u{9f}"},
      {"C:\\Users\\x", false, "C:\\Users\\x"},
      {"C:\\Users\\x", true, "C:\\\\Users\\\\x"},
      {"evil\u202Etxt.exe", false, "evil\\u{202e}txt.exe"},
      {"soft\u00ADhyphen\u061C", false, "soft\\u{ad}hyphen\\u{61c}"},
      {"\u200B\u200F\u2028\u2029", false, "\\u{200b}\\u{200f}\\u{2028}\\u{2029}"},
      {"\u2060\u2064\u2065\u2066\u2069", false, "\\u{2060}\\u{2064}\u2065\\u{2066}\\u{2069}"},
      {"\uFEFFbom", false, "\\u{feff}bom"},
      {"tag\U000E0041\U000E007F\U000E0080", false, "tag\\u{e0041}\\u{e007f}\U000E0080"},
      // Letters of any script, emoji and the no-break space pass unchanged.
      {"Größe \u00A0 日本語 \U0001F600 \u2010", false, "Größe \u00A0 日本語 \U0001F600 \u2010"},
      {"quote\"'", true, "quote\"'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(console_escape(c.input, c.double_backslashes), c.expected) << c.input;
  }
}

TEST(CliConsoleEscape, UnsafeSetBoundaries) {
  const std::pair<char32_t, bool> cases[] = {
      {0x00, true},     {0x1F, true},     {0x20, false},    {0x7E, false},    {0x7F, true},
      {0x9F, true},     {0xA0, false},    {0xAD, true},     {0x61C, true},    {0x180E, false},
      {0x200A, false},  {0x200B, true},   {0x200F, true},   {0x2010, false},  {0x2027, false},
      {0x2028, true},   {0x202E, true},   {0x202F, false},  {0x205F, false},  {0x2060, true},
      {0x2064, true},   {0x2065, false},  {0x2069, true},   {0x206A, false},  {0xFEFF, true},
      {0xDFFFF, false}, {0xE0000, true},  {0xE007F, true},  {0xE0080, false}, {0x10FFFF, false},
  };
  for (auto [c, unsafe] : cases) EXPECT_EQ(is_console_unsafe_char(c), unsafe) << std::hex << std::uint32_t{c};
}

TEST(CliReportEscape, UsesItsOwnSetAndForms) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {std::string("a\0b", 3), "a\\0b"},
      {"x\ty\nz\r", "x\\ty\\nz\\r"},
      {"\x1b", "\\u{1b}"},
      {"back\\slash \"quoted\"", "back\\slash \"quoted\""},
      {"\u180E\u2065\u206F", "\\u{180e}\\u{2065}\\u{206f}"},
      {"\u202E\uFEFF", "\\u{202e}\\u{feff}"},
      // Tag characters are left alone in reports.
      {"\U000E0041", "\U000E0041"},
      {"word/document.xml", "word/document.xml"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(report_escape(input), expected) << input;
}

TEST(CliCutForTrace, CutsAfter400CharactersOnACharacterBoundary) {
  const std::string exactly(400, 'a');
  EXPECT_EQ(cut_for_trace(exactly), exactly);
  EXPECT_EQ(cut_for_trace(""), "");

  std::string long_text;
  for (int i = 0; i < 401; ++i) long_text += "é";  // two bytes each
  const std::string cut = cut_for_trace(long_text);
  std::string expected;
  for (int i = 0; i < 400; ++i) expected += "é";
  EXPECT_EQ(cut, expected + "…");

  std::string mixed = std::string(399, 'x') + "😀😀";
  EXPECT_EQ(cut_for_trace(mixed), std::string(399, 'x') + "😀…");
}

}  // namespace
}  // namespace penloom::cli
