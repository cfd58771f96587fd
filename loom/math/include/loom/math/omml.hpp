#pragma once
// Office Math XML (the m: vocabulary of Office Open XML) read into equation trees and written
// back.
//
// The reader streams over loom/xml's pull reader: no element tree is built. It never fails on
// markup it does not know (unknown elements are dropped, missing properties take their
// defaults); only XML that is not well-formed, or that passes the caller's XML limits, ends in an
// XmlError. Equations are read at most 64 list levels deep: deeper content is skipped without
// recursion, so hostile nesting costs the XML reader's own bound and no stack. Every `Math` read
// keeps the bytes of its `m:oMath` element as written (`omml`), which the writer puts back as long
// as the tree is unchanged and the text passes the kept-XML checks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/math/tree.hpp"
#include "loom/xml/error.hpp"
#include "loom/xml/options.hpp"
#include "loom/xml/pull_reader.hpp"

namespace loom::math {

// The XML limits an equation part is read with by default.
xml::XmlReadOptions omml_default_options();

// Reads the element whose Start event `reader` has just returned (normally an `m:oMath`): its
// element children become the equation's nodes; the reader stands after the element's End.
Result<Math, xml::XmlError> omml_read_math(xml::XmlPullReader& reader, Jc jc);

// Reads the `m:oMathPara` whose Start event `reader` has just returned: its equations, each with
// the paragraph's justification.
Result<std::vector<Math>, xml::XmlError> omml_read_para(xml::XmlPullReader& reader);
// Reads the `m:mathPr` whose Start event `reader` has just returned.
Result<MathProps, xml::XmlError> omml_read_math_props(xml::XmlPullReader& reader);

// The root element when it is an `m:oMath`, else the first `m:oMath` in document order; nothing
// when the text holds none.
Result<std::optional<Math>, xml::XmlError> omml_read_first_math(
    std::string_view xml, const xml::XmlReadOptions& options = omml_default_options());

// One equation of a part, and whether it stood as a display equation (inside `m:oMathPara`,
// whose justification it carries).
struct OmmlEquation {
  Math math;
  bool display = false;
};
// Every `m:oMath` of a part, in document order.
Result<std::vector<OmmlEquation>, xml::XmlError> omml_read_part(
    std::string_view xml, const xml::XmlReadOptions& options = omml_default_options());

// The first `m:mathPr` of the text as document settings (defaults when there is none).
Result<MathProps, xml::XmlError> omml_read_math_props(std::string_view xml);

// ---- writing

// Appends one equation: the kept XML when it still describes the tree and passes the checks,
// else the tree (or, for an empty tree, the nodes read from `linear`); `color` is the
// equation-level colour lifted off its runs when it was read.
void omml_write_equation(std::string& out, std::string_view linear, bool display, const Math& math,
                         std::optional<Rgb> color);
// Appends the elements of a node list.
void omml_write(std::string& out, const MList& nodes, uint32_t depth = 0);
// Numbers the rows of a display equation array that end in "#": "(n)" is appended with the
// counter raised per numbered row. Nothing when no row was numbered.
std::optional<Math> omml_number_rows(const Math& math, bool display, uint32_t& counter);
// Appends the document-level `m:mathPr`.
void omml_write_math_pr(std::string& out, const MathProps& props);
// Whether kept equation XML may be written back verbatim.
bool omml_is_kept_omath(std::string_view xml);
// Text and attribute escaping of the writer.
void xml_escape_text(std::string& out, std::string_view text);

}  // namespace loom::math
