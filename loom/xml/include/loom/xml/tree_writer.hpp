#pragma once
// Writes element trees back to XML text, and the escaping routines on their own. What XML 1.0
// cannot carry is left out rather than written: elements and attributes whose names are not XML
// Names (with all they carry), characters XML 1.0 does not allow, and comments and processing
// instructions whose content cannot stand inside their delimiters. The writer only appends; it
// adds no declaration, no namespace declarations and no white space between tags.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "loom/xml/tree.hpp"

namespace loom::xml {

// Appends the element and everything below it, without recursion. `positions` is scratch space
// (pass an empty list; it may be reused between calls).
void xml_write_element(XmlElement element, std::string& out, std::vector<std::size_t>& positions);
// "<", the name and the attributes, without the closing ">".
void xml_write_start_tag(XmlElement element, std::string& out);
// "</", the name and ">".
void xml_write_end_tag(XmlElement element, std::string& out);
// A Text, CData, ProcessingInstruction or Comment node; an Element writes nothing here.
void xml_write_node(XmlNode node, std::string& out);

// For a double-quoted attribute value.
void xml_escape_attr(std::string_view text, std::string& out);
std::string xml_escape_attr_string(std::string_view text);
// For element content.
void xml_escape_text(std::string_view text, std::string& out);
// The text without the characters XML 1.0 does not allow.
void xml_push_xml_chars(std::string_view text, std::string& out);

}  // namespace loom::xml
