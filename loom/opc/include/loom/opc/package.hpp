#pragma once
// OPC packages (the container of DOCX, XLSX and their kin) read whole into memory.
//
// `opc_read_package` reads every part of a ZIP package once, under a per-part limit and two
// budgets (the ZIP layer's expansion budgets, see loom/zip/expansion_budget.hpp: bytes read, and
// bytes read plus the declared sizes of entries that failed), and keeps the bytes in shared
// immutable buffers: handing a part to a reader, or
// copying the package, copies a pointer. Part names are looked up without regard to ASCII case;
// a package holding two spellings of one name keeps one of them (the one a relationship points
// to, else the first in byte order). Damaged entries do not fail the read: they are listed in
// `unreadable` and reported as warnings ("loom_opc::read").
//
// A package read from inside another (an embedded document, a chunk in another format) passes
// the outer package's `budget()` to its read, so that nesting cannot multiply what a file may
// expand to: every level draws on the outermost budgets too.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/base/result.hpp"
#include "loom/opc/error.hpp"
#include "loom/xml/options.hpp"
#include "loom/zip/archive.hpp"
#include "loom/zip/expansion_budget.hpp"

namespace loom::opc {

// A part's bytes, shared and never changed.
using PartBytes = loom::Arc<zip::ByteBuffer>;
// Parts by name, in byte order of the names.
using PartMap = std::map<std::string, PartBytes, std::less<>>;

struct OpcReadLimits {
  uint64_t max_entries = 20'000;
  uint64_t max_part_bytes = 268'435'456;
  // Budget for the bytes of all parts read.
  uint64_t max_read_bytes = 536'870'912;
  // Budget for the bytes read plus the declared sizes of entries that failed to read.
  uint64_t max_charged_bytes = 536'870'912;
  // false: a limit hit fails the read; true: the part is skipped with a warning.
  bool lenient = false;
  // Limits of the XML of content types and relationships (read with the package's own switches).
  xml::XmlLimits xml = {};
};

// A shared expansion budget, as an outer read hands it to the reads nested in it.
using OpcBudget = loom::Arc<zip::ExpansionBudget>;

class OpcPackage {
 public:
  OpcPackage() = default;

  // Names of entries whose data could not be read, in archive order.
  const std::vector<std::string>& unreadable() const noexcept { return unreadable_; }
  const PartMap& parts() const noexcept { return parts_; }
  // The bytes of the part stored under exactly this name.
  const PartBytes* part(std::string_view stored_name) const;
  // The stored spelling for a lookup key (see `opc_part_key`).
  const std::unordered_map<std::string, std::string>& name_index() const noexcept { return index_; }
  // The limits its content types and relationships are read with.
  const xml::XmlLimits& xml_limits() const noexcept { return xml_limits_; }
  // The budget its parts were read under, for the reads of packages found inside it; nothing for
  // a package built from parts.
  const std::optional<OpcBudget>& budget() const noexcept { return budget_; }

 private:
  friend OpcPackage opc_package_from_parts(PartMap parts, std::vector<std::string> unreadable, xml::XmlLimits xml);
  friend Result<OpcPackage, OpcError> opc_read_package(std::span<const uint8_t> bytes, OpcReadLimits limits,
                                                       std::optional<OpcBudget> outer);
  std::vector<std::string> unreadable_;
  std::unordered_map<std::string, std::string> index_;
  PartMap parts_;
  xml::XmlLimits xml_limits_;
  std::optional<OpcBudget> budget_;
};

// Reads the package; with `outer`, every byte read is charged to that budget too and the read
// gets at most what is left of it.
Result<OpcPackage, OpcError> opc_read_package(std::span<const uint8_t> bytes, OpcReadLimits limits,
                                              std::optional<OpcBudget> outer = std::nullopt);

// A package from parts already in memory. Names are stored as given (`/` separators, no
// leading `/`). Never fails.
OpcPackage opc_package_from_parts(PartMap parts, std::vector<std::string> unreadable, xml::XmlLimits xml = {});

// The lookup key of a name: `\` becomes `/`, leading `/` are dropped, ASCII letters lowered.
std::string opc_part_key(std::string_view name);

// The stored spelling of the part a name designates, or nothing.
std::optional<std::string> opc_find_part(const OpcPackage& package, std::string_view name);

// The part name of an entry name: `\` becomes `/`, leading `/` are dropped; case is kept.
std::string opc_entry_part_name(std::string_view entry_name);

// The entries with a usable name, as (index, name), in archive order.
std::vector<std::pair<std::size_t, std::string>> opc_list_entries(const zip::Archive& archive);

}  // namespace loom::opc
