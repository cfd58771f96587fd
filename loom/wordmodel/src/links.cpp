#include "loom/wordmodel/links.hpp"

#include <vector>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace loom::wordmodel {

std::string to_thai_digits(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  // Bytes of multi-byte UTF-8 sequences are all >= 0x80, so a byte walk sees only real digits.
  for (char c : text)
    if (c >= '0' && c <= '9') utf8::append(out, static_cast<char32_t>(0x0E50 + (c - '0')));
  return out;
}

std::string strip_link_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b > 0x20 && b != 0x7F) out.push_back(c);
  }
  return out;
}

namespace {

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool scheme_shaped(std::string_view s) {
  if (s.empty() || !ascii_alpha(s[0])) return false;
  for (char c : s.substr(1))
    if (!ascii_alpha(c) && !ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

struct Token {
  std::string text;
  bool quoted = false;
};

std::vector<Token> field_tokens(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t at = i;
    char32_t c = utf8::decode(s, i);
    if (utf8::is_white_space(c)) continue;
    Token t;
    if (c == U'"') {
      t.quoted = true;
      while (i < s.size()) {
        std::size_t from = i;
        char32_t q = utf8::decode(s, i);
        if (q == U'"') break;
        if (q == U'\\') {
          if (i >= s.size()) break;  // a trailing backslash is dropped
          from = i;
          utf8::decode(s, i);
        }
        t.text.append(s.substr(from, i - from));
      }
    } else {
      i = at;
      while (i < s.size()) {
        std::size_t from = i;
        char32_t q = utf8::decode(s, i);
        if (utf8::is_white_space(q) || q == U'"') {
          i = from;
          break;
        }
        t.text.append(s.substr(from, i - from));
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}

bool is_switch(const Token& t) { return !t.quoted && !t.text.empty() && t.text[0] == '\\'; }

bool switch_takes_argument(std::string_view sw) {
  if (sw.size() != 2) return false;
  char c = ascii_lower(sw[1]);
  return c == 'l' || c == 'o' || c == 't' || c == '*' || c == '#' || c == '@';
}

}  // namespace

bool wordmodel_link_target_allowed(std::string_view target) {
  for (char32_t c : utf8::CodePoints(target))
    if ((c >= 0x80 && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF) return false;
  std::string compact = strip_link_controls(target);
  if (compact.size() >= 2 && (compact[0] == '/' || compact[0] == '\\') && (compact[1] == '/' || compact[1] == '\\'))
    return false;
  std::size_t colon = compact.find(':');
  if (colon != std::string::npos && colon > 0) {
    std::string_view scheme = std::string_view(compact).substr(0, colon);
    if (scheme_shaped(scheme)) {
      std::string lower = ascii_lowercase(scheme);
      return lower == "http" || lower == "https" || lower == "mailto";
    }
  }
  return !compact.empty();
}

std::optional<std::string> wordmodel_hyperlink_field_target(std::string_view instruction) {
  std::vector<Token> tokens = field_tokens(instruction);
  if (tokens.empty() || tokens[0].quoted || !ascii_iequals(tokens[0].text, "hyperlink")) return std::nullopt;
  std::optional<std::string> target;
  std::string anchor;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (!is_switch(t)) {
      if (!target) target = t.text;
      continue;
    }
    if (!switch_takes_argument(t.text) || i + 1 >= tokens.size() || is_switch(tokens[i + 1])) continue;
    ++i;
    if (ascii_lower(t.text[1]) == 'l') anchor = tokens[i].text;
  }
  std::string tgt(utf8::trim_white_space(target.value_or(std::string())));
  std::string_view anc = utf8::trim_white_space(anchor);
  while (!anc.empty() && anc[0] == '#') anc.remove_prefix(1);
  if (!tgt.empty() && !anc.empty()) return tgt.substr(0, tgt.find('#')) + "#" + std::string(anc);
  if (!tgt.empty()) return tgt;
  if (!anc.empty()) return "#" + std::string(anc);
  return std::nullopt;
}

}  // namespace loom::wordmodel
