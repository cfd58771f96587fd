// The undo history of the active document: steps are whole copies of the document and its
// selection; undo and redo exchange the session's state with a step's.

#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

constexpr std::string_view kTyping = "Typing";

// Exchanges the session's document and selection with the step's (copying the step first when
// another holder still shares it).
void exchange(DocState& s, StepRef& step) {
  HistoryStep& h = step.make_mut();
  std::swap(s.doc, h.doc);
  std::swap(s.anchor, h.anchor);
  std::swap(s.focus, h.focus);
  std::swap(s.pending_props, h.pending_props);
  std::swap(s.pending_props_at, h.pending_props_at);
  std::swap(s.column_selection, h.column_selection);
}

}  // namespace

bool Session::history_push(std::string_view label) {
  History& h = cur.history;
  if (label == kTyping) {
    if (h.typing_step_open) return false;
    h.typing_step_open = true;
  } else {
    h.typing_step_open = false;
  }
  h.undo.push_back(StepRef::make(
      HistoryStep{std::string(label), cur.doc, cur.anchor, cur.focus, cur.pending_props, cur.pending_props_at,
                  cur.column_selection}));
  h.redo.clear();
  h.step_open = true;
  return true;
}

void Session::history_trim(History& h) {
  if (h.undo.size() <= History::kMaxSteps) return;
  const std::size_t excess = h.undo.size() - History::kMaxSteps;
  h.undo.erase(h.undo.begin(), h.undo.begin() + static_cast<std::ptrdiff_t>(excess));
  h.dropped += excess;
}

bool Session::history_undo() {
  History& h = cur.history;
  h.typing_step_open = false;
  if (h.undo.empty()) return false;
  StepRef step = std::move(h.undo.back());
  h.undo.pop_back();
  exchange(cur, step);
  h.redo.push_back(std::move(step));
  ++cur.revision;
  cur.dirty = true;
  return true;
}

bool Session::history_redo() {
  History& h = cur.history;
  h.typing_step_open = false;
  if (h.redo.empty()) return false;
  StepRef step = std::move(h.redo.back());
  h.redo.pop_back();
  exchange(cur, step);
  h.undo.push_back(std::move(step));
  ++cur.revision;
  cur.dirty = true;
  return true;
}

}  // namespace penloom::engine
