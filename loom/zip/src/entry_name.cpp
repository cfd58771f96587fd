#include "loom/zip/entry_name.hpp"

namespace loom::zip {

namespace {
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool component_is_unsafe(std::string_view c) {
  if (c == "..") return true;
  return c.size() >= 2 && is_ascii_letter(c[0]) && c[1] == ':';
}
}  // namespace

bool zip_entry_name_is_unsafe(std::string_view name) noexcept {
  if (name.find('\0') != std::string_view::npos) return true;
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return true;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      if (component_is_unsafe(name.substr(start, i - start))) return true;
      start = i + 1;
    }
  }
  return false;
}

}  // namespace loom::zip
