// The text family: typing, Enter, breaks, Tab and deletion at the selection.

#include <string>

#include "families.hpp"
#include "loom/json/record.hpp"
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

const doc::CharProps& props_for_typing(const doc::Paragraph& p, std::size_t off) {
  if (p.text.empty()) return p.mark;
  return p.props_at(off == 0 ? 0 : off - 1);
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

loom::Result<void, CmdError> type_at_caret(Session& s, std::string_view id, std::string_view text) {
  if (auto r = clear_selection(s, id); !r) return r;
  DocState& d = s.cur;
  const doc::Paragraph* p = d.doc.paragraph_at(d.focus.story, d.focus.path);
  if (!p) return loom::fail(CmdError::message(std::string(id) + ": the caret is in no paragraph"));
  doc::CharProps props = props_for_typing(*p, d.focus.off);
  auto r = d.doc.insert_text(d.focus, text, props);
  if (!r) return loom::fail(doc_error(id, r.error()));
  d.anchor = d.focus = *r;
  return {};
}

loom::Result<void, CmdError> new_paragraph(Session& s, std::string_view id) {
  if (auto r = clear_selection(s, id); !r) return r;
  DocState& d = s.cur;
  auto r = d.doc.split_paragraph(d.focus);
  if (!r) return loom::fail(doc_error(id, r.error()));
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
