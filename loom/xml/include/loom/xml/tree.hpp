#pragma once
// XmlTree: a whole XML document read into a plain tree of owned nodes under one root element.
//
// Guarantees: the read is bounded by the XmlReadOptions limits (bytes, depth, nodes, elements,
// attributes); a limit reached or a fault found ends the read with one XmlError and releases what
// was built, never a partial tree. Nothing outside the root element is kept. Nesting is bounded by
// max_depth, so the recursive release of a tree is safe. Adjacent text pieces (runs, references,
// merged CDATA) become one Text node. Queries never fail: a missing attribute is an empty optional.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/xml/error.hpp"
#include "loom/xml/options.hpp"
#include "loom/xml/pull_reader.hpp"
#include "loom/xml/text.hpp"

namespace loom::xml {

struct XmlNode;

struct XmlElement {
  std::string name;                      // as reported under the name mode
  std::vector<XmlAttribute> attributes;  // in document order
  std::vector<XmlNode> children;         // in document order
  bool operator==(const XmlElement&) const;
};

struct XmlText {
  std::string text;
  bool operator==(const XmlText&) const = default;
};
struct XmlCData {
  std::string text;
  bool operator==(const XmlCData&) const = default;
};
struct XmlProcessingInstruction {
  std::string target;
  std::string content;
  bool operator==(const XmlProcessingInstruction&) const = default;
};
struct XmlComment {
  std::string text;
  bool operator==(const XmlComment&) const = default;
};

// A node: std::get_if<XmlElement>(&node), std::visit(..., node) work as on the variant. Releasing
// an element node releases its subtree without recursion, so trees of any depth are safe to drop.
struct XmlNode : std::variant<XmlElement, XmlText, XmlCData, XmlProcessingInstruction, XmlComment> {
  using variant::variant;
  XmlNode() = default;
  XmlNode(const XmlNode&) = default;
  XmlNode(XmlNode&&) noexcept = default;
  XmlNode& operator=(const XmlNode&) = default;
  XmlNode& operator=(XmlNode&&) noexcept = default;
  ~XmlNode();
  const XmlElement* element() const { return std::get_if<XmlElement>(this); }
  XmlElement* element() { return std::get_if<XmlElement>(this); }
};

inline bool XmlElement::operator==(const XmlElement& o) const {
  return name == o.name && attributes == o.attributes && children == o.children;
}

// The root element.
using XmlTree = XmlElement;

// Reads a whole document. The input need not outlive the result.
Result<XmlTree, XmlError> xml_parse_document(const XmlReadOptions& options, std::string_view input);
inline Result<XmlTree, XmlError> xml_parse_document(const XmlReadOptions& options, std::span<const std::uint8_t> input) {
  return xml_parse_document(options, std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
}

// The same read, except that each element named in `names` with at most `stream_depth` ancestors is
// handed to `handler` when it is closed (in document order) instead of being added to its parent,
// and counts against no limit. The root is never handed out.
Result<XmlTree, XmlError> xml_parse_document_streaming(const XmlReadOptions& options, std::string_view input,
                                                       const std::vector<std::string>& names,
                                                       const std::function<void(XmlElement&&)>& handler);

// Queries. Views point into the element.

// The first attribute named exactly `name`; failing that, when `name` has a colon, the first named
// exactly the part after it (so 'w:val' finds val in trees read with LocalName).
std::optional<std::string_view> xml_element_attr(const XmlElement& element, std::string_view name);
// Prefixes ignored; namespace declarations never match. See tree.cpp for the exact rule.
std::optional<std::string_view> xml_attr_ignoring_prefix(const XmlElement& element, std::string_view name);
// The attribute named exactly `name` read by xml_attr_bool; `default_` when absent or not a boolean.
bool xml_element_attr_bool(const XmlElement& element, std::string_view name, bool default_);
// The attribute named exactly `name` as an unsigned 32-bit decimal ("+" allowed, white space trimmed).
std::optional<std::uint32_t> xml_element_attr_u32(const XmlElement& element, std::string_view name);
// The element's own Text and CData children joined (not its descendants'); without copying when
// there is exactly one.
XmlMaybeOwned xml_element_text(const XmlElement& element);
// "1", "t", "true", "on" / "0", "f", "false", "off" after trimming Unicode white space; exact case.
std::optional<bool> xml_attr_bool(std::string_view text);
// An optional sign and decimal digits after trimming white space; nothing on overflow.
std::optional<std::int32_t> xml_parse_i32(std::string_view text);

}  // namespace loom::xml
