#pragma once
// Command results: positions and stories in JSON, the standard selection result, and the text
// of a result.
//
// A position is {"off": n, "path": [..], "story": "body" | {"part": id}}; the standard result
// is {"anchor": Pos, "focus": Pos}. Results are sorted trees, so members print in key order.
// Numbers in results always write the exponent's sign ("1e+16"), unlike the document's own
// JSON form ("1e16").

#include <optional>
#include <string>

#include "loom/json/value.hpp"
#include "penloom/doc/position.hpp"

namespace penloom::engine {

class Session;
using loom::json::Tree;

Tree pos_to_json(const doc::Pos& pos);
Tree story_to_json(const doc::StoryRef& story);
// The standard form, or the short form {"block": n, "off"?: n}; nothing otherwise.
std::optional<doc::Pos> pos_from_json(const Tree& value);
std::optional<doc::StoryRef> read_story_ref_json(const Tree& value);
// The "story" member of the parameters, or the focus's story.
doc::StoryRef story_from_params(const Session& session, const Tree& params);
Tree selection_result(const Session& session);

// A result as compact text / pretty text (two spaces a level).
std::string result_compact(const Tree& result);
std::string result_pretty(const Tree& result);
// A 64-bit float as results write it: shortest text that reads back, the exponent's sign
// always written.
std::string result_number(double value);

}  // namespace penloom::engine
