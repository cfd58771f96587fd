// The props records' JSON forms, compiled once: every reader and writer of the family is
// instantiated here from its tables.
#include "json_props_tables.hpp"

#include "loom/json/value.hpp"
#include "loom/wordmodel/color.hpp"

namespace penloom::doc {

LOOM_JSON_DEFINE(PropChange<ParaProps>)
LOOM_JSON_DEFINE(PropChange<CharProps>)
LOOM_JSON_DEFINE(PropChange<TableProps>)
LOOM_JSON_DEFINE(PropChange<RowProps>)
LOOM_JSON_DEFINE(PropChange<CellProps>)
LOOM_JSON_DEFINE(PropChange<SectionProps>)
LOOM_JSON_DEFINE(NumChange)
LOOM_JSON_DEFINE(Color)
LOOM_JSON_DEFINE(Border)
LOOM_JSON_DEFINE(Borders)
LOOM_JSON_DEFINE(Shadow)
LOOM_JSON_DEFINE(Glow)
LOOM_JSON_DEFINE(ShapeEffects)
LOOM_JSON_DEFINE(GradStop)
LOOM_JSON_DEFINE(TextFillSolid)
LOOM_JSON_DEFINE(TextFillGradient)
LOOM_JSON_DEFINE(TextFill)
LOOM_JSON_DEFINE(TextOutline)
LOOM_JSON_DEFINE(Reflection)
LOOM_JSON_DEFINE(TextEffects)
LOOM_JSON_DEFINE(Ligatures)
LOOM_JSON_DEFINE(EastAsianLayout)
LOOM_JSON_DEFINE(CharProps)
LOOM_JSON_DEFINE(LineSpacing)
LOOM_JSON_DEFINE(NumRef)
LOOM_JSON_DEFINE(TabStop)
LOOM_JSON_DEFINE(TextFrame)
LOOM_JSON_DEFINE(ParaProps)
LOOM_JSON_DEFINE(Columns)
LOOM_JSON_DEFINE(HeaderSet)
LOOM_JSON_DEFINE(LineNumbering)
LOOM_JSON_DEFINE(DocGrid)
LOOM_JSON_DEFINE(NoteProps)
LOOM_JSON_DEFINE(SectionProps)
LOOM_JSON_DEFINE(AltText)
LOOM_JSON_DEFINE(RelSize)
LOOM_JSON_DEFINE(WrapPolygon)
LOOM_JSON_DEFINE(Float)
LOOM_JSON_DEFINE(TableLook)
LOOM_JSON_DEFINE(TableFloat)
LOOM_JSON_DEFINE(TableProps)
LOOM_JSON_DEFINE(RowProps)
LOOM_JSON_DEFINE(CellMergeChange)
LOOM_JSON_DEFINE(CellPicture)
LOOM_JSON_DEFINE(CellProps)
LOOM_JSON_DEFINE(ListItem)
LOOM_JSON_DEFINE(ContentControl)
LOOM_JSON_DEFINE(ControlWrap)
namespace control_kind {
LOOM_JSON_DEFINE(Text)
LOOM_JSON_DEFINE(CheckBox)
LOOM_JSON_DEFINE(ComboBox)
LOOM_JSON_DEFINE(DropDown)
LOOM_JSON_DEFINE(Date)
LOOM_JSON_DEFINE(Gallery)
LOOM_JSON_DEFINE(RepeatingSection)
LOOM_JSON_DEFINE(ControlKind)
}  // namespace control_kind


}  // namespace penloom::doc
