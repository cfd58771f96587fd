#pragma once
// The converters of content (blocks, tables, rows, cells, runs, inline objects, parts and
// glossary entries) and the collection steps that apply them to lists. A collection step keeps
// the source order, gives an empty list for an empty one and ends at the first failure, dropping
// what it had converted. Contexts carry the run-format caches: equal formats convert once and
// stay shared in the shared model.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "convert.hpp"
#include "loom/wordmodel/document.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::docx::detail {

namespace wm = loom::wordmodel;

template <class T> using Res = loom::Result<T, DocxError>;

// Passed unchanged through the import steps.
struct ImportContext {
  // Run formats by the shared record they came from (the source document keeps it alive).
  std::unordered_map<const wm::CharProps*, loom::Shared<doc::CharProps>> formats;
};

struct ExportContext {
  // Shared run formats by their JSON text, so equal formats are one shared record.
  std::unordered_map<std::string, loom::Shared<wm::CharProps>> formats;
  // The same answers by the source's shared record, as a run's and as a mark's (a mark crosses
  // as it stands, a run with finite sizes): a format shared by thousands of runs is written as
  // JSON once. The source document outlives the conversion, so the addresses stay its records'.
  std::unordered_map<const doc::CharProps*, loom::Shared<wm::CharProps>> run_formats, mark_formats;
  // Paragraph properties by their JSON text: documents repeat a few.
  std::unordered_map<std::string, wm::ParaProps> para_props;
  std::string scratch;
};

// Converts one whole record into `out`; the first failure is kept in `err` and later calls do
// nothing, so a road reads as its list of steps.
struct Steps {
  std::optional<DocxError> err;
  template <class To, class From> void whole(const From& from, To& out) {
    if (err) return;
    auto r = shared_model_convert<To>(from);
    if (r)
      out = std::move(*r);
    else
      err = std::move(r.error());
  }
  template <class T> void take(Res<T> r, T& out) {
    if (err) return;
    if (r)
      out = std::move(*r);
    else
      err = std::move(r.error());
  }
};

// The missing-picture record: entries one by one through their JSON form, the count and the cut
// flag copied.
template <class To, class From> void picture_issues(Steps& s, const From& from, To& to) {
  if (s.err) return;
  decltype(to.entries) entries;
  entries.reserve(from.entries.size());
  for (const auto& e : from.entries) {
    s.whole(e, entries.emplace_back());
    if (s.err) return;
  }
  to.entries = std::move(entries);
  to.total = from.total;
  to.truncated = from.truncated;
}

// Groups nested deeper than this are refused on import (the JSON form refuses them sooner).
inline constexpr uint32_t kMaxGroupNesting = 127;

// Import (shared to product).
Res<doc::Blocks> collect_blocks_import(const wm::BlockList& src, ImportContext& cx);
Res<doc::Block> convert_block_import(const wm::Block& src, ImportContext& cx);
Res<std::vector<doc::InlineObject>> collect_objects_import(const std::vector<wm::InlineObject>& src,
                                                          ImportContext& cx);
Res<std::map<uint32_t, doc::Part>> collect_parts_import(const std::map<uint32_t, wm::Part>& src, ImportContext& cx);
Res<std::vector<doc::BuildingBlock>> collect_building_blocks_import(const std::vector<wm::BuildingBlock>& src,
                                                                   ImportContext& cx);

// Export (product to shared).
Res<wm::BlockList> collect_blocks_export(const doc::Blocks& src, ExportContext& cx);
Res<wm::Block> convert_block_export(const doc::Block& src, ExportContext& cx);
Res<std::vector<wm::InlineObject>> collect_objects_export(const std::vector<doc::InlineObject>& src,
                                                         ExportContext& cx);
Res<std::vector<wm::GroupChild>> collect_group_children_export(const std::vector<doc::object::GroupChild>& src,
                                                              ExportContext& cx);
Res<std::map<uint32_t, wm::Part>> collect_parts_export(const std::map<uint32_t, doc::Part>& src, ExportContext& cx);
Res<std::vector<wm::BuildingBlock>> collect_building_blocks_export(const std::vector<doc::BuildingBlock>& src,
                                                                  ExportContext& cx);

}  // namespace penloom::docx::detail
