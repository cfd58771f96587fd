// Default and bullet list levels, and the levels a level text refers to.

#include "penloom/doc/list_levels.hpp"

#include <algorithm>

#include "loom/base/utf8.hpp"

namespace penloom::doc {

namespace {
// A level text is scanned no further than this many characters.
constexpr std::size_t kLevelTextScan = 64;
}  // namespace

Level default_level() {
  Level l;
  l.start = 1;
  l.format = NumFormat::Decimal;
  l.text = "%1.";
  l.align = Align::left;
  l.indent = 36;
  l.hanging = 18;
  l.suffix = LevelSuffix::tab;
  l.restart = true;
  return l;
}

Level bullet_level(uint32_t depth, char32_t c) {
  Level l = default_level();
  l.text.clear();
  loom::utf8::append(l.text, c);
  l.format = NumFormat::Bullet;
  l.indent = static_cast<float>(depth + 1) * 36.0f;
  if (c == 0x2022 || c == 0x25AA || c == 0x25CB) l.chr.font = "Arial";
  else if (c >= 0x80 && c != 0x2013) l.chr.font = "Segoe UI Symbol";
  return l;
}

std::vector<uint32_t> level_text_references(std::string_view text) {
  std::vector<char32_t> chars;
  for (std::size_t i = 0; i < text.size() && chars.size() < kLevelTextScan;) chars.push_back(loom::utf8::decode(text, i));
  std::vector<uint32_t> out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] != U'%' || i + 1 >= chars.size()) continue;
    char32_t d = chars[i + 1];
    if (d < U'1' || d > U'9') continue;  // the next character may itself start a reference
    uint32_t level = static_cast<uint32_t>(d - U'1');
    if (std::find(out.begin(), out.end(), level) == out.end()) out.push_back(level);
    ++i;
  }
  return out;
}

}  // namespace penloom::doc
