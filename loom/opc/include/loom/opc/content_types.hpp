#pragma once
// The content type of every part, from the package's `[Content_Types].xml`: `Override`
// elements name single parts, `Default` elements name extensions. Reading never fails: an
// absent part gives no content types, an unreadable one (or one past the XML limits: the
// package's own, or those given) gives none and a warning.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "loom/opc/package.hpp"

namespace loom::opc {

struct OpcContentTypes {
  std::unordered_map<std::string, std::string> overrides;  // part key -> content type
  std::unordered_map<std::string, std::string> defaults;   // lower-case extension -> content type
};

OpcContentTypes opc_read_content_types(const OpcPackage& package);
OpcContentTypes opc_parse_content_types(std::span<const uint8_t> bytes, const xml::XmlLimits& limits = {});
// The part's content type: its override, else the default for its extension.
std::optional<std::string_view> opc_content_type(const OpcContentTypes& types, std::string_view part_name);

}  // namespace loom::opc
