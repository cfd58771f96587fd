#pragma once
// The XML writing primitives of every WordprocessingML part this component writes.
//
// Parts are built by appending to one growing string: no tree, no indentation, attributes in
// the order the caller gives them. Attribute values and text go through `xml_escape`, element and
// attribute names are written as given (they are this component's own constants). Nothing here
// fails: characters that XML 1.0 cannot carry are dropped rather than reported.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loom::docx {

// One attribute: qualified name and unescaped value.
using XmlAttr = std::pair<std::string_view, std::string_view>;
// One attribute whose value the caller computed.
using XmlOwnedAttr = std::pair<std::string_view, std::string>;

// The declaration every part starts with, and its line feed.
inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Appends `text` escaped for an attribute value or character data: tab, line feed and carriage
// return as numeric references, the five special characters as their entities; other controls
// and U+FFFE, U+FFFF dropped; everything else copied.
void xml_escape(std::string& out, std::string_view text);
std::string xml_escaped(std::string_view text);

// A new part text holding the declaration.
std::string xml_writer_new();

void xml_push_attrs(std::string& out, std::span<const XmlAttr> attrs);
void xml_push_start_tag(std::string& out, std::string_view name, std::span<const XmlAttr> attrs = {});
void xml_push_start_tag(std::string& out, std::string_view name, std::initializer_list<XmlAttr> attrs);
void xml_push_empty_tag(std::string& out, std::string_view name, std::span<const XmlAttr> attrs = {});
void xml_push_empty_tag(std::string& out, std::string_view name, std::initializer_list<XmlAttr> attrs);
void xml_push_end_tag(std::string& out, std::string_view name);
// `<name w:val="value"/>`.
void xml_push_val_element(std::string& out, std::string_view name, std::string_view value);
// A start tag, the escaped text and the end tag.
void xml_push_text_element(std::string& out, std::string_view name, std::span<const XmlAttr> attrs,
                           std::string_view text);
// Tags whose attribute values were computed by the caller.
void xml_push_start_tag_owned(std::string& out, std::string_view name, std::span<const XmlOwnedAttr> attrs);
void xml_push_empty_tag_owned(std::string& out, std::string_view name, std::span<const XmlOwnedAttr> attrs);

// The namespace declarations and `mc:Ignorable` of the root element of the main document,
// headers, footers, note parts and the comments part, in their fixed order.
std::span<const XmlAttr> docx_root_namespaces();

}  // namespace loom::docx
