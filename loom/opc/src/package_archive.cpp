// On-demand access to the parts of an open package.

#include "loom/opc/archive.hpp"
#include "loom/opc/log.hpp"

namespace loom::opc {

namespace {
uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
}  // namespace

Result<OpcArchive, OpcError> opc_archive_open(zip::ArchiveBytes bytes, OpcReadLimits limits) {
  auto archive = zip::zip_open_archive(std::move(bytes), limits.max_entries, zip::kNoExpansionLimit);
  if (!archive) return fail(OpcError::from_archive(archive.error()));
  if (archive->repeats_names) warn("loom_opc::read", "opc: the archive repeats an entry name; one of the entries is read");
  OpcArchive out{{}, 0, std::move(*archive), limits};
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
  const uint64_t left = a.limits.max_read_bytes > a.read_total ? a.limits.max_read_bytes - a.read_total : 0;
  if (size > left) {
    a.read_total = a.limits.max_read_bytes;
    return fail(OpcError{OpcError::ExpansionLimit{a.limits.max_read_bytes}});
  }
  auto data = zip::zip_read_entry_at(a.archive, index, std::min(limit, left));
  if (!data) {
    a.read_total = a.limits.max_read_bytes;
    return fail(OpcError{OpcError::Zip{std::string(name) + ": " + data.error().message()}});
  }
  if (*data) a.read_total = saturating_add(a.read_total, (*data)->size());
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
