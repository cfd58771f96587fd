#pragma once
// Extension markup kept as text (a comment's `w16cex:extLst`): the subtree, parsed with the
// names as written and its namespace declarations kept, made self-contained. Every prefix it
// needs is declared on its copy's root, and the namespaces its ancestors mark ignorable are
// listed in an `mc:Ignorable` there.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/xml/tree.hpp"

namespace loom::docx {

inline constexpr std::string_view kMcNamespace = "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr std::string_view kCexNamespace = "http://schemas.microsoft.com/office/word/2018/wordml/cex";
inline constexpr std::size_t kMaxCapturedRootAttributes = 1024;

// (prefix, namespace URI) bindings in scope, innermost last; the empty prefix is the default.
using NamespaceScope = std::vector<std::pair<std::string, std::string>>;
// The element's declarations into the scope, each replacing older bindings of its prefix.
void push_scope_declarations(NamespaceScope& scope, xml::XmlElement element);
// The value of the element's attribute `local` in the comments-extensible namespace, else of the
// unprefixed attribute of that name.
std::optional<std::string_view> cex_attribute(xml::XmlElement element, const NamespaceScope& scope, std::string_view local);
// The subtree `root` as self-contained XML text, given its ancestors outermost first, with the
// ancestors' `mc:ProcessContent` entries that concern its elements; nothing when it uses a
// prefix nothing declares, its ProcessContent list would pass `budget` bytes or its root would
// carry too many attributes.
std::optional<std::string> capture_extension_markup(xml::XmlElement root, std::span<const xml::XmlElement> ancestors,
                                                    uint64_t budget);

}  // namespace loom::docx
