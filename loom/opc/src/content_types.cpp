#include "loom/opc/content_types.hpp"
#include "loom/base/ascii.hpp"

#include "loom/base/log.hpp"
#include "loom/xml/tree.hpp"
#include "xml_options.hpp"

namespace loom::opc {

OpcContentTypes opc_read_content_types(const OpcPackage& package) {
  auto stored = opc_find_part(package, "[Content_Types].xml");
  if (!stored) return {};
  const PartBytes* bytes = package.part(*stored);
  return bytes ? opc_parse_content_types(**bytes, package.xml_limits()) : OpcContentTypes{};
}

OpcContentTypes opc_parse_content_types(std::span<const uint8_t> bytes, const xml::XmlLimits& limits) {
  OpcContentTypes types;
  auto tree = xml::xml_parse_document(package_xml_options(limits), bytes);
  if (!tree) {
    loom::log::warn("loom_opc::rels", "opc: ignoring unreadable [Content_Types].xml: " + tree.error().message());
    return types;
  }
  for (xml::XmlNode node : tree->root().children()) {
    const xml::XmlElement e = node.element();
    if (!e) continue;
    auto content_type = xml_attribute(e, "ContentType");
    if (!content_type) continue;
    if (e.name() == "Default") {
      if (auto ext = xml_attribute(e, "Extension")) {
        types.defaults.try_emplace(loom::ascii_lowercase(*ext), *content_type);
      }
    } else if (e.name() == "Override") {
      if (auto name = xml_attribute(e, "PartName")) types.overrides.try_emplace(opc_part_key(*name), *content_type);
    }
  }
  return types;
}

std::optional<std::string_view> opc_content_type(const OpcContentTypes& types, std::string_view part_name) {
  const std::string key = opc_part_key(part_name);
  if (auto it = types.overrides.find(key); it != types.overrides.end()) return std::string_view(it->second);
  const std::size_t dot = key.rfind('.');
  if (dot == std::string::npos || types.defaults.empty()) return std::nullopt;
  auto it = types.defaults.find(key.substr(dot + 1));
  if (it == types.defaults.end()) return std::nullopt;
  return std::string_view(it->second);
}

}  // namespace loom::opc
