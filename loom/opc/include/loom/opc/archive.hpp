#pragma once
// A package kept open so that single parts are read when asked, for readers that need only a
// few of them. Reads share the per-part limit and the read budget of `OpcReadLimits` (the open
// archive's expansion budget, inside an outer read's budget when one is given), and fail on
// every limit; after a failed read the budget counts as spent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "loom/opc/package.hpp"
#include "loom/opc/relationships.hpp"
#include "loom/xml/tree.hpp"
#include "loom/zip/archive.hpp"

namespace loom::opc {

class OpcArchive {
 public:
  // Part key -> (entry index, entry name as listed); the first entry of a key wins.
  std::unordered_map<std::string, std::pair<std::size_t, std::string>> entry_index;
  // Its budget is the read budget (`limits.max_read_bytes`).
  zip::Archive archive;
  OpcReadLimits limits;

  // Bytes returned by successful reads so far (saturating); `max_read_bytes` once a read failed.
  uint64_t read_total() const noexcept { return archive.expanded(); }
  // The read budget, for the reads of packages found inside this one.
  const OpcBudget& budget() const noexcept { return archive.budget; }
};

Result<OpcArchive, OpcError> opc_archive_open(zip::ArchiveBytes bytes, OpcReadLimits limits,
                                              std::optional<OpcBudget> outer = std::nullopt);
// The part's bytes, nothing when the archive has no such part, or an error.
Result<std::optional<zip::ByteBuffer>, OpcError> opc_open_part(OpcArchive& archive, std::string_view name,
                                                                    uint64_t cap);
bool opc_archive_contains(const OpcArchive& archive, std::string_view name);
Result<OpcRels, OpcError> opc_archive_part_rels(OpcArchive& archive, std::string_view source_part);
Result<std::optional<xml::XmlTree>, OpcError> opc_archive_read_xml(OpcArchive& archive, std::string_view name,
                                                                   const xml::XmlReadOptions& options);

}  // namespace loom::opc
