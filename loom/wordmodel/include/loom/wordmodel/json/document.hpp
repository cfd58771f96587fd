#pragma once
// The JSON forms of the document's own records: list numbering (levels, abstract definitions,
// numbering instances), settings, core and custom properties, comments, revisions,
// bibliography sources and glossary entries. The tables live with the family's one source file
// (src/json_document.cpp); this header declares the compiled entry points.

#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/numbering.hpp"

namespace loom::wordmodel {

LOOM_JSON_COMPILED(Level)
LOOM_JSON_COMPILED(AbstractNum)
LOOM_JSON_COMPILED(Num)
LOOM_JSON_COMPILED(Numbering)
LOOM_JSON_COMPILED(MathSettings)
LOOM_JSON_COMPILED(Zoom)
LOOM_JSON_COMPILED(OdfLayout)
LOOM_JSON_COMPILED(Settings)
LOOM_JSON_COMPILED(CoreProps)
LOOM_JSON_COMPILED(Comment)
LOOM_JSON_COMPILED(Revision)
LOOM_JSON_COMPILED(Source)
LOOM_JSON_COMPILED(CustomProp)
LOOM_JSON_COMPILED(BuildingBlock)

}  // namespace loom::wordmodel
