#include <algorithm>
#include <optional>

#include "loom/base/utf8.hpp"
#include "loom/flow/text.hpp"
#include "loom/flow/to_wordmodel.hpp"
#include "loom/markdown/reader.hpp"

namespace loom::markdown {

namespace {

using flow::FlowBlock;
using flow::FlowBlocks;
using flow::FlowParagraph;
using Lines = std::vector<std::string>;

bool uspace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_end(std::string_view s) {
  while (!s.empty()) {
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t i = start;
    if (!uspace(utf8::decode(s, i))) break;
    s = s.substr(0, start);
  }
  return s;
}
std::string_view trim_start(std::string_view s) {
  while (!s.empty()) {
    std::size_t i = 0;
    if (!uspace(utf8::decode(s, i))) break;
    s.remove_prefix(i);
  }
  return s;
}
std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }
bool blank(std::string_view s) { return trim(s).empty(); }

std::size_t indentation(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}
std::string_view content_of(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && (s[n] == ' ' || s[n] == '\t')) ++n;
  return s.substr(n);
}

std::optional<std::pair<int, std::string_view>> atx_heading(std::string_view c) {
  std::size_t n = 0;
  while (n < c.size() && c[n] == '#') ++n;
  if (n == 0 || n > 6) return std::nullopt;
  if (n < c.size() && c[n] != ' ' && c[n] != '\t') return std::nullopt;
  std::string_view rest = trim(c.substr(n));
  if (!rest.empty() && rest.find_first_not_of('#') == std::string_view::npos) return std::pair{int(n), std::string_view()};
  std::size_t h = rest.size();
  while (h > 0 && rest[h - 1] == '#') --h;
  if (h < rest.size() && h > 0 && rest[h - 1] == ' ') rest = trim_end(rest.substr(0, h));
  return std::pair{int(n), rest};
}

bool thematic_break(std::string_view c) {
  if (c.empty() || (c[0] != '*' && c[0] != '-' && c[0] != '_')) return false;
  std::size_t count = 0;
  for (char x : c) {
    if (x == c[0]) ++count;
    else if (x != ' ' && x != '\t') return false;
  }
  return count >= 3;
}

std::optional<std::pair<char, std::size_t>> fence_open(std::string_view c) {
  if (c.empty() || (c[0] != '`' && c[0] != '~')) return std::nullopt;
  std::size_t n = 0;
  while (n < c.size() && c[n] == c[0]) ++n;
  if (n < 3) return std::nullopt;
  if (c[0] == '`' && c.substr(n).find('`') != std::string_view::npos) return std::nullopt;
  return std::pair{c[0], n};
}

struct ListMarker {
  std::size_t width = 0;
  char ch = 0;
  uint32_t start = 1;
  bool ordered = false;
};

std::optional<ListMarker> list_marker(std::string_view c) {
  ListMarker m;
  if (!c.empty() && (c[0] == '-' || c[0] == '+' || c[0] == '*')) {
    m.width = 1;
    m.ch = c[0];
  } else {
    std::size_t d = 0;
    uint32_t v = 0;
    while (d < c.size() && d < 10 && c[d] >= '0' && c[d] <= '9') v = v * 10 + uint32_t(c[d++] - '0');
    if (d == 0 || d > 9 || d >= c.size() || (c[d] != '.' && c[d] != ')')) return std::nullopt;
    m.width = d + 1;
    m.ch = c[d];
    m.start = v;
    m.ordered = true;
  }
  if (m.width < c.size() && c[m.width] != ' ' && c[m.width] != '\t') return std::nullopt;
  return m;
}

bool marker_may_interrupt(std::string_view c, const ListMarker& m) {
  if (m.ordered && m.start != 1) return false;
  return !blank(c.substr(m.width));
}

bool interrupts_paragraph(std::string_view line) {
  if (indentation(line) > 3) return false;
  const std::string_view c = content_of(line);
  if (atx_heading(c) || thematic_break(c) || fence_open(c) || c.starts_with(">")) return true;
  if (c.size() >= 4 && c.starts_with("<!--")) return true;
  if (auto m = list_marker(c)) return marker_may_interrupt(c, *m);
  return false;
}

FlowParagraph code_line(std::string_view text) {
  FlowParagraph p;
  p.kind = flow::FlowParaKind::Code;
  if (!text.empty()) p.inlines.push_back(flow::inl::Text{flow::FlowRunStyle{}, std::string(text)});
  return p;
}

std::string join_paragraph_lines(const Lines& lines) {
  std::string out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string_view l = content_of(lines[k]);
    if (k + 1 == lines.size()) {
      out.append(trim_end(l));
      break;
    }
    if (l.size() > 1 && l.ends_with("  ")) {
      out.append(trim_end(l));
      out.push_back('\n');
    } else if (l.ends_with('\\') && !l.ends_with("\\\\")) {
      out.append(l.substr(0, l.size() - 1));
      out.push_back('\n');
    } else {
      out.append(trim_end(l));
      out.push_back(' ');
    }
  }
  return out;
}

struct Table {
  std::vector<uint8_t> align;
  std::size_t cells = 0;
};

std::string_view strip_pipes(std::string_view s) {
  s = trim(s);
  if (s.starts_with('|')) s.remove_prefix(1);
  if (s.ends_with('|')) {
    std::size_t bs = 0;
    while (bs + 1 < s.size() && s[s.size() - 2 - bs] == '\\') ++bs;
    if (bs % 2 == 0) s.remove_suffix(1);
  }
  return s;
}

std::optional<Table> delimiter_row(std::string_view line) {
  if (line.find('-') == std::string_view::npos) return std::nullopt;
  std::string_view s = strip_pipes(line);
  Table t;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = s.find('|', start);
    std::string_view cell = trim(s.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    const bool left = cell.starts_with(':'), right = cell.ends_with(':');
    while (cell.starts_with(':')) cell.remove_prefix(1);
    while (cell.ends_with(':')) cell.remove_suffix(1);
    if (cell.empty() || cell.find_first_not_of('-') != std::string_view::npos) return std::nullopt;
    if (t.align.size() < kMaxTableColumns) t.align.push_back(left && right ? 1 : left ? 0 : right ? 2 : 255);
    ++t.cells;
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return t;
}

std::pair<std::vector<std::string>, std::size_t> split_row(std::string_view line, std::size_t keep) {
  std::string_view s = strip_pipes(line);
  std::vector<std::string> cells;
  std::string cur;
  std::size_t count = 1;
  auto finish = [&] {
    if (cells.size() < keep) cells.emplace_back(trim(cur));
    cur.clear();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '|') {
      cur.push_back('|');
      ++i;
    } else if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
      cur.append("\\\\");
      ++i;
    } else if (s[i] == '|') {
      finish();
      ++count;
    } else {
      cur.push_back(s[i]);
    }
  }
  finish();
  return {std::move(cells), count};
}

class BlockParser {
 public:
  BlockParser(const LinkDefinitions& defs, uint64_t& budget) : defs_(defs), budget_(budget) {}
  FlowBlocks parse(const Lines& lines, uint32_t depth, uint8_t level);

 private:
  void flush(Lines& pending, FlowBlocks& out, uint32_t depth) {
    if (pending.empty()) return;
    auto inl = markdown_parse_inlines(join_paragraph_lines(pending), {}, depth, defs_);
    pending.clear();
    if (inl.empty()) return;
    FlowParagraph p;
    p.inlines = std::move(inl);
    out.push_back(std::move(p));
  }
  void heading(FlowBlocks& out, int level, std::string_view text, uint32_t depth) {
    FlowParagraph p;
    p.kind = flow::FlowParaKind::Heading;
    p.heading_level = static_cast<uint8_t>(level);
    p.inlines = markdown_parse_inlines(text, {}, depth, defs_);
    out.push_back(std::move(p));
  }
  bool table(const Lines& lines, std::size_t& i, FlowBlocks& out, uint32_t depth);
  void quote(const Lines& lines, std::size_t& i, FlowBlocks& out, uint32_t depth, uint8_t level);
  void list(const Lines& lines, std::size_t& i, FlowBlocks& out, uint32_t depth, uint8_t level);

  const LinkDefinitions& defs_;
  uint64_t& budget_;
};

bool BlockParser::table(const Lines& lines, std::size_t& i, FlowBlocks& out, uint32_t depth) {
  if (i + 1 >= lines.size()) return false;
  auto delim = delimiter_row(lines[i + 1]);
  if (!delim) return false;
  auto [header, count] = split_row(content_of(lines[i]), kMaxTableColumns);
  if (count != delim->cells) return false;
  const std::size_t columns = delim->align.size();
  bool cut = delim->cells > kMaxTableColumns;
  flow::FlowTable t;
  auto make_row = [&](std::vector<std::string> cells, bool is_header) {
    flow::FlowRow row;
    cells.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
      flow::FlowCell cell;
      cell.header = is_header;
      FlowParagraph p;
      if (delim->align[c] != 255) p.align = delim->align[c];
      p.inlines = markdown_parse_inlines(cells[c], {}, depth, defs_);
      cell.blocks.push_back(std::move(p));
      row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
  };
  if (budget_ >= columns) {
    budget_ -= columns;
    make_row(std::move(header), true);
  } else {
    cut = true;
  }
  i += 2;
  while (i < lines.size()) {
    const std::string& l = lines[i];
    if (blank(l) || l.find('|') == std::string::npos || interrupts_paragraph(l)) break;
    ++i;
    if (t.rows.empty() || t.rows.size() >= kMaxTableRows || budget_ < columns) {
      cut = true;
      continue;
    }
    budget_ -= columns;
    make_row(split_row(content_of(l), columns).first, false);
  }
  if (cut) flow::flow_import_warn_once(flow::ImportNotice::MarkdownTableLimits);
  if (!t.rows.empty()) out.push_back(std::move(t));
  return true;
}

void BlockParser::quote(const Lines& lines, std::size_t& i, FlowBlocks& out, uint32_t depth, uint8_t level) {
  Lines inner;
  while (i < lines.size()) {
    const std::string& l = lines[i];
    const std::string_view c = content_of(l);
    if (indentation(l) <= 3 && c.starts_with('>')) {
      std::string_view rest = c.substr(1);
      if (rest.starts_with(' ')) rest.remove_prefix(1);
      inner.emplace_back(rest);
      ++i;
      continue;
    }
    if (blank(l) || interrupts_paragraph(l) || inner.empty() || inner.back().empty()) break;
    inner.push_back(l);
    ++i;
  }
  FlowBlocks blocks;
  if (depth < kMaxDepth - 1) {
    blocks = parse(inner, depth + 1, level);
  } else {
    FlowParagraph p;
    std::string joined;
    for (const auto& x : inner) joined += (joined.empty() ? "" : " ") + x;
    flow::flow_push_text(p.inlines, joined, {});
    blocks.push_back(std::move(p));
  }
  for (FlowBlock& b : blocks) {
    FlowParagraph* p = b.para();
    if (!p || p->kind != flow::FlowParaKind::Normal) {
      out.push_back(std::move(b));
      continue;
    }
    p->kind = flow::FlowParaKind::Quote;
    if (p->list_continuation) {
      p->list_continuation = false;
      FlowParagraph* last = out.empty() ? nullptr : out.back().para();
      if (last && last->list) {
        flow::flow_push_text(last->inlines, "\n", {});
        for (auto& x : p->inlines) last->inlines.push_back(std::move(x));
        continue;
      }
    }
    out.push_back(std::move(b));
  }
}

void BlockParser::list(const Lines& lines, std::size_t& i, FlowBlocks& out, uint32_t depth, uint8_t level) {
  const auto first = list_marker(content_of(lines[i]));
  while (i < lines.size()) {
    const std::string& l = lines[i];
    if (indentation(l) > 3) break;
    const std::string_view c = content_of(l);
    auto m = list_marker(c);
    // "* * *" is a rule, not an item, even inside a list of "*" items.
    if (!m || m->ch != first->ch || m->ordered != first->ordered || thematic_break(c)) break;
    const std::size_t lead = l.size() - c.size();
    std::string_view after = c.substr(m->width);
    std::size_t spaces = 0;
    while (spaces < after.size() && after[spaces] == ' ') ++spaces;
    std::size_t cols = 0, bytes = 0;
    if (spaces > 4) {
      cols = bytes = 1;
    } else if (!after.empty() && (after[0] == ' ' || after[0] == '\t')) {
      std::size_t col = lead + m->width;
      while (bytes < after.size() && cols < 4) {
        if (after[bytes] == ' ') {
          ++cols, ++bytes, ++col;
        } else if (after[bytes] == '\t') {
          const std::size_t w = 4 - col % 4;
          cols += w, ++bytes;
          break;
        } else {
          break;
        }
      }
    }
    Lines item;
    const bool first_blank = blank(after);
    item.emplace_back(first_blank ? std::string_view() : after.substr(bytes));
    const std::size_t w = lead + m->width + (first_blank ? 1 : cols);
    ++i;
    while (i < lines.size()) {
      const std::string& n = lines[i];
      if (blank(n)) {
        item.emplace_back();
        ++i;
        continue;
      }
      if (indentation(n) >= w) {
        item.emplace_back(n.substr(w));
        ++i;
        continue;
      }
      if (item.back().empty() || interrupts_paragraph(n) || list_marker(content_of(n))) break;
      item.emplace_back(content_of(n));
      ++i;
    }
    while (item.size() > 1 && item.back().empty()) item.pop_back();

    flow::FlowListInfo info;
    info.start = first->start;
    info.ordered = first->ordered;
    info.level = level;
    FlowBlocks blocks;
    if (depth < kMaxDepth - 1) {
      blocks = parse(item, depth + 1, static_cast<uint8_t>(std::min<uint8_t>(level, kMaxListLevel - 1) + 1));
    } else {
      FlowParagraph p;
      std::string joined;
      for (const auto& x : item) joined += (joined.empty() ? "" : " ") + x;
      flow::flow_push_text(p.inlines, joined, {});
      blocks.push_back(std::move(p));
    }
    bool made = false;
    for (FlowBlock& b : blocks) {
      FlowParagraph* p = b.para();
      if (!p) {
        out.push_back(std::move(b));
        made = true;
        continue;
      }
      if (p->list || p->list_continuation) {
        if (!made) {
          FlowParagraph empty;
          empty.list = info;
          out.push_back(std::move(empty));
        }
        out.push_back(std::move(b));
        made = true;
        continue;
      }
      if (!made) {
        p->list = info;
        out.push_back(std::move(b));
        made = true;
        continue;
      }
      auto continuation = [&](FlowParagraph& q) {
        q.list_continuation = true;
        q.list_continuation_level = level;
        q.indent_left = (level + 1) * 36.0f;
        q.indent_first = 0;
      };
      if (p->kind == flow::FlowParaKind::Normal) {
        continuation(*p);
        out.push_back(std::move(b));
        continue;
      }
      FlowParagraph* last = out.empty() ? nullptr : out.back().para();
      if (last && ((last->list && last->list->level >= level) ||
                   (last->list_continuation && last->list_continuation_level >= level))) {
        flow::flow_push_text(last->inlines, "\n", {});
        for (auto& x : p->inlines) last->inlines.push_back(std::move(x));
        continue;
      }
      continuation(*p);
      out.push_back(std::move(b));
    }
    if (!made) {
      FlowParagraph empty;
      empty.list = info;
      out.push_back(std::move(empty));
    }
  }
}

FlowBlocks BlockParser::parse(const Lines& lines, uint32_t depth, uint8_t level) {
  FlowBlocks out;
  Lines pending;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string& line = lines[i];
    if (blank(line)) {
      flush(pending, out, depth);
      ++i;
      continue;
    }
    if (indentation(line) >= 4) {
      if (!pending.empty()) {
        pending.push_back(line);
        ++i;
        continue;
      }
      Lines code;
      while (i < lines.size() && (blank(lines[i]) || indentation(lines[i]) >= 4)) {
        code.emplace_back(blank(lines[i]) ? std::string() : lines[i].substr(4));
        ++i;
      }
      while (!code.empty() && code.back().empty()) code.pop_back();
      for (const auto& c : code) out.push_back(code_line(c));
      continue;
    }
    const std::string_view c = content_of(line);
    const std::string_view ct = trim_end(c);
    if (!pending.empty() && !ct.empty() && (ct.find_first_not_of('=') == std::string_view::npos ||
                                            ct.find_first_not_of('-') == std::string_view::npos)) {
      const std::string text = join_paragraph_lines(pending);
      pending.clear();
      heading(out, ct[0] == '=' ? 1 : 2, text, depth);
      ++i;
      continue;
    }
    if (auto h = atx_heading(c)) {
      flush(pending, out, depth);
      heading(out, h->first, h->second, depth);
      ++i;
      continue;
    }
    if (thematic_break(c)) {
      flush(pending, out, depth);
      FlowParagraph rule;
      rule.kind = flow::FlowParaKind::Rule;
      out.push_back(std::move(rule));
      ++i;
      continue;
    }
    if (auto f = fence_open(c)) {
      flush(pending, out, depth);
      const std::size_t n = indentation(line);
      ++i;
      while (i < lines.size()) {
        const std::string& l = lines[i];
        if (indentation(l) <= 3) {
          const std::string_view lc = content_of(l);
          auto close = fence_open(lc);
          if (close && close->first == f->first && close->second >= f->second && blank(lc.substr(close->second))) {
            ++i;
            break;
          }
        }
        out.push_back(code_line(std::string_view(l).substr(std::min(n, indentation(l)))));
        ++i;
      }
      continue;
    }
    if (c.size() >= 4 && c.starts_with("<!--")) {
      flush(pending, out, depth);
      while (i < lines.size() && lines[i].find("-->") == std::string::npos) ++i;
      if (i < lines.size()) ++i;
      continue;
    }
    if (c.starts_with('>')) {
      flush(pending, out, depth);
      quote(lines, i, out, depth, level);
      continue;
    }
    if (pending.empty() && c.find('|') != std::string_view::npos && table(lines, i, out, depth)) continue;
    if (auto m = list_marker(c); m && (pending.empty() || marker_may_interrupt(c, *m))) {
      flush(pending, out, depth);
      list(lines, i, out, depth, level);
      continue;
    }
    pending.push_back(line);
    ++i;
  }
  flush(pending, out, depth);
  return out;
}

Lines split_lines(std::string_view text) {
  Lines lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    std::string_view piece = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    while (piece.ends_with('\r')) piece.remove_suffix(1);
    std::string line;
    if ((piece.starts_with(' ') || piece.starts_with('\t')) && piece.find('\t') != std::string_view::npos) {
      std::size_t k = 0, col = 0;
      for (; k < piece.size() && (piece[k] == ' ' || piece[k] == '\t'); ++k) {
        const std::size_t w = piece[k] == ' ' ? 1 : 4 - col % 4;
        line.append(w, ' ');
        col += w;
      }
      line.append(piece.substr(k));
    } else {
      line = std::string(piece);
    }
    lines.push_back(std::move(line));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::optional<std::pair<std::string, std::string>> parse_definition(std::string_view line) {
  const std::string_view t = trim_start(line);
  if (line.size() - t.size() >= 4 || !t.starts_with('[') || t.size() <= 1) return std::nullopt;
  std::size_t i = 1;
  while (i < t.size() && t[i] != ']') {
    if (t[i] == '[') return std::nullopt;
    i += t[i] == '\\' ? 2 : 1;
  }
  if (i >= t.size()) return std::nullopt;
  std::string label = markdown_normalize_label(t.substr(1, i - 1));
  if (label.empty() || label.starts_with('^')) return std::nullopt;
  if (i + 1 >= t.size() || t[i + 1] != ':') return std::nullopt;
  std::string_view rest = trim_start(t.substr(i + 2));
  if (rest.empty()) return std::nullopt;
  std::string_view dest;
  if (rest.starts_with('<')) {
    const std::size_t gt = rest.find('>', 1);
    if (gt == std::string_view::npos) return std::nullopt;
    dest = rest.substr(1, gt - 1);
    rest = rest.substr(gt + 1);
  } else {
    std::size_t e = 0;
    while (e < rest.size() && !(rest[e] == ' ' || rest[e] == '\t')) ++e;
    dest = rest.substr(0, e);
    rest = rest.substr(e);
  }
  if (dest.empty()) return std::nullopt;
  const std::string_view title = trim(rest);
  if (!title.empty()) {
    if (title.size() == 1) return std::nullopt;
    const char o = title.front(), c = title.back();
    if (!((o == '"' && c == '"') || (o == '\'' && c == '\'') || (o == '(' && c == ')'))) return std::nullopt;
  }
  return std::pair{std::move(label), std::string(dest)};
}

void collect_definitions(Lines& lines, LinkDefinitions& defs) {
  Lines kept;
  kept.reserve(lines.size());
  bool flag = true;
  std::optional<std::pair<char, std::size_t>> fence;
  for (std::string& l : lines) {
    const std::size_t s = indentation(l);
    const std::string_view c = content_of(l);
    if (fence) {
      if (s <= 3) {
        auto f = fence_open(c);
        if (f && f->first == fence->first && f->second >= fence->second && blank(c.substr(f->second))) {
          fence.reset();
          flag = true;
        }
      }
      kept.push_back(std::move(l));
      continue;
    }
    if (s <= 3) {
      if (auto f = fence_open(c)) {
        fence = f;
        kept.push_back(std::move(l));
        continue;
      }
    }
    if (flag) {
      if (auto d = parse_definition(l)) {
        defs.try_emplace(std::move(d->first), flow::SharedText::make(std::move(d->second)));
        continue;
      }
    }
    flag = blank(l) || atx_heading(c) || thematic_break(c);
    kept.push_back(std::move(l));
  }
  lines = std::move(kept);
}

}  // namespace

flow::FlowDocument markdown_parse_flow(std::string_view text) {
  if (text.size() > 2 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Lines lines = split_lines(text);
  LinkDefinitions defs;
  collect_definitions(lines, defs);
  uint64_t budget = kCellBudget;
  BlockParser parser(defs, budget);
  flow::FlowDocument doc;
  doc.blocks = parser.parse(lines, 0, 0);
  if (doc.blocks.empty()) doc.blocks.push_back(FlowParagraph{});
  return doc;
}

wordmodel::WordDocument markdown_import(std::string_view text, wordmodel::SectionProps section) {
  flow::flow_import_warned_flags() = 0;
  return flow::flow_import_blocks(markdown_parse_flow(text), std::move(section));
}

wordmodel::WordDocument markdown_import_flow(std::string_view text) {
  flow::flow_import_warned_flags() = 0;
  return flow::flow_to_wordmodel(markdown_parse_flow(text));
}

}  // namespace loom::markdown
