#include <unordered_set>

#include <fmt/format.h>

#include "loom/base/log.hpp"
#include "loom/opc/package.hpp"
#include "loom/opc/relationships.hpp"

namespace loom::opc {

namespace {

constexpr std::string_view kTarget = "loom_opc::read";

void warn(std::string_view message) { loom::log::warn(kTarget, message); }

// The limit to name when a part does not fit: the smaller of the package's two budgets, unless
// an outer read's budget is the one that leaves the least.
uint64_t limit_to_name(const zip::ExpansionBudget& read, const OpcReadLimits& limits) {
  const zip::ExpansionBudget* charged = read.outer();
  const zip::ExpansionBudget* outer = charged->outer();
  if (outer && outer->left() < std::min(read.own_left(), charged->own_left())) return outer->limit_in_force();
  return std::min(limits.max_read_bytes, limits.max_charged_bytes);
}

}  // namespace

Result<OpcPackage, OpcError> opc_read_package(std::span<const uint8_t> bytes, OpcReadLimits limits,
                                              std::optional<OpcBudget> outer) {
  // The read budget stands inside the charged one: bytes read count in both, the declared sizes
  // of entries that failed in the charged one only. The ZIP layer charges what it reads.
  const OpcBudget charged = zip::ExpansionBudget::make(limits.max_charged_bytes, std::move(outer));
  const OpcBudget read = zip::ExpansionBudget::make(limits.max_read_bytes, charged);
  auto archive = zip::zip_open_archive(zip::ArchiveBytes::borrowed(bytes), limits.max_entries, read);
  if (!archive) return fail(OpcError::from_archive(archive.error()));
  if (archive->repeats_names) warn("opc: the archive repeats an entry name; one of the entries is read");

  const auto listed = opc_list_entries(*archive);
  PartMap parts;
  std::vector<std::string> unreadable;

  for (std::size_t n = 0; n < listed.size(); ++n) {
    const auto& [index, entry_name] = listed[n];
    if (limits.lenient && charged->left() == 0) {
      warn(fmt::format("opc: decompression budget spent; skipping the remaining {} entries", listed.size() - n));
      break;
    }
    if (entry_name.ends_with('/')) continue;  // a folder
    const std::string name = opc_entry_part_name(entry_name);
    const uint64_t size = zip::zip_entry_size_at(*archive, index).value_or(0);
    if (size > limits.max_part_bytes) {
      if (!limits.lenient) return fail(OpcError{OpcError::PartTooLarge{name, limits.max_part_bytes}});
      warn(fmt::format("opc: skipping oversized part {} ({} bytes)", name, size));
      continue;
    }
    const uint64_t left = read->left();
    if (size > left) {
      if (!limits.lenient) return fail(OpcError{OpcError::ExpansionLimit{limit_to_name(*read, limits)}});
      warn(fmt::format("opc: part {} exceeds size limits; skipped", name));
      continue;
    }
    auto data = zip::zip_read_entry_at(*archive, index, std::min(limits.max_part_bytes, left));
    if (!data) {
      charged->charge(size);
      warn(fmt::format("opc: zip entry {} unreadable: {}", name, data.error().message()));
      unreadable.push_back(name);
      continue;
    }
    if (!*data) continue;
    parts.insert_or_assign(name, PartBytes::make(std::move(**data)));
  }
  OpcPackage package = opc_package_from_parts(std::move(parts), std::move(unreadable), limits.xml);
  package.budget_ = read;
  return package;
}

OpcPackage opc_package_from_parts(PartMap parts, std::vector<std::string> unreadable, xml::XmlLimits xml) {
  OpcPackage package;
  package.unreadable_ = std::move(unreadable);
  package.xml_limits_ = xml;
  bool repeated = false;
  for (const auto& [name, bytes] : parts) repeated |= !package.index_.try_emplace(opc_part_key(name), name).second;
  if (repeated) {
    std::unordered_set<std::string> referenced;
    for (const auto& [name, bytes] : parts) opc_collect_rel_targets(name, *bytes, referenced, xml);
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
    warn(fmt::format("opc: {} zip entries are other spellings of parts already read; they are left out", removed));
  }
  package.parts_ = std::move(parts);
  return package;
}

}  // namespace loom::opc
