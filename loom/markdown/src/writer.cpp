#include "loom/markdown/writer.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <optional>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/flow/from_wordmodel.hpp"
#include "loom/flow/text.hpp"
#include "loom/wordmodel/links.hpp"

namespace loom::markdown {
namespace {

using flow::FlowInline;
using flow::FlowParagraph;
using flow::FlowParaKind;
using flow::FlowRunStyle;
namespace inl = flow::inl;

bool ascii_punct(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}
bool alnum(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) || u_isdigit(static_cast<UChar32>(c)) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}
bool white(char32_t c) { return utf8::is_white_space(c); }

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t i = 0;
  for (;;) {
    std::size_t j = s.find(from, i);
    if (j == std::string_view::npos) break;
    out.append(s.substr(i, j - i)).append(to);
    i = j + from.size();
  }
  out.append(s.substr(i));
  return out;
}

std::string trim_end_white(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t start = utf8::floor_char_boundary(s, end - 1);
    std::size_t k = start;
    if (!white(utf8::decode(s, k))) break;
    end = start;
  }
  return std::string(s.substr(0, end));
}

char32_t last_char(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t k = utf8::floor_char_boundary(s, s.size() - 1);
  return utf8::decode(s, k);
}

// 0 none, 1 white space, 2 punctuation, 3 other.
int char_class(std::optional<char32_t> c) {
  if (!c) return 0;
  if (white(*c)) return 1;
  if (*c < 0x80) return ascii_punct(*c) ? 2 : 3;
  if (*c >= 0xA0 && !alnum(*c)) return 2;
  return 3;
}

bool same_link(const std::optional<flow::SharedText>& a, const std::optional<flow::SharedText>& b) {
  if (!a || !b) return !a && !b;
  return a->get() == b->get() || **a == **b;
}

struct Segment {
  std::string text;
  FlowRunStyle style;
  std::optional<std::string> markup;
};

enum Marker : uint8_t { kBold, kItalic, kStrike };
constexpr std::array<std::string_view, 3> kMarkerText{"**", "*", "~~"};

bool is_layout_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void push_text_segments(std::vector<Segment>& out, const std::string& text, const FlowRunStyle& style) {
  if (text.empty()) return;
  if ((!style.is_bold() && !style.is_italic() && !style.is_strike()) || style.monospace) {
    out.push_back({text, style, std::nullopt});
    return;
  }
  FlowRunStyle plain = style;
  plain.bold = plain.italic = plain.strike = flow::FlowTri::Unset;
  std::size_t a = 0;
  while (a < text.size() && is_layout_space(text[a])) ++a;
  if (a == text.size()) {
    out.push_back({text, plain, std::nullopt});
    return;
  }
  std::size_t b = text.size();
  while (b > a && is_layout_space(text[b - 1])) --b;
  if (a > 0) out.push_back({text.substr(0, a), plain, std::nullopt});
  out.push_back({text.substr(a, b - a), style, std::nullopt});
  if (b < text.size()) out.push_back({text.substr(b), plain, std::nullopt});
}

std::vector<Segment> segments_of(const std::vector<FlowInline>& inlines) {
  std::vector<Segment> segs;
  for (const FlowInline& x : inlines) {
    if (auto* t = x.get_if<inl::Text>()) {
      push_text_segments(segs, t->text, t->style);
    } else if (auto* im = x.get_if<inl::Image>()) {
      segs.push_back({{}, {}, "![" + markdown_escape_text(im->alt) + "](image." + im->format + ")"});
    } else if (auto* gp = x.get_if<inl::GraphicPicture>()) {
      segs.push_back({{}, {}, "![" + markdown_escape_text(gp->alt) + "]()"});
    } else if (auto* alt = x.get_if<inl::AltText>()) {
      segs.push_back({{}, {}, "![" + markdown_escape_text(alt->text) + "]()"});
    } else if (auto* bm = x.get_if<inl::BookmarkStart>()) {
      segs.push_back({{}, {}, "<a id=\"" + markdown_anchor_chars(bm->name) + "\"></a>"});
    } else if (auto* c = x.get_if<inl::Control>()) {
      if (!c->text.empty()) segs.push_back({c->text, c->style, std::nullopt});
    } else if (auto* f = x.get_if<inl::Field>()) {
      if (!flow::flow_field_hides_result(f->instr) && !f->result.empty())
        segs.push_back({f->result, f->style, std::nullopt});
    }
  }
  return segs;
}

std::string list_pad_breaks(std::string_view text, std::string_view pad) {
  return replace_all(text, "\\\n", "\\\n" + std::string(pad));
}

std::string heading_line(const FlowParagraph& p, std::string_view r) {
  unsigned n = std::clamp<unsigned>(p.heading_level, 1, 6);
  return std::string(n, '#') + " " + markdown_escape_heading(r);
}

bool is_code_run_para(const flow::FlowBlock& b) {
  const FlowParagraph* p = b.para();
  return p && p->kind == FlowParaKind::Code && !p->list;
}

}  // namespace

// ---- shared text functions

std::string markdown_escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': case '*': case '<': case '>': case '[': case '\\': case ']': case '_': case '`': case '|': case '~':
        out += '\\';
        out += c;
        break;
      case '\x0C': case '\x0E': break;
      default: out += c;
    }
  }
  return out;
}

std::string markdown_strip_controls(std::string_view text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

std::string markdown_anchor_chars(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c = utf8::decode(text, i);
    if (c == '-' || c == '.' || c == ':' || c == '_' || alnum(c)) out.append(text.substr(start, i - start));
  }
  return out;
}

bool markdown_is_thematic_break(std::string_view text) {
  char mark = 0;
  std::size_t count = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    if (c != '*' && c != '-' && c != '_') return false;
    if (mark && c != mark) return false;
    mark = c;
    ++count;
  }
  return count >= 3;
}

// ---- link destinations and code spans

std::string markdown_link_destination(std::string_view target) {
  const std::string s = markdown_strip_controls(target);
  std::string e;
  bool bracket = false;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t start = i;
    char32_t c = utf8::decode(s, i);
    if (white(c) || c == '(' || c == ')' || c == '<' || c == '>') bracket = true;
    if (c == '<' || c == '>') {
      e += '\\';
    } else if (c == '&') {
      std::size_t bound = utf8::floor_char_boundary(s, std::min(s.size(), start + 1 + 34));
      std::size_t semi = s.find(';', start + 1);
      if (semi != std::string::npos && semi < bound && semi > start + 1) {
        std::string_view name = std::string_view(s).substr(start + 1, semi - start - 1);
        if (name.starts_with('#')) {
          name.remove_prefix(1);
          if (name.starts_with('x') || name.starts_with('X')) name.remove_prefix(1);
        }
        bool ok = !name.empty() && std::all_of(name.begin(), name.end(), [](char x) {
          return (x >= '0' && x <= '9') || (x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z');
        });
        if (ok) e += '\\';
      }
    } else if (c == '\\') {
      if (i >= s.size() || ascii_punct(static_cast<unsigned char>(s[i]))) e += '\\';
    }
    e.append(s, start, i - start);
  }
  return bracket ? "<" + e + ">" : e;
}

std::string markdown_code_span(std::string_view text) {
  std::string t = replace_all(text, "\r\n", " ");
  std::replace(t.begin(), t.end(), '\n', ' ');
  std::replace(t.begin(), t.end(), '\r', ' ');
  std::size_t longest = 0, run = 0;
  for (char c : t) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(longest + 1, '`');
  bool spaced = false;
  if (!t.empty()) {
    bool only_space = t.find_first_not_of(' ') == std::string::npos;
    spaced = t.front() == '`' || t.back() == '`' || (t.front() == ' ' && t.back() == ' ' && !only_space);
  }
  const char* sp = spaced ? " " : "";
  return fence + sp + t + sp + fence;
}

// ---- line starts

std::string markdown_escape_line_start(std::string_view s) {
  std::size_t k = 0, width = 0;
  bool tab = false;
  while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) {
    width += s[k] == '\t' ? 4 : 1;
    tab |= s[k] == '\t';
    ++k;
  }
  const std::string_view rest = s.substr(k);
  const std::string indent(std::min<std::size_t>(width, 3), ' ');
  bool esc = false;
  if (!rest.empty()) {
    if (rest[0] == '#' || rest[0] == '>' || rest[0] == '=') esc = true;
    else if (rest.size() > 1 && (rest.starts_with("- ") || rest.starts_with("+ ") || rest.starts_with("-\t") ||
                                 rest.starts_with("+\t")))
      esc = true;
    else if (rest == "+" || rest == "-") esc = true;
    else if (rest[0] == '-' && rest.substr(0, rest.find_last_not_of(" \t") + 1).find_first_not_of('-') ==
                                   std::string_view::npos)
      esc = true;
    else if (markdown_is_thematic_break(rest)) esc = true;
    else {
      std::size_t d = 0;
      while (d < rest.size() && rest[d] >= '0' && rest[d] <= '9') ++d;
      if (d > 0) {
        std::string_view after = rest.substr(d);
        esc = after == "." || after == ")" || after.starts_with(". ") || after.starts_with(".\t") ||
              after.starts_with(") ") || after.starts_with(")\t");
      }
    }
  }
  if (esc) {
    std::size_t p = rest.find_first_of(".)");
    if (p != std::string_view::npos && rest[0] >= '0' && rest[0] <= '9')
      return indent + std::string(rest.substr(0, p)) + "\\" + std::string(rest.substr(p));
    return indent + "\\" + std::string(rest);
  }
  if (width > 3 || tab) return indent + std::string(rest);
  return std::string(s);
}

std::string markdown_escape_line_starts(std::string_view text) {
  if (text.find("\\\n") == std::string_view::npos) return markdown_escape_line_start(text);
  std::string out;
  std::size_t i = 0;
  for (;;) {
    std::size_t j = text.find("\\\n", i);
    out += markdown_escape_line_start(text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) break;
    out += "\\\n";
    i = j + 2;
  }
  return out;
}

std::string markdown_escape_heading(std::string_view text) {
  std::string h = replace_all(text, "\\\n", " ");
  const std::string t = trim_end_white(h);
  if (!t.empty() && t.find_first_not_of('#') == std::string::npos) return "\\" + h;
  std::size_t run = t.size();
  while (run > 0 && t[run - 1] == '#') --run;
  if (run < t.size() && run > 0 && (t[run - 1] == ' ' || t[run - 1] == '\t')) h.insert(run, "\\");
  return h;
}

// ---- inline runs

std::string markdown_render_inlines(const std::vector<FlowInline>& inlines_in, bool table_mode) {
  const std::vector<FlowInline>* inlines = &inlines_in;
  std::optional<std::vector<FlowInline>> eq = flow::flow_fold_equations(*inlines);
  if (eq) inlines = &*eq;
  std::optional<std::vector<FlowInline>> ruby = flow::flow_fold_ruby(*inlines);
  if (ruby) inlines = &*ruby;
  const std::vector<Segment> segs = segments_of(*inlines);

  std::string out;
  std::vector<Marker> stack;
  std::optional<flow::SharedText> open_link;
  auto close_all = [&] {
    while (!stack.empty()) {
      out += kMarkerText[stack.back()];
      stack.pop_back();
    }
    if (open_link) {
      out += "](" + markdown_link_destination(**open_link) + ")";
      open_link.reset();
    }
  };
  for (const Segment& seg : segs) {
    std::optional<flow::SharedText> link;
    if (seg.style.link && wordmodel::wordmodel_link_target_allowed(**seg.style.link)) link = seg.style.link;
    if (seg.markup || !same_link(link, open_link)) {
      close_all();
      if (seg.markup) {
        out += *seg.markup;
        continue;
      }
      if (link) {
        out += "[";
        open_link = link;
      }
    }
    std::vector<Marker> wanted;
    if (seg.style.is_bold()) wanted.push_back(kBold);
    if (seg.style.is_italic()) wanted.push_back(kItalic);
    if (seg.style.is_strike()) wanted.push_back(kStrike);
    auto is_wanted = [&](Marker m) { return std::find(wanted.begin(), wanted.end(), m) != wanted.end(); };

    std::string t;
    if (seg.style.monospace) {
      t = markdown_code_span(table_mode ? replace_all(seg.text, "|", "\\|") : seg.text);
    } else {
      t = replace_all(replace_all(markdown_escape_text(seg.text), "\n", "\\\n"), "\t", "    ");
    }
    std::string closers, openers;
    for (;;) {
      auto it = std::find_if(stack.begin(), stack.end(), [&](Marker m) { return !is_wanted(m); });
      if (it == stack.end()) break;
      while (stack.end() != it) {
        closers += kMarkerText[stack.back()];
        stack.pop_back();
      }
    }
    for (Marker m : wanted)
      if (std::find(stack.begin(), stack.end(), m) == stack.end()) {
        openers += kMarkerText[m];
        stack.push_back(m);
      }
    std::optional<char32_t> prev, next;
    if (!out.empty()) prev = last_char(out);
    if (!t.empty()) {
      std::size_t k = 0;
      next = utf8::decode(t, k);
    }
    const int pc = char_class(prev), nc = char_class(next);
    bool sep = false;
    if (!closers.empty() && openers.empty()) sep = pc == 2 && nc == 3;
    else if (closers.empty() && !openers.empty()) sep = pc == 3 && nc == 2;
    else if (!closers.empty() && !openers.empty()) sep = pc == 2 || nc == 2;
    out += closers;
    if (sep) out += "<!-- -->";
    out += openers;
    out += t;
  }
  close_all();
  return out;
}

// ---- pipe tables

namespace {
std::size_t span_width(uint32_t span) { return span <= 1 ? 1 : std::min<uint32_t>(span, 63); }

std::string table_line(const std::vector<std::string>& cells) {
  std::string out = "| ";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) out += " | ";
    out += cells[i];
  }
  return out + " |";
}
}  // namespace

std::vector<std::string> markdown_table_row_cells(const flow::FlowRow& row, std::size_t n) {
  std::vector<std::string> cells;
  for (const flow::FlowCell& cell : row.cells) {
    if (cells.size() >= n) break;
    std::string text;
    if (!cell.merged_from_above) {
      bool first = true;
      for (const flow::FlowBlock& b : cell.blocks) {
        std::string piece;
        if (const FlowParagraph* p = b.para()) {
          piece = replace_all(markdown_render_inlines(p->inlines, true), "\\\n", "<br>");
        } else if (const flow::FlowTable* nested = b.table()) {
          std::string plain;
          bool any = false;
          for (const flow::FlowRow& r : nested->rows)
            for (const flow::FlowCell& c : r.cells) {
              if (any) plain += ' ';
              plain += flow::flow_blocks_text(c.blocks);
              any = true;
            }
          piece = markdown_escape_text(plain);
        }
        if (!first) text += "<br>";
        text += piece;
        first = false;
      }
      std::replace(text.begin(), text.end(), '\n', ' ');
    }
    cells.push_back(std::move(text));
    for (std::size_t k = 1; k < span_width(cell.col_span); ++k) cells.emplace_back();
  }
  cells.resize(n);
  return cells;
}

void markdown_write_table(const flow::FlowTable& table, std::vector<std::string>& entries) {
  if (table.rows.empty()) return;
  std::size_t n = 1;
  for (const flow::FlowRow& r : table.rows) {
    std::size_t w = 0;
    for (const flow::FlowCell& c : r.cells) w += span_width(c.col_span);
    n = std::max(n, w);
  }
  entries.push_back(table_line(markdown_table_row_cells(table.rows[0], n)));
  std::vector<uint8_t> codes;
  for (const flow::FlowCell& c : table.rows[0].cells) {
    if (codes.size() >= n) break;
    uint8_t code = 255;
    for (const flow::FlowBlock& b : c.blocks)
      if (const FlowParagraph* p = b.para()) {
        code = p->align.value_or(255);
        break;
      }
    codes.push_back(code);
    for (std::size_t k = 1; k < span_width(c.col_span); ++k) codes.push_back(255);
  }
  codes.resize(n, 255);
  std::vector<std::string> delims;
  for (uint8_t c : codes) delims.emplace_back(c == 0 ? ":---" : c == 1 ? ":---:" : c == 2 ? "---:" : "---");
  entries.push_back(table_line(delims));
  for (std::size_t r = 1; r < table.rows.size(); ++r) entries.push_back(table_line(markdown_table_row_cells(table.rows[r], n)));
}

// ---- document walk

std::string markdown_write_flow(const flow::FlowDocument& doc) {
  std::vector<std::string> entries;
  std::array<uint32_t, 9> counters{};
  std::array<std::size_t, 9> widths{};
  bool top_ordered = false;
  std::size_t last_level = 0;
  bool in_list = false, after_list = false;
  const flow::FlowBlocks& blocks = doc.blocks;

  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (const flow::FlowTable* table = blocks[i].table()) {
      markdown_write_table(*table, entries);
      entries.emplace_back();
      in_list = after_list = false;
      continue;
    }
    const FlowParagraph& p = *blocks[i].para();
    if (p.kind == FlowParaKind::Code && !p.list) {
      std::vector<std::string> lines;
      std::size_t most = 0;
      std::size_t j = i;
      for (; j < blocks.size() && is_code_run_para(blocks[j]); ++j) {
        lines.push_back(flow::flow_inlines_text(blocks[j].para()->inlines));
        most = std::max<std::size_t>(most, std::count(lines.back().begin(), lines.back().end(), '`'));
      }
      const std::string fence(std::max<std::size_t>(most + 1, 3), '`');
      entries.push_back(fence);
      for (std::string& l : lines) entries.push_back(std::move(l));
      entries.push_back(fence);
      entries.emplace_back();
      in_list = after_list = false;
      i = j - 1;
      continue;
    }
    const std::string r = markdown_render_inlines(p.inlines, false);
    const auto kind = static_cast<uint8_t>(p.kind);

    if (!p.list && (p.kind == FlowParaKind::Normal || p.kind == FlowParaKind::Heading) && p.list_continuation &&
        after_list && last_level >= std::min<std::size_t>(p.list_continuation_level, 8)) {
      const std::size_t w = std::min<std::size_t>(p.list_continuation_level, 8);
      for (std::size_t k = w + 1; k < 9; ++k) counters[k] = 0;
      const std::string pad(widths[w], ' ');
      std::string text = p.kind == FlowParaKind::Heading ? heading_line(p, r)
                                                          : list_pad_breaks(markdown_escape_line_starts(r), pad);
      entries.push_back(trim_end_white(pad + text));
      entries.emplace_back();
      after_list = true;
      last_level = w;
      continue;
    }

    if (p.list) {
      const flow::FlowListInfo& item = *p.list;
      const std::size_t w = std::min<std::size_t>(item.level, 8);
      if (!in_list || (item.level == 0 && item.ordered != top_ordered)) counters.fill(0);
      if (item.level == 0) top_ordered = item.ordered;
      uint32_t n = counters[w];
      if (n == 0) n = item.start == 0 ? 0 : item.start - 1;
      if (n != UINT32_MAX) ++n;
      counters[w] = n;
      for (std::size_t k = w + 1; k < 9; ++k) counters[k] = 0;
      const std::string marker = item.ordered ? std::to_string(n) + "." : "-";
      const std::string indent(4 * w, ' ');
      widths[w] = marker.size() + 4 * w + 1;
      const std::string pad(widths[w], ' ');
      std::string text;
      if (p.kind == FlowParaKind::Code) {
        text = markdown_code_span(flow::flow_inlines_text(p.inlines));
      } else {
        text = list_pad_breaks(markdown_escape_line_starts(r), pad);
        if (markdown_is_thematic_break(marker + " " + text)) text = "\\" + text;
      }
      std::string line = trim_end_white(indent + marker + " " + text);
      if (p.kind == FlowParaKind::Quote) line = "> " + replace_all(line, "\n", "\n> ");
      entries.push_back(std::move(line));
      bool gap = i + 1 >= blocks.size();
      if (!gap) {
        const FlowParagraph* next = blocks[i + 1].para();
        gap = !next || !next->list || ((p.kind == FlowParaKind::Quote) != (next->kind == FlowParaKind::Quote));
      }
      if (gap) entries.emplace_back();
      in_list = after_list = true;
      last_level = w;
      continue;
    }

    in_list = after_list = false;
    if ((kind == 0 || kind > 5) && r.empty()) continue;
    switch (p.kind) {
      case FlowParaKind::Heading: entries.push_back(heading_line(p, r)); break;
      case FlowParaKind::Title: entries.push_back("# " + markdown_escape_heading(r)); break;
      case FlowParaKind::Quote:
        entries.push_back("> " + replace_all(markdown_escape_line_starts(r), "\\\n", "\\\n> "));
        break;
      case FlowParaKind::Rule: entries.emplace_back("---"); break;
      default: entries.push_back(markdown_escape_line_starts(r));
    }
    entries.emplace_back();
  }

  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) out += '\n';
    out += entries[i];
  }
  while (out.ends_with("\n\n")) out.pop_back();
  if (!out.ends_with('\n')) out += '\n';
  return out;
}

std::string markdown_export(const wordmodel::WordDocument& doc) {
  return markdown_write_flow(flow::wordmodel_to_flow(doc, flow::FlowExportOptions{}));
}

}  // namespace loom::markdown
