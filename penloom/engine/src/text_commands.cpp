// The text family: typing, Enter, breaks, Tab and deletion at the selection.

#include <string>

#include "families.hpp"
#include "loom/json/record.hpp"
#include "penloom/engine/content_controls.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

struct InsertParams {
  std::string text;
  bool raw = false;
  bool paragraphs = false;
};
inline constexpr loom::json::Field insert_params_json[] = {
    loom::json::field<&InsertParams::text>("text", loom::json::req),
    loom::json::field<&InsertParams::raw>("raw"),
    loom::json::field<&InsertParams::paragraphs>("paragraphs"),
};
constexpr loom::json::RecordDesc json_record(const InsertParams*) {
  return loom::json::record("InsertParams", insert_params_json);
}

namespace {

// "paragraphs": each line one paragraph; more lines than this are refused.
constexpr std::size_t kMaxInsertLines = 10000;

CmdError doc_error(std::string_view id, const doc::DocError& e) {
  return CmdError::message(std::string(id) + ": " + e.message());
}


// Removes the selected text; the caret stands where it was.
loom::Result<void, CmdError> clear_selection(Session& s, std::string_view id) {
  DocState& d = s.cur;
  if (d.anchor == d.focus) return {};
  doc::Pos a = std::min(d.anchor, d.focus), b = std::max(d.anchor, d.focus);
  auto r = d.doc.delete_range(a, b);
  if (!r) return loom::fail(doc_error(id, r.error()));
  d.anchor = d.focus = *r;
  return {};
}

// Style chains longer than this are taken as cycles.
constexpr int kMaxStyleChain = 64;

// The list a paragraph belongs to: its own numbering, else the first its style chain sets.
std::optional<doc::NumRef> list_of(const doc::Document& d, const doc::Paragraph& p) {
  if (p.props.numbering) return p.props.numbering;
  std::string id = p.props.style.value_or("Normal");
  for (int n = 0; n < kMaxStyleChain; ++n) {
    const doc::Style* st = d.styles->find(id);
    if (!st) break;
    if (st->para.numbering) return st->para.numbering;
    if (!st->basedOn) break;
    id = *st->basedOn;
  }
  return std::nullopt;
}

void clear_indents(doc::ParaProps& p) {
  p.indentLeft.reset();
  p.indentFirst.reset();
  p.indentLeftChars.reset();
  p.indentFirstChars.reset();
}

}  // namespace

// A new paragraph at `pos`. With `end_lists`, Enter in an empty list item takes it one level
// out of the list instead of splitting; Enter at the end of a styled paragraph continues in the
// style's next style; with change tracking, the new paragraph mark is a tracked insertion.
loom::Result<doc::Pos, CmdError> start_paragraph_at(Session& s, std::string_view id, const doc::Pos& pos, bool end_lists) {
  doc::Document& d = s.cur.doc;
  const doc::Paragraph* p = d.paragraph_at(pos.story, pos.path);
  if (!p) return loom::fail(CmdError::message("no paragraph at caret"));
  const auto list = list_of(d, *p);
  if (end_lists && list && list->num != 0 && p->text.empty()) {
    auto m = d.paragraph_mut(pos.story, pos.path);
    if (!m) return loom::fail(doc_error(id, m.error()));
    doc::ParaProps& props = (*m)->props;
    if (list->level > 0) {
      props.numbering = doc::NumRef{list->num, static_cast<uint8_t>(list->level - 1)};
    } else if (props.style == "ListParagraph") {
      props.style.reset();
      props.numbering.reset();
    } else {
      props.numbering = doc::NumRef{0, 0};
    }
    clear_indents(props);
    (*m)->renew_stamp();
    return pos;
  }
  const std::optional<std::string> style = p->props.style;
  const bool at_end = pos.off >= p->text.size();
  const auto mark_ins = p->mark->ins;
  const auto mark_del = p->mark->del;
  auto split = d.split_paragraph(pos);
  if (!split) return loom::fail(doc_error(id, split.error()));
  const doc::Pos caret = *split;
  if (at_end && style) {
    const doc::Style* st = d.styles->find(*style);
    if (st && st->next && *st->next != *style) {
      auto second = d.paragraph_mut(caret.story, caret.path);
      if (!second) return loom::fail(doc_error(id, second.error()));
      (*second)->props.style = *st->next;
      (*second)->props.numbering.reset();
      (*second)->mark = doc::CharProps{};
      (*second)->renew_stamp();
    }
  }
  if (d.settings.trackChanges) {
    const uint32_t r = revision_timestamp(s, "insert");
    auto first = d.paragraph_mut(pos.story, pos.path);
    if (!first) return loom::fail(doc_error(id, first.error()));
    (*first)->mark.edit().ins = r;
    (*first)->renew_stamp();
    auto second = d.paragraph_mut(caret.story, caret.path);
    if (!second) return loom::fail(doc_error(id, second.error()));
    doc::CharProps& second_mark = (*second)->mark.edit();
    second_mark.ins = mark_ins;
    second_mark.del = mark_del;
    (*second)->renew_stamp();
  }
  return caret;
}

namespace {

// Inserts text at the selection: the selection is removed first, CR and U+2029 start new
// paragraphs, U+000B becomes a line break; with change tracking the text is a tracked insertion.
loom::Result<void, CmdError> insert_at_selection(Session& s, std::string_view id, std::string_view text, bool typing) {
  DocState& d = s.cur;
  if (!d.doc.paragraph_at(d.focus.story, d.focus.path))
    return loom::fail(CmdError::message(std::string(id) + ": the caret is in no paragraph"));
  // Typing into a content control replaces its placeholder, or is refused by the control.
  auto control_props = content_control_before_typing(s);
  if (!control_props) return loom::fail(std::move(control_props.error()));
  doc::CharProps props = *control_props ? std::move(**control_props) : s.typing_props();
  if (!typing) props.symFont.reset();
  if (auto r = clear_selection(s, id); !r) return r;
  props.fmtChange = {};
  props.rtl.reset();
  props.del.reset();
  if (d.doc.settings.trackChanges && !text.empty()) props.ins = revision_timestamp(s, "insert");
  else props.ins.reset();
  doc::Pos caret = d.focus;
  std::size_t start = 0;
  bool first = true;
  while (start <= text.size()) {
    std::size_t cut = text.size(), next = text.size() + 1;
    for (std::size_t k = start; k < text.size(); ++k) {
      if (text[k] == '\r') { cut = k; next = k + 1; break; }
      if (text.substr(k, 3) == "\u2029") { cut = k; next = k + 3; break; }
    }
    if (!first) {
      auto r = start_paragraph_at(s, id, caret, typing);
      if (!r) return loom::fail(std::move(r.error()));
      caret = *r;
    }
    first = false;
    std::string piece(text.substr(start, cut - start));
    for (char& c : piece)
      if (c == '\v') c = '\n';
    if (!piece.empty()) {
      auto r = d.doc.insert_text(caret, piece, props);
      if (!r) return loom::fail(doc_error(id, r.error()));
      caret = *r;
    }
    start = next;
  }
  d.anchor = d.focus = caret;
  return {};
}

loom::Result<void, CmdError> type_at_caret(Session& s, std::string_view id, std::string_view text) {
  return insert_at_selection(s, id, text, true);
}

loom::Result<void, CmdError> new_paragraph(Session& s, std::string_view id) {
  if (auto r = clear_selection(s, id); !r) return r;
  DocState& d = s.cur;
  auto r = start_paragraph_at(s, id, d.focus, true);
  if (!r) return loom::fail(std::move(r.error()));
  d.anchor = d.focus = *r;
  return {};
}

CmdResult insert(Session& s, const Tree& params) {
  auto p = read_params<InsertParams>(params);
  if (!p) return loom::fail(std::move(p.error()));
  if (!p->paragraphs) {
    if (auto r = type_at_caret(s, "text.insert", p->text); !r) return loom::fail(std::move(r.error()));
    return selection_result(s);
  }
  std::vector<std::string_view> lines;
  std::string_view rest = p->text;
  while (true) {
    auto nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lines.size() > kMaxInsertLines)
      return loom::fail(CmdError::bad_params("`text` holds more than 10000 lines"));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0)
      if (auto r = new_paragraph(s, "text.insert"); !r) return loom::fail(std::move(r.error()));
    if (!lines[i].empty())
      if (auto r = type_at_caret(s, "text.insert", lines[i]); !r) return loom::fail(std::move(r.error()));
  }
  return selection_result(s);
}

CmdResult enter(Session& s, const Tree&) {
  if (auto r = new_paragraph(s, "text.newParagraph"); !r) return loom::fail(std::move(r.error()));
  return selection_result(s);
}

template <const char* Id, const char* Text> CmdResult type_fixed(Session& s, const Tree&) {
  if (auto r = type_at_caret(s, Id, Text); !r) return loom::fail(std::move(r.error()));
  return selection_result(s);
}

// The start of the character before `off` / the end of the character at `off`.
std::size_t prev_boundary(const std::string& t, std::size_t off) {
  if (off == 0) return 0;
  --off;
  while (off > 0 && (static_cast<unsigned char>(t[off]) & 0xC0) == 0x80) --off;
  return off;
}
std::size_t next_boundary(const std::string& t, std::size_t off) {
  if (off >= t.size()) return t.size();
  ++off;
  while (off < t.size() && (static_cast<unsigned char>(t[off]) & 0xC0) == 0x80) ++off;
  return off;
}

CmdResult delete_step(Session& s, std::string_view id, bool backwards) {
  DocState& d = s.cur;
  if (d.anchor != d.focus) {
    if (auto r = clear_selection(s, id); !r) return loom::fail(std::move(r.error()));
    if (auto restored = content_control_restore_placeholder(s); !restored) return loom::fail(std::move(restored.error()));
    return selection_result(s);
  }
  const doc::Paragraph* p = d.doc.paragraph_at(d.focus.story, d.focus.path);
  if (!p) return selection_result(s);
  doc::Pos a = d.focus, b = d.focus;
  if (backwards) {
    if (d.focus.off > 0) {
      a.off = prev_boundary(p->text, d.focus.off);
    } else if (auto prev = d.doc.prev_paragraph_path(d.focus.story, d.focus.path)) {
      const doc::Paragraph* q = d.doc.paragraph_at(d.focus.story, *prev);
      a = doc::Pos{d.focus.story, *prev, q ? q->text.size() : 0};
    } else {
      return selection_result(s);
    }
  } else {
    if (d.focus.off < p->text.size()) {
      b.off = next_boundary(p->text, d.focus.off);
    } else if (auto next = d.doc.next_paragraph_path(d.focus.story, d.focus.path)) {
      b = doc::Pos{d.focus.story, *next, 0};
    } else {
      return selection_result(s);
    }
  }
  auto r = d.doc.delete_range(a, b);
  if (!r) return loom::fail(doc_error(id, r.error()));
  d.anchor = d.focus = *r;
  if (auto restored = content_control_restore_placeholder(s); !restored) return loom::fail(std::move(restored.error()));
  return selection_result(s);
}

CmdResult backspace(Session& s, const Tree&) { return delete_step(s, "text.backspace", true); }
CmdResult delete_forward(Session& s, const Tree&) { return delete_step(s, "text.delete", false); }

constexpr char kLineBreak[] = "text.lineBreak", kLf[] = "\n";
constexpr char kPageBreak[] = "text.pageBreak", kFf[] = "\f";
constexpr char kColumnBreak[] = "text.columnBreak", kSo[] = "\x0E";
constexpr char kNbsp[] = "text.nbsp", kNbspText[] = "\u00A0";
constexpr char kNbHyphen[] = "text.nbHyphen", kNbHyphenText[] = "\u2011";
constexpr char kOptHyphen[] = "text.optionalHyphen", kOptHyphenText[] = "\u00AD";
constexpr char kEmDash[] = "text.emDash", kEmDashText[] = "\u2014";
constexpr char kCopyright[] = "text.copyright", kCopyrightText[] = "\u00A9";
constexpr char kRegistered[] = "text.registered", kRegisteredText[] = "\u00AE";
constexpr char kTrademark[] = "text.trademark", kTrademarkText[] = "\u2122";
constexpr char kEllipsis[] = "text.ellipsis", kEllipsisText[] = "\u2026";

const CommandRecord kTable[] = {
    {"text.insert", "Type Text", "Editing", "",
     "{\"text\": string, \"raw\"?: bool, \"paragraphs\"?: bool} (paragraphs: each line a paragraph, one undo step, at most 10000 lines)",
     always_available, insert, true},
    {"text.newParagraph", "New Paragraph", "Editing", "Enter", "{}", always_available, enter, true},
    {"text.lineBreak", "Line Break", "Editing", "Shift+Enter", "{}", always_available, type_fixed<kLineBreak, kLf>, true},
    {"text.pageBreak", "Page Break", "Insert › Pages", "Mod+Enter", "{}", always_available, type_fixed<kPageBreak, kFf>, true},
    {"text.columnBreak", "Column Break", "Layout › Breaks", "Mod+Shift+Enter", "{}", always_available,
     type_fixed<kColumnBreak, kSo>, true},
    {"text.tab", "Tab", "Editing", "Tab", "{}", always_available, text_tab, true},
    {"text.backTab", "Shift+Tab", "Editing", "Shift+Tab", "{}", always_available, text_back_tab, true},
    {"text.insertTab", "Tab Character", "Editing", "Mod+Tab", "{}", always_available, text_insert_tab, true},
    {"text.backspace", "Backspace", "Editing", "Backspace", "{}", always_available, backspace, true},
    {"text.delete", "Delete", "Editing", "Delete", "{}", always_available, delete_forward, true},
    {"text.nbsp", "Nonbreaking Space", "Insert › Symbols", "Mod+Shift+Space", "{}", always_available,
     type_fixed<kNbsp, kNbspText>, true},
    {"text.nbHyphen", "Nonbreaking Hyphen", "Insert › Symbols", "Mod+Shift+-", "{}", always_available,
     type_fixed<kNbHyphen, kNbHyphenText>, true},
    {"text.optionalHyphen", "Optional Hyphen", "Insert › Symbols", "Mod+-", "{}", always_available,
     type_fixed<kOptHyphen, kOptHyphenText>, true},
    {"text.emDash", "Em Dash", "Insert › Symbols", "Mod+Alt+-", "{}", always_available, type_fixed<kEmDash, kEmDashText>, true},
    {"text.copyright", "Copyright Sign", "Insert › Symbols", "Mod+Alt+C", "{}", always_available,
     type_fixed<kCopyright, kCopyrightText>, true},
    {"text.registered", "Registered Sign", "Insert › Symbols", "Mod+Alt+R", "{}", always_available,
     type_fixed<kRegistered, kRegisteredText>, true},
    {"text.trademark", "Trademark Sign", "Insert › Symbols", "Mod+Alt+T", "{}", always_available,
     type_fixed<kTrademark, kTrademarkText>, true},
    {"text.ellipsis", "Ellipsis", "Insert › Symbols", "Mod+Alt+.", "{}", always_available,
     type_fixed<kEllipsis, kEllipsisText>, true},
};

}  // namespace

std::span<const CommandRecord> text_command_table() { return kTable; }

}  // namespace penloom::engine
