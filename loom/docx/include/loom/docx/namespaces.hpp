#pragma once
// Canonical prefixes: every part the DOCX reader parses names its elements and attributes with
// one fixed prefix per namespace, whatever prefixes the file chose, so the readers ask for "w:p"
// in a Strict document or one written with "ns0:" prefixes alike.

#include <span>
#include <string_view>
#include <utility>

#include "loom/xml/options.hpp"

namespace loom::docx {

// (prefix, namespace URI) in lookup order: the main vocabulary (also the declarations written on
// part roots), the package and properties vocabularies, then the Strict twins.
std::span<const std::pair<std::string_view, std::string_view>> docx_namespace_table();
inline constexpr std::size_t kDocxMainNamespaceCount = 30;

// The canonical prefix of a namespace URI: the table's, six further known ones, else "?".
std::string_view docx_prefix_for_namespace(std::string_view uri);

// Element prefix correction: drawing elements that producers put in the WordprocessingDrawing
// namespace, and a text box's content in the Word 2006 namespace. Nothing keeps `chosen`.
std::optional<std::string_view> docx_correct_element_prefix(std::string_view chosen, std::string_view uri,
                                                             std::string_view local,
                                                             std::optional<std::string_view> parent);

// The "Requires" list of an `mc:Choice` with each prefix replaced by the canonical prefix of the
// namespace it is bound to ("?" when unbound); "?" alone for more than 64 pieces or a piece
// longer than 128 bytes. Nothing for any other attribute.
std::optional<std::string> docx_rewrite_requires_prefixes(std::string_view element, std::string_view attribute,
                                                          std::string_view value,
                                                          std::span<const xml::XmlNamespaceBinding> bindings);

// The table with both corrections, for XmlNameMode::Canonical.
const xml::XmlNamespaceTable& docx_reader_namespaces();

}  // namespace loom::docx
