#include "penloom/engine/field_code.hpp"

#include <unicode/uchar.h>

#include "loom/base/utf8.hpp"

namespace penloom::engine {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

char32_t ascii_lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

std::vector<FieldToken> field_code_tokens(std::string_view code) {
  std::vector<FieldToken> out;
  std::size_t i = 0;
  auto quoted = [&]() {
    FieldToken t;
    t.quoted = true;
    while (i < code.size()) {
      std::size_t at = i;
      char32_t c = loom::utf8::decode(code, i);
      if (c == '"') return t;
      if (c == '\\') {
        if (i >= code.size()) {
          t.text += '\\';
          return t;
        }
        at = i;
        loom::utf8::decode(code, i);
      }
      t.text.append(code.substr(at, i - at));
    }
    return t;
  };
  while (i < code.size()) {
    std::size_t at = i;
    char32_t c = loom::utf8::decode(code, i);
    if (is_white_space(c)) continue;
    if (c == '"') {
      out.push_back(quoted());
      continue;
    }
    FieldToken t;
    t.text.append(code.substr(at, i - at));
    while (i < code.size()) {
      std::size_t here = i;
      char32_t d = loom::utf8::decode(code, i);
      if (is_white_space(d)) break;
      if (d == '"') {
        out.push_back(std::move(t));
        t = quoted();
        break;
      }
      t.text.append(code.substr(here, i - here));
    }
    out.push_back(std::move(t));
  }
  return out;
}

FieldCode field_code_parse(std::string_view code) {
  FieldCode f;
  std::vector<FieldToken> tokens = field_code_tokens(code);
  if (tokens.empty()) return f;
  std::string_view name = tokens[0].text;
  while (!name.empty() && name.front() == '=') name.remove_prefix(1);
  for (char c : name) f.name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  auto is_switch = [](const FieldToken& t) { return !t.quoted && t.text.size() >= 2 && t.text[0] == '\\'; };
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    FieldToken& t = tokens[k];
    if (!is_switch(t)) {
      f.args.push_back(std::move(t.text));
      continue;
    }
    std::size_t pos = 1;
    FieldSwitch sw;
    sw.letter = ascii_lower(loom::utf8::decode(t.text, pos));
    if (k + 1 < tokens.size()) {
      const FieldToken& next = tokens[k + 1];
      if (next.quoted || next.text.empty() || next.text[0] != '\\') {
        sw.arg = std::move(tokens[k + 1].text);
        ++k;
      }
    }
    f.switches.push_back(std::move(sw));
  }
  return f;
}

bool field_code_has_switch(std::string_view code, char32_t letter) {
  std::size_t i = 0;
  while ((i = code.find('\\', i)) != std::string_view::npos) {
    ++i;
    if (i >= code.size()) return false;
    std::size_t j = i;
    char32_t first = loom::utf8::decode(code, j);
    if (ascii_lower(first) != ascii_lower(letter)) continue;
    if (j >= code.size() || code[j] == '\\') return true;
    char32_t second = loom::utf8::decode(code, j);
    if (!u_hasBinaryProperty(static_cast<UChar32>(second), UCHAR_ALPHABETIC) && !u_isdigit(static_cast<UChar32>(second)) &&
        u_getIntPropertyValue(static_cast<UChar32>(second), UCHAR_NUMERIC_TYPE) == U_NT_NONE)
      return true;
  }
  return false;
}

}  // namespace penloom::engine
