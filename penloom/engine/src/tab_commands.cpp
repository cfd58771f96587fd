// Tab and Shift+Tab: between table cells (Tab in the last cell adds a row), list levels, or a
// tab character.

#include "families.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

constexpr uint8_t kMaxListLevel = 8;

CmdError doc_error(std::string_view id, const doc::DocError& e) { return CmdError::message(std::string(id) + ": " + e.message()); }

void clear_direct_indents(doc::ParaProps& p) {
  p.indentLeft.reset();
  p.indentFirst.reset();
  p.indentLeftChars.reset();
  p.indentFirstChars.reset();
}

// Selects the content of cell (row, cell) of the table at `table_path`.
void select_cell(Session& s, const doc::BlockPath& table_path, uint32_t row, uint32_t cell, bool whole) {
  const doc::StoryRef story = s.cur.focus.story;
  doc::BlockPath start = table_path;
  start.insert(start.end(), {row, cell, 0});
  s.cur.anchor = doc::Pos{story, start, 0};
  s.cur.focus = s.cur.anchor;
  if (!whole) return;
  doc::BlockPath prefix = table_path;
  prefix.insert(prefix.end(), {row, cell});
  for (const doc::BlockPath& p : s.cur.doc.paragraph_paths(story)) {
    if (p.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), p.begin())) continue;
    const doc::Paragraph* para = s.cur.doc.paragraph_at(story, p);
    s.cur.focus = doc::Pos{story, p, para ? para->text.size() : 0};
  }
}

// The table path and (row, cell) of the innermost table around the focus, when there is one.
struct CellAt {
  doc::BlockPath table;
  uint32_t row = 0;
  uint32_t cell = 0;
};
std::optional<CellAt> cell_at_focus(const Session& s) {
  const doc::BlockPath& p = s.cur.focus.path;
  if (p.size() < 4) return std::nullopt;
  CellAt c;
  c.table.assign(p.begin(), p.end() - 3);
  c.row = p[p.size() - 3];
  c.cell = p[p.size() - 2];
  return c;
}

CmdResult type_tab(Session& s, std::string_view id) {
  DocState& d = s.cur;
  if (d.anchor != d.focus) {
    auto r = d.doc.delete_range(std::min(d.anchor, d.focus), std::max(d.anchor, d.focus));
    if (!r) return loom::fail(doc_error(id, r.error()));
    d.anchor = d.focus = *r;
  }
  const doc::Paragraph* p = d.doc.paragraph_at(d.focus.story, d.focus.path);
  if (!p) return loom::fail(CmdError::message(std::string(id) + ": the caret is in no paragraph"));
  doc::CharProps props = s.typing_props();
  props.fmtChange = {};
  props.rtl.reset();
  props.del.reset();
  if (d.doc.settings.trackChanges) props.ins = revision_timestamp(s, "insert");
  else props.ins.reset();
  auto r = d.doc.insert_text(d.focus, "\t", props);
  if (!r) return loom::fail(doc_error(id, r.error()));
  d.anchor = d.focus = *r;
  return selection_result(s);
}

// Moves the focus paragraph's own list membership one level; false when it has none.
loom::Result<bool, CmdError> shift_list_level(Session& s, std::string_view id, int delta) {
  DocState& d = s.cur;
  const doc::Paragraph* p = d.doc.paragraph_at(d.focus.story, d.focus.path);
  if (!p || !p->props.numbering || p->props.numbering->num == 0) return false;
  auto m = d.doc.paragraph_mut(d.focus.story, d.focus.path);
  if (!m) return loom::fail(doc_error(id, m.error()));
  doc::NumRef& ref = *(*m)->props.numbering;
  const int level = std::clamp(static_cast<int>(ref.level) + delta, 0, static_cast<int>(kMaxListLevel));
  if (level != ref.level) {
    ref.level = static_cast<uint8_t>(level);
    clear_direct_indents((*m)->props);
  }
  (*m)->renew_stamp();
  return true;
}

CmdResult tab(Session& s, const Tree&) {
  if (auto c = cell_at_focus(s)) {
    const doc::Table* t = s.cur.doc.table_at(s.cur.focus.story, c->table);
    if (t) {
      const std::size_t cells = c->row < t->rows.size() ? t->rows[c->row].cells.size() : 0;
      uint32_t row = c->cell + 1 >= cells ? c->row + 1 : c->row;
      uint32_t cell = c->cell + 1 < cells ? c->cell + 1 : 0;
      if (row >= t->rows.size()) {
        auto m = s.cur.doc.table_mut(s.cur.focus.story, c->table);
        if (!m) return loom::fail(doc_error("text.tab", m.error()));
        doc::Table& table = **m;
        doc::Row added;
        if (c->row < table.rows.size()) {
          const doc::Row& like = table.rows[c->row];
          added.props = like.props;
          for (const doc::Cell& src : like.cells) {
            doc::Cell fresh = doc::Cell::create();
            fresh.props = src.props;
            added.cells.push_back(std::move(fresh));
          }
        }
        if (added.cells.empty()) added.cells.push_back(doc::Cell::create());
        table.rows.insert(table.rows.begin() + std::min<std::size_t>(row, table.rows.size()), std::move(added));
      }
      select_cell(s, c->table, row, cell, true);
      return selection_result(s);
    }
  }
  const DocState& d = s.cur;
  if (d.anchor == d.focus && d.focus.off == 0) {
    auto shifted = shift_list_level(s, "text.tab", +1);
    if (!shifted) return loom::fail(std::move(shifted.error()));
    if (*shifted) return selection_result(s);
  }
  return type_tab(s, "text.tab");
}

CmdResult back_tab(Session& s, const Tree&) {
  if (auto c = cell_at_focus(s)) {
    const doc::Table* t = s.cur.doc.table_at(s.cur.focus.story, c->table);
    if (c->cell > 0) {
      select_cell(s, c->table, c->row, c->cell - 1, false);
    } else if (c->row > 0) {
      const std::size_t cells = t && c->row - 1 < t->rows.size() ? t->rows[c->row - 1].cells.size() : 0;
      select_cell(s, c->table, c->row - 1, cells == 0 ? 0 : static_cast<uint32_t>(cells - 1), false);
    }
    return selection_result(s);
  }
  auto shifted = shift_list_level(s, "text.backTab", -1);
  if (!shifted) return loom::fail(std::move(shifted.error()));
  return selection_result(s);
}

}  // namespace

CmdResult text_tab(Session& s, const Tree& params) { return tab(s, params); }
CmdResult text_back_tab(Session& s, const Tree& params) { return back_tab(s, params); }
CmdResult text_insert_tab(Session& s, const Tree&) { return type_tab(s, "text.insertTab"); }

}  // namespace penloom::engine
