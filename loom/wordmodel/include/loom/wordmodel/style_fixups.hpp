#pragma once
// Style-dependent services of the format converters: adding the built-in quick styles a document
// lacks, correcting right-to-left and complex-script run flags that only a style gave, and the
// direct formatting that still shows once the styles are applied.

#include <optional>
#include <string_view>
#include <vector>

#include "loom/wordmodel/paragraph.hpp"
#include "loom/wordmodel/style.hpp"

namespace loom::wordmodel {

// Marks the document's matching built-in styles as quick styles and appends the built-in quick
// styles (with their linked styles) that it lacks.
void wordmodel_merge_builtin_quick_styles(std::vector<Style>& styles);
// Runs without right-to-left text lose the `rtl` and `cs` flags that only their styles set.
void wordmodel_fix_complex_script_flags(const StyleSheet& sheet, Paragraph& paragraph, const CharProps* layer);
// The properties of `props` that still show over the defaults and the named styles.
CharProps wordmodel_run_props_over_styles(const StyleSheet& sheet, std::optional<std::string_view> para_style,
                                          std::optional<std::string_view> char_style, const CharProps& props);
ParaProps wordmodel_para_props_over_styles(const StyleSheet& sheet, const ParaProps& styled, const ParaProps& props);

}  // namespace loom::wordmodel
