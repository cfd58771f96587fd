#include "loom/latex/writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/flow/from_wordmodel.hpp"
#include "loom/flow/text.hpp"
#include "loom/math/latex.hpp"
#include "loom/wordmodel/links.hpp"

namespace loom::latex {

namespace {

using namespace loom::flow;

constexpr float kTableWidth = 345;
constexpr float kCellPadding = 12;
constexpr std::size_t kMaxCellDepth = 7;
constexpr uint32_t kMaxRowSpan = 1000;

struct LatexWriter {
  bool title_pending = false;
  std::size_t title_index = 0;
  std::string out;
  std::size_t depth = 0;
  bool needs_ulem = false, needs_xcolor = false, needs_multirow = false, needs_amsmath = false;
  bool in_cell = false;
};

std::string trim(std::string_view s) { return std::string(utf8::trim_white_space(s)); }
std::string trim_end(std::string_view s) {
  const std::string_view t = utf8::trim_white_space(s);
  return std::string(s.substr(0, static_cast<std::size_t>(t.data() - s.data()) + t.size()));
}

// Whole numbers without a fraction, others in the shortest form that reads back as the float.
std::string number(float v) {
  if (v == std::floor(v) && std::fabs(v) < 1e9f) return std::to_string(static_cast<long long>(v));
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

float round2(float v) { return static_cast<float>(std::round(static_cast<double>(v) * 100.0) / 100.0); }

std::string hex_rgb(const Rgb& c) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : {c.r, c.g, c.b}) s += {d[b >> 4], d[b & 15]};
  return s;
}

void append_separated(std::string& out, const std::string& piece) {
  if (piece.empty()) return;
  if ((piece.front() == '\'' || piece.front() == '-') && !out.empty() && out.back() == piece.front()) out += "{}";
  out += piece;
}

std::string write_text_run(LatexWriter& w, std::string_view text, const FlowRunStyle& st) {
  std::string x;
  if (st.monospace) {
    std::string t(text);
    std::string nb;
    for (char c : t) nb += c == ' ' ? std::string("\u00A0") : std::string(1, c);
    x = latex_escape_text(nb);
    if (!x.empty()) x = "\\texttt{" + x + "}";
  } else {
    x = latex_escape_text(text);
  }
  if (x.empty()) return x;
  if (st.superscript) x = "\\textsuperscript{" + x + "}";
  else if (st.subscript) x = "\\textsubscript{" + x + "}";
  if (st.is_bold()) x = "\\textbf{" + x + "}";
  if (st.is_italic()) x = "\\textit{" + x + "}";
  if (st.underline) x = "\\uline{" + x + "}", w.needs_ulem = true;
  if (st.is_strike()) x = "\\sout{" + x + "}", w.needs_ulem = true;
  if (st.color && !(st.color->r == 0 && st.color->g == 0 && st.color->b == 0)) {
    w.needs_xcolor = true;
    x = "\\textcolor[HTML]{" + hex_rgb(*st.color) + "}{" + x + "}";
  }
  if (st.size && std::isfinite(*st.size) && *st.size >= 1 && *st.size <= 1638)
    x = "{\\fontsize{" + number(round2(*st.size)) + "}{" + number(round2(*st.size * 1.2f)) + "}\\selectfont " + x + "}";
  if (st.link && !(*st.link)->empty()) {
    const std::string& t = **st.link;
    if (t.front() == '#') x = "\\hyperlink{" + latex_escape_target(t.substr(1)) + "}{" + x + "}";
    else if (wordmodel::wordmodel_link_target_allowed(t)) x = "\\href{" + latex_escape_target(t) + "}{" + x + "}";
  }
  return x;
}

std::string write_inlines(LatexWriter& w, const std::vector<FlowInline>& items) {
  std::string out;
  for (const FlowInline& i : items) {
    if (const auto* t = i.get_if<inl::Text>()) append_separated(out, write_text_run(w, t->text, t->style));
    else if (const auto* c = i.get_if<inl::Control>()) append_separated(out, write_text_run(w, c->text, c->style));
    else if (const auto* r = i.get_if<inl::Ruby>()) append_separated(out, write_text_run(w, r->base, r->style));
    else if (const auto* f = i.get_if<inl::Field>()) {
      if (!flow_field_hides_result(f->instr)) append_separated(out, write_text_run(w, f->result, f->style));
    } else if (const auto* img = i.get_if<inl::Image>()) {
      const std::string alt = trim(img->alt);
      out += "\\textit{[" + latex_escape_text(alt.empty() ? std::string("Picture") : "Picture: " + alt) + "]}";
    } else if (const auto* b = i.get_if<inl::BookmarkStart>()) {
      out += "\\hypertarget{" + latex_escape_target(b->name) + "}{}";
    } else if (const auto* e = i.get_if<inl::Equation>()) {
      w.needs_amsmath = true;
      const std::string m = math::linear_to_latex(e->text, 0);
      if (e->display && !w.in_cell) out += "\n\\[ " + m + " \\]\n";
      else out += "$" + m + "$";
    } else if (const auto* n = i.get_if<inl::NoteRef>()) {
      // A note's text as a footnote of plain paragraphs.
      std::string body;
      for (const FlowParagraph& p : flow_collect_paragraphs(n->blocks)) {
        const std::string t = trim(write_inlines(w, p.inlines));
        if (t.empty()) continue;
        if (!body.empty()) body += " ";
        body += t;
      }
      out += "\\footnote{" + body + "}";
    }
  }
  return out;
}

std::string verbatim_line(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t s = i;
    const char32_t c = utf8::decode(text, i);
    if ((c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F)) continue;
    out.append(text.substr(s, i - s));
  }
  return out;
}

std::string code_cell_line(std::string_view text) {
  std::string nb;
  for (char c : text) nb += c == ' ' ? std::string("\u00A0") : std::string(1, c);
  return "\\texttt{" + latex_escape_text(nb) + "}";
}

std::string code_line(const FlowParagraph& p) {
  std::string s;
  for (const FlowInline& i : p.inlines) {
    if (const auto* t = i.get_if<inl::Text>()) s += t->text;
    else if (const auto* c = i.get_if<inl::Control>()) s += c->text;
    else if (const auto* r = i.get_if<inl::Ruby>()) s += r->base;
    else if (const auto* f = i.get_if<inl::Field>()) s += f->result;
    else if (const auto* e = i.get_if<inl::Equation>()) s += e->text;
  }
  return s;
}

void write_body(LatexWriter& w, const FlowBlocks& blocks);

std::string indent(std::size_t k) { return std::string(2 * k, ' '); }

void close_list(LatexWriter& w, std::vector<uint8_t>& stack) {
  const uint8_t k = stack.back();
  stack.pop_back();
  w.out += indent(stack.size()) + (k == 1 ? "\\end{enumerate}\n" : "\\end{itemize}\n");
  if (stack.empty() && !w.in_cell) w.out += "\n";
}

void write_table(LatexWriter& w, const FlowTable& t) {
  std::size_t n = 1;
  for (const FlowRow& r : t.rows) {
    std::size_t sum = 0;
    for (const FlowCell& c : r.cells) sum += std::clamp<uint32_t>(c.col_span == 0 ? 1 : c.col_span, 1, 63);
    n = std::max(n, std::min<std::size_t>(sum, 63));
  }
  std::vector<float> widths;
  bool usable = t.column_widths.size() == n;
  float total = 0;
  for (float x : t.column_widths) {
    usable = usable && std::isfinite(x) && x > 1;
    total += x;
  }
  if (usable) {
    widths = t.column_widths;
    if (total > kTableWidth)
      for (float& x : widths) x *= kTableWidth / total;
  } else {
    widths.assign(n, kTableWidth / static_cast<float>(n));
  }
  auto col = [](float wd) { return "p{" + number(round2(std::max(wd - kCellPadding, kCellPadding))) + "pt}"; };
  std::string spec;
  if (t.borderless) {
    for (std::size_t k = 0; k < n; ++k) spec += (k ? " " : "") + col(widths[k]);
    w.out += "\\noindent\\begin{tabular}{" + spec + "}\n";
  } else {
    spec = "|";
    for (std::size_t k = 0; k < n; ++k) spec += col(widths[k]) + "|";
    w.out += "\\noindent\\begin{tabular}{" + spec + "}\n\\hline\n";
  }
  for (const FlowRow& r : t.rows) {
    if (r.cells.empty()) continue;
    std::vector<std::string> texts;
    std::size_t c = 0;
    for (const FlowCell& cell : r.cells) {
      std::size_t s = std::clamp<uint32_t>(cell.col_span == 0 ? 1 : cell.col_span, 1, 63);
      s = std::min(s, std::max<std::size_t>(n > c ? n - c : 0, 1));
      std::string content;
      if (!cell.merged_from_above) {
        if (w.depth > kMaxCellDepth) {
          content = latex_escape_text(flow_blocks_text(cell.blocks));
        } else {
          LatexWriter nested;
          nested.depth = w.depth + 1;
          nested.in_cell = true;
          write_body(nested, cell.blocks);
          w.needs_ulem |= nested.needs_ulem;
          w.needs_xcolor |= nested.needs_xcolor;
          w.needs_multirow |= nested.needs_multirow;
          w.needs_amsmath |= nested.needs_amsmath;
          content = trim(nested.out);
          while (content.ends_with("\\par")) content = trim_end(content.substr(0, content.size() - 4));
          std::string joined;
          std::size_t i = 0;
          while (i <= content.size()) {
            const std::size_t lf = std::min(content.find('\n', i), content.size());
            std::string line = content.substr(i, lf - i);
            if (line.ends_with('\r')) line.pop_back();
            if (!utf8::trim_white_space(line).empty()) joined += (joined.empty() ? "" : "\n") + line;
            i = lf + 1;
          }
          content = joined;
        }
        if (cell.row_span > 1) {
          w.needs_multirow = true;
          content = "\\multirow{" + std::to_string(std::min(cell.row_span, kMaxRowSpan)) + "}{=}{" + content + "}";
        }
      }
      if (cell.shading) {
        w.needs_xcolor = true;
        content = "\\cellcolor[HTML]{" + hex_rgb(*cell.shading) + "}" + content;
      }
      if (s > 1 && c + s <= n) {
        float sum = 0;
        for (std::size_t k = c; k < c + s; ++k) sum += widths[k];
        const std::string cs = "p{" + number(round2(std::max(sum - kCellPadding, kCellPadding))) + "pt}";
        const std::string spec_cell = t.borderless ? cs : (c == 0 ? "|" : "") + cs + "|";
        content = "\\multicolumn{" + std::to_string(s) + "}{" + spec_cell + "}{" + content + "}";
      }
      c += s;
      texts.push_back(std::move(content));
    }
    std::string row;
    for (std::size_t k = 0; k < texts.size(); ++k) row += (k ? " & " : "") + texts[k];
    w.out += row + (t.borderless ? " \\\\\n" : " \\\\\n\\hline\n");
  }
  w.out += "\\end{tabular}\n";
  w.out += w.in_cell ? "\\par\n" : "\n";
}

void write_body(LatexWriter& w, const FlowBlocks& blocks) {
  const std::string sep = w.in_cell ? "\\par\n" : "\n\n";
  const std::string page_break = w.in_cell ? "" : "\\clearpage\n\n";
  std::vector<uint8_t> stack;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const FlowParagraph* p = blocks[i].para();
    if (!p || !p->list) {
      while (!stack.empty()) close_list(w, stack);
    } else {
      const uint8_t k = p->list->ordered ? 1 : 0;
      const std::size_t d = std::min<std::size_t>(p->list->level, 3) + 1;
      while (stack.size() > d || (stack.size() == d && stack.back() != k)) close_list(w, stack);
      while (stack.size() < d) {
        w.out += indent(stack.size()) + (k == 1 ? "\\begin{enumerate}\n" : "\\begin{itemize}\n");
        stack.push_back(k);
      }
    }
    if (!p) {
      write_table(w, *blocks[i].table());
      continue;
    }
    if (p->list) {
      const std::string t = trim(write_inlines(w, p->inlines));
      if (p->page_break_before) w.out += page_break;
      w.out += indent(stack.size()) + "\\item " + t + "\n";
      continue;
    }
    auto group_end = [&](FlowParaKind kind) {
      std::size_t j = i;
      while (j < blocks.size() && blocks[j].para() && blocks[j].para()->kind == kind && !blocks[j].para()->list) ++j;
      return j;
    };
    if (p->kind == FlowParaKind::Quote) {
      const std::size_t j = group_end(FlowParaKind::Quote);
      if (p->page_break_before) w.out += page_break;
      std::string joined;
      for (std::size_t k = i; k < j; ++k) {
        const std::string t = trim(write_inlines(w, blocks[k].para()->inlines));
        if (t.empty()) continue;
        if (!joined.empty()) joined += sep;
        joined += t;
      }
      w.out += "\\begin{quote}\n" + joined + "\n\\end{quote}\n\n";
      i = j - 1;
      continue;
    }
    if (p->kind == FlowParaKind::Code) {
      const std::size_t j = group_end(FlowParaKind::Code);
      if (p->page_break_before) w.out += page_break;
      if (w.in_cell) {
        std::string joined;
        for (std::size_t k = i; k < j; ++k) joined += (k > i ? "\\\\\n" : "") + code_cell_line(code_line(*blocks[k].para()));
        w.out += joined + "\\par\n";
      } else {
        w.out += "\\begin{verbatim}\n";
        for (std::size_t k = i; k < j; ++k) {
          std::string line = verbatim_line(code_line(*blocks[k].para()));
          for (std::size_t at = 0; (at = line.find("\\end{verbatim}", at)) != std::string::npos; at += 15)
            line.replace(at, 14, "\\end {verbatim}");
          w.out += line + "\n";
        }
        w.out += "\\end{verbatim}\n\n";
      }
      i = j - 1;
      continue;
    }
    if (p->page_break_before) w.out += page_break;
    if (p->kind == FlowParaKind::Rule) {
      w.out += "\\noindent\\rule{\\linewidth}{0.4pt}\n\n";
      continue;
    }
    if (w.title_pending && w.depth == 0 && i == w.title_index) {
      w.out += "\\maketitle\n\n";
      continue;
    }
    std::string t = trim(write_inlines(w, p->inlines));
    if (t.empty()) continue;
    const uint8_t align = p->align.value_or(0);
    if (p->kind == FlowParaKind::Heading && !w.in_cell) {
      const uint8_t l = p->heading_level;
      const char* name = l <= 1 ? "section" : l == 2 ? "subsection" : l == 3 ? "subsubsection" : l == 4 ? "paragraph" : "subparagraph";
      for (std::size_t at = 0; (at = t.find("\\\\\n", at)) != std::string::npos;) t.replace(at, 3, " ");
      w.out += "\\" + std::string(name) + "*{" + t + "}\n\n";
    } else if (p->kind == FlowParaKind::Heading) {
      w.out += "\\textbf{" + t + "}" + sep;
    } else if (p->kind == FlowParaKind::Title) {
      w.out += "\\begin{center}\n{\\LARGE " + t + "\\par}\n\\end{center}\n\n";
    } else if (align == 1) {
      w.out += "\\begin{center}\n" + t + "\n\\end{center}\n\n";
    } else if (align == 2) {
      w.out += "\\begin{flushright}\n" + t + "\n\\end{flushright}\n\n";
    } else {
      w.out += t + sep;
    }
  }
  while (!stack.empty()) close_list(w, stack);
}

}  // namespace

std::string latex_escape_text(std::string_view text) {
  std::string out;
  bool content = false;
  char32_t prev = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t s = i;
    const char32_t c = utf8::decode(text, i);
    switch (c) {
      case '\t': out += "\\quad{}"; break;
      case '\n': case 0x0B: out += content ? "\\\\\n" : "\\mbox{}\\\\\n"; content = false; break;
      case '\r': case 0x0C: break;
      case ' ': out += prev == ' ' ? "\\ " : " "; break;
      case '#': case '$': case '%': case '&': case '_': out += '\\'; out += static_cast<char>(c); content = true; break;
      case '\'': out += prev == '\'' ? "{}'" : "'"; content = true; break;
      case '-': out += prev == '-' ? "{}-" : "-"; content = true; break;
      case '<': out += "\\textless{}"; content = true; break;
      case '>': out += "\\textgreater{}"; content = true; break;
      case '[': out += content ? "[" : "{[}"; content = true; break;
      case '\\': out += "\\textbackslash{}"; content = true; break;
      case '^': out += "\\textasciicircum{}"; content = true; break;
      case '`': out += "\\textasciigrave{}"; content = true; break;
      case '{': out += "\\{"; content = true; break;
      case '|': out += "\\textbar{}"; content = true; break;
      case '}': out += "\\}"; content = true; break;
      case '~': out += "\\textasciitilde{}"; content = true; break;
      case 0xA0: out += "~"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
          if (c != 0x85) content = true;
          break;
        }
        out.append(text.substr(s, i - s));
        if (!utf8::is_white_space(c)) content = true;
    }
    prev = c;
  }
  return out;
}

std::string latex_escape_target(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t s = i;
    const char32_t c = utf8::decode(text, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    if (c == '^' && out.ends_with('^')) continue;
    if (c == '#' || c == '%' || c == '\\' || c == '{' || c == '}') out += '\\';
    out.append(text.substr(s, i - s));
  }
  return out;
}

std::string latex_export(const wordmodel::WordDocument& doc) {
  FlowExportOptions options;
  options.notes = true;
  const FlowDocument flow = wordmodel_to_flow(doc, options);
  LatexWriter w;
  std::string title;
  for (std::size_t i = 0; i < flow.blocks.size(); ++i) {
    const FlowParagraph* p = flow.blocks[i].para();
    if (!p || p->kind != FlowParaKind::Title) continue;
    const bool has = std::any_of(p->inlines.begin(), p->inlines.end(), [](const FlowInline& x) {
      const auto* t = x.get_if<inl::Text>();
      return !t || !t->text.empty();
    });
    if (!has) continue;
    title = write_inlines(w, p->inlines);
    w.title_pending = true;
    w.title_index = i;
    break;
  }
  write_body(w, flow.blocks);
  const std::string body = std::move(w.out);
  std::string out = "% Written by Penloom\n\\documentclass{article}\n\\usepackage[T1]{fontenc}\n";
  if (w.needs_ulem) out += "\\usepackage[normalem]{ulem}\n";
  if (w.needs_xcolor) out += "\\usepackage[table]{xcolor}\n";
  if (w.needs_multirow) out += "\\usepackage{multirow}\n";
  if (w.needs_amsmath) out += "\\usepackage{amsmath}\n\\usepackage{amssymb}\n";
  out += "\\usepackage{hyperref}\n";
  const std::pair<const char*, const std::string*> info[] = {
      {"pdftitle", &flow.title}, {"pdfauthor", &flow.author}, {"pdfsubject", &flow.subject}, {"pdfkeywords", &flow.keywords}};
  std::string entries;
  for (const auto& [key, value] : info) {
    const std::string v = trim(*value);
    if (v.empty()) continue;
    if (!entries.empty()) entries += ", ";
    entries += std::string(key) + "={" + latex_escape_text(v) + "}";
  }
  if (!entries.empty()) out += "\\hypersetup{" + entries + "}\n";
  if (w.title_pending) out += "\\title{" + title + "}\n\\author{}\n\\date{}\n";
  out += "\n\\begin{document}\n\n" + trim_end(body) + "\n\n\\end{document}\n";
  return out;
}

}  // namespace loom::latex
