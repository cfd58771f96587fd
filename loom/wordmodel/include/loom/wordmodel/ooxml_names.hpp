#pragma once
// WordprocessingML attribute values of the character enumerations (w:u, the theme fonts of
// w:rFonts, w:highlight, w:em, w:combineBrackets, w14:ligatures), read and written the same way
// by every reader and writer of DOCX-like formats. Matching is exact and case-sensitive.

#include <optional>
#include <string>
#include <string_view>

#include "loom/wordmodel/char_props.hpp"

namespace loom::wordmodel {

Underline wordmodel_underline_from_ooxml(std::string_view v);              // other texts: single
std::optional<ThemeFont> wordmodel_theme_font_from_ooxml(std::string_view v);
Highlight wordmodel_highlight_from_ooxml(std::string_view v);              // other texts: none
EmphasisMark wordmodel_emphasis_from_ooxml(std::string_view v);            // trimmed; other texts: none
std::optional<CombineBrackets> wordmodel_combine_brackets_from_ooxml(std::string_view v);
std::optional<Ligatures> wordmodel_ligatures_from_ooxml(std::string_view v);
std::string wordmodel_ligatures_to_ooxml(const Ligatures& l);

}  // namespace loom::wordmodel
