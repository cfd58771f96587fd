// Style lookup, replace-or-append, removal with repaired references and fresh ids.

#include <unicode/uchar.h>

#include <algorithm>
#include <string>

#include "loom/base/utf8.hpp"
#include "penloom/doc/records.hpp"

namespace penloom::doc {

namespace {
bool ascii_fold_eq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

bool id_char(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(u) & U_GC_N_MASK) != 0;
}
}  // namespace

const Style* StyleSheet::get(std::string_view id) const {
  for (const Style& s : styles)
    if (s.id == id) return &s;
  return nullptr;
}

const Style* StyleSheet::find(std::string_view key) const {
  if (const Style* s = get(key)) return s;
  for (const Style& s : styles)
    if (ascii_fold_eq(s.name, key)) return &s;
  return nullptr;
}

void StyleSheet::set_style(Style style) {
  for (Style& s : styles)
    if (s.id == style.id) {
      s = std::move(style);
      return;
    }
  styles.push_back(std::move(style));
}

std::optional<Style> StyleSheet::remove_style(std::string_view id) {
  auto it = std::find_if(styles.begin(), styles.end(), [&](const Style& s) { return s.id == id; });
  if (it == styles.end()) return std::nullopt;
  Style removed = std::move(*it);
  styles.erase(it);
  for (Style& s : styles) {
    if (s.basedOn == removed.id) {
      s.basedOn = removed.basedOn;
      if (s.basedOn == s.id) s.basedOn.reset();  // never based on itself
    }
    if (s.next == removed.id) s.next.reset();
    if (s.linked == removed.id) s.linked.reset();
  }
  return removed;
}

std::string StyleSheet::unique_style_id(std::string_view name) const {
  std::string base;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t start = i;
    char32_t c = loom::utf8::decode(name, i);
    if (id_char(c)) base.append(name.substr(start, i - start));
  }
  if (base.empty()) base = "Style";
  if (!get(base)) return base;
  for (uint32_t k = 1;; ++k) {
    std::string id = base + std::to_string(k);
    if (!get(id)) return id;  // found within styles.size() + 1 tries
  }
}

}  // namespace penloom::doc
