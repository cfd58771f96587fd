#pragma once
// Helpers shared by the engine's source files.
#include <string>
#include <string_view>
#include <vector>

#include "loom/json/reader.hpp"
#include "loom/json/source.hpp"
#include "loom/json/value.hpp"

namespace loom::json {

Value value_of_tree(const Tree& t);
struct RecordDesc;

namespace detail {
// A composed error that the enclosing container positions (over text) when it leaves.
bool fail_deferred(In& in, std::string text);
Found node_found(const In& in);
Kind node_kind(const In& in);
void prepend_path(Error& e, std::string_view segment);
bool text_container_fail(Reader& r, bool object);

// Shared by the record and union engines.
In child(const In& in, const Value* v, const Tree* t);
bool record_members_text(In& in, void* rec, const RecordDesc& d, bool first, std::string_view guard);
std::vector<std::string_view> key_names(const RecordDesc& d);
}  // namespace detail

class Writer;
// The members of a record without its braces (the tag of an internally tagged value goes first).
void write_record_fields(Writer& w, const void* rec, const RecordDesc& d);

}  // namespace loom::json
