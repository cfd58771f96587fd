#pragma once
// The XML reading options of package parts, and exact attribute lookup.

#include <optional>
#include <string_view>

#include "loom/xml/options.hpp"
#include "loom/xml/tree.hpp"

namespace loom::opc {

// The library defaults with local names and without namespace declarations, under the given
// limits.
inline xml::XmlReadOptions package_xml_options(const xml::XmlLimits& limits) {
  auto o = xml::xml_default_options();
  o.name_mode = xml::XmlNameMode::LocalName;
  o.keep_namespace_declarations = false;
  xml::xml_apply_limits(o, limits);
  return o;
}

// The first attribute named exactly `name` (case-sensitive).
inline std::optional<std::string_view> xml_attribute(xml::XmlElement e, std::string_view name) {
  for (xml::XmlAttributeView a : e.attributes())
    if (a.name == name) return a.value;
  return std::nullopt;
}

}  // namespace loom::opc
