// Handlers of the assorted family that run another command.

#include "families.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

// Runs the last repeatable command again, through the dispatcher, so that it gets its own
// availability check and undo step.
CmdResult edit_repeat(Session& s, const Tree&) {
  if (!s.last_repeatable) return loom::fail(CmdError::message("nothing to repeat"));
  const Session::RepeatableCommand again = *s.last_repeatable;
  return s.execute(again.id, again.params);
}

}  // namespace penloom::engine
