#include "relationships.hpp"

#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"

namespace loom::docx {

const std::string& PartRels::add(std::string_view type, std::string_view target, bool external) {
  for (const auto& e : entries_)
    if (e.type == type && e.target == target && e.external == external) return e.id;
  entries_.push_back(Entry{"rId" + int_text(static_cast<int64_t>(entries_.size()) + 1), std::string(type),
                           std::string(target), external});
  return entries_.back().id;
}

void PartRels::add_with_id(std::string_view id, std::string_view type, std::string_view target, bool external) {
  for (const auto& e : entries_)
    if (e.id == id) return;
  entries_.push_back(Entry{std::string(id), std::string(type), std::string(target), external});
}

std::string PartRels::write() const {
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "Relationships", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/relationships"}});
  for (const auto& e : entries_) {
    if (e.external)
      xml_push_empty_tag(out, "Relationship",
                         {{"Id", e.id}, {"Type", e.type}, {"Target", e.target}, {"TargetMode", "External"}});
    else
      xml_push_empty_tag(out, "Relationship", {{"Id", e.id}, {"Type", e.type}, {"Target", e.target}});
  }
  xml_push_end_tag(out, "Relationships");
  return out;
}

std::string docx_rels_part_name(std::string_view part) {
  const auto slash = part.rfind('/');
  const std::string_view dir = slash == std::string_view::npos ? std::string_view() : part.substr(0, slash);
  const std::string_view name = slash == std::string_view::npos ? part : part.substr(slash + 1);
  std::string out(dir);
  out += "/_rels/";
  out += name;
  out += ".rels";
  return out;
}

std::string docx_transitional_rel_type(std::string_view kind) {
  static constexpr std::string_view kStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
  if (!kind.starts_with(kStrict)) return std::string(kind);
  return "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + std::string(kind.substr(kStrict.size()));
}

}  // namespace loom::docx
