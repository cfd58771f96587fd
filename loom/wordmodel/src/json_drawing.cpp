// The JSON forms of drawings (graphics, charts, shapes, freeforms and their parts), compiled once from their tables.
#include "json_content_tables.hpp"

namespace loom::wordmodel {

LOOM_JSON_DEFINE(EmbeddedRef)
LOOM_JSON_DEFINE(Embedded)
LOOM_JSON_DEFINE(PathSeg)
LOOM_JSON_DEFINE(ItemShape)
LOOM_JSON_DEFINE(ItemPath)
LOOM_JSON_DEFINE(ItemText)
LOOM_JSON_DEFINE(ItemImage)
LOOM_JSON_DEFINE(GraphicItem)
LOOM_JSON_DEFINE(ChartAxis)
LOOM_JSON_DEFINE(ChartSeries)
LOOM_JSON_DEFINE(ChartSpec)
LOOM_JSON_DEFINE(SmartArtItem)
LOOM_JSON_DEFINE(SmartArtSpec)
LOOM_JSON_DEFINE(Graphic)
LOOM_JSON_DEFINE(FreePath)
LOOM_JSON_DEFINE(Freeform)
LOOM_JSON_DEFINE(PicFx)
LOOM_JSON_DEFINE(ShapeEffects)
LOOM_JSON_DEFINE(ArrowStyle)
LOOM_JSON_DEFINE(ConnEnd)
LOOM_JSON_DEFINE(HorizontalRule)
LOOM_JSON_DEFINE(ShapeExtra)
LOOM_JSON_DEFINE(WrapPolygon)
LOOM_JSON_DEFINE(CanvasStyle)
LOOM_JSON_DEFINE(Watermark)
LOOM_JSON_DEFINE(PagePicture)

}  // namespace loom::wordmodel
