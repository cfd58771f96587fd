#pragma once
// MathML: equation trees written as presentation markup with a linear-text annotation, and
// MathML elements read into linear text.
//
// The writer never fails; content nested deeper than 64 levels is left out. The reader never
// fails either: unknown elements read as rows of their children, and a depth bound (64) and an
// element budget (20000 conversions per equation) keep hostile markup small. The reader works on
// a small element tree (`MathXmlNode`), which `mathml_parse` builds from text with loom/xml's
// pull reader under the caller's XML limits.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/math/tree.hpp"
#include "loom/xml/error.hpp"
#include "loom/xml/options.hpp"

namespace loom::math {

// ---- writing

// Parses the linear text and writes it as one `math` element annotated with that text.
std::string mathml_from_linear(std::string_view linear, bool display);
// One `math` element; an empty annotation is replaced by the nodes' linear text.
std::string mathml_write_math(const MList& nodes, bool display, std::string_view annotation);
void mathml_write(const MList& nodes, std::string& out, uint32_t depth, bool eq_array);
std::string mathml_escape(std::string_view text);
// The letter or digit of the Mathematical Alphanumeric Symbols for a style and alphabet.
char32_t math_alnum_char(char32_t c, bool bold, bool italic, Scr scr);
std::string math_bold_digits(std::string_view text);

// ---- reading

// A node of a parsed element tree: an element (name as written, attributes in order, children)
// or a text node.
struct MathXmlNode {
  bool is_text = false;
  std::string name;  // element name, prefix included
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<MathXmlNode> children;
  std::string text;  // text node
};

// The first element of the text as a tree (comments and processing instructions dropped).
Result<MathXmlNode, xml::XmlError> mathml_parse(std::string_view xml,
                                                const xml::XmlReadOptions& options = xml::XmlReadOptions{});

// The linear text of a `math` element and whether it is a display equation; nothing when the
// equation comes out empty.
std::optional<std::pair<std::string, bool>> mathml_to_unicodemath(const MathXmlNode& math);
// The element's children as one row, runs merged.
MList mathml_read_math(const MathXmlNode& element);

}  // namespace loom::math
