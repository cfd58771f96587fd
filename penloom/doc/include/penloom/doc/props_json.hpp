#pragma once
// JSON forms of the property records: character, paragraph, section, table, row and cell
// properties, text effects, floating-object anchors and content controls. Fields are listed in
// declaration order, which is the JSON order; the rule says when a key is left out.
// The tables live with the family's one source file (src/json_props.cpp), which compiles
// each record's reader and writer once; this header declares those entry points.

#include "loom/base/shared.hpp"
#include "loom/json/sharing.hpp"
#include "penloom/doc/anchor.hpp"
#include "penloom/doc/basics.hpp"
#include "penloom/doc/char_props.hpp"
#include "penloom/doc/content_control.hpp"
#include "penloom/doc/json_common.hpp"
#include "penloom/doc/change.hpp"
#include "penloom/doc/para_props.hpp"
#include "penloom/doc/section_props.hpp"
#include "penloom/doc/table_props.hpp"
#include "penloom/doc/text_effects.hpp"

namespace penloom::doc {

// The page's vertical alignment reads its third value from "both", "justified" and "justify"
// alike, and a name matching none is told all six texts.
inline constexpr std::string_view page_valign_names[] = {"top", "center", "justify", "bottom"};
inline constexpr loom::json::EnumAlias page_valign_aliases[] = {{"both", 2}, {"justified", 2}};
inline constexpr std::string_view page_valign_listed[] = {"top", "center", "both", "justified", "justify", "bottom"};
constexpr loom::json::EnumDesc json_enum(const PageVAlign*) {
  return loom::json::enumeration("PageVAlign", page_valign_names, page_valign_aliases, page_valign_listed);
}

LOOM_JSON_COMPILED(PropChange<ParaProps>)
LOOM_JSON_COMPILED(PropChange<CharProps>)
LOOM_JSON_COMPILED(PropChange<TableProps>)
LOOM_JSON_COMPILED(PropChange<RowProps>)
LOOM_JSON_COMPILED(PropChange<CellProps>)
LOOM_JSON_COMPILED(PropChange<SectionProps>)
LOOM_JSON_COMPILED(NumChange)
LOOM_JSON_COMPILED(Color)
LOOM_JSON_COMPILED(Border)
LOOM_JSON_COMPILED(Borders)
LOOM_JSON_COMPILED(Shadow)
LOOM_JSON_COMPILED(Glow)
LOOM_JSON_COMPILED(ShapeEffects)
LOOM_JSON_COMPILED(GradStop)
LOOM_JSON_COMPILED(TextFillSolid)
LOOM_JSON_COMPILED(TextFillGradient)
LOOM_JSON_COMPILED(TextFill)
LOOM_JSON_COMPILED(TextOutline)
LOOM_JSON_COMPILED(Reflection)
LOOM_JSON_COMPILED(TextEffects)
LOOM_JSON_COMPILED(Ligatures)
LOOM_JSON_COMPILED(EastAsianLayout)
LOOM_JSON_COMPILED(CharProps)
// A run's or a paragraph mark's shared format, written as the record; within one block list read
// from text, formats given by the same text are read once and shared.
loom::json::SharedByText<CharProps> json_codec(const loom::Shared<CharProps>*);
LOOM_JSON_COMPILED(LineSpacing)
LOOM_JSON_COMPILED(NumRef)
LOOM_JSON_COMPILED(TabStop)
LOOM_JSON_COMPILED(TextFrame)
LOOM_JSON_COMPILED(ParaProps)
LOOM_JSON_COMPILED(Columns)
LOOM_JSON_COMPILED(HeaderSet)
LOOM_JSON_COMPILED(LineNumbering)
LOOM_JSON_COMPILED(DocGrid)
LOOM_JSON_COMPILED(NoteProps)
LOOM_JSON_COMPILED(SectionProps)
LOOM_JSON_COMPILED(AltText)
LOOM_JSON_COMPILED(RelSize)
LOOM_JSON_COMPILED(WrapPolygon)
LOOM_JSON_COMPILED(Float)
LOOM_JSON_COMPILED(TableLook)
LOOM_JSON_COMPILED(TableFloat)
LOOM_JSON_COMPILED(TableProps)
LOOM_JSON_COMPILED(RowProps)
LOOM_JSON_COMPILED(CellMergeChange)
LOOM_JSON_COMPILED(CellPicture)
LOOM_JSON_COMPILED(CellProps)
LOOM_JSON_COMPILED(ListItem)
LOOM_JSON_COMPILED(ContentControl)
LOOM_JSON_COMPILED(ControlWrap)
namespace control_kind {
LOOM_JSON_COMPILED(Text)
LOOM_JSON_COMPILED(CheckBox)
LOOM_JSON_COMPILED(ComboBox)
LOOM_JSON_COMPILED(DropDown)
LOOM_JSON_COMPILED(Date)
LOOM_JSON_COMPILED(Gallery)
LOOM_JSON_COMPILED(RepeatingSection)
LOOM_JSON_COMPILED(ControlKind)
}  // namespace control_kind

}  // namespace penloom::doc
