// The conversion entry and the walk over block lists, with list indents and deep tables.
#include <cmath>
#include <cstring>

#include "internal.hpp"
#include "loom/wordmodel/style.hpp"
#include "loom/json/record.hpp"
#include "loom/wordmodel/fingerprint.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/resolve.hpp"

namespace loom::flow {

namespace {

uint64_t hash_length_prefixed(const std::string& text) {
  std::string buf(8 + text.size(), '\0');
  const uint64_t n = text.size();
  for (int i = 0; i < 8; ++i) buf[static_cast<std::size_t>(i)] = static_cast<char>(n >> (8 * i));
  std::memcpy(buf.data() + 8, text.data(), text.size());
  return wm::siphash13(buf);
}

}  // namespace

uint64_t flow_paragraph_fingerprint(const wm::Paragraph& p) { return wm::paragraph_content_hash(p); }

uint64_t flow_paragraph_run_hash(const std::vector<const wm::Paragraph*>& paragraphs) {
  std::string buf;
  buf.reserve(paragraphs.size() * 8);
  for (const wm::Paragraph* p : paragraphs) {
    const uint64_t f = flow_paragraph_fingerprint(*p);
    for (int i = 0; i < 8; ++i) buf += static_cast<char>(f >> (8 * i));
  }
  return wm::siphash13(buf);
}

uint64_t flow_table_fingerprint(const wm::Table& t) { return hash_length_prefixed(json::to_compact(t)); }

FlowDocument wordmodel_to_flow(const wm::WordDocument& doc, FlowExportOptions options) {
  // Every paragraph resolves its style chain: the sheet is indexed once for the whole pass.
  const wm::StyleLookupScope styles(doc.styles->styles);
  FlowTextBudget budget;
  FlowDocument out;
  out.blocks = flow_export_blocks(doc, doc.body, 0, options, budget);
  out.title = doc.core.title;
  out.author = doc.core.creator;
  out.subject = doc.core.subject;
  out.keywords = doc.core.keywords;
  out.description = doc.core.description;
  out.created = doc.core.created;
  return out;
}

namespace {

void flatten_table(const wm::WordDocument& doc, const wm::Table& t, FlowExportOptions o, FlowTextBudget& budget,
                   FlowBlocks& out) {
  for (const auto& row : t.rows)
    for (const auto& cell : row.cells) {
      FlowBlocks inner = flow_export_blocks(doc, cell.blocks, kMaxTableDepth, o, budget);
      for (auto& b : inner) out.push_back(std::move(b));
    }
}

}  // namespace

FlowBlocks flow_export_blocks(const wm::WordDocument& doc, const wm::BlockList& blocks, std::size_t depth,
                              FlowExportOptions options, FlowTextBudget& budget) {
  // Runs of unchanged paragraphs read from OpenDocument text would take their kept source markup
  // here; the shared model keeps no such store yet, so every block is converted.
  FlowBlocks out;
  // One flow block per block, but for the rare form-feed splits and flattened tables: growing
  // the list would move every paragraph converted so far several times.
  out.reserve(blocks.size());
  FlowListIndents indents;
  for (const auto& ref : blocks) {
    const wm::Block& b = *ref;
    if (const auto* p = b.para()) {
      FlowBlocks r = flow_export_paragraph(doc, *p, options, indents, budget);
      for (auto& x : r) out.push_back(std::move(x));
    } else if (depth < kMaxTableDepth) {
      out.emplace_back(flow_export_table(doc, *b.table(), depth, options, budget));
    } else {
      flatten_table(doc, *b.table(), options, budget, out);
    }
  }
  return out;
}

FlowBlocks flow_export_paragraph(const wm::WordDocument& doc, const wm::Paragraph& p, FlowExportOptions options,
                                 FlowListIndents& indents, FlowTextBudget& budget) {
  const wm::ResolvedParaProps e = detail::effective_para_props(doc, p.props, budget);
  const float x = e.indentLeft;
  FlowBlocks r = detail::paragraph_blocks(doc, p, options, budget, e);
  if (e.numbering && e.numbering->num != 0) {
    const uint8_t L = e.numbering->level;
    auto def = flow_numbering_level(doc, e.numbering->num, L);
    const bool chars_zero = e.indentLeftChars == 0;
    float indent;
    if (def)
      indent = chars_zero ? p.props.indentLeft.value_or(def->indent) : x;
    else
      indent = chars_zero && p.props.indentLeft ? *p.props.indentLeft : x;
    if (L <= 8) indents.indent[L] = indent;
  } else if (p.props.listItem) {
    const uint8_t L = *p.props.listItem;
    if (L <= 8 && indents.indent[L] && x < *indents.indent[L] - 0.5f) {
      for (auto& b : r)
        if (auto* fp = b.para()) fp->list_continuation = false;
      indents.reset();
    }
  } else {
    indents.reset();
  }
  return r;
}

FlowComment flow_export_comment(const wm::WordDocument& doc, const wm::Comment& c, uint32_t reply, uint32_t thread,
                                FlowExportOptions options, FlowTextBudget& budget) {
  FlowComment out;
  if (auto it = doc.parts.find(c.part); it != doc.parts.end()) {
    FlowExportOptions inner = options;
    inner.notes = inner.comments = false;
    out.blocks = flow_export_blocks(doc, it->second.blocks, 0, inner, budget);
  }
  out.author = c.author;
  out.initials = c.initials;
  out.date = c.date;
  out.resolved = c.resolved;
  out.reply = reply;
  out.thread = thread;
  return out;
}

}  // namespace loom::flow
