#include "loom/opc/relationships.hpp"
#include "loom/base/ascii.hpp"

#include <functional>

#include "loom/base/utf8.hpp"
#include "loom/opc/archive.hpp"
#include "loom/base/log.hpp"
#include "loom/xml/tree.hpp"
#include "xml_options.hpp"

namespace loom::opc {

namespace {

std::string_view drop_leading_slashes(std::string_view s) {
  while (!s.empty() && s.front() == '/') s.remove_prefix(1);
  return s;
}

std::string_view after_last(std::string_view s, char c) {
  const std::size_t at = s.rfind(c);
  return at == std::string_view::npos ? s : s.substr(at + 1);
}


std::vector<std::string_view> segments(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '/') {
      if (i > start) out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool is_relationship_element(xml::XmlElement e) { return after_last(e.name(), ':') == "Relationship"; }

bool is_external(xml::XmlElement e) {
  auto mode = xml_attribute(e, "TargetMode");
  return mode && loom::ascii_iequals(*mode, "external");
}

// `resolve` turns a resolved internal target into the part name to record.
OpcRels parse_rels(std::span<const uint8_t> bytes, std::string_view source, const xml::XmlLimits& limits,
                   const std::function<std::string(const std::string&)>& resolve) {
  OpcRels rels;
  auto tree = xml::xml_parse_document(package_xml_options(limits), bytes);
  if (!tree) {
    loom::log::warn("loom_opc::rels", "opc: ignoring unreadable relationships of " + std::string(source) + ": " + tree.error().message());
    return rels;
  }
  const std::string folder = opc_part_folder(source);
  for (xml::XmlNode node : tree->root().children()) {
    const xml::XmlElement e = node.element();
    if (!e || !is_relationship_element(e)) continue;
    auto id = xml_attribute(e, "Id");
    auto target = xml_attribute(e, "Target");
    if (!id || !target) continue;
    OpcRelationship rel;
    rel.id = std::string(*id);
    rel.rel_type = std::string(xml_attribute(e, "Type").value_or(""));
    rel.target = std::string(*target);
    rel.external = is_external(e);
    rel.target_part = rel.external ? rel.target : resolve(opc_resolve_target(folder, rel.target));
    rels.by_id.try_emplace(rel.id, rels.list.size());
    rels.list.push_back(std::move(rel));
  }
  return rels;
}

}  // namespace

std::string opc_rels_part_name(std::string_view part_name) {
  std::string_view rest = drop_leading_slashes(part_name);
  const std::size_t slash = rest.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(rest) + ".rels";
  return std::string(rest.substr(0, slash)) + "/_rels/" + std::string(rest.substr(slash + 1)) + ".rels";
}

std::string opc_part_folder(std::string_view part_name) {
  std::string_view rest = drop_leading_slashes(part_name);
  const std::size_t slash = rest.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(rest.substr(0, slash));
}

std::string opc_resolve_target(std::string_view folder, std::string_view target) {
  std::string t(target.substr(0, target.find('#')));
  for (char& c : t)
    if (c == '\\') c = '/';
  std::vector<std::string_view> parts;
  if (t.empty() || t.front() != '/') parts = segments(folder);
  for (std::string_view seg : segments(t)) {
    if (seg == ".") continue;
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(seg);
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.push_back('/');
    out.append(parts[i]);
  }
  return out;
}

std::string opc_percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return utf8::is_valid(bytes) ? bytes : utf8::to_valid(bytes);
}

std::string opc_relative_target(std::string_view source_part, std::string_view target_part) {
  const std::string folder_name = opc_part_folder(source_part);
  const auto folder = segments(folder_name);
  const auto target = segments(target_part);
  std::size_t shared = 0;
  const std::size_t most = std::min(folder.size(), target.empty() ? 0 : target.size() - 1);
  while (shared < most && folder[shared] == target[shared]) ++shared;
  std::string out;
  for (std::size_t i = shared; i < folder.size(); ++i) out += "../";
  for (std::size_t i = shared; i < target.size(); ++i) {
    out.append(target[i]);
    if (i + 1 < target.size()) out.push_back('/');
  }
  if (!out.empty() && out.back() == '/') out.pop_back();
  const std::string_view first = std::string_view(out).substr(0, out.find('/'));
  if (first.find(':') != std::string_view::npos) out = "./" + out;
  return out;
}

OpcRels opc_part_rels(const OpcPackage& package, std::string_view source_part) {
  auto stored = opc_find_part(package, opc_rels_part_name(source_part));
  if (!stored) return {};
  const PartBytes* bytes = package.part(*stored);
  if (!bytes) return {};
  return opc_parse_rels(**bytes, source_part, package);
}

OpcRels opc_parse_rels(std::span<const uint8_t> bytes, std::string_view source_part, const OpcPackage& package) {
  return parse_rels(bytes, source_part, package.xml_limits(), [&](const std::string& resolved) {
    if (auto stored = opc_find_part(package, resolved)) return *stored;
    std::string decoded = opc_percent_decode(resolved);
    if (auto stored = opc_find_part(package, decoded)) return *stored;
    return decoded;
  });
}

OpcRels opc_parse_rels(std::span<const uint8_t> bytes, std::string_view source_part, const OpcArchive& archive) {
  return parse_rels(bytes, source_part, archive.limits.xml, [&](const std::string& resolved) {
    if (opc_archive_contains(archive, resolved)) return resolved;
    return opc_percent_decode(resolved);
  });
}

const OpcRelationship* opc_rels_by_id(const OpcRels& rels, std::string_view id) {
  auto it = rels.by_id.find(std::string(id));
  return it == rels.by_id.end() ? nullptr : &rels.list[it->second];
}

bool opc_rel_type_matches(std::string_view a, std::string_view b) {
  return a == b || after_last(a, '/') == after_last(b, '/');
}

std::string_view opc_rel_type_name(const OpcRelationship& rel) { return after_last(rel.rel_type, '/'); }

void opc_collect_rel_targets(std::string_view part_name, std::span<const uint8_t> bytes,
                             std::unordered_set<std::string>& names, const xml::XmlLimits& limits) {
  const std::string lowered = loom::ascii_lowercase(part_name);
  if (!lowered.ends_with(".rels")) return;
  const std::size_t rels_at = lowered.rfind("_rels/");
  if (rels_at == std::string::npos) return;
  std::string folder(part_name.substr(0, rels_at));
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  auto tree = xml::xml_parse_document(package_xml_options(limits), bytes);
  if (!tree) return;
  for (xml::XmlNode node : tree->root().children()) {
    const xml::XmlElement e = node.element();
    if (!e || !is_relationship_element(e) || is_external(e)) continue;
    auto target = xml_attribute(e, "Target");
    if (!target) continue;
    std::string resolved = opc_resolve_target(folder, *target);
    std::string decoded = opc_percent_decode(resolved);
    if (decoded != resolved) names.insert(std::move(decoded));
    names.insert(std::move(resolved));
  }
}

}  // namespace loom::opc
