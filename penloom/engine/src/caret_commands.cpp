// Caret movement. Moves that need the laid-out lines (up and down) take the layout-less rule:
// to the start or the end of the story.

#include "families.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

CmdResult set_focus(Session& s, const Tree& params, doc::Pos p) {
  s.cur.focus = p;
  if (!params_bool(params, "extend").value_or(false)) s.cur.anchor = p;
  return selection_result(s);
}

std::size_t char_start_before(const std::string& t, std::size_t off) {
  if (off == 0) return 0;
  --off;
  while (off > 0 && (static_cast<unsigned char>(t[off]) & 0xC0) == 0x80) --off;
  return off;
}
std::size_t char_end_after(const std::string& t, std::size_t off) {
  if (off >= t.size()) return t.size();
  ++off;
  while (off < t.size() && (static_cast<unsigned char>(t[off]) & 0xC0) == 0x80) ++off;
  return off;
}

CmdResult step(Session& s, const Tree& params, bool left) {
  DocState& d = s.cur;
  const bool extend = params_bool(params, "extend").value_or(false);
  if (!extend && d.anchor != d.focus) {
    d.anchor = d.focus = left ? std::min(d.anchor, d.focus) : std::max(d.anchor, d.focus);
    return selection_result(s);
  }
  doc::Pos p = d.focus;
  const doc::Paragraph* para = d.doc.paragraph_at(p.story, p.path);
  if (!para) return set_focus(s, params, d.doc.clamp_pos(p));
  if (left) {
    if (p.off > 0) {
      p.off = char_start_before(para->text, p.off);
    } else if (auto prev = d.doc.prev_paragraph_path(p.story, p.path)) {
      const doc::Paragraph* q = d.doc.paragraph_at(p.story, *prev);
      p = doc::Pos{p.story, *prev, q ? q->text.size() : 0};
    }
  } else {
    if (p.off < para->text.size()) {
      p.off = char_end_after(para->text, p.off);
    } else if (auto next = d.doc.next_paragraph_path(p.story, p.path)) {
      p = doc::Pos{p.story, *next, 0};
    }
  }
  return set_focus(s, params, p);
}

CmdResult left(Session& s, const Tree& params) { return step(s, params, true); }
CmdResult right(Session& s, const Tree& params) { return step(s, params, false); }
CmdResult story_start(Session& s, const Tree& params) {
  return set_focus(s, params, s.cur.doc.story_start(s.cur.focus.story));
}
CmdResult story_end(Session& s, const Tree& params) {
  return set_focus(s, params, s.cur.doc.story_end(s.cur.focus.story));
}

CmdResult para_up(Session& s, const Tree& params) {
  doc::Pos p = s.cur.focus;
  if (p.off > 0) {
    p.off = 0;
  } else if (auto prev = s.cur.doc.prev_paragraph_path(p.story, p.path)) {
    p = doc::Pos{p.story, *prev, 0};
  }
  return set_focus(s, params, p);
}

CmdResult para_down(Session& s, const Tree& params) {
  doc::Pos p = s.cur.focus;
  if (auto next = s.cur.doc.next_paragraph_path(p.story, p.path)) {
    p = doc::Pos{p.story, *next, 0};
  } else if (const doc::Paragraph* para = s.cur.doc.paragraph_at(p.story, p.path)) {
    p.off = para->text.size();
  }
  return set_focus(s, params, p);
}

CmdResult set(Session& s, const Tree& params) {
  if (const Tree* pos = params_member(params, "pos")) {
    auto p = pos_from_json(*pos);
    if (!p) return loom::fail(CmdError::bad_params("`pos` must be a position {\"story\", \"path\", \"off\"}"));
    return set_focus(s, params, s.cur.doc.clamp_pos(*p));
  }
  if (!params_member(params, "page")) return loom::fail(CmdError::bad_params("`pos` or `page`, `x` and `y` are required"));
  return loom::fail(CmdError::not_available("caret.set: placing the caret at a point needs page layout"));
}

const CommandRecord kTable[] = {
    {"caret.left", "Left", "Navigation", "Left", "{\"extend\"?: bool}", always_available, left, false},
    {"caret.right", "Right", "Navigation", "Right", "{\"extend\"?: bool}", always_available, right, false},
    {"caret.up", "Up", "Navigation", "Up", "{\"extend\"?: bool}", always_available, story_start, false},
    {"caret.down", "Down", "Navigation", "Down", "{\"extend\"?: bool}", always_available, story_end, false},
    {"caret.paraUp", "Paragraph Up", "Navigation", "Mod+Up / Alt+Up", "{\"extend\"?: bool}", always_available, para_up, false},
    {"caret.paraDown", "Paragraph Down", "Navigation", "Mod+Down / Alt+Down", "{\"extend\"?: bool}", always_available,
     para_down, false},
    {"caret.docStart", "Document Start", "Navigation", "Mod+Home", "{\"extend\"?: bool}", always_available, story_start, false},
    {"caret.docEnd", "Document End", "Navigation", "Mod+End", "{\"extend\"?: bool}", always_available, story_end, false},
    {"caret.set", "Set Caret", "Navigation", "",
     "{\"pos\": Pos, \"extend\"?: bool} | {\"page\": n, \"x\": pt, \"y\": pt}", always_available, set, false},
};

}  // namespace

std::span<const CommandRecord> caret_command_table() { return kTable; }

}  // namespace penloom::engine
