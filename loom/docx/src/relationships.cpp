#include "relationships.hpp"

#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"

namespace loom::docx {

namespace {

// Type and target cannot hold a NUL, so the joined key is unambiguous.
std::string rel_key(std::string_view type, std::string_view target, bool external) {
  std::string key;
  key.reserve(type.size() + target.size() + 3);
  key.append(type);
  key.push_back('\0');
  key.append(target);
  key.push_back('\0');
  key.push_back(external ? '1' : '0');
  return key;
}

}  // namespace

const std::string& PartRels::add(std::string_view type, std::string_view target, bool external) {
  auto [it, fresh] = by_key_.try_emplace(rel_key(type, target, external), entries_.size());
  if (!fresh) return entries_[it->second].id;
  entries_.push_back(Entry{"rId" + int_text(static_cast<int64_t>(entries_.size()) + 1), std::string(type),
                           std::string(target), external});
  ids_.insert(entries_.back().id);
  return entries_.back().id;
}

void PartRels::add_with_id(std::string_view id, std::string_view type, std::string_view target, bool external) {
  if (!ids_.insert(std::string(id)).second) return;
  by_key_.try_emplace(rel_key(type, target, external), entries_.size());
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
