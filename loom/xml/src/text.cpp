// Input decoding, the document type pre-scan, references, line ends and the Name test.

#include "loom/xml/text.hpp"

#include <cstring>

#include "loom/base/utf8.hpp"

namespace loom::xml {

namespace {

inline unsigned char at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

void append_utf16(std::string_view bytes, bool big_endian, std::string& out) {
  const std::size_t units = bytes.size() / 2;  // an odd last byte is ignored
  out.reserve(units + units / 2);
  auto unit = [&](std::size_t k) -> char32_t {
    unsigned char a = at(bytes, 2 * k), b = at(bytes, 2 * k + 1);
    return big_endian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
  };
  for (std::size_t k = 0; k < units; ++k) {
    char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (k + 1 < units) {
        char32_t low = unit(k + 1);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
          ++k;
          continue;
        }
      }
      utf8::append(out, utf8::kReplacement);  // the next unit is read again on its own
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      utf8::append(out, utf8::kReplacement);
    } else {
      utf8::append(out, u);
    }
  }
}

inline bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Offset of the first `needle` at or after `from`, or npos.
std::size_t find(std::string_view s, std::string_view needle, std::size_t from) { return s.find(needle, from); }

// Offset just after the first '>' (or the end of `terminator`) at or after `from` that stands
// outside single or double quotes; npos when input ends first.
std::size_t skip_quoted_until(std::string_view s, std::size_t from, std::string_view terminator) {
  char quote = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == terminator[0] && s.substr(i, terminator.size()) == terminator) {
      return i + terminator.size();
    }
  }
  return std::string_view::npos;
}

bool is_name_start(char32_t c) {
  if (c < 0x80) return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool is_name_char(char32_t c) {
  if (is_name_start(c)) return true;
  return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x203F && c <= 0x2040);
}

bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

inline bool is_reference_run_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '-' ||
         c == '.' || c == ':' || c == '_';
}

inline int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

XmlInputText xml_detect_bom(std::string_view bytes) {
  const std::size_t n = bytes.size();
  if (n >= 3 && at(bytes, 0) == 0xEF && at(bytes, 1) == 0xBB && at(bytes, 2) == 0xBF) {
    return XmlInputText(bytes.substr(3));
  }
  if (n >= 2 && at(bytes, 0) == 0xFF && at(bytes, 1) == 0xFE) {
    std::string out;
    append_utf16(bytes.substr(2), false, out);
    return XmlInputText(std::move(out));
  }
  if (n >= 2 && at(bytes, 0) == 0xFE && at(bytes, 1) == 0xFF) {
    std::string out;
    append_utf16(bytes.substr(2), true, out);
    return XmlInputText(std::move(out));
  }
  if (n > 3) {
    bool z0 = at(bytes, 0) == 0, z1 = at(bytes, 1) == 0, z2 = at(bytes, 2) == 0, z3 = at(bytes, 3) == 0;
    if (!z0 && z1 && !z2 && z3) {
      std::string out;
      append_utf16(bytes, false, out);
      return XmlInputText(std::move(out));
    }
    if (z0 && !z1 && z2 && !z3) {
      std::string out;
      append_utf16(bytes, true, out);
      return XmlInputText(std::move(out));
    }
  }
  return XmlInputText(bytes);
}

bool xml_has_doctype(std::string_view s, XmlDoctypePolicy policy) {
  if (policy == XmlDoctypePolicy::Ignore || s.empty()) return false;
  std::size_t i = 0;
  while (true) {
    const void* lt = i < s.size() ? std::memchr(s.data() + i, '<', s.size() - i) : nullptr;
    if (!lt) return false;
    i = static_cast<const char*>(lt) - s.data();
    std::string_view rest = s.substr(i);
    if (rest.starts_with("<!--")) {
      std::size_t e = find(s, "-->", i + 4);
      if (e == std::string_view::npos) return false;
      i = e + 3;
    } else if (rest.starts_with("<![CDATA[")) {
      std::size_t e = find(s, "]]>", i + 9);
      if (e == std::string_view::npos) return false;
      i = e + 3;
    } else if (rest.starts_with("<?")) {
      std::size_t e = skip_quoted_until(s, i + 2, "?>");
      if (e == std::string_view::npos) return false;
      i = e;
    } else if (rest.size() > 9 && rest.starts_with("<!DOCTYPE") &&
               (is_space(at(rest, 9)) || at(rest, 9) == '\f')) {
      if (policy == XmlDoctypePolicy::Refuse) return true;
      bool subset = false;
      char quote = 0;
      std::size_t j = i + 10;
      for (; j < s.size(); ++j) {
        char c = s[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          subset = true;
        } else if (c == '>') {
          if (subset) return true;
          break;
        }
      }
      if (j >= s.size()) return subset;
      i = j + 1;
    } else {
      std::size_t e = skip_quoted_until(s, i + 1, ">");
      if (e == std::string_view::npos) return false;
      i = e;
    }
  }
}

std::optional<char32_t> xml_resolve_reference(std::string_view name) {
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "amp") return U'&';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  std::uint64_t value = 0;
  std::size_t i = 1;
  if (name[1] == 'x' || name[1] == 'X') {
    if (name.size() < 3) return std::nullopt;
    for (i = 2; i < name.size(); ++i) {
      int d = hex_value(at(name, i));
      if (d < 0) return std::nullopt;
      value = value * 16 + d;
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
  } else {
    for (; i < name.size(); ++i) {
      unsigned char c = at(name, i);
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
  }
  char32_t c = static_cast<char32_t>(value);
  if (!is_xml_char(c)) return std::nullopt;
  return c;
}

bool xml_is_reference_name(std::string_view name) {
  if (name.size() >= 2 && name[0] == '#') {
    if (name[1] == 'x') {
      if (name.size() < 3) return false;
      for (std::size_t i = 2; i < name.size(); ++i)
        if (hex_value(at(name, i)) < 0) return false;
      return true;
    }
    for (std::size_t i = 1; i < name.size(); ++i)
      if (at(name, i) < '0' || at(name, i) > '9') return false;
    return true;
  }
  return xml_is_name(name);
}

bool xml_decode_references_into(std::string_view text, bool attribute_mode, XmlEntityPolicy policy,
                                 std::string& out, std::string* undefined) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    // Copy the plain run up to the next byte that needs attention.
    std::size_t j = i;
    if (attribute_mode) {
      while (j < n) {
        char c = text[j];
        if (c == '&' || c == '\t' || c == '\n' || c == '\r') break;
        ++j;
      }
    } else {
      const void* amp = std::memchr(text.data() + i, '&', n - i);
      j = amp ? static_cast<std::size_t>(static_cast<const char*>(amp) - text.data()) : n;
    }
    out.append(text.data() + i, j - i);
    if (j >= n) break;
    char c = text[j];
    if (c != '&') {
      out.push_back(' ');
      i = j + 1;
      if (c == '\r' && i < n && text[i] == '\n') ++i;
      continue;
    }
    std::size_t k = j + 1;
    while (k < n && is_reference_run_char(at(text, k))) ++k;
    if (k == j + 1 || k >= n || text[k] != ';') {
      out.push_back('&');
      i = j + 1;
      continue;
    }
    std::string_view name = text.substr(j + 1, k - j - 1);
    if (auto ch = xml_resolve_reference(name)) {
      utf8::append(out, *ch);
    } else if (policy == XmlEntityPolicy::Keep) {
      out.append(text.data() + j, k + 1 - j);
    } else if (policy == XmlEntityPolicy::Refuse) {
      if (undefined) undefined->assign(name);
      return false;
    }
    i = k + 1;
  }
  return true;
}

std::variant<std::string, XmlUndefinedName> xml_decode_references(std::string_view text, bool attribute_mode,
                                                                  XmlEntityPolicy policy) {
  std::string out;
  std::string name;
  if (!xml_decode_references_into(text, attribute_mode, policy, out, &name)) return XmlUndefinedName{std::move(name)};
  return out;
}

std::string xml_unescape(std::string_view text) {
  std::string out;
  xml_decode_references_into(text, false, XmlEntityPolicy::Keep, out, nullptr);
  return out;
}

std::string_view xml_normalize_newlines(std::string_view text, std::string& storage) {
  if (std::memchr(text.data(), '\r', text.size()) == nullptr) return text;
  storage.clear();
  storage.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      storage.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      storage.push_back(c);
    }
  }
  return storage;
}

std::string xml_normalize_newlines(std::string text) {
  std::string storage;
  std::string_view v = xml_normalize_newlines(std::string_view(text), storage);
  if (v.data() == text.data()) return text;
  return storage;
}

bool xml_is_name(std::string_view text) {
  if (text.empty()) return false;
  std::size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    unsigned char b = at(text, i);
    char32_t c;
    if (b < 0x80) {
      c = b;
      ++i;
    } else {
      std::size_t len = utf8::sequence_length(text, i);
      if (len == 0) return false;
      c = utf8::decode(text, i);
    }
    if (first ? !is_name_start(c) : !is_name_char(c)) return false;
    first = false;
  }
  return true;
}

}  // namespace loom::xml
