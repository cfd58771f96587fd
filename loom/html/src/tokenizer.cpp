#include "loom/html/tokenizer.hpp"

#include <algorithm>
#include <cstring>

#include "loom/html/char_refs.hpp"

namespace loom::html {

namespace {

bool is_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_delim(char c) { return is_space(c) || c == '/' || c == '>'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

// Whether a "<" at `i` starts a tag or skipped markup.
bool starts_markup(std::string_view in, std::size_t i) {
  if (i + 1 >= in.size()) return false;
  const char n = in[i + 1];
  if (is_alpha(n) || n == '!' || n == '?') return true;
  return n == '/' && i + 2 < in.size() && (is_alpha(in[i + 2]) || in[i + 2] == '>');
}

std::size_t past_gt(std::string_view in, std::size_t from) {
  const std::size_t gt = in.find('>', from);
  return gt == std::string_view::npos ? in.size() : gt + 1;
}

bool contains(const std::vector<std::string>& names, std::string_view n) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

tok::StartTag scan_start_tag(HtmlTokenizer& t) {
  const std::string_view in = t.input;
  std::size_t i = t.position + 1;
  const std::size_t name_start = i;
  while (i < in.size() && !is_delim(in[i])) ++i;
  tok::StartTag tag;
  if (i - name_start <= t.max_name_length) tag.name = lowered(in.substr(name_start, i - name_start));
  while (i < in.size()) {
    const char c = in[i];
    if (c == '>') {
      ++i;
      break;
    }
    if (is_space(c)) {
      tag.self_closing = false;
      ++i;
      continue;
    }
    if (c == '/') {
      tag.self_closing = i + 1 < in.size() && in[i + 1] == '>';
      ++i;
      continue;
    }
    tag.self_closing = false;
    const std::size_t an = i;
    ++i;
    while (i < in.size() && !is_space(in[i]) && in[i] != '/' && in[i] != '=' && in[i] != '>') ++i;
    std::string_view name = in.substr(an, i - an);
    std::string_view value;
    std::size_t j = i;
    while (j < in.size() && is_space(in[j])) ++j;
    if (j < in.size() && in[j] == '=') {
      ++j;
      while (j < in.size() && is_space(in[j])) ++j;
      if (j < in.size() && (in[j] == '"' || in[j] == '\'')) {
        const char q = in[j];
        const std::size_t close = in.find(q, j + 1);
        const std::size_t end = close == std::string_view::npos ? in.size() : close;
        value = in.substr(j + 1, end - j - 1);
        i = close == std::string_view::npos ? in.size() : close + 1;
      } else {
        const std::size_t vs = j;
        while (j < in.size() && !is_space(in[j]) && in[j] != '>') ++j;
        value = in.substr(vs, j - vs);
        i = j;
      }
    } else {
      i = j;
    }
    if (tag.attributes.size() < t.max_attributes) tag.attributes.emplace_back(std::string(name), std::string(value));
  }
  t.position = std::min(i, in.size());
  return tag;
}

}  // namespace

std::optional<std::size_t> html_find_end_tag(std::string_view in, std::size_t from, std::string_view name) {
  std::size_t i = from;
  while (true) {
    const std::size_t at = in.find("</", i);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t n = at + 2;
    if (n + name.size() <= in.size()) {
      bool same = true;
      for (std::size_t k = 0; k < name.size(); ++k)
        if (lower(in[n + k]) != lower(name[k])) {
          same = false;
          break;
        }
      if (same && (n + name.size() == in.size() || is_delim(in[n + name.size()]))) return at;
    }
    i = at + 1;
  }
}

std::string_view html_skip_raw_text(HtmlTokenizer& t, std::string_view name) {
  t.raw_text_end.reset();
  const std::size_t start = std::min(t.position, t.input.size());
  const auto end = html_find_end_tag(t.input, start, name);
  if (!end) {
    t.position = t.input.size();
    return t.input.substr(start);
  }
  t.position = past_gt(t.input, *end);
  return t.input.substr(start, *end - start);
}

std::optional<HtmlToken> html_scan_token(HtmlTokenizer& t) {
  const std::string_view in = t.input;
  while (true) {
    if (t.position >= in.size()) return std::nullopt;
    if (t.raw_text_end) {
      const auto end = html_find_end_tag(in, t.position, *t.raw_text_end).value_or(in.size());
      t.raw_text_end.reset();
      if (end > t.position) {
        tok::Text text{std::string(in.substr(t.position, end - t.position))};
        t.position = end;
        return text;
      }
      continue;
    }
    const std::size_t p = t.position;
    if (in[p] != '<' || !starts_markup(in, p)) {
      // Text up to the next "<" that starts markup.
      std::size_t i = p + 1;
      while (true) {
        i = in.find('<', i);
        if (i == std::string_view::npos) {
          i = in.size();
          break;
        }
        if (starts_markup(in, i)) break;
        ++i;
      }
      t.position = i;
      return tok::Text{std::string(in.substr(p, i - p))};
    }
    const char n = in[p + 1];
    if (n == '!' || n == '?') {
      if (in.substr(p).starts_with("<!--")) {
        if (in.substr(p).starts_with("<!-->")) {
          t.position = p + 5;
        } else if (in.substr(p).starts_with("<!--->")) {
          t.position = p + 6;
        } else {
          const std::size_t close = in.find("-->", p + 4);
          t.position = close == std::string_view::npos ? in.size() : close + 3;
        }
      } else {
        t.position = past_gt(in, p + 2);
      }
      continue;
    }
    if (n == '/') {
      std::size_t i = p + 2;
      while (i < in.size() && !is_delim(in[i])) ++i;
      const std::string_view name = in.substr(p + 2, i - p - 2);
      t.position = past_gt(in, i);
      if (name.empty()) continue;
      return tok::EndTag{name.size() > t.max_name_length ? std::string() : lowered(name)};
    }
    tok::StartTag tag = scan_start_tag(t);
    if (contains(t.skip_elements, tag.name)) {
      html_skip_raw_text(t, tag.name);
      continue;
    }
    if (contains(t.raw_text_elements, tag.name)) t.raw_text_end = tag.name;
    return tag;
  }
}

std::optional<HtmlToken> html_next_token(HtmlTokenizer& t) {
  auto token = html_scan_token(t);
  if (!token) return token;
  if (auto* text = std::get_if<tok::Text>(&*token)) {
    if (text->text.find('&') != std::string::npos)
      text->text = html_decode_char_refs(text->text, CharRefMode::Text);
  } else if (auto* start = std::get_if<tok::StartTag>(&*token)) {
    for (auto& [name, value] : start->attributes) {
      for (char& c : name) c = lower(c);
      if (value.find('&') != std::string::npos) value = html_decode_char_refs(value, CharRefMode::Attribute);
    }
  }
  return token;
}

}  // namespace loom::html
