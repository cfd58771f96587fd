// Between the dispatcher and a handler: extending the selection with caret commands, and column
// selections, whose rows a command handles one by one, as a whole, or after removing their text.

#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool is_one_of(std::string_view id, std::initializer_list<std::string_view> ids) {
  for (std::string_view i : ids)
    if (id == i) return true;
  return false;
}

Tree column_selection_result(const Session& s) {
  Tree rows = Tree::array();
  if (s.cur.column_selection)
    for (const auto& r : s.cur.column_selection->rows) {
      Tree row = Tree::object();
      row.insert("end", pos_to_json(r.end));
      row.insert("start", pos_to_json(r.start));
      rows.push(std::move(row));
    }
  Tree t = Tree::object();
  t.insert("anchor", pos_to_json(s.cur.anchor));
  t.insert("columnMode", Tree::boolean(s.cur.column_mode));
  t.insert("focus", pos_to_json(s.cur.focus));
  t.insert("rows", std::move(rows));
  return t;
}

// Removes the text of every row, the last row first so that earlier rows keep their offsets; the
// selection becomes a caret where the first row's text was.
loom::Result<void, CmdError> delete_column_rows(Session& s, std::vector<DocState::ColumnRow> rows) {
  DocState& d = s.cur;
  std::optional<Pos> caret;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const Pos a = d.doc.clamp_pos(std::min(it->start, it->end)), b = d.doc.clamp_pos(std::max(it->start, it->end));
    if (a == b) {
      caret = a;
      continue;
    }
    auto r = d.doc.delete_range(a, b);
    if (!r) return loom::fail(CmdError::message(r.error().message()));
    caret = *r;
  }
  d.column_selection.reset();
  if (caret) d.anchor = d.focus = d.doc.clamp_pos(*caret);
  return {};
}

// Runs the handler on each row, the last first, then gives the block back.
CmdResult format_rows(Session& s, const CommandRecord& rec, const Tree& params) {
  DocState& d = s.cur;
  DocState::ColumnSelection block = std::move(*d.column_selection);
  d.column_selection.reset();
  for (auto it = block.rows.rbegin(); it != block.rows.rend(); ++it) {
    const Pos a = d.doc.clamp_pos(it->start), b = d.doc.clamp_pos(it->end);
    if (a == b) continue;
    d.anchor = a;
    d.focus = b;
    if (CmdResult r = rec.run(s, params); !r) {
      d.column_selection = std::move(block);
      return r;
    }
  }
  d.anchor = block.anchor;
  d.focus = block.focus;
  d.column_selection = std::move(block);
  return column_selection_result(s);
}

}  // namespace

CmdResult Session::invoke(std::string_view id, const CommandRecord& rec, const Tree& params) {
  // A block the selection has moved away from is gone, and column mode with it.
  if (cur.column_selection && !column_ranges()) {
    cur.column_selection.reset();
    cur.column_mode = false;
  }
  if (id == "select.collapse" || id == "caret.set") cur.column_selection.reset();
  if (id == "caret.set" || id == "select.collapse" ||
      (rec.mutates && !starts_with(id, "format.") && !starts_with(id, "para.")))
    cur.column_mode = false;

  const Tree* extend = params.kind() == loom::json::Kind::object ? params.find("extend") : nullptr;
  if (starts_with(id, "caret.") && extend && extend->as_bool()) {
    // The handler moves the focus from where the extension started; the anchor stays there.
    const Pos anchor0 = cur.anchor, focus0 = cur.focus;
    const Pos from = extend_anchor();
    cur.anchor = from;
    CmdResult r = rec.run(*this, params);
    if (!r) {
      cur.anchor = anchor0;
      cur.focus = focus0;
      return r;
    }
    cur.anchor = from;
    extend_selection(cur.focus);
    return selection_result(*this);
  }

  const auto* rows = column_ranges();
  if (!rows) return rec.run(*this, params);
  if (is_one_of(id, {"text.delete", "text.backspace", "text.deleteWordBack", "text.deleteWordForward"})) {
    if (auto r = delete_column_rows(*this, *rows); !r) return loom::fail(std::move(r.error()));
    return selection_result(*this);
  }
  if (is_one_of(id, {"format.clear", "format.resetChar", "format.changeCase"})) return format_rows(*this, rec, params);
  if (!rec.mutates || starts_with(id, "format.") || starts_with(id, "para.") || id == "select.column")
    return rec.run(*this, params);
  if (starts_with(id, "text.") || (starts_with(id, "edit.paste") && id != "edit.pasteFormat")) {
    // Typing and pasting replace the block.
    if (auto r = delete_column_rows(*this, *rows); !r) return loom::fail(std::move(r.error()));
    return rec.run(*this, params);
  }
  cur.anchor = cur.focus = rows->empty() ? cur.focus : rows->front().start;
  cur.column_selection.reset();
  return rec.run(*this, params);
}

}  // namespace penloom::engine
