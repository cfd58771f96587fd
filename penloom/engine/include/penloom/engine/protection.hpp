#pragma once
// Document protection: the gate every changing command passes before it runs, and the check that
// a confined command changed only the editable regions of a protected document.
//
// The gate refuses (with the command id in the message) or passes; a pass says whether the
// command must stay inside the editable regions, which the dispatcher then checks by comparing
// the document before and after: the records a confined command must leave alone directly, and
// the rest as two "protected fingerprints", the ordered lists of everything outside the
// editable regions. The check reads both whole documents and stops at the first difference.

#include <optional>
#include <string>
#include <string_view>

#include "loom/base/result.hpp"
#include "loom/json/value.hpp"
#include "penloom/engine/cmd_error.hpp"

namespace penloom::doc {
struct Document;
}

namespace penloom::engine {

class Session;

// Whether the command passes a protected document without any check (undo, redo, the restrict
// command, and the file family but the few that change what protection guards).
bool protection_exempt(std::string_view id, const loom::json::Tree& params);

// A pass: true when the command's changes must stay inside the editable regions.
using GateResult = loom::Result<bool, CmdError>;
GateResult protection_gate(const Session& session, std::string_view id, const loom::json::Tree& params);

struct EditableAreas {
  uint64_t controls = 0;      // content controls whose content may change, in every story
  bool user_exception = false;  // an editing exception applies to the session's user
};
EditableAreas editable_areas(const Session& session);

// Whether an editing exception of `group` and `editor` applies to `user` ("everyone", or the
// editor named, white space around the user name ignored, ASCII case ignored).
bool exception_applies(std::string_view group, std::string_view editor, std::optional<std::string_view> user);

// True when nothing outside the editable regions differs between the two documents. `user` is
// ignored when the document before is protected for forms (controls are the regions then).
bool edits_confined_to_editable_regions(const doc::Document& before, const doc::Document& after,
                                        std::optional<std::string_view> user);

}  // namespace penloom::engine
