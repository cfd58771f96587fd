// On-demand access to the parts of an open package.

#include "loom/opc/archive.hpp"
#include "loom/base/log.hpp"

namespace loom::opc {

Result<OpcArchive, OpcError> opc_archive_open(zip::ArchiveBytes bytes, OpcReadLimits limits, std::optional<OpcBudget> outer) {
  // Only the read budget governs on-demand reads; the ZIP layer charges what it reads.
  auto archive = zip::zip_open_archive(std::move(bytes), limits.max_entries,
                                       zip::ExpansionBudget::make(limits.max_read_bytes, std::move(outer)));
  if (!archive) return fail(OpcError::from_archive(archive.error()));
  if (archive->repeats_names) loom::log::warn("loom_opc::read", "opc: the archive repeats an entry name; one of the entries is read");
  OpcArchive out{{}, std::move(*archive), limits};
  for (auto& [index, name] : opc_list_entries(out.archive)) {
    std::string key = opc_part_key(name);
    out.entry_index.try_emplace(std::move(key), index, std::move(name));
  }
  return out;
}

Result<std::optional<zip::ByteBuffer>, OpcError> opc_open_part(OpcArchive& a, std::string_view name, uint64_t cap) {
  auto it = a.entry_index.find(opc_part_key(name));
  if (it == a.entry_index.end()) return std::optional<zip::ByteBuffer>();
  const std::size_t index = it->second.first;
  const uint64_t size = zip::zip_entry_size_at(a.archive, index).value_or(0);
  const uint64_t limit = std::min(cap, a.limits.max_part_bytes);
  if (size > limit) return fail(OpcError{OpcError::PartTooLarge{std::string(name), limit}});
  const zip::ExpansionBudget& budget = *a.archive.budget;
  const uint64_t left = budget.left();
  if (size > left) {
    const uint64_t named = budget.limit_in_force();
    budget.exhaust();
    return fail(OpcError{OpcError::ExpansionLimit{named}});
  }
  auto data = zip::zip_read_entry_at(a.archive, index, std::min(limit, left));
  if (!data) {
    budget.exhaust();
    return fail(OpcError{OpcError::Zip{std::string(name) + ": " + data.error().message()}});
  }
  return std::move(*data);
}

bool opc_archive_contains(const OpcArchive& a, std::string_view name) {
  return a.entry_index.contains(opc_part_key(name));
}

Result<OpcRels, OpcError> opc_archive_part_rels(OpcArchive& a, std::string_view source_part) {
  auto bytes = opc_open_part(a, opc_rels_part_name(source_part), a.limits.max_part_bytes);
  if (!bytes) return fail(bytes.error());
  if (!*bytes) return OpcRels{};
  return opc_parse_rels(**bytes, source_part, a);
}

Result<std::optional<xml::XmlTree>, OpcError> opc_archive_read_xml(OpcArchive& a, std::string_view name,
                                                                   const xml::XmlReadOptions& options) {
  auto bytes = opc_open_part(a, name, a.limits.max_part_bytes);
  if (!bytes) return fail(bytes.error());
  if (!*bytes) return std::optional<xml::XmlTree>();
  auto tree = xml::xml_parse_document(options, (*bytes)->text());
  if (!tree) return fail(OpcError{OpcError::Xml{tree.error(), std::string(name)}});
  return std::optional<xml::XmlTree>(std::move(*tree));
}

}  // namespace loom::opc
