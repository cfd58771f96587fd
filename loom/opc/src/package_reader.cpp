#include <unordered_set>

#include <fmt/format.h>

#include "loom/opc/log.hpp"
#include "loom/opc/package.hpp"
#include "loom/opc/relationships.hpp"

namespace loom::opc {

namespace {
uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
uint64_t floored_sub(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }
constexpr std::string_view kTarget = "loom_opc::read";
}  // namespace

Result<OpcPackage, OpcError> opc_read_package(std::span<const uint8_t> bytes, OpcReadLimits limits) {
  auto archive = zip::zip_open_archive(zip::ArchiveBytes::borrowed(bytes), limits.max_entries, zip::kNoExpansionLimit);
  if (!archive) return fail(OpcError::from_archive(archive.error()));
  if (archive->repeats_names) warn(kTarget, "opc: the archive repeats an entry name; one of the entries is read");

  const auto listed = opc_list_entries(*archive);
  uint64_t read_total = 0, charged_total = 0;
  PartMap parts;
  std::vector<std::string> unreadable;

  for (std::size_t n = 0; n < listed.size(); ++n) {
    const auto& [index, entry_name] = listed[n];
    if (limits.lenient && charged_total >= limits.max_charged_bytes) {
      warn(kTarget, fmt::format("opc: decompression budget spent; skipping the remaining {} entries", listed.size() - n));
      break;
    }
    if (entry_name.ends_with('/')) continue;  // a folder
    const std::string name = opc_entry_part_name(entry_name);
    const uint64_t size = zip::zip_entry_size_at(*archive, index).value_or(0);
    if (size > limits.max_part_bytes) {
      if (!limits.lenient) return fail(OpcError{OpcError::PartTooLarge{name, limits.max_part_bytes}});
      warn(kTarget, fmt::format("opc: skipping oversized part {} ({} bytes)", name, size));
      continue;
    }
    const uint64_t left_read = floored_sub(limits.max_read_bytes, read_total);
    const uint64_t left_charged = floored_sub(limits.max_charged_bytes, charged_total);
    const uint64_t left = std::min(left_read, left_charged);
    if (size > left) {
      if (!limits.lenient)
        return fail(OpcError{OpcError::ExpansionLimit{std::min(limits.max_read_bytes, limits.max_charged_bytes)}});
      warn(kTarget, fmt::format("opc: part {} exceeds size limits; skipped", name));
      continue;
    }
    auto data = zip::zip_read_entry_at(*archive, index, std::min(limits.max_part_bytes, left));
    if (!data) {
      charged_total = saturating_add(charged_total, size);
      warn(kTarget, fmt::format("opc: zip entry {} unreadable: {}", name, data.error().message()));
      unreadable.push_back(name);
      continue;
    }
    if (!*data) continue;
    read_total = saturating_add(read_total, (*data)->size());
    charged_total = saturating_add(charged_total, (*data)->size());
    parts.insert_or_assign(name, PartBytes::make(std::move(**data)));
  }
  return opc_package_from_parts(std::move(parts), std::move(unreadable));
}

OpcPackage opc_package_from_parts(PartMap parts, std::vector<std::string> unreadable) {
  OpcPackage package;
  package.unreadable_ = std::move(unreadable);
  bool repeated = false;
  for (const auto& [name, bytes] : parts) repeated |= !package.index_.try_emplace(opc_part_key(name), name).second;
  if (repeated) {
    std::unordered_set<std::string> referenced;
    for (const auto& [name, bytes] : parts) opc_collect_rel_targets(name, *bytes, referenced);
    for (const auto& [name, bytes] : parts)
      if (referenced.contains(name)) package.index_[opc_part_key(name)] = name;
    std::size_t removed = 0;
    for (auto it = parts.begin(); it != parts.end();) {
      if (package.index_.at(opc_part_key(it->first)) != it->first) {
        it = parts.erase(it);
        ++removed;
      } else {
        ++it;
      }
    }
    warn(kTarget, fmt::format("opc: {} zip entries are other spellings of parts already read; they are left out", removed));
  }
  package.parts_ = std::move(parts);
  return package;
}

}  // namespace loom::opc
