#pragma once
// Diagnostic text forms of the model's records: the record's name, then its fields under their
// lower-case underscore names, as `Level { start: 1, format: "decimal", ... }`. For logs and
// test failures; never read back. Enumerations use `enum_debug_name` (loom/base/enum_names.hpp).

#include <string>
#include <string_view>

#include "loom/wordmodel/document.hpp"

namespace loom::wordmodel {

// "indentLeft" -> "indent_left"; names already in underscore form stay.
std::string debug_field_name(std::string_view key);

#define LOOM_WM_DEBUG_TEXT(T) std::string debug_text(const T& v);
LOOM_WM_DEBUG_TEXT(Paragraph)
LOOM_WM_DEBUG_TEXT(Table)
LOOM_WM_DEBUG_TEXT(CharProps)
LOOM_WM_DEBUG_TEXT(ParaProps)
LOOM_WM_DEBUG_TEXT(SectionProps)
LOOM_WM_DEBUG_TEXT(TableProps)
LOOM_WM_DEBUG_TEXT(RowProps)
LOOM_WM_DEBUG_TEXT(CellProps)
LOOM_WM_DEBUG_TEXT(Style)
LOOM_WM_DEBUG_TEXT(StyleSheet)
LOOM_WM_DEBUG_TEXT(Part)
LOOM_WM_DEBUG_TEXT(Level)
LOOM_WM_DEBUG_TEXT(AbstractNum)
LOOM_WM_DEBUG_TEXT(Num)
LOOM_WM_DEBUG_TEXT(Numbering)
LOOM_WM_DEBUG_TEXT(Settings)
LOOM_WM_DEBUG_TEXT(CoreProps)
LOOM_WM_DEBUG_TEXT(Comment)
LOOM_WM_DEBUG_TEXT(Revision)
LOOM_WM_DEBUG_TEXT(Source)
LOOM_WM_DEBUG_TEXT(CustomProp)
#undef LOOM_WM_DEBUG_TEXT

}  // namespace loom::wordmodel
