#pragma once
// Writing back objects the reader kept as markup (charts and diagrams the model cannot hold,
// ink): the markup parsed again, its parts copied into the new package under fresh names, its
// relationship ids replaced by the new part's, and its geometry brought up to date.

#include <optional>
#include <string_view>

#include "loom/docx/drawing_markup.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "loom/wordmodel/inline_object.hpp"

namespace loom::docx {

class PartRels;
struct StoryWriterContext;

// The object's geometry, when the kept markup is to follow it.
struct EmbedRequest {
  const wordmodel::Float* anchor = nullptr;
  float width = 0, height = 0;
  std::string_view description;
};

// The kept element as an element tree ready to write into the part whose relationships are
// `rels`, or nothing (with a warning) when it cannot be written whole.
std::optional<EditNode> write_embedded_object(StoryWriterContext& ctx, const wordmodel::Embedded& kept, PartRels& rels,
                                              const EmbedRequest* request);

// Kept drawing markup updated from the object: transforms, extents, VML style, docPr id and
// description, effect extents.
void patch_kept_drawing(StoryWriterContext& ctx, EditNode& node, float width, float height,
                        const wordmodel::Float& anchor, std::string_view description, int depth = 0);
// The first kept transform (`a:xfrm` or `w14:xfrm`) set from the object: rotation and flips, then
// `a:off` and `a:ext` for its offset and size in points.
void patch_kept_xfrm(EditNode& node, float x, float y, float w, float h, const wordmodel::Float& anchor);
// A kept ink transform (`w14:xfrm`): rotation and flips replaced, offset and extent scaled from
// the old size to the new.
void patch_kept_w14_xfrm(EditNode& node, float old_w, float old_h, float new_w, float new_h,
                         const wordmodel::Float& anchor, int depth = 0);

}  // namespace loom::docx
