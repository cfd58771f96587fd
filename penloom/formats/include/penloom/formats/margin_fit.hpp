#pragma once
// The section margin fit after an OpenDocument import: top and bottom margins of every body
// section are reduced so that at least 36 pt of the page height is left for text.

#include "penloom/doc/document.hpp"

namespace penloom::formats {

inline constexpr float kMinTextHeight = 36.0f;

void fit_section(doc::SectionProps& section);
// Body section breaks (tables are not entered) and the final section; other stories untouched.
void fit_section_margins(doc::Document& document);

}  // namespace penloom::formats
