#pragma once
// What the locks of content controls allow an edit to do.

#include "penloom/doc/document.hpp"

namespace penloom::doc {

inline constexpr std::string_view kControlUndeletable = "This content control can't be deleted.";
inline constexpr std::string_view kControlContentLocked = "The contents of this content control can't be edited.";

// The position just inside a control: after the start marker's object character.
Pos located_control_inner_start(const ControlSpan& c);

// Whether an edit of [a, b] may go ahead (a == b: an insertion at a). An edit taking in a whole
// control, both markers included, is refused when the control may not be deleted; an edit
// reaching into a control's content without taking in the whole control is refused when its
// content may not be edited.
DocResult<void> check_control_locks(const Document& doc, const Pos& a, const Pos& b);

}  // namespace penloom::doc
