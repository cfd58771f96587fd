#pragma once
// The JSON forms of the property records: tab stops, line spacing, borders, text frames,
// numbering references, change records, paragraph and character properties with their text
// effects, table, row and cell properties, and section properties.
//
// Paragraph and character properties leave every unset field out; borders, text frames and the
// table records write most unset members as null; a change record is written only when present.
// The tables live with the family's one source file (src/json_props.cpp), which compiles each
// record's reader and writer once; this header declares those entry points for everyone else.

#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/json/codecs.hpp"
#include "loom/wordmodel/para_props.hpp"
#include "loom/wordmodel/section.hpp"
#include "loom/wordmodel/table_props.hpp"
#include "loom/wordmodel/text_effects.hpp"

namespace loom::wordmodel {

// The page's vertical alignment reads its third value from "both", "justified" and "justify"
// alike, and a name matching none is told all six texts (the product reads it so).
inline constexpr std::string_view page_valign_names[] = {"top", "center", "justify", "bottom"};
inline constexpr loom::json::EnumAlias page_valign_aliases[] = {{"both", 2}, {"justified", 2}};
inline constexpr std::string_view page_valign_listed[] = {"top", "center", "both", "justified", "justify", "bottom"};
constexpr loom::json::EnumDesc json_enum(const PageVAlign*) {
  return loom::json::enumeration("PageVAlign", page_valign_names, page_valign_aliases, page_valign_listed);
}

LOOM_JSON_COMPILED(GradStop)
LOOM_JSON_COMPILED(GradientLinear)
LOOM_JSON_COMPILED(GradientPath)
LOOM_JSON_COMPILED(GradientKind)
LOOM_JSON_COMPILED(Gradient)
LOOM_JSON_COMPILED(FillSolid)
LOOM_JSON_COMPILED(TabStop)
LOOM_JSON_COMPILED(Border)
LOOM_JSON_COMPILED(Borders)
LOOM_JSON_COMPILED(TextFrame)
LOOM_JSON_COMPILED(NumRef)
LOOM_JSON_COMPILED(NumChange)
LOOM_JSON_COMPILED(ParaProps)
LOOM_JSON_COMPILED(TextFillSolid)
LOOM_JSON_COMPILED(TextFillGradient)
LOOM_JSON_COMPILED(TextFill)
LOOM_JSON_COMPILED(TextOutline)
LOOM_JSON_COMPILED(Shadow)
LOOM_JSON_COMPILED(Glow)
LOOM_JSON_COMPILED(Reflection)
LOOM_JSON_COMPILED(TextEffects)
LOOM_JSON_COMPILED(TextWarp)
LOOM_JSON_COMPILED(Ligatures)
LOOM_JSON_COMPILED(EastAsianLayout)
LOOM_JSON_COMPILED(CharProps)
LOOM_JSON_COMPILED(TableFloat)
LOOM_JSON_COMPILED(TableLook)
LOOM_JSON_COMPILED(TableProps)
LOOM_JSON_COMPILED(RowProps)
LOOM_JSON_COMPILED(CellPicture)
LOOM_JSON_COMPILED(CellProps)
LOOM_JSON_COMPILED(Columns)
LOOM_JSON_COMPILED(HeaderSet)
LOOM_JSON_COMPILED(NoteProps)
LOOM_JSON_COMPILED(LineNumbering)
LOOM_JSON_COMPILED(DocGrid)
LOOM_JSON_COMPILED(SectionProps)
LOOM_JSON_COMPILED(LineSpacing)
LOOM_JSON_COMPILED(PropChange<ParaProps>)
LOOM_JSON_COMPILED(PropChange<CharProps>)
LOOM_JSON_COMPILED(PropChange<TableProps>)
LOOM_JSON_COMPILED(PropChange<RowProps>)
LOOM_JSON_COMPILED(PropChange<CellProps>)
LOOM_JSON_COMPILED(PropChange<SectionProps>)

// The members `upper` sets replace those of `base` key by key, as when their JSON objects are
// joined (a sub-record whole, change records included, no group rules), done member by member.
CharProps wordmodel_merge_char_props_json(const CharProps& base, const CharProps& upper);
ParaProps wordmodel_overlay_para_props_json(const ParaProps& base, const ParaProps& upper);
// What `a` sets differently from `b`, compared member by member in JSON form.
CharProps wordmodel_char_props_difference(const CharProps& a, const CharProps& b);
ParaProps wordmodel_para_props_difference(const ParaProps& a, const ParaProps& b);

}  // namespace loom::wordmodel
