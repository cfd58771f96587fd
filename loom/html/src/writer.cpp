#include "loom/html/writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/flow/from_wordmodel.hpp"
#include "loom/flow/text.hpp"
#include "loom/math/linear.hpp"
#include "loom/math/mathml.hpp"
#include "loom/wordmodel/links.hpp"

namespace loom::html {
namespace {

using flow::FlowBlocks;
using flow::FlowInline;
using flow::FlowParagraph;
using flow::FlowParaKind;
namespace inl = flow::inl;

std::string hex_rgb(const flow::Rgb& c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
  return buf;
}

std::string two_decimals(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

std::string quoted_family(std::string_view name) {
  std::string out = "'";
  for (std::size_t i = 0; i < name.size();) {
    std::size_t start = i;
    char32_t c = utf8::decode(name, i);
    if (c == 0) {
      utf8::append(out, 0xFFFD);
    } else if (c == '"' || c == '\'' || c == ',' || c == ';' || c == '\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\%x ", static_cast<unsigned>(c));
      out += buf;
    } else {
      out.append(name.substr(start, i - start));
    }
  }
  return out + "'";
}

std::string media_type(std::string_view f) {
  if (f == "png") return "image/png";
  if (f == "jpg" || f == "jpeg") return "image/jpeg";
  if (f == "gif") return "image/gif";
  if (f == "bmp") return "image/bmp";
  if (f == "webp") return "image/webp";
  if (f == "svg") return "image/svg+xml";
  if (f == "ico") return "image/x-icon";
  if (f == "wmf") return "image/x-wmf";
  if (f == "emf") return "image/x-emf";
  return "application/octet-stream";
}

std::string base64(const std::vector<uint8_t>& data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  if (std::size_t rest = data.size() - i) {
    uint32_t v = uint32_t(data[i]) << 16 | (rest == 2 ? uint32_t(data[i + 1]) << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

long pixels(float points) {
  double v = std::round(static_cast<double>(points) / 0.75);
  if (!std::isfinite(v)) return 0;
  return static_cast<long>(std::clamp(v, -1e9, 1e9));
}

std::string styled(const flow::FlowRunStyle& style, const std::string& body) {
  auto [open, closes] = html_run_markup(style);
  std::string out = std::move(open);
  out += body;
  for (auto it = closes.rbegin(); it != closes.rend(); ++it) out += *it;
  return out;
}

// The first word of a field instruction is SET or ASK.
bool set_or_ask(std::string_view instr) { return flow::flow_field_hides_result(instr); }

std::string write_inlines(const std::vector<FlowInline>& inlines, bool pre) {
  std::string out;
  auto text_of = [&](std::string_view t, bool at_start) { return pre ? html_escape(t) : html_write_text(t, at_start); };
  for (const FlowInline& x : inlines) {
    const bool at_start = out.empty();
    if (auto* t = x.get_if<inl::Text>()) {
      out += styled(t->style, text_of(t->text, at_start));
    } else if (auto* im = x.get_if<inl::Image>()) {
      out += "<img src=\"data:" + media_type(im->format) + ";base64," + base64(*im->media) + "\" alt=\"" +
             html_escape(im->alt) + "\" width=\"" + std::to_string(pixels(im->size[0])) + "\" height=\"" +
             std::to_string(pixels(im->size[1])) + "\">";
    } else if (auto* bm = x.get_if<inl::BookmarkStart>()) {
      out += "<a id=\"" + html_escape(bm->name) + "\"></a>";
    } else if (auto* alt = x.get_if<inl::AltText>()) {
      out += "<img alt=\"" + html_escape(alt->text) + "\">";
    } else if (auto* gp = x.get_if<inl::GraphicPicture>()) {
      out += "<img alt=\"" + html_escape(gp->alt) + "\">";
    } else if (auto* c = x.get_if<inl::Control>()) {
      out += styled(c->style, text_of(c->text, at_start));
    } else if (auto* eq = x.get_if<inl::Equation>()) {
      out += math::mathml_write_math(math::unicodemath_read(eq->text), eq->display, eq->text);
    } else if (auto* r = x.get_if<inl::Ruby>()) {
      out += styled(r->style, "<ruby>" + text_of(r->base, at_start) + "<rt>" + text_of(r->ruby, false) + "</rt></ruby>");
    } else if (auto* f = x.get_if<inl::Field>()) {
      if (pre || !set_or_ask(f->instr)) out += styled(f->style, text_of(f->result, at_start));
    }
  }
  return out;
}

bool is_plain_quote(const flow::FlowBlock& b) {
  const FlowParagraph* p = b.para();
  return p && p->kind == FlowParaKind::Quote && !p->list;
}

std::size_t write_list(const FlowBlocks& blocks, std::size_t i, std::string& out) {
  struct Open {
    bool ordered;
    bool item_open;
  };
  std::vector<Open> stack;
  auto close_top = [&] {
    if (stack.back().item_open) out += "</li>";
    out += stack.back().ordered ? "</ol>" : "</ul>";
    stack.pop_back();
  };
  for (; i < blocks.size(); ++i) {
    const FlowParagraph* p = blocks[i].para();
    if (!p) break;
    if (p->list) {
      const bool ordered = p->list->ordered;
      const std::size_t want = std::min<std::size_t>(p->list->level, 8) + 1;
      while (stack.size() > want) close_top();
      if (stack.size() == want && stack.back().ordered != ordered) close_top();
      while (stack.size() < want) {
        if (!stack.empty() && !stack.back().item_open) {
          out += "<li>";
          stack.back().item_open = true;
        }
        out += ordered ? "<ol>" : "<ul>";
        stack.push_back({ordered, false});
      }
      if (stack.back().item_open) out += "</li>\n";
      stack.back().item_open = true;
      out += "<li" + html_paragraph_style(*p, false) + ">" + html_write_inlines(p->inlines);
      continue;
    }
    if ((p->kind == FlowParaKind::Normal || p->kind == FlowParaKind::Heading) && p->list_continuation) {
      const std::size_t want = std::min<std::size_t>(p->list_continuation_level, 8) + 1;
      while (stack.size() > want) close_top();
      if (stack.size() == want && stack.back().item_open) {
        out += html_write_paragraph(*p, false);
        continue;
      }
    }
    break;
  }
  while (!stack.empty()) close_top();
  out += "\n";
  return i;
}

void write_table(const flow::FlowTable& table, std::string& out, uint32_t depth) {
  out += "<table style=\"border-collapse:collapse\">\n";
  if (!table.column_widths.empty()) {
    out += "<colgroup>\n";
    for (float w : table.column_widths) out += "<col style=\"width:" + two_decimals(w) + "pt\">\n";
    out += "</colgroup>\n";
  }
  auto span_of = [](uint32_t s) { return s == 0 ? 1u : std::min<uint32_t>(s, 63); };
  const auto& rows = table.rows;
  std::vector<std::vector<uint32_t>> start(rows.size()), row_span(rows.size());
  std::vector<std::vector<bool>> covered(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    uint32_t col = 0;
    for (const flow::FlowCell& c : rows[r].cells) {
      start[r].push_back(col);
      col = col > UINT32_MAX - 63 ? UINT32_MAX : col + span_of(c.col_span);
      row_span[r].push_back(c.row_span == 0 ? 1 : std::min<uint32_t>(c.row_span, 1000));
    }
    covered[r].assign(rows[r].cells.size(), false);
  }
  for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
    for (std::size_t k = 0; k < rows[r].cells.size(); ++k) {
      if (covered[r][k]) continue;
      const uint32_t s = start[r][k], p = span_of(rows[r].cells[k].col_span);
      uint32_t m = 1;
      for (std::size_t below = r + 1; below < rows.size(); ++below) {
        auto it = std::lower_bound(start[below].begin(), start[below].end(), s);
        if (it == start[below].end() || *it != s) break;
        const std::size_t j = static_cast<std::size_t>(it - start[below].begin());
        const flow::FlowCell& c = rows[below].cells[j];
        if (span_of(c.col_span) != p || !c.merged_from_above || covered[below][j] || c.merge_start) break;
        covered[below][j] = true;
        ++m;
      }
      row_span[r][k] = std::max(row_span[r][k], m);
    }
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += "<tr>";
    for (std::size_t k = 0; k < rows[r].cells.size(); ++k) {
      if (covered[r][k]) continue;
      const flow::FlowCell& c = rows[r].cells[k];
      const std::string tag = c.header ? "th" : "td";
      std::string attrs;
      if (c.col_span >= 2) attrs += " colspan=\"" + std::to_string(c.col_span) + "\"";
      if (row_span[r][k] >= 2) attrs += " rowspan=\"" + std::to_string(row_span[r][k]) + "\"";
      std::vector<std::string> decls;
      if (!table.borderless) decls.emplace_back("border:1px solid #999");
      decls.emplace_back("padding:4px 6px");
      decls.emplace_back(c.valign == wordmodel::CellVAlign::Center   ? "vertical-align:middle"
                         : c.valign == wordmodel::CellVAlign::Bottom ? "vertical-align:bottom"
                                                                    : "vertical-align:top");
      if (c.width) decls.push_back("width:" + two_decimals(*c.width) + "pt");
      if (c.shading) decls.push_back("background-color:#" + hex_rgb(*c.shading));
      const FlowParagraph* simple = nullptr;
      if (c.blocks.size() == 1) {
        const FlowParagraph* p = c.blocks[0].para();
        if (p && p->kind == FlowParaKind::Normal && !p->list && !p->page_break_before) simple = p;
      }
      if (simple && simple->align) {
        const uint8_t a = *simple->align;
        if (a == 1) decls.emplace_back("text-align:center");
        else if (a == 2) decls.emplace_back("text-align:right");
        else if (a == 3 || a == 4) decls.emplace_back("text-align:justify");
      }
      std::string joined;
      for (const std::string& d : decls) joined += (joined.empty() ? "" : ";") + d;
      out += "<" + tag + attrs + " style=\"" + joined + "\">";
      if (simple) {
        out += html_write_inlines(simple->inlines);
      } else {
        out += "\n";
        html_write_blocks(c.blocks, out, depth + 1, false);
      }
      out += "</" + tag + ">";
    }
    out += "</tr>\n";
  }
  out += "</table>\n";
}

double round2(float v) {
  double x = static_cast<double>(v) * 100.0;
  return std::round(x) / 100.0;  // std::round rounds half away from zero
}

// Both the page and the clipboard fragment keep the source's cell and paragraph formats.
flow::FlowExportOptions writer_options() {
  flow::FlowExportOptions options;
  options.fidelity = true;
  return options;
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\x0C': case '\x0E': break;
      default: out += c;
    }
  }
  return out;
}

std::string html_write_text(std::string_view text, bool at_start) {
  std::string out;
  bool pending = at_start;
  for (char c : text) {
    if (c == '\t') {
      out += "<span style=\"white-space:pre\">\t</span>";
      pending = false;
    } else if (c == '\n') {
      out += "<br>";
      pending = true;
    } else if (c == ' ') {
      out += pending ? "&nbsp;" : " ";
      pending = true;
    } else {
      out += html_escape(std::string_view(&c, 1));
      pending = false;
    }
  }
  return out;
}

std::string css_number(float value) {
  std::string s = two_decimals(value);
  if (s.find('.') != std::string::npos) {
    while (s.ends_with('0')) s.pop_back();
    while (s.ends_with('.')) s.pop_back();
  }
  return s;
}

std::pair<std::string, std::vector<std::string>> html_run_markup(const flow::FlowRunStyle& style) {
  std::string open;
  std::vector<std::string> closes;
  auto tag = [&](std::string_view name) {
    open += "<" + std::string(name) + ">";
    closes.push_back("</" + std::string(name) + ">");
  };
  if (style.link && wordmodel::wordmodel_link_target_allowed(**style.link)) {
    open += "<a href=\"" + html_escape(**style.link) + "\">";
    closes.emplace_back("</a>");
  }
  if (style.is_bold()) tag("strong");
  if (style.is_italic()) tag("em");
  if (style.underline) tag("u");
  if (style.is_strike()) tag("s");
  if (style.superscript) tag("sup");
  else if (style.subscript) tag("sub");
  if (style.monospace) tag("code");
  std::vector<std::string> decls;
  if (style.color) decls.push_back("color:#" + hex_rgb(*style.color));
  if (style.background) decls.push_back("background-color:#" + hex_rgb(*style.background));
  if (style.size) decls.push_back("font-size:" + css_number(*style.size) + "pt");
  if (style.font) decls.push_back("font-family:" + html_escape(quoted_family(**style.font)));
  if (!decls.empty()) {
    std::string joined;
    for (const std::string& d : decls) joined += (joined.empty() ? "" : ";") + d;
    open += "<span style=\"" + joined + "\">";
    closes.emplace_back("</span>");
  }
  return {std::move(open), std::move(closes)};
}

std::string html_write_inlines(const std::vector<FlowInline>& inlines) { return write_inlines(inlines, false); }
std::string html_write_inlines_pre(const std::vector<FlowInline>& inlines) { return write_inlines(inlines, true); }

std::string html_paragraph_style(const FlowParagraph& p, bool fragment) {
  std::vector<std::string> decls;
  const uint8_t a = p.align.value_or(255);
  if (a == 1) decls.emplace_back("text-align:center");
  else if (a == 2) decls.emplace_back("text-align:right");
  else if (a == 3 || a == 4) decls.emplace_back("text-align:justify");
  if (fragment) {
    const std::pair<const std::optional<float>*, const char*> margins[] = {
        {&p.space_before, "margin-top:"}, {&p.indent_right, "margin-right:"},
        {&p.space_after, "margin-bottom:"}, {&p.indent_left, "margin-left:"}};
    for (const auto& [v, name] : margins)
      if (*v && std::isfinite(**v)) decls.push_back(name + css_number(static_cast<float>(round2(**v))) + "pt");
    if (p.indent_first && std::isfinite(*p.indent_first) && round2(*p.indent_first) != 0)
      decls.push_back("text-indent:" + css_number(static_cast<float>(round2(*p.indent_first))) + "pt");
  }
  if (p.page_break_before) decls.emplace_back("break-before:page;page-break-before:always");
  if (decls.empty()) return {};
  std::string joined;
  for (const std::string& d : decls) joined += (joined.empty() ? "" : ";") + d;
  return " style=\"" + joined + "\"";
}

std::string html_write_paragraph(const FlowParagraph& p, bool fragment) {
  const std::string attrs = html_paragraph_style(p, fragment);
  if (p.kind == FlowParaKind::Rule) return "<hr>";
  const std::string content = html_write_inlines(p.inlines);
  if (p.kind == FlowParaKind::Heading) {
    const std::string level = std::to_string(std::clamp<unsigned>(p.heading_level, 1, 6));
    return "<h" + level + attrs + ">" + content + "</h" + level + ">";
  }
  if (p.kind == FlowParaKind::Title) return "<h1" + attrs + ">" + content + "</h1>";
  return "<p" + attrs + ">" + (content.empty() ? std::string("&nbsp;") : content) + "</p>";
}

void html_write_blocks(const FlowBlocks& blocks, std::string& out, uint32_t depth, bool fragment) {
  for (std::size_t i = 0; i < blocks.size();) {
    if (const flow::FlowTable* t = blocks[i].table()) {
      if (depth < 8) write_table(*t, out, depth);
      ++i;
      continue;
    }
    const FlowParagraph& p = *blocks[i].para();
    if (p.list) {
      i = write_list(blocks, i, out);
    } else if (p.kind == FlowParaKind::Quote) {
      out += "<blockquote>\n";
      for (; i < blocks.size() && is_plain_quote(blocks[i]); ++i) {
        FlowParagraph copy = *blocks[i].para();
        copy.kind = FlowParaKind::Normal;
        out += html_write_paragraph(copy, false) + "\n";
      }
      out += "</blockquote>\n";
    } else if (p.kind == FlowParaKind::Code) {
      const std::string attrs = html_paragraph_style(p, false);
      out += "<pre" + attrs + "><code>";
      bool first = true;
      for (; i < blocks.size(); ++i) {
        const FlowParagraph* q = blocks[i].para();
        if (!q || q->kind != FlowParaKind::Code || q->list || html_paragraph_style(*q, false) != attrs) break;
        if (!first) out += "\n";
        out += html_write_inlines_pre(q->inlines);
        first = false;
      }
      out += "</code></pre>\n";
    } else {
      out += html_write_paragraph(p, fragment) + "\n";
      ++i;
    }
  }
}

std::string html_write_head(const flow::FlowDocument& doc, std::string_view lang) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"" + html_escape(lang) + "\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"generator\" content=\"Penloom\">\n";
  out += "<title>" + html_escape(doc.title) + "</title>\n";
  const std::pair<const char*, const std::string*> metas[] = {
      {"author", &doc.author}, {"description", &doc.description}, {"keywords", &doc.keywords}, {"subject", &doc.subject}};
  for (const auto& [name, value] : metas)
    if (!value->empty()) out += std::string("<meta name=\"") + name + "\" content=\"" + html_escape(*value) + "\">\n";
  out +=
      "<style>\n"
      "body{font-family:Aptos,Calibri,'Segoe UI',Arial,sans-serif;font-size:12pt;line-height:1.15;max-width:48em;"
      "margin:2em auto;padding:0 1em}\n"
      "table{border-collapse:collapse;margin:0.5em 0}\n"
      "blockquote{margin:0.5em 2em;font-style:italic;color:#404040}\n"
      "pre{background:#f5f5f5;padding:0.5em;font-family:'Courier New',monospace;font-size:10pt}\n"
      "</style>\n</head>\n<body>\n";
  html_write_blocks(doc.blocks, out, 0, false);
  out += "</body>\n</html>\n";
  return out;
}

std::string html_export(const wordmodel::WordDocument& doc) {
  std::string lang = "en";
  if (doc.styles.get() && doc.styles->defaultChr.lang && !doc.styles->defaultChr.lang->empty()) lang = *doc.styles->defaultChr.lang;
  return html_write_head(flow::wordmodel_to_flow(doc, writer_options()), lang);
}

std::string html_write_fragment(const wordmodel::WordDocument& doc) {
  std::string out = "<meta charset=\"utf-8\">";
  html_write_blocks(flow::wordmodel_to_flow(doc, writer_options()).blocks, out, 0, true);
  return out;
}

}  // namespace loom::html
