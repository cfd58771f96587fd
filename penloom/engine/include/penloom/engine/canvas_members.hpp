#pragma once
// Changes to a selected member of a drawing canvas. The object commands resolve their object as
// usual and then offer their change here: when the selection targets one member of that canvas
// (picked with `select.member`, or the shape whose text box holds the caret) the member is
// changed instead of the canvas, the canvas frame is kept within bounds and the document is
// marked changed. The shared rules of the changes (offset clamp, floating an inline member, wrap
// distance, rotation) are here too.

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "loom/base/result.hpp"
#include "penloom/doc/inline_object.hpp"
#include "penloom/doc/position.hpp"
#include "penloom/engine/cmd_error.hpp"

namespace penloom::engine {

class Session;

struct CanvasMemberTarget {
  doc::Pos canvas;  // the canvas's object character
  std::size_t member = 0;
};

// The member picked with `select.member` while the selection is still the one it was picked
// with, the canvas and the member exist, and the member is a visible picture, graphic or shape.
std::optional<CanvasMemberTarget> object_selection_target(const Session& session);
// With no drawing object selected and the focus in a text box: the canvas holding the shape
// whose text box that is.
std::optional<CanvasMemberTarget> text_box_member_target(const Session& session);
// The first visible shape among the members whose text box is the part `part`.
std::optional<std::pair<std::size_t, const doc::InlineObject*>> canvas_member_by_text_box(
    const std::vector<doc::object::GroupChild>& children, uint32_t part);

// Nothing: the selection targets no member of the object at `object` (the command changes the
// object itself). Otherwise the changed member (without its place in the canvas), or the error.
using MemberChange = std::function<void(doc::InlineObject&)>;
using MemberEditResult = loom::Result<std::optional<doc::InlineObject>, CmdError>;
MemberEditResult edit_selected_canvas_member(Session& session, const doc::Pos& object, const MemberChange& change);

// Shared rules of the member changes.
// Offsets moved members get are kept within ±4000 pt.
float clamp_member_offset(float value);
// The positioning record of a picture, graphic, shape or group; null for other objects.
doc::Float* member_float(doc::InlineObject& object);
// An inline member becomes a square-wrapped one; one that floats anew with no wrap distance gets 9 pt.
void float_member(doc::Float& f);
// Sets the wrap; a member that leaves the text line with no wrap distance gets 9 pt.
void set_member_wrap(doc::Float& f, doc::WrapKind wrap);
// Degrees reduced into [0, 360); a value that is not finite gives 0.
float reduce_rotation(float degrees);

}  // namespace penloom::engine
