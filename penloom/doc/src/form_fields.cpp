// Legacy form fields read from their kept WordprocessingML text.

#include "penloom/doc/form_fields.hpp"

#include <charconv>
#include <cmath>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace penloom::doc {

namespace {

// Drop-down lists hold at most this many entries (Word's own limit is 25; files may claim more).
constexpr std::size_t kMaxEntries = 64;
// Sizes are limited to Word's largest font size.
constexpr float kMaxSize = 1584;

std::string_view sub(std::string_view text, std::pair<std::size_t, std::size_t> r) { return text.substr(r.first, r.second); }

bool xml_char(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// The character an entity or character reference names, or none.
std::optional<std::string> reference(std::string_view name) {
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "amp") return "&";
  if (name == "quot") return "\"";
  if (name == "apos") return "'";
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  std::string_view digits = name.substr(1);
  int base = 10;
  if (digits[0] == 'x' || digits[0] == 'X') {
    digits.remove_prefix(1);
    base = 16;
  }
  if (digits.empty()) return std::nullopt;
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
  if (ec != std::errc() || end != digits.data() + digits.size() || !xml_char(v)) return std::nullopt;
  std::string out;
  loom::utf8::append(out, static_cast<char32_t>(v));
  return out;
}

std::string decode(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size();) {
    if (v[i] != '&') {
      out += v[i++];
      continue;
    }
    std::size_t semi = v.find(';', i + 1);
    std::size_t next_amp = v.find('&', i + 1);
    if (semi != std::string_view::npos && semi < next_amp)
      if (auto r = reference(v.substr(i + 1, semi - i - 1))) {
        out += *r;
        i = semi + 1;
        continue;
      }
    out += '&';
    ++i;
  }
  return out;
}

std::optional<std::string> val_of(std::string_view text, std::string_view element) {
  auto tag = find_start_tag(text, element);
  return tag ? w_val_attribute(sub(text, *tag)) : std::nullopt;
}

bool as_bool(std::string_view v) {
  std::string_view t = loom::utf8::trim_white_space(v);
  return !(t == "false" || t == "off" || t == "0");
}

template <class T> std::optional<T> as_unsigned(std::string_view v) {
  std::string_view t = loom::utf8::trim_white_space(v);
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  T n = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return n;
}

std::optional<float> as_size(std::string_view v) {
  std::string_view t = loom::utf8::trim_white_space(v);
  float f = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), f);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(f) || f <= 0) return std::nullopt;
  return f;
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> find_start_tag(std::string_view text, std::string_view name) {
  std::string open = "<" + std::string(name);
  for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
    std::size_t after = at + open.size();
    if (after >= text.size()) return std::nullopt;
    char c = text[after];
    if (c != ' ' && c != '/' && c != '>') continue;
    std::size_t close = text.find('>', after);
    if (close == std::string_view::npos) return std::nullopt;
    return std::pair{at, close + 1 - at};
  }
  return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> find_element(std::string_view text, std::string_view name) {
  auto tag = find_start_tag(text, name);
  if (!tag) return std::nullopt;
  if (sub(text, *tag).ends_with("/>")) return tag;
  std::string close = "</" + std::string(name) + ">";
  std::size_t end = text.find(close, tag->first);
  if (end == std::string_view::npos) return std::nullopt;
  return std::pair{tag->first, end + close.size() - tag->first};
}

std::optional<std::string> w_val_attribute(std::string_view tag) {
  std::size_t at = tag.find("w:val=");
  if (at == std::string_view::npos || at + 6 >= tag.size()) return std::nullopt;
  char quote = tag[at + 6];
  if (quote != '"' && quote != '\'') return std::nullopt;
  std::size_t end = tag.find(quote, at + 7);
  if (end == std::string_view::npos) return std::nullopt;
  return decode(tag.substr(at + 7, end - at - 7));
}

std::optional<LegacyFormField> parse_legacy_form_field(std::string_view text) {
  std::string name = val_of(text, "w:name").value_or("");
  if (auto el = find_element(text, "w:checkBox")) {
    std::string_view box = sub(text, *el);
    form::CheckBox c{name, false, std::nullopt};
    if (auto d = val_of(box, "w:default")) c.checked = as_bool(*d);
    if (auto tag = find_start_tag(box, "w:checked")) {
      auto v = w_val_attribute(sub(box, *tag));
      c.checked = v ? as_bool(*v) : true;
    }
    if (auto v = val_of(box, "w:size"))
      if (auto s = as_size(*v)) c.size = std::min(*s / 2, kMaxSize);
    return c;
  }
  if (auto el = find_element(text, "w:ddList")) {
    std::string_view list = sub(text, *el);
    form::DropDown d{name, {}, 0};
    for (std::size_t from = 0; d.entries.size() < kMaxEntries;) {
      auto tag = find_start_tag(list.substr(from), "w:listEntry");
      if (!tag) break;
      if (auto v = w_val_attribute(list.substr(from + tag->first, tag->second))) d.entries.push_back(std::move(*v));
      from += tag->first + tag->second;
    }
    auto pick = [&](std::string_view element) -> bool {
      auto v = val_of(list, element);
      auto n = v ? as_unsigned<uint64_t>(*v) : std::nullopt;
      if (!n) return false;
      d.selected = *n < d.entries.size() ? *n : 0;
      return true;
    };
    if (!pick("w:result")) pick("w:default");
    return d;
  }
  if (text.find("<w:textInput") != std::string_view::npos) {
    form::TextInput t{name, std::nullopt};
    if (auto el = find_element(text, "w:textInput"))
      if (auto v = val_of(sub(text, *el), "w:maxLength")) t.maxLength = as_unsigned<uint32_t>(*v);
    return t;
  }
  return std::nullopt;
}

}  // namespace penloom::doc
