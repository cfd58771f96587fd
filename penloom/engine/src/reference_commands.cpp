// The reference commands: field update.

#include "families.hpp"
#include "penloom/engine/field_update.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

CmdResult update_fields(Session& s, const Tree& params) {
  bool all = true;
  if (params.find("all")) {
    auto v = params_bool(params, "all");
    if (!v) return loom::fail(CmdError::bad_params("`all` must be true or false"));
    all = *v;
  }
  auto r = evaluate_field_result(s, all);
  if (!r) return loom::fail(r.error());
  return selection_result(s);
}

const CommandRecord kTable[] = {
    {"references.updateFields", "Update Fields", "References › Fields", "F9",
     "{\"all\": bool (default true: every story; false: the caret's story)}", always_available, update_fields, true},
};

}  // namespace

std::span<const CommandRecord> reference_command_table() { return kTable; }

}  // namespace penloom::engine
