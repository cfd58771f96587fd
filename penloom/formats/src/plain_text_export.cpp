#include <algorithm>

#include "loom/flow/from_wordmodel.hpp"
#include "loom/flow/text.hpp"
#include "penloom/formats/model_bridge.hpp"
#include "penloom/formats/plain_text.hpp"

namespace penloom::formats {

namespace fl = loom::flow;

namespace {

std::string_view line_end(TextLineEnd eol) { return eol == TextLineEnd::Lf ? "\n" : "\r\n"; }

// Appends the paragraph text to the line: at the top level a line feed becomes the line end and
// page breaks (FF) and SO go; inside tables only page breaks go (the cell text turns the rest
// into spaces). In the LF form a CR written just before a line end goes, as in the whole text.
void append_paragraph_text(std::string& line, std::string_view text, bool top_level, TextLineEnd eol) {
  line.reserve(line.size() + text.size() + 8);
  for (char c : text) {
    if (c == '\x0C') continue;
    if (top_level) {
      if (c == '\x0E') continue;
      if (c == '\n') {
        line += line_end(eol);
        continue;
      }
    }
    line.push_back(c);
  }
}

// The LF form of text written as it stands: each CR before an LF goes.
void append_without_cr_before_lf(std::string& line, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) line.push_back(text[i]);
}

// Replaces each of the given characters (ASCII bytes or whole UTF-8 sequences) by one space.
std::string spaces_for_breaks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\t' || c == '\n' || c == '\x0B' || c == '\r' || c == '\x0E') {
      out.push_back(' ');
      ++i;
    } else if (s.compare(i, 2, "\xC2\x85") == 0) {
      out.push_back(' ');
      i += 2;
    } else if (s.compare(i, 3, "\xE2\x80\xA8") == 0 || s.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out.push_back(' ');
      i += 3;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

uint32_t capped_span(uint32_t span) { return span == 0 ? 1 : std::min(span, kTextMaxSpan); }

std::string cell_text(const fl::FlowCell& cell, std::size_t depth) {
  if (depth > kTextCellDepthLimit || cell.merged_from_above) return {};
  std::vector<std::string> lines;
  fl::FlowListCounters counters;
  flow_blocks_to_text_lines(cell.blocks, lines, counters, depth + 1);
  std::string joined;
  bool first = true;
  for (const std::string& l : lines) {
    if (l.empty()) continue;
    if (!first) joined.push_back(' ');
    joined += l;
    first = false;
  }
  // A CR LF pair is one break: one space, not two.
  std::string once;
  once.reserve(joined.size());
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (joined[i] == '\r' && i + 1 < joined.size() && joined[i + 1] == '\n') {
      once.push_back(' ');
      ++i;
    } else {
      once.push_back(joined[i]);
    }
  }
  return spaces_for_breaks(once);
}

void table_lines(const fl::FlowTable& table, std::vector<std::string>& lines, std::size_t depth) {
  std::size_t width = 0;
  for (const fl::FlowRow& row : table.rows) {
    std::size_t sum = 0;
    for (const fl::FlowCell& c : row.cells) sum += capped_span(c.col_span);
    width = std::max(width, sum);
  }
  for (const fl::FlowRow& row : table.rows) {
    std::vector<std::string> texts;
    for (const fl::FlowCell& c : row.cells) {
      if (texts.size() > width) break;
      texts.push_back(cell_text(c, depth));
      for (uint32_t k = 1; k < capped_span(c.col_span); ++k) texts.emplace_back();
    }
    texts.resize(width);
    std::string line;
    for (std::size_t k = 0; k < texts.size(); ++k) {
      if (k) line.push_back('\t');
      line += texts[k];
    }
    lines.push_back(std::move(line));
  }
}

}  // namespace

void flow_blocks_to_text_lines(const fl::FlowBlocks& blocks, std::vector<std::string>& lines,
                               fl::FlowListCounters& counters, std::size_t depth, TextLineEnd eol) {
  for (const fl::FlowBlock& b : blocks) {
    if (const fl::FlowTable* t = b.table()) {
      table_lines(*t, lines, depth);
      continue;
    }
    const fl::FlowParagraph& p = *b.para();
    std::string line;
    if (p.list) {
      line.append(p.list->level, '\t');
      const std::string marker = fl::flow_list_marker_text(counters, *p.list);
      if (eol == TextLineEnd::Lf) append_without_cr_before_lf(line, marker);
      else line += marker;
      line.push_back('\t');
    }
    append_paragraph_text(line, fl::flow_paragraph_plain_text(p), depth == 0, eol);
    lines.push_back(std::move(line));
  }
}

std::string flow_document_text(const fl::FlowDocument& flow, TextLineEnd eol) {
  std::vector<std::string> lines;
  fl::FlowListCounters counters;
  flow_blocks_to_text_lines(flow.blocks, lines, counters, 0, eol);
  const std::string_view end = line_end(eol);
  std::size_t size = 0;
  for (const std::string& l : lines) size += l.size() + end.size();
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += end;
    out += lines[i];
  }
  return out;
}

loom::Result<std::string, std::string> document_text(const doc::Document& document, TextLineEnd eol) {
  auto shared = document_to_wordmodel(document);
  if (!shared) return loom::fail(std::move(shared.error()));
  return flow_document_text(fl::wordmodel_to_flow(*shared, fl::FlowExportOptions{}), eol);
}

loom::Result<Bytes, std::string> text_export(const doc::Document& document) {
  auto text = document_text(document, TextLineEnd::CrLf);
  if (!text) return loom::fail(std::move(text.error()));
  return Bytes(text->begin(), text->end());
}

std::string wordmodel_document_text(loom::wordmodel::WordDocument shared, TextLineEnd eol) {
  shared.ensure_trailing_paragraphs();
  return flow_document_text(fl::wordmodel_to_flow(shared, fl::FlowExportOptions{}), eol);
}

}  // namespace penloom::formats
