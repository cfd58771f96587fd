// Entry names: quoting for messages, UTF-16 keys and the compound file name order.
#include <unicode/uchar.h>

#include <fmt/format.h>

#include "loom/base/utf8.hpp"
#include "loom/cfb/compound_file.hpp"
#include "names.hpp"

namespace loom::cfb {

std::string quote_name(std::string_view text) {
  std::string out = "\"";
  for (char32_t c : utf8::CodePoints(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0: out += "\\0"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(c));
        } else {
          utf8::append(out, c);
        }
    }
  }
  out += '"';
  return out;
}

std::string CompoundFileError::message() const {
  switch (kind) {
    case Kind::Io: return "I/O error: " + text;
    case Kind::NotCompoundFile: return "not a compound file";
    case Kind::Invalid: return "invalid compound file: " + text;
    case Kind::NotFound: return "no entry " + quote_name(text);
    case Kind::InvalidName: return "invalid entry name " + quote_name(text);
    case Kind::LimitExceeded: return "compound file limit exceeded: " + text;
  }
  return text;
}

std::u16string utf16_units(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : utf8::CodePoints(text)) {
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string utf8_from_utf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      utf8::append(out, utf8::kReplacement);
    } else {
      utf8::append(out, u);
    }
  }
  return out;
}

char16_t upper_unit(char16_t u) {
  if (u >= 'a' && u <= 'z') return static_cast<char16_t>(u - 0x20);
  if (u < 0x80 || (u >= 0xD800 && u <= 0xDFFF)) return u;
  // The simple mapping is one character by definition; a character whose full upper case is
  // several characters (U+00DF) keeps itself there.
  UChar32 up = u_toupper(static_cast<UChar32>(u));
  if (up < 0 || up > 0xFFFF || (up >= 0xD800 && up <= 0xDFFF)) return u;
  return static_cast<char16_t>(up);
}

std::u16string entry_name_key(std::string_view name) {
  std::u16string key = utf16_units(name);
  for (auto& u : key) u = upper_unit(u);
  return key;
}

int compare_entry_keys(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

int compare_entry_names(std::string_view a, std::string_view b) {
  return compare_entry_keys(entry_name_key(a), entry_name_key(b));
}

bool same_entry_name(std::string_view a, std::string_view b) { return compare_entry_names(a, b) == 0; }

}  // namespace loom::cfb
