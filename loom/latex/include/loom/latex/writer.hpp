#pragma once
// The LaTeX writer: a shared-model document as a standalone `article`, through its flow form.
// The body is written first; the preamble then loads only the packages the body used (ulem,
// xcolor, multirow, amsmath) and carries the document information line. Headings are
// unnumbered, lists nest to four levels, tables are `tabular`s of fixed-width columns with
// spans and shading, code is verbatim, equations are LaTeX math. Never fails.

#include <string>
#include <string_view>

#include "loom/wordmodel/document.hpp"

namespace loom::latex {

std::string latex_export(const wordmodel::WordDocument& doc);
std::string latex_escape_text(std::string_view text);
std::string latex_escape_target(std::string_view text);

}  // namespace loom::latex
