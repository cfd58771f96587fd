#pragma once
// The single-file Word 2003 XML form ("w:wordDocument"). The document is written as DOCX parts
// first; the parts are read back as element trees and translated into the 2003 vocabulary:
// notes, comments, headers and footers inlined where they are referred to, pictures embedded
// as Base64. What the 2003 vocabulary cannot say (charts, diagrams, equations, text boxes,
// embedded objects, macros, the theme, the settings, the font table) is left out silently.
// Bounded: 16,000,000 XML elements read in all (8,000,000 in one part), depth 256, 50,000
// inlined stories, 64 MiB of inlined header and footer parts, 4096 pictures.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/docx/package.hpp"
#include "loom/wordmodel/document.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

// The whole file: the two-line prolog and the root element on one line.
Result<std::string, DocxError> write_wordml2003(const wordmodel::WordDocument& doc);

// The 2003 vocabulary of the elements no rule of its own claims: whether an element survives,
// how a name is written, which attributes survive (toggle values as "on" and "off").
bool wordml2003_keeps_element(std::string_view name);
std::string wordml2003_name(std::string_view name);
std::vector<std::pair<std::string, std::string>> wordml2003_attrs(xml::XmlElement element);

// A length in points with at most two decimals and no trailing zeros ("72.5", "100", "0").
std::string wordml2003_points(double points);

}  // namespace loom::docx
