// The props records' JSON forms, compiled once: every reader and writer of the family is
// instantiated here from its tables.
#include "json_props_tables.hpp"
#include "loom/wordmodel/json/props.hpp"

namespace penloom::doc {

LOOM_JSON_DEFINE(PropChange<ParaProps>)
LOOM_JSON_DEFINE(PropChange<CharProps>)
LOOM_JSON_DEFINE(PropChange<TableProps>)
LOOM_JSON_DEFINE(PropChange<RowProps>)
LOOM_JSON_DEFINE(PropChange<CellProps>)
LOOM_JSON_DEFINE(PropChange<SectionProps>)
LOOM_JSON_DEFINE(NumChange)
// Both models give a colour the same forms ("Auto", {"Rgb":[r,g,b]}, a colour text): it is read
// by the shared model's reader and taken over.
bool json_read(lj::In& in, Color& v) {
  loom::wordmodel::Color c;
  if (!loom::wordmodel::ColorCodec::read(in, c)) return false;
  if (c.rgb)
    v = ColorRgb{Rgb{c.rgb->r, c.rgb->g, c.rgb->b}};
  else
    v = ColorAuto{};
  return true;
}
void json_write(lj::Writer& w, const Color& v) { lj::Described<Color>::write(w, v); }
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
// Line spacing is adjacently tagged in both models (object or [rule, value] array), read by the
// shared model's reader so that forms and messages agree.
bool json_read(lj::In& in, LineSpacing& v) {
  loom::wordmodel::LineSpacing s;
  if (!loom::wordmodel::json_read(in, s)) return false;
  v.rule = static_cast<LineRule>(s.rule);
  v.value = s.value;
  return true;
}
void json_write(lj::Writer& w, const LineSpacing& v) { lj::Described<LineSpacing>::write(w, v); }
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
