#pragma once
// What a caller chooses when it reads XML: how names are reported, which limits apply, how strict
// the reading is, and what happens to unknown entities and document type declarations.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loom::xml {

// The namespace that the prefix "xml" is bound to without any declaration.
inline constexpr std::string_view XML_NAMESPACE_URI = "http://www.w3.org/XML/1998/namespace";

enum class XmlNameMode : std::uint8_t {
  AsWritten = 0,  // names as written, prefix included
  LocalName = 1,  // the part after the first colon
  Canonical = 2,  // the prefix replaced by the caller's prefix for the name's namespace
};

enum class XmlEntityPolicy : std::uint8_t {
  Drop = 0,    // an unknown reference disappears
  Keep = 1,    // it stays in the text as written
  Refuse = 2,  // the read fails with UndefinedEntity
};

enum class XmlDoctypePolicy : std::uint8_t {
  Ignore = 0,                // declarations are skipped
  RefuseInternalSubset = 1,  // a declaration with an internal subset is refused
  Refuse = 2,                // every declaration is refused
};

// One namespace binding in scope: `xmlns:prefix="uri"` (empty prefix for the default namespace).
struct XmlNamespaceBinding {
  std::string prefix;
  std::string uri;
};

// The caller's prefixes for the namespaces it knows, used by XmlNameMode::Canonical. Owned by the
// caller and read-only while reading, so one table may serve readers on several threads.
struct XmlNamespaceTable {
  // (prefix, namespace URI); an empty prefix means "no prefix".
  std::vector<std::pair<std::string, std::string>> entries;
  // Prefix for a namespace URI that no entry names.
  std::string fallback_prefix;
  // (prefix chosen, namespace URI, local part, parent's reported name or nothing for the root)
  // -> another prefix, or nothing to keep the chosen one. Must give the same answer for the same
  // arguments: readers keep its answers.
  std::function<std::optional<std::string>(std::string_view, std::string_view, std::string_view,
                                           std::optional<std::string_view>)>
      element_prefix_hook;
  // (element's reported name, attribute's reported name, decoded value, bindings in scope)
  // -> a replacement value, or nothing to keep it.
  std::function<std::optional<std::string>(std::string_view, std::string_view, std::string_view,
                                           std::span<const XmlNamespaceBinding>)>
      attribute_value_hook;
};

// The default limits, one constant each.
// 256 MiB: the largest parts of real documents stay far below; anything bigger is a bomb.
inline constexpr std::uint64_t kXmlDefaultMaxBytes = 268'435'456;
// Real documents nest a few dozen levels; deep nesting only exhausts stacks of later readers.
inline constexpr std::uint64_t kXmlDefaultMaxDepth = 256;
// Nodes (elements, text, CDATA, processing instructions, comments) kept in one tree.
inline constexpr std::uint64_t kXmlDefaultMaxNodes = 2'000'000;
// Elements started while building a tree; no limit by default.
inline constexpr std::uint64_t kXmlDefaultMaxElements = std::numeric_limits<std::uint64_t>::max();
// Attributes on one start tag, declarations included; also bindings in scope at once.
inline constexpr std::uint64_t kXmlDefaultMaxAttributesPerElement = 1'024;
// Attributes in all the elements of one tree.
inline constexpr std::uint64_t kXmlDefaultMaxAttributes = 4'000'000;

// Limits and switches of one read. Build from the defaults and change single fields:
//   auto options = loom::xml::xml_default_options();
//   options.name_mode = XmlNameMode::LocalName;
// The pull reader applies name_mode, namespace_table, max_depth, max_attributes_per_element,
// keep_namespace_declarations, strict, check_end_tags and both policies; the tree builder applies
// the rest.
struct XmlReadOptions {
  XmlNameMode name_mode = XmlNameMode::AsWritten;
  // Required by Canonical, ignored otherwise. Must outlive the read.
  const XmlNamespaceTable* namespace_table = nullptr;
  std::uint64_t max_bytes = kXmlDefaultMaxBytes;
  std::uint64_t max_depth = kXmlDefaultMaxDepth;
  std::uint64_t max_nodes = kXmlDefaultMaxNodes;
  std::uint64_t max_elements = kXmlDefaultMaxElements;
  std::uint64_t max_attributes_per_element = kXmlDefaultMaxAttributesPerElement;
  std::uint64_t max_attributes = kXmlDefaultMaxAttributes;
  // Deepest level (in ancestors) at which streamed elements are handed out.
  std::uint64_t stream_depth = 2;
  bool keep_namespace_declarations = true;
  bool strict = false;          // well-formedness checks
  bool check_end_tags = false;  // end tags must match, elements must be closed
  bool keep_cdata = false;
  bool keep_processing_instructions = false;
  bool keep_comments = false;
  bool drop_whitespace_text = false;
  XmlEntityPolicy unknown_entities = XmlEntityPolicy::Drop;
  XmlDoctypePolicy doctype = XmlDoctypePolicy::Ignore;
};

// The library's defaults (the values above).
inline XmlReadOptions xml_default_options() { return XmlReadOptions{}; }

// The six limits alone, for a layer that reads XML with switches of its own and lets its callers
// choose the limits (the package layer's relationships and content types).
struct XmlLimits {
  std::uint64_t max_bytes = kXmlDefaultMaxBytes;
  std::uint64_t max_depth = kXmlDefaultMaxDepth;
  std::uint64_t max_nodes = kXmlDefaultMaxNodes;
  std::uint64_t max_elements = kXmlDefaultMaxElements;
  std::uint64_t max_attributes_per_element = kXmlDefaultMaxAttributesPerElement;
  std::uint64_t max_attributes = kXmlDefaultMaxAttributes;
  bool operator==(const XmlLimits&) const = default;
};

inline void xml_apply_limits(XmlReadOptions& options, const XmlLimits& limits) {
  options.max_bytes = limits.max_bytes;
  options.max_depth = limits.max_depth;
  options.max_nodes = limits.max_nodes;
  options.max_elements = limits.max_elements;
  options.max_attributes_per_element = limits.max_attributes_per_element;
  options.max_attributes = limits.max_attributes;
}

}  // namespace loom::xml
