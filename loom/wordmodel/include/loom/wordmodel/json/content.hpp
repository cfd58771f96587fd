#pragma once
// The JSON forms of content: inline objects and the drawing and control records they hold,
// paragraphs and runs, block lists with their tables, story parts, note separators and the
// style sheet. The tables live with the family's one source file (src/json_content.cpp), which
// compiles each record's reader and writer once; this header declares those entry points.

#include "loom/json/sharing.hpp"
#include "loom/math/json.hpp"
#include "loom/wordmodel/content_control.hpp"
#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "loom/wordmodel/inline_object.hpp"
#include "loom/wordmodel/json/props.hpp"
#include "loom/wordmodel/paragraph.hpp"
#include "loom/wordmodel/style.hpp"
#include "loom/wordmodel/table.hpp"

namespace loom::wordmodel {

// A named dash as its name; a custom one as {"custom":[[dash,space],...]}.
struct LineDashCodec {
  static bool read(loom::json::In& in, LineDash& v);
  static void write(loom::json::Writer& w, const LineDash& v);
};
LineDashCodec json_codec(const LineDash*);

// A run's or a paragraph mark's shared properties, written as the record. Within one block list
// read from text, properties given by the same text are read once and shared between runs.
loom::json::SharedByText<CharProps> json_codec(const Shared<CharProps>*);

LOOM_JSON_COMPILED(EmbeddedRef)
LOOM_JSON_COMPILED(Embedded)
LOOM_JSON_COMPILED(PathSeg)
LOOM_JSON_COMPILED(ItemShape)
LOOM_JSON_COMPILED(ItemPath)
LOOM_JSON_COMPILED(ItemText)
LOOM_JSON_COMPILED(ItemImage)
LOOM_JSON_COMPILED(GraphicItem)
LOOM_JSON_COMPILED(ChartAxis)
LOOM_JSON_COMPILED(ChartSeries)
LOOM_JSON_COMPILED(ChartSpec)
LOOM_JSON_COMPILED(SmartArtItem)
LOOM_JSON_COMPILED(SmartArtSpec)
LOOM_JSON_COMPILED(Graphic)
LOOM_JSON_COMPILED(FreePath)
LOOM_JSON_COMPILED(Freeform)
LOOM_JSON_COMPILED(PicFx)
LOOM_JSON_COMPILED(ShapeEffects)
LOOM_JSON_COMPILED(ArrowStyle)
LOOM_JSON_COMPILED(ConnEnd)
LOOM_JSON_COMPILED(HorizontalRule)
LOOM_JSON_COMPILED(ShapeExtra)
LOOM_JSON_COMPILED(WrapPolygon)
LOOM_JSON_COMPILED(CanvasStyle)
LOOM_JSON_COMPILED(Watermark)
LOOM_JSON_COMPILED(PagePicture)
LOOM_JSON_COMPILED(ListItem)
LOOM_JSON_COMPILED(RadioState)
LOOM_JSON_COMPILED(CtlText)
LOOM_JSON_COMPILED(CtlCheckBox)
LOOM_JSON_COMPILED(CtlComboBox)
LOOM_JSON_COMPILED(CtlDropDown)
LOOM_JSON_COMPILED(CtlDate)
LOOM_JSON_COMPILED(CtlGallery)
LOOM_JSON_COMPILED(CtlRepeatingSection)
LOOM_JSON_COMPILED(ControlKind)
LOOM_JSON_COMPILED(ContentControl)
LOOM_JSON_COMPILED(ControlWrap)
LOOM_JSON_COMPILED(AltText)
LOOM_JSON_COMPILED(Float)
LOOM_JSON_COMPILED(ObjImage)
LOOM_JSON_COMPILED(ObjGraphic)
LOOM_JSON_COMPILED(ObjShape)
LOOM_JSON_COMPILED(GroupChild)
LOOM_JSON_COMPILED(ObjGroup)
LOOM_JSON_COMPILED(ObjField)
LOOM_JSON_COMPILED(ObjFieldStart)
LOOM_JSON_COMPILED(ObjControlStart)
LOOM_JSON_COMPILED(ObjNoteRef)
LOOM_JSON_COMPILED(ObjBookmarkStart)
LOOM_JSON_COMPILED(ObjBookmarkEnd)
LOOM_JSON_COMPILED(ObjCommentStart)
LOOM_JSON_COMPILED(ObjCommentEnd)
LOOM_JSON_COMPILED(ObjPermStart)
LOOM_JSON_COMPILED(ObjPermEnd)
LOOM_JSON_COMPILED(ObjEquation)
LOOM_JSON_COMPILED(ObjRuby)
LOOM_JSON_COMPILED(ObjPositionalTab)
LOOM_JSON_COMPILED(ObjOpaque)
LOOM_JSON_COMPILED(Run)
LOOM_JSON_COMPILED(Paragraph)
LOOM_JSON_COMPILED(Cell)
LOOM_JSON_COMPILED(Row)
LOOM_JSON_COMPILED(Table)
LOOM_JSON_COMPILED(TextBody)
LOOM_JSON_COMPILED(Part)
LOOM_JSON_COMPILED(NoteSeparators)
LOOM_JSON_COMPILED(PartFormat)
LOOM_JSON_COMPILED(TableStyleParts)
LOOM_JSON_COMPILED(Style)
LOOM_JSON_COMPILED(StyleSheet)
LOOM_JSON_COMPILED(InlineObject)
LOOM_JSON_COMPILED(Block)

}  // namespace loom::wordmodel

namespace loom::json {
// A block list reads each block whole before sharing it (a shared reference is never empty).
template <> struct Codec<loom::wordmodel::BlockList> {
  static bool read(In& in, loom::wordmodel::BlockList& v);
  static void write(Writer& w, const loom::wordmodel::BlockList& v) {
    w.begin_array();
    for (const auto& b : v) Codec<loom::wordmodel::Block>::write(w, *b);
    w.end_array();
  }
};
}  // namespace loom::json
