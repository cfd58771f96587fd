// Running one command as a transaction: lookup, availability, protection, the undo step, the
// handler, then either the change is kept (with the selection upkeep) or the session is put back
// exactly as it was.

#include <algorithm>
#include <bit>
#include <exception>

#include "loom/base/panic.hpp"
#include "penloom/engine/protection.hpp"
#include "penloom/engine/session.hpp"
#include "penloom/engine/session_utilities.hpp"

namespace penloom::engine {

namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Equal and written alike: floats compare by their bits, so that 0 and -0 stay apart.
bool identical(const Tree& a, const Tree& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case loom::json::Kind::floating: return std::bit_cast<uint64_t>(a.as_float()) == std::bit_cast<uint64_t>(b.as_float());
    case loom::json::Kind::array:
      return std::equal(a.items().begin(), a.items().end(), b.items().begin(), b.items().end(), identical);
    case loom::json::Kind::object:
      return std::equal(a.members().begin(), a.members().end(), b.members().begin(), b.members().end(),
                        [](const Tree::Member& x, const Tree::Member& y) { return x.first == y.first && identical(x.second, y.second); });
    default: return a == b;
  }
}

// What a changing command may have to put back.
// The document is held once: by the undo step just recorded, whose copy it is, or by a copy of
// its own when the command joined an open step.
struct BeforeCopy {
  std::optional<StepRef> step;
  std::optional<doc::Document> own;
  const doc::Document& doc() const { return own ? *own : (*step)->doc; }
  doc::Document take_doc() { return own ? std::move(*own) : (*step)->doc; }
  SelectionIdentity selection;
  std::optional<DocState::ColumnSelection> column_selection;
  std::optional<doc::CharProps> pending_props;
  std::optional<std::pair<Pos, Pos>> hf_return_selection;
  std::optional<DocState::EquationEditing> equation_editing;
  // The history as it was: a command only pushes steps (the oldest are dropped after it), so
  // the undo list's length and the redo list that a push clears are enough to put it back.
  std::size_t undo_size = 0;
  std::vector<StepRef> redo;
  bool typing_step_open = false;
  uint64_t dropped = 0;
  bool dirty = false;
};

void restore_history(History& h, BeforeCopy& before) {
  while (h.undo.size() > before.undo_size) h.undo.pop_back();
  h.redo = std::move(before.redo);
  h.typing_step_open = before.typing_step_open;
  h.dropped = before.dropped;
}

// Puts the document, the selection and the history back as they were before a failed command.
void put_back(DocState& cur, BeforeCopy& before) {
  cur.doc = before.take_doc();
  cur.anchor = before.selection.anchor;
  cur.focus = before.selection.focus;
  cur.column_selection = before.column_selection;
  cur.hf_return_selection = before.hf_return_selection;
  restore_history(cur.history, before);
}

// What a command that may put a new document in the active one's place must be able to put back.
struct IdentityCopy {
  std::vector<DocState::CompareSource> compare_sources;
  std::optional<std::string> path;
  std::optional<std::string> name;
  uint64_t id = 0;
  std::optional<SecretText> password;
  bool dirty = false;
  std::string citation_style;
};

bool takes_identity_copy(std::string_view id, const Tree& params) {
  if (id == "review.compare" || id == "review.combine" || id == "mailings.envelopes" || id == "mailings.labels")
    return true;
  if (id != "mailings.finish") return false;
  const Tree* path = params.kind() == loom::json::Kind::object ? params.find("path") : nullptr;
  return !(path && path->kind() == loom::json::Kind::string);
}

bool is_review_step(std::string_view id) {
  return id == "review.accept" || id == "review.reject" || id == "review.acceptAndNext" || id == "review.rejectAndNext";
}

// Whether the word the hint holds still ends where the caret was, in the same text: the hint was
// read from this very paragraph (same stamp) with the caret at its end, the caret has not moved
// back, and the bytes the word and the character before it lie in are as they were.
bool known_word_unchanged(const std::optional<DocState::TypingHint>& known, const Pos& anchor0, const Pos& focus0,
                          const Pos& focus, const doc::Paragraph* was, const doc::Paragraph* now) {
  if (!known || !was || !now || anchor0 != focus0 || known->stamp != was->stamp) return false;
  if (known->paragraph.story != focus.story || known->paragraph.path != focus.path) return false;
  if (focus0.story != focus.story || focus0.path != focus.path || known->end != focus0.off) return false;
  if (focus0.off > focus.off || focus0.off > was->text.size() || focus0.off > now->text.size()) return false;
  // A character before the word takes at most four bytes.
  const std::size_t from = known->start >= 4 ? known->start - 4 : 0;
  if (from > focus0.off) return false;
  return std::string_view(was->text).substr(from, focus0.off - from) ==
         std::string_view(now->text).substr(from, focus0.off - from);
}

// The selection upkeep after a successful command on the same document.
void upkeep(Session& s, std::string_view id, bool mutates, bool changed, const Pos& anchor0, const Pos& focus0,
            const doc::Document* before) {
  s.normalize_selection();
  DocState& d = s.cur;
  const bool same_selection = d.anchor == anchor0 && d.focus == focus0;
  // Header and footer editing follows the focus: it ends when the focus leaves headers and
  // footers, and entering one from the body remembers the body selection to come back to.
  auto in_header_or_footer = [&](const doc::StoryRef& story) {
    if (!story.is_part()) return false;
    auto part = d.doc.parts.find(story.id);
    return part != d.doc.parts.end() &&
           (part->second.kind == doc::PartKind::header || part->second.kind == doc::PartKind::footer);
  };
  if (focus0.story.is_part() && !in_header_or_footer(d.focus.story)) d.hf_editing = false;
  if (focus0.story.is_body() && in_header_or_footer(d.focus.story)) d.hf_return_selection = std::pair{anchor0, focus0};
  if (!mutates && !same_selection) d.history.typing_step_open = false;
  if (mutates && changed && id != "edit.undo" && id != "edit.redo") {
    auto& e = d.edit_positions;
    if (!e.empty() && e.back().story == d.focus.story && e.back().path == d.focus.path) {
      e.back().off = d.focus.off;
    } else {
      if (e.size() >= 4) e.erase(e.begin());
      e.push_back(d.focus);
    }
    d.go_back_count = 0;
  }
  // Objects added to the selection survive only commands that keep the selection and restyle
  // the selected objects in place.
  static constexpr std::string_view kRestyles[] = {
      "shape.fill",       "shape.size",        "picture.size",        "shape.effects",      "shape.outline",
      "picture.reset",    "picture.color",     "picture.style",       "shape.rotation",     "picture.border",
      "arrange.rotate",   "picture.effects",   "shape.alignText",     "picture.compress",   "arrange.rotation",
      "picture.iconColor", "picture.corrections", "shape.textDirection", "picture.transparency",
      "picture.removeBackground"};
  const bool restyles = std::find(std::begin(kRestyles), std::end(kRestyles), id) != std::end(kRestyles);
  if (!(id == "arrange.ungroup" || id == "select.addObject" || (same_selection && (!mutates || restyles))))
    d.added_objects.clear();
  if (id != "select.member" &&
      (!same_selection || starts_with(id, "select.") || starts_with(id, "caret.") || id == "edit.undo" ||
       id == "edit.redo" || id == "edit.undoTo"))
    d.member_pick.reset();
  if (starts_with(id, "text.") && before) {
    const doc::Paragraph* now = d.doc.paragraph_at(d.focus.story, d.focus.path);
    const doc::Paragraph* was = before->paragraph_at(d.focus.story, d.focus.path);
    const bool text_changed = (now == nullptr) != (was == nullptr) || (now && was && now->text != was->text);
    if (text_changed) {
      std::optional<DocState::TypingHint> known = std::move(d.typing_hint);
      d.typing_hint.reset();
      if (now && d.anchor == d.focus) {
        auto word = known_word_unchanged(known, anchor0, focus0, d.focus, was, now)
                        ? word_range_before(now->text, d.focus.off, known->start, known->end)
                        : word_range_before(now->text, d.focus.off);
        if (word)
          d.typing_hint =
              DocState::TypingHint{Pos{d.focus.story, d.focus.path, 0}, word->first, word->second, now->stamp};
      }
      return;
    }
  }
  if (!same_selection) d.typing_hint.reset();
}

}  // namespace

namespace {

// Pending properties that no longer belong to the caret are dropped before and after a command.
void drop_stale_pending(Session& s) {
  if (!s.cur.pending_props) s.cur.pending_props_at.reset();
  else if (!s.valid_pending_props()) s.clear_pending_props();
}

}  // namespace

CmdResult Session::execute(std::string_view id, const Tree& params) {
  drop_stale_pending(*this);
  const auto at0 = cur.pending_props_at;
  const auto props0 = cur.pending_props;
  const uint64_t id0 = cur.id;
  CmdResult r = dispatch(id, params);
  if (!r) {
    // A failed command never loses the properties chosen for the next typed text.
    if (cur.id == id0) {
      cur.pending_props_at = at0;
      cur.pending_props = props0;
    }
    return r;
  }
  // Properties changed in place belong to where the caret now is.
  if (at0 && cur.pending_props_at == at0 && cur.pending_props != props0) cur.pending_props_at = cur.focus;
  drop_stale_pending(*this);
  return r;
}

CmdResult Session::dispatch(std::string_view id, const Tree& params) {
  const bool continuing = cur.continues_step;
  cur.continues_step = false;
  const uint64_t start_id = cur.id;
  const uint64_t first_new_id = peek_next_document_id();
  // The catalogue is held for the whole command, even if a handler replaced the session's.
  const std::shared_ptr<const CommandCatalog> held = catalog;
  const CommandRecord* rec = held->find(id);
  if (!rec) return loom::fail(CmdError::unknown(std::string(id)));
  const bool mutates = rec->mutates;
  // Review navigation restarts after an edit other than a review decision, and after moving.
  if (mutates ? !is_review_step(id) : (starts_with(id, "caret.") || starts_with(id, "select.")))
    cur.review_cursor.reset();

  if (auto reason = rec->available(*this)) {
    return loom::fail(CmdError::not_available(std::string(id) + ": " + *reason));
  }
  bool confine = false;
  if (mutates) {
    GateResult gate = protection_gate(*this, id, params);
    if (!gate) return loom::fail(std::move(gate.error()));
    confine = *gate;
    // Every change of a document protected for tracked changes is tracked.
    if (cur.doc.settings.protection == std::optional<std::string>("trackedChanges")) cur.doc.settings.trackChanges = true;
  }
  if (macro_recording && id != "edit.undo" && id != "edit.redo" && id != "edit.repeat" && id != "tools.macros" &&
      id != "tools.recordMacro" && (mutates || starts_with(id, "caret.") || starts_with(id, "select.")))
    macro_recording->steps.push_back(RepeatableCommand{std::string(id), params_for_record(params)});
  if (mutates && id != "edit.repeat" && id != "edit.undo" && id != "edit.redo") {
    // Typing repeats the same command: the record it would write is often the one it holds.
    const bool has_password = params.kind() == loom::json::Kind::object && params.find("password");
    if (!(last_repeatable && !has_password && last_repeatable->id == id && identical(last_repeatable->params, params)))
      last_repeatable = RepeatableCommand{std::string(id), params_for_record(params)};
  }
  // Text, caret, selection and paste commands (but pasting formats) leave equation editing, with
  // the caret in front of the equation.
  if (cur.equation_editing && (starts_with(id, "text.") || starts_with(id, "caret.") || starts_with(id, "select.") ||
                               (starts_with(id, "edit.paste") && id != "edit.pasteFormat"))) {
    cur.anchor = cur.focus = cur.equation_editing->equation;
    cur.equation_editing.reset();
  }

  std::optional<BeforeCopy> before;
  if (mutates) {
    before = BeforeCopy{std::nullopt,          std::nullopt,     selection_identity(cur),     cur.column_selection,
                        cur.pending_props,     cur.hf_return_selection, cur.equation_editing, cur.history.undo.size(),
                        {},                    cur.history.typing_step_open, cur.history.dropped, cur.dirty};
  }
  std::optional<IdentityCopy> identity;
  if (mutates && takes_identity_copy(id, params))
    identity = IdentityCopy{cur.compare_sources, cur.path, cur.name, cur.id, cur.password, cur.dirty, cur.citation_style};
  const bool typing = id == "text.insert" || id == "equation.type";
  if ((mutates && !typing) || (!mutates && starts_with(id, "caret."))) cur.history.typing_step_open = false;
  bool pushed = false;
  if (mutates) {
    // A push clears the redo list: it is kept aside for putting back. Without a push it stays,
    // with a copy (usually of nothing) in case a nested command pushes.
    std::vector<StepRef> redo0 = std::move(cur.history.redo);
    cur.history.redo.clear();
    if (!(continuing && !cur.history.undo.empty() && cur.history.step_open)) {
      pushed = history_push(typing ? "Typing" : rec->label);
    }
    if (!pushed) cur.history.redo = redo0;
    before->redo = std::move(redo0);
    if (pushed) before->step = cur.history.undo.back();
    else before->own = cur.doc;
  }
  const auto paste_options0 = cur.paste_options;
  if ((mutates && id != "edit.cut" && id != "edit.paste" && id != "edit.pasteSpecial") || id == "edit.undo" ||
      id == "edit.redo" || id == "edit.undoTo")
    cur.paste_options.reset();
  const Pos anchor0 = cur.anchor;
  const Pos focus0 = cur.focus;
  const uint64_t revision0 = cur.revision;
  const std::optional<std::string> preferred_language0 = preferred_language;

  CmdResult result = [&]() -> CmdResult {
    try {
      return invoke(id, *rec, params);
    } catch (const std::exception& e) {
      return loom::fail(CmdError::message(std::string(id) + " panicked: " + e.what()));
    } catch (...) {
      return loom::fail(CmdError::message(std::string(id) + " panicked: "));
    }
  }();

  bool opened_new = false;
  if (!result) {
    for (uint64_t d : open_order) opened_new = opened_new || (d >= first_new_id && d != start_id);
  }
  if (cur.id != start_id || opened_new) {
    if (result) {
      for (DocState& other : background) {
        if (other.id != start_id) continue;
        // The command changed only the new document: the start document's step disappears.
        if (before && other.doc.content_eq(before->doc())) {
          other.anchor = before->selection.anchor;
          other.focus = before->selection.focus;
          other.column_selection = before->column_selection;
          restore_history(other.history, *before);
        }
        history_trim(other.history);
      }
      history_trim(cur.history);
      normalize_selection();
    }
    if (!result) {
      preferred_language = preferred_language0;
      if (activate_document(start_id)) {
        std::vector<uint64_t> extra;
        for (uint64_t d : open_order)
          if (d >= first_new_id && d != start_id) extra.push_back(d);
        for (uint64_t d : extra) (void)close_document(d);
        if (before) {
          put_back(cur, *before);
        }
        cur.paste_options = paste_options0;
      }
      last_error = result.error().display();
    }
    return result;
  }

  if (result && confine && before && !edits_confined_to_editable_regions(before->doc(), cur.doc, author)) {
    result = loom::fail(
        CmdError::not_available(std::string(id) + ": only the editable regions of this protected document can change"));
  }
  if (!result) {
    preferred_language = preferred_language0;
    if (before) cur.equation_editing = before->equation_editing;
    if (identity) {
      cur.compare_sources = std::move(identity->compare_sources);
      cur.path = std::move(identity->path);
      cur.name = std::move(identity->name);
      cur.id = identity->id;
      cur.password = std::move(identity->password);
      cur.citation_style = std::move(identity->citation_style);
      cur.dirty = identity->dirty;
    }
    if (before) {
      put_back(cur, *before);
      if (pushed) cur.history.step_open = false;
    }
    cur.paste_options = paste_options0;
    if (mutates) {
      cur.dirty = before->dirty;
      history_restore_revision(revision0);
    }
    last_error = result.error().display();
    return result;
  }

  bool changed = false;
  if (mutates) {
    cur.doc.ensure_final_paragraphs();
    cur.doc.remove_orphan_text_boxes();
    // The selection first: a command that moved it changed something, whatever the document.
    changed = !(selection_identity(cur) == before->selection && cur.column_selection == before->column_selection &&
                cur.pending_props == before->pending_props && cur.doc.content_eq(before->doc()));
    if (changed) {
      ++cur.revision;
      cur.dirty = true;
    } else {
      // A no-op leaves no step: the lists come back as they were, the redo list included.
      restore_history(cur.history, *before);
      cur.dirty = before->dirty;
      history_restore_revision(revision0);
      if (pushed) cur.history.step_open = false;
    }
  }
  history_trim(cur.history);
  upkeep(*this, id, mutates, changed, anchor0, focus0, before ? &before->doc() : nullptr);
  return result;
}

}  // namespace penloom::engine
