#pragma once
// Field update: the results of the simple fields of the active document recomputed in place
// (variables, cross-references to bookmarks, sequence numbers, document properties, counts,
// the file name and the user's name). Locked fields keep their results; fields made of
// separate start and end objects are never touched.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "penloom/doc/document.hpp"
#include "penloom/engine/cmd_error.hpp"

namespace penloom::engine {

class Session;

// One pending field result.
struct FieldUpdate {
  doc::StoryRef story;
  doc::BlockPath path;
  uint32_t index = 0;  // position among the paragraph's inline objects
  std::string result;
};

// The first whitespace-separated word of a code, leading "=" removed, ASCII upper-cased.
std::string field_type_name(std::string_view code);

// Writes the results in order; an update whose object is no simple field is dropped. Fails
// only when a paragraph cannot be resolved for editing (earlier updates stay applied).
loom::Result<void, CmdError> apply_field_updates(doc::Document& d, const std::vector<FieldUpdate>& updates);

// The sequence numbers of every SEQ field of the main story.
std::vector<FieldUpdate> seq_field_updates(const doc::Document& d);

// Recomputes the fields of the caret's story, or of every story when `all` is set.
loom::Result<void, CmdError> evaluate_field_result(Session& session, bool all);

}  // namespace penloom::engine
