#pragma once
// Records with a non-default value in every field, for the JSON round-trip tests and the
// benchmarks' generated documents.

#include "loom/wordmodel/document.hpp"

namespace loom::wordmodel::samples {

Border border(uint8_t shade);
Borders borders();
TextEffects text_effects();
CharProps char_props(int depth = 1);
ParaProps para_props(int depth = 1);
TableProps table_props(int depth = 1);
RowProps row_props();
CellProps cell_props();
SectionProps section_props(int depth = 1);
Fill gradient_fill();
ContentControl content_control();
std::vector<InlineObject> inline_objects();
Paragraph paragraph();
Table table();
StyleSheet style_sheet();
Level level();
Numbering numbering();
Settings settings();
CoreProps core_props();
Comment comment();
Revision revision();
Source source();
CustomProp custom_prop();
BuildingBlock building_block();

}  // namespace loom::wordmodel::samples
