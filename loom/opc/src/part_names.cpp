// Part names and their lookup keys.

#include "loom/opc/package.hpp"
#include "loom/base/ascii.hpp"

namespace loom::opc {

std::string opc_part_key(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  bool leading = true;
  for (char c : name) {
    if (c == '\\') c = '/';
    if (leading && c == '/') continue;
    leading = false;
    key.push_back(loom::ascii_lower(c));
  }
  return key;
}

std::string opc_entry_part_name(std::string_view entry_name) {
  std::string name(entry_name);
  for (char& c : name)
    if (c == '\\') c = '/';
  const std::size_t first = name.find_first_not_of('/');
  return first == std::string::npos ? std::string() : name.substr(first);
}

std::optional<std::string> opc_find_part(const OpcPackage& package, std::string_view name) {
  auto it = package.name_index().find(opc_part_key(name));
  if (it == package.name_index().end()) return std::nullopt;
  return it->second;
}

const PartBytes* OpcPackage::part(std::string_view stored_name) const {
  auto it = parts_.find(stored_name);
  return it == parts_.end() ? nullptr : &it->second;
}

std::vector<std::pair<std::size_t, std::string>> opc_list_entries(const zip::Archive& archive) {
  std::vector<std::pair<std::size_t, std::string>> listed;
  for (std::size_t i = 0; i < archive.entry_count(); ++i) {
    if (auto name = zip::zip_entry_name(archive, i)) listed.emplace_back(i, std::move(*name));
  }
  return listed;
}

}  // namespace loom::opc
