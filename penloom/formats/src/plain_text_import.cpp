#include <algorithm>
#include <span>

#include "loom/base/utf8.hpp"
#include "penloom/formats/plain_text.hpp"
#include "penloom/formats/text_decoding.hpp"

namespace penloom::formats {

namespace {

// Tab, line feed, vertical tab, form feed and shift out stay; every other C0 and C1 control
// character (and DEL) goes.
bool dropped_control(char32_t c) {
  if (c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0E) return false;
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

doc::Document text_import(std::span<const uint8_t> bytes, const TextImportLimits& limits) {
  std::string text;
  if (auto t = decode_utf32_with_bom(bytes)) text = std::move(*t);
  else text = decode_text_bytes(bytes);

  doc::Document d;
  d.body.clear();
  // One pass: line ends (CR LF, lone CR, LF) split paragraphs, dropped controls vanish, and a
  // vertical tab becomes a line feed inside the paragraph.
  std::string line;
  const std::string_view s = text;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\r' || c == '\n') {
      i += (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
      if (d.body.size() + 1 >= std::max<std::size_t>(limits.max_paragraphs, 1)) {
        line.push_back('\n');
        continue;
      }
      d.body.push_back(doc::share(doc::Paragraph::from_text(line, doc::CharProps{})));
      line.clear();
      continue;
    }
    if (c < 0x80) {
      if (c == 0x0B) line.push_back('\n');
      else if (!dropped_control(c)) line.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const std::size_t start = i;
    const char32_t cp = loom::utf8::decode(s, i);
    if (!dropped_control(cp)) line.append(s.substr(start, i - start));
  }
  d.body.push_back(doc::share(doc::Paragraph::from_text(line, doc::CharProps{})));
  return d;
}

doc::Document text_import_with_section(std::span<const uint8_t> bytes, const doc::SectionProps& section) {
  doc::Document d = text_import(bytes);
  d.lastSection = section;
  return d;
}

}  // namespace penloom::formats
