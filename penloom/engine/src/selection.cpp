// Queries of the active document's selection.

#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

doc::CharProps without_note_style(doc::CharProps p) {
  if (p.style == "EndnoteReference" || p.style == "FootnoteReference") p.style.reset();
  return p;
}

}  // namespace

std::optional<doc::CharProps> Session::valid_pending_props() const {
  if (!cur.pending_props) return std::nullopt;
  if (cur.pending_props_at && !(cur.anchor == cur.focus && cur.focus == *cur.pending_props_at)) return std::nullopt;
  return cur.pending_props;
}

void Session::clear_pending_props() {
  cur.pending_props.reset();
  cur.pending_props_at.reset();
}

doc::CharProps Session::typing_props() const {
  if (auto p = valid_pending_props()) return *p;
  const doc::Paragraph* para = cur.doc.paragraph_at(cur.focus.story, cur.focus.path);
  if (!para) return {};
  const std::size_t off = cur.focus.off;
  if (off == 0 || para->runs.empty()) {
    const doc::CharProps& first = para->runs.empty() ? para->mark : para->runs.front().props;
    return without_note_style(first.link ? first.without_hyperlink() : first);
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < para->runs.size(); ++i) {
    const std::size_t end = start + para->runs[i].len;
    if (off <= end || i + 1 == para->runs.size()) {
      const doc::CharProps& run = para->runs[i].props;
      if (!run.link) return without_note_style(run);
      // Inside a link, typing extends it; at its end it does not.
      const doc::CharProps* after = off < end ? &run : (i + 1 < para->runs.size() ? &*para->runs[i + 1].props : nullptr);
      if (off < para->text.size() && after && after->link == run.link) return without_note_style(run);
      return without_note_style(run.without_hyperlink());
    }
    start = end;
  }
  return {};
}

doc::CharProps Session::selection_props() const {
  const Pos a = std::min(cur.anchor, cur.focus), b = std::max(cur.anchor, cur.focus);
  const doc::Paragraph* para = a == b ? nullptr : cur.doc.paragraph_at(a.story, a.path);
  if (!para || a.off >= para->text.size()) return typing_props();
  std::size_t start = 0;
  for (const auto& run : para->runs) {
    if (a.off < start + run.len) return without_note_style(run.props->without_hyperlink());
    start += run.len;
  }
  return typing_props();
}

Pos Session::extend_anchor() const {
  const auto& e = cur.extend_anchor;
  return e && e->anchor == cur.anchor && e->focus == cur.focus ? e->from : cur.anchor;
}

void Session::extend_selection(const Pos& focus) {
  const Pos from = cur.anchor;
  cur.focus = focus;
  cur.extend_anchor = DocState::ExtendAnchor{cur.anchor, cur.focus, from};
}

namespace {

std::string text_between(const doc::Document& d, const Pos& from, const Pos& to) {
  const Pos a = std::min(from, to), b = std::max(from, to);
  if (a == b || a.story != b.story) return {};
  std::string out;
  bool first = true;
  for (const doc::BlockPath& path : d.paragraphs_in_range(a, b)) {
    const doc::Paragraph* p = d.paragraph_at(a.story, path);
    if (!p) continue;
    std::size_t from = path == a.path ? std::min(a.off, p->text.size()) : 0;
    std::size_t to = path == b.path ? std::min(b.off, p->text.size()) : p->text.size();
    if (!first) out += '\n';
    first = false;
    if (from < to) out += doc::strip_object_marks(std::string_view(p->text).substr(from, to - from));
  }
  return out;
}

}  // namespace

const std::vector<DocState::ColumnRow>* Session::column_ranges() const {
  const auto& c = cur.column_selection;
  return c && c->anchor == cur.anchor && c->focus == cur.focus ? &c->rows : nullptr;
}

std::string Session::selection_text() const {
  const auto* rows = column_ranges();
  if (!rows) return text_between(cur.doc, cur.anchor, cur.focus);
  std::string out;
  for (std::size_t i = 0; i < rows->size(); ++i) {
    if (i) out += '\n';
    out += text_between(cur.doc, cur.doc.clamp_pos((*rows)[i].start), cur.doc.clamp_pos((*rows)[i].end));
  }
  return out;
}

bool Session::selection_covers_story() const {
  const Pos a = std::min(cur.anchor, cur.focus), b = std::max(cur.anchor, cur.focus);
  return a == cur.doc.story_start(cur.focus.story) && b == cur.doc.story_end(cur.focus.story);
}

std::optional<Pos> Session::go_back() {
  const auto& e = cur.edit_positions;
  const std::size_t n = e.size();
  if (n == 0) return std::nullopt;
  if (n == 1) {
    ++cur.go_back_count;
    return cur.doc.clamp_pos(e[0]);
  }
  for (std::size_t k = 0; k < n; ++k) {
    Pos p = cur.doc.clamp_pos(e[n - 1 - (cur.go_back_count % n)]);
    ++cur.go_back_count;
    if (p != cur.focus) return p;
  }
  return cur.doc.clamp_pos(e[n - 1]);
}

}  // namespace penloom::engine
