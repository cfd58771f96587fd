// Import notices, text filters, inline list editing and the plain-text walks of flow content.
#include "loom/flow/text.hpp"

#include <cmath>
#include <string>

#include "loom/base/ascii.hpp"
#include "loom/base/log.hpp"
#include "loom/base/utf8.hpp"
#include "loom/math/color.hpp"
#include "loom/base/white_space.hpp"

namespace loom::flow {

namespace {

bool same_text(const std::optional<SharedText>& a, const std::optional<SharedText>& b) {
  if (!a || !b) return !a && !b;
  return ptr_eq(*a, *b) || **a == **b;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool is_space(char32_t c) { return utf8::is_white_space(c); }

thread_local uint8_t t_notice_flags = 0;

constexpr std::string_view kNoticeTarget = "loom_flow::types";

}  // namespace

bool operator==(const FlowRunStyle& a, const FlowRunStyle& b) {
  if (a.bold != b.bold || a.italic != b.italic || a.strike != b.strike || a.underline != b.underline ||
      a.monospace != b.monospace || a.superscript != b.superscript || a.subscript != b.subscript)
    return false;
  if (!same_text(a.link, b.link) || !same_text(a.font, b.font)) return false;
  if (a.color != b.color || a.background != b.background) return false;
  if (a.size.has_value() != b.size.has_value() || (a.size && !(*a.size == *b.size))) return false;
  if (a.inserted != b.inserted || a.deleted != b.deleted) return false;
  if (a.former.has_value() != b.former.has_value() || (a.former && !(*a.former == *b.former))) return false;
  return a.char_props == b.char_props;
}

// ---- notices

std::string import_notice_text(ImportNotice kind) {
  switch (kind) {
    case ImportNotice::FontNameTooLong:
      return "import: font names longer than " + std::to_string(kFontNameLimit) +
             " bytes are dropped; that text keeps the surrounding font";
    case ImportNotice::LinkTooLong:
      return "import: links longer than " + std::to_string(kLinkLimit) + " bytes are dropped; their text is kept";
    case ImportNotice::LinkTextBudget:
      return "import: the document's runs carry more than " + std::to_string(kLinkTextBudget) +
             " bytes of links and font names; later runs lose them";
    case ImportNotice::StyleNameTooLong:
      return "import: style names longer than " + std::to_string(kStyleNameLimit) + " bytes are cut short";
    case ImportNotice::SpaceRunBudget:
      return "import: the document's `text:s` elements ask for more spaces than it keeps; past that each stands for "
             "one";
    case ImportNotice::MarkdownTableLimits:
      return "import: Markdown tables keep 63 columns and 32767 rows at most, and 262144 cells in all; the rest "
             "are left out";
  }
  return {};
}

uint8_t& flow_import_warned_flags() { return t_notice_flags; }

void flow_import_warn_once(ImportNotice kind) {
  const uint8_t bit = static_cast<uint8_t>(1u << static_cast<unsigned>(kind));
  const uint8_t old = t_notice_flags;
  t_notice_flags = static_cast<uint8_t>(old | bit);
  if (old & bit) return;
  if (!log::enabled(log::Level::Warn)) return;
  log::warn(kNoticeTarget, import_notice_text(kind));
}

std::optional<SharedText> flow_checked_font_name(std::string_view text) {
  if (text.size() > kFontNameLimit) {
    flow_import_warn_once(ImportNotice::FontNameTooLong);
    return std::nullopt;
  }
  return SharedText::make(std::string(text));
}

std::optional<SharedText> flow_checked_link(std::string_view text) {
  if (text.size() > kLinkLimit) {
    flow_import_warn_once(ImportNotice::LinkTooLong);
    return std::nullopt;
  }
  return SharedText::make(std::string(text));
}

// ---- filters

std::string flow_text_clean(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t s = i;
    char32_t c = utf8::decode(text, i);
    if (c == 0xFFFC) continue;
    if (is_control(c) && c != 0x09 && c != 0x0A && c != 0x0C && c != 0x0E) continue;
    out.append(text.substr(s, i - s));
  }
  return out;
}

std::string flow_text_printable_prefix(std::string_view text, std::size_t n) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size() && kept < n;) {
    std::size_t s = i;
    char32_t c = utf8::decode(text, i);
    if (is_control(c)) continue;
    out.append(text.substr(s, i - s));
    ++kept;
  }
  return out;
}

std::string flow_text_strip_object_marks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0;;) {
    std::size_t hit = text.find("\xEF\xBF\xBC", pos);
    if (hit == std::string_view::npos) {
      out.append(text.substr(pos));
      return out;
    }
    out.append(text.substr(pos, hit - pos));
    pos = hit + 3;
  }
}

// ---- inline list editing

void flow_push_text(std::vector<FlowInline>& inlines, std::string_view text, const FlowRunStyle& style) {
  if (text.empty()) return;
  if (!inlines.empty()) {
    if (auto* t = inlines.back().get_if<inl::Text>(); t && t->style == style) {
      t->text.append(text);
      return;
    }
  }
  inlines.emplace_back(inl::Text{style, std::string(text)});
}

namespace {

bool in_set(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

// Byte length of the leading characters of `s` that are in `set`.
std::size_t leading_in(std::string_view s, std::u32string_view set) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i;
    if (!in_set(set, utf8::decode(s, j))) break;
    i = j;
  }
  return i;
}

// Byte offset where the trailing run of characters in `set` begins.
std::size_t trailing_start(std::string_view s, std::u32string_view set) {
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t b = utf8::floor_char_boundary(s, end - 1);
    std::size_t j = b;
    if (!in_set(set, utf8::decode(s, j))) break;
    end = b;
  }
  return end;
}

}  // namespace

void flow_trim_inlines(std::vector<FlowInline>& inlines, std::u32string_view start_set, std::u32string_view end_set) {
  std::size_t n = 0;
  while (n < inlines.size()) {
    const auto* t = inlines[n].get_if<inl::Text>();
    if (!t || leading_in(t->text, start_set) != t->text.size()) break;
    ++n;
  }
  inlines.erase(inlines.begin(), inlines.begin() + static_cast<std::ptrdiff_t>(n));
  if (!inlines.empty()) {
    if (auto* t = inlines.front().get_if<inl::Text>()) t->text.erase(0, leading_in(t->text, start_set));
  }
  while (!inlines.empty()) {
    auto* t = inlines.back().get_if<inl::Text>();
    if (!t) break;
    std::size_t keep = trailing_start(t->text, end_set);
    if (keep > 0) {
      t->text.resize(keep);
      break;
    }
    inlines.pop_back();
  }
}

std::optional<std::vector<FlowInline>> flow_fold_ruby(const std::vector<FlowInline>& inlines) {
  bool any = false;
  for (const auto& i : inlines) any = any || i.get_if<inl::Ruby>();
  if (!any) return std::nullopt;
  std::vector<FlowInline> out;
  out.reserve(inlines.size());
  for (const auto& i : inlines) {
    if (const auto* r = i.get_if<inl::Ruby>())
      flow_push_text(out, r->base, r->style);
    else
      out.push_back(i);
  }
  return out;
}

std::optional<std::vector<FlowInline>> flow_fold_equations(const std::vector<FlowInline>& inlines) {
  bool any = false;
  for (const auto& i : inlines) any = any || i.get_if<inl::Equation>();
  if (!any) return std::nullopt;
  std::vector<FlowInline> out;
  out.reserve(inlines.size());
  const FlowRunStyle plain;
  for (const auto& i : inlines) {
    if (const auto* t = i.get_if<inl::Text>())
      flow_push_text(out, t->text, t->style);
    else if (const auto* e = i.get_if<inl::Equation>())
      flow_push_text(out, e->text, plain);
    else
      out.push_back(i);
  }
  return out;
}

// ---- plain text and walks

bool flow_field_hides_result(std::string_view instr) {
  std::size_t i = 0;
  while (i < instr.size()) {
    std::size_t j = i;
    if (!is_space(utf8::decode(instr, j))) break;
    i = j;
  }
  std::size_t start = i;
  while (i < instr.size()) {
    std::size_t j = i;
    if (is_space(utf8::decode(instr, j))) break;
    i = j;
  }
  std::string_view word = instr.substr(start, i - start);
  return word.size() == 3 && (ascii_iequals(word, "set") || ascii_iequals(word, "ask"));
}

namespace {

std::string inlines_text(const std::vector<FlowInline>& inlines, bool for_export) {
  std::string out;
  for (const auto& i : inlines) {
    if (const auto* t = i.get_if<inl::Text>()) {
      if (for_export && t->style.font && math::symbol_font_table(**t->style.font))
        out += math::symbol_text_to_unicode(**t->style.font, t->text);
      else
        out += t->text;
    } else if (const auto* c = i.get_if<inl::Control>()) {
      out += c->text;
    } else if (const auto* e = i.get_if<inl::Equation>()) {
      out += e->text;
    } else if (const auto* r = i.get_if<inl::Ruby>()) {
      out += r->base;
    } else if (const auto* f = i.get_if<inl::Field>()) {
      if (!for_export || !flow_field_hides_result(f->instr)) out += f->result;
    }
  }
  return out;
}

void closed_bookmarks(const FlowBlocks& blocks, std::size_t depth, std::unordered_set<std::string>& started,
                      std::unordered_set<std::string>& closed) {
  if (depth > 8) return;
  for (const auto& b : blocks) {
    if (const auto* t = b.table()) {
      for (const auto& row : t->rows)
        for (const auto& cell : row.cells) closed_bookmarks(cell.blocks, depth + 1, started, closed);
      continue;
    }
    for (const auto& i : b.para()->inlines) {
      if (const auto* s = i.get_if<inl::BookmarkStart>()) {
        started.insert(s->name);
      } else if (const auto* e = i.get_if<inl::BookmarkEnd>()) {
        if (started.contains(e->name)) closed.insert(e->name);
      } else if (const auto* n = i.get_if<inl::NoteRef>()) {
        closed_bookmarks(n->blocks, depth + 1, started, closed);
      } else if (const auto* c = i.get_if<inl::Comment>()) {
        if (c->comment) closed_bookmarks(c->comment->blocks, depth + 1, started, closed);
      } else if (const auto* sh = i.get_if<inl::Shape>()) {
        closed_bookmarks(sh->blocks, depth + 1, started, closed);
      }
    }
  }
}

}  // namespace

std::string flow_inlines_text(const std::vector<FlowInline>& inlines) { return inlines_text(inlines, false); }
std::string flow_inlines_export_text(const std::vector<FlowInline>& inlines) { return inlines_text(inlines, true); }
std::string flow_paragraph_plain_text(const FlowParagraph& paragraph) { return inlines_text(paragraph.inlines, true); }

std::string flow_blocks_text(const FlowBlocks& blocks) {
  std::string out;
  bool first = true;
  for (const auto& b : blocks) {
    if (!first) out += '\n';
    first = false;
    if (const auto* p = b.para()) {
      out += flow_inlines_text(p->inlines);
      continue;
    }
    bool first_cell = true;
    for (const auto& row : b.table()->rows)
      for (const auto& cell : row.cells) {
        if (!first_cell) out += ' ';
        first_cell = false;
        out += flow_blocks_text(cell.blocks);
      }
  }
  return out;
}

std::vector<FlowParagraph> flow_collect_paragraphs(const FlowBlocks& blocks) {
  std::vector<FlowParagraph> out;
  struct Pos {
    const FlowBlocks* list;
    std::size_t next;
  };
  std::vector<Pos> stack{{&blocks, 0}};
  while (!stack.empty()) {
    Pos& top = stack.back();
    if (top.next >= top.list->size()) {
      stack.pop_back();
      continue;
    }
    const FlowBlock& b = (*top.list)[top.next++];
    if (const auto* p = b.para()) {
      out.push_back(*p);
      continue;
    }
    // Cells go on the stack last first, so that they come off in reading order.
    std::vector<const FlowBlocks*> cells;
    for (const auto& row : b.table()->rows)
      for (const auto& cell : row.cells) cells.push_back(&cell.blocks);
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) stack.push_back({*it, 0});
  }
  return out;
}

std::unordered_set<std::string> flow_closed_bookmarks(const FlowBlocks& blocks) {
  std::unordered_set<std::string> started, closed;
  closed_bookmarks(blocks, 0, started, closed);
  return closed;
}

}  // namespace loom::flow
