// Undo, redo and the undo history.

#include <cmath>

#include "families.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

constexpr std::size_t kMaxHistoryLabels = 100;

CmdResult undo(Session& s, const Tree&) {
  s.history_undo();
  return selection_result(s);
}

CmdResult redo(Session& s, const Tree&) {
  s.history_redo();
  return selection_result(s);
}

std::optional<std::string> can_undo(const Session& s) {
  if (s.cur.history.undo.empty()) return "there is nothing to undo";
  return std::nullopt;
}

CmdResult undo_to(Session& s, const Tree& params) {
  auto count = params_u64(params, "count");
  if (!count) return loom::fail(CmdError::bad_params("`count` (whole number, 1 or more) is required"));
  if (*count == 0) return loom::fail(CmdError::bad_params("`count` must be 1 or more"));
  uint64_t n = std::min<uint64_t>(*count, s.cur.history.undo.size());
  uint64_t done = 0;
  while (done < n && s.history_undo()) ++done;
  Tree r = selection_result(s);
  r.insert("undone", Tree::unsigned_int(done));
  r.insert("depth", Tree::unsigned_int(s.cur.history.undo.size()));
  return r;
}

CmdResult undo_history(Session& s, const Tree&) {
  const History& h = s.cur.history;
  Tree labels = Tree::array();
  for (auto it = h.undo.rbegin(); it != h.undo.rend() && labels.items().size() < kMaxHistoryLabels; ++it)
    labels.push(Tree::string((*it)->label));
  Tree r = Tree::object();
  r.insert("undo", std::move(labels));
  r.insert("depth", Tree::unsigned_int(h.undo.size()));
  r.insert("redo", h.redo.empty() ? Tree() : Tree::string(h.redo.back()->label));
  return r;
}

const CommandRecord kTable[] = {
    {"edit.undo", "Undo", "Quick Access Toolbar", "Mod+Z", "{}", always_available, undo, false},
    {"edit.undoTo", "Undo Actions", "Quick Access Toolbar", "",
     "{\"count\": n (1 = the newest step, like edit.undo; n undoes the newest n steps at once; at most the undo depth)}",
     can_undo, undo_to, false},
    {"edit.undoHistory", "Undo History", "Quick Access Toolbar", "", "{}", always_available, undo_history, false},
    {"edit.redo", "Redo", "Quick Access Toolbar", "Mod+Y / Mod+Shift+Z", "{}", always_available, redo, false},
};

}  // namespace

std::span<const CommandRecord> edit_command_table() { return kTable; }

}  // namespace penloom::engine
