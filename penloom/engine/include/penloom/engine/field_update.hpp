#pragma once
// Field update: the results of the simple fields of the active document recomputed in place
// (variables, cross-references to bookmarks, sequence numbers, document properties, counts,
// the file name and the user's name). Locked fields keep their results; fields made of
// separate start and end objects are never touched.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "loom/json/value.hpp"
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

// Where a bookmark starts: its paragraph and the byte offset of its start object's anchor.
struct BookmarkLocation {
  doc::StoryRef story;
  doc::BlockPath path;
  std::size_t offset = 0;
};

// The bookmark starts of a story in document order (name, location).
std::vector<std::pair<std::string, BookmarkLocation>> story_bookmark_starts(const doc::Document& d,
                                                                            const doc::StoryRef& story);
// Whether an end of the bookmark follows its start in the same paragraph.
bool bookmark_ends_in_paragraph(const doc::Document& d, std::string_view name, const BookmarkLocation& at);
// The plain text from the start to the bookmark's end in the same paragraph, else to the
// paragraph's end, surrounding whitespace removed.
std::string bookmark_paragraph_text(const doc::Document& d, std::string_view name, const BookmarkLocation& at);
// The text of the first body bookmark of that name, or none when the body has none.
std::optional<std::string> bookmark_text(const doc::Document& d, std::string_view name);

// One field of a part as the document inspection lists it: {"code", "perPage", "result"}, the
// code trimmed, and whether the field shows a value of its own on each page.
loom::json::Tree field_list_entry(std::string_view code, std::string_view result);

// The first whitespace-separated word of a code, leading "=" removed, ASCII upper-cased.
std::string field_type_name(std::string_view code);

// Writes the results in order; an update whose object is no simple field is dropped. Fails
// only when a paragraph cannot be resolved for editing (earlier updates stay applied).
loom::Result<void, CmdError> apply_field_updates(doc::Document& d, const std::vector<FieldUpdate>& updates);

// The sequence numbers of every SEQ field of the main story.
std::vector<FieldUpdate> seq_field_updates(const doc::Document& d);

// The style references of the main story. They show text of the page each field lands on, so
// they need a layout; without one no field gets an update.
std::vector<FieldUpdate> styleref_field_updates(const doc::Document& d);

// The sequence numbers, style references and plain cross-references of a document brought up to
// date for writing it out, in a copy: the copy, or none when no result changed (or applying the
// changes failed). The given document is never changed.
std::optional<doc::Document> evaluate_ref_field(const doc::Document& d);

// Recomputes the fields of the caret's story, or of every story when `all` is set.
loom::Result<void, CmdError> evaluate_field_result(Session& session, bool all);

}  // namespace penloom::engine
