// Document information and inspection: `file.info` (counts, properties and the page count of
// the session's layout) and `document.inspect` (the block structure, story parts with their
// fields, the selection and the document-wide facts).

#include <algorithm>
#include <cmath>

#include "families.hpp"
#include "loom/base/utf8.hpp"
#include "loom/json/record.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/fragment.hpp"
#include "penloom/engine/field_update.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

// Bounds of the inspection: blocks listed, formatted runs per paragraph, fields per part and
// characters per field result.
constexpr std::size_t kMaxInspectBlocks = 2000;
constexpr std::size_t kMaxInspectRuns = 50;
constexpr std::size_t kMaxPartFields = 200;
constexpr std::size_t kMaxFieldResultChars = 2000;
constexpr uint32_t kMaxFieldDepth = 8;

Tree ms_value(double ms) { return std::isfinite(ms) ? Tree::floating(ms) : Tree(); }

CmdResult file_info(Session& s, const Tree&) {
  const std::shared_ptr<const layout::LaidOutDocument> laid = s.layout();
  const doc::Document& d = s.cur.doc;
  Tree r = Tree::object();
  r.insert("path", s.cur.path ? Tree::string(loom::utf8::to_valid(*s.cur.path)) : Tree());
  r.insert("dirty", Tree::boolean(s.cur.dirty));
  r.insert("pages", Tree::unsigned_int(laid->pages.size()));
  r.insert("words", Tree::unsigned_int(d.word_count(doc::StoryRef::body())));
  r.insert("paragraphs", Tree::unsigned_int(doc::Document::paragraph_count(d.body)));
  r.insert("properties", loom::json::to_tree(d.core));
  r.insert("trackChanges", Tree::boolean(d.settings.trackChanges));
  r.insert("comments", Tree::unsigned_int(d.comments.size()));
  r.insert("sections", Tree::unsigned_int(d.section_ends().size()));
  r.insert("encrypted", Tree::boolean(s.cur.password.has_value()));
  r.insert("layoutMs", ms_value(laid->elapsed_ms));
  return r;
}

Tree paragraph_entry(std::size_t index, const doc::Paragraph& p, bool text) {
  Tree e = Tree::object();
  e.insert("index", Tree::unsigned_int(index));
  e.insert("type", Tree::string("paragraph"));
  e.insert("style", Tree::string(p.props.style.value_or("Normal")));
  e.insert("len", Tree::unsigned_int(p.text.size()));
  if (text) e.insert("text", Tree::string(p.display_text()));
  if (p.props.numbering && p.props.numbering->num != 0) {
    Tree l = Tree::object();
    l.insert("num", Tree::unsigned_int(p.props.numbering->num));
    l.insert("level", Tree::unsigned_int(p.props.numbering->level));
    e.insert("list", std::move(l));
  }
  if (!p.props.is_empty()) e.insert("props", loom::json::to_tree(p.props));
  Tree runs = Tree::array();
  std::size_t listed = 0, off = 0;
  for (const doc::Run& run : p.runs) {
    const std::size_t start = off;
    off += run.len;
    if (*run.props == doc::CharProps{} || listed >= kMaxInspectRuns) continue;
    Tree t = Tree::object();
    t.insert("start", Tree::unsigned_int(start));
    t.insert("end", Tree::unsigned_int(off));
    t.insert("props", loom::json::to_tree(*run.props));
    runs.push(std::move(t));
    ++listed;
  }
  if (listed) e.insert("runs", std::move(runs));
  if (!p.objects.empty()) {
    Tree objects = Tree::array();
    for (const doc::InlineObject& o : p.objects) objects.push(loom::json::to_tree(o));
    e.insert("objects", std::move(objects));
  }
  if (p.section) e.insert("sectionBreak", Tree::boolean(true));
  return e;
}

Tree table_entry(std::size_t index, const doc::Table& t) {
  Tree e = Tree::object();
  e.insert("index", Tree::unsigned_int(index));
  e.insert("type", Tree::string("table"));
  e.insert("rows", Tree::unsigned_int(t.rows.size()));
  uint64_t cols = t.grid.size();
  for (const doc::Row& row : t.rows) {
    uint64_t w = std::min<uint32_t>(row.props.gridBefore, 63) + std::min<uint32_t>(row.props.gridAfter, 63);
    for (const doc::Cell& c : row.cells) w += std::clamp<uint32_t>(c.props.span, 1, 63);
    cols = std::max(cols, w);
  }
  e.insert("cols", Tree::unsigned_int(cols));
  e.insert("style", t.props.style ? Tree::string(*t.props.style) : Tree());
  Tree cells = Tree::array();
  for (const doc::Row& row : t.rows) {
    Tree r = Tree::array();
    for (const doc::Cell& c : row.cells) {
      std::string text;
      bool first = true;
      for (const doc::SharedBlock& b : c.blocks)
        if (const doc::Paragraph* p = b->para()) {
          if (!first) text += '\n';
          text += p->display_text();
          first = false;
        }
      r.push(Tree::string(std::move(text)));
    }
    cells.push(std::move(r));
  }
  e.insert("cells", std::move(cells));
  return e;
}

bool collect_simple_field_entries(const doc::Blocks& blocks, uint32_t depth, Tree& entries, std::size_t& count) {
  if (depth > kMaxFieldDepth) return false;
  for (const doc::SharedBlock& b : blocks) {
    if (const doc::Table* t = b->table()) {
      for (const doc::Row& r : t->rows)
        for (const doc::Cell& c : r.cells)
          if (!collect_simple_field_entries(c.blocks, depth + 1, entries, count)) return false;
      continue;
    }
    for (const doc::InlineObject& o : b->para()->objects)
      if (const auto* f = o.get<doc::object::Field>()) {
        if (count >= kMaxPartFields) return false;
        entries.push(field_list_entry(f->instr, f->result));
        ++count;
      }
  }
  return true;
}

bool collect_complex_field_entries(const doc::Document& d, uint32_t part, Tree& entries, std::size_t& count) {
  for (const doc::FieldSpan& f : d.complex_fields(doc::StoryRef::part(part))) {
    if (count >= kMaxPartFields) return false;
    std::string text = d.copy_range(f.start, f.end).plain_text();
    // The result is what follows the instruction: the text after the separator, which the
    // plain text of the range keeps; the markers themselves show nothing.
    std::string kept;
    std::size_t chars = 0, at = 0;
    bool truncated = false;
    while (at < text.size()) {
      std::size_t next = at;
      const char32_t c = loom::utf8::decode(text, next);
      if (chars >= kMaxFieldResultChars) {
        if (c != 0xFFFC) truncated = true;
      } else {
        kept.append(text, at, next - at);
        ++chars;
      }
      at = next;
    }
    Tree e = field_list_entry(f.instr, kept);
    if (truncated) e.insert("resultTruncated", Tree::boolean(true));
    entries.push(std::move(e));
    ++count;
  }
  return true;
}

CmdResult document_inspect(Session& s, const Tree& params) {
  const doc::Document& d = s.cur.doc;
  const Tree* text_param = params.kind() == loom::json::Kind::object ? params.find("text") : nullptr;
  const bool text = !(text_param && text_param->kind() == loom::json::Kind::boolean && !text_param->as_bool());
  Tree blocks = Tree::array();
  std::size_t index = 0;
  for (const doc::SharedBlock& b : d.body) {
    if (index >= kMaxInspectBlocks) break;
    if (const doc::Paragraph* p = b->para()) blocks.push(paragraph_entry(index, *p, text));
    else blocks.push(table_entry(index, *b->table()));
    ++index;
  }
  const std::shared_ptr<const layout::LaidOutDocument> laid = s.layout();
  Tree parts = Tree::array();
  for (const auto& [id, part] : d.parts) {
    Tree e = Tree::object();
    e.insert("id", Tree::unsigned_int(id));
    e.insert("kind", loom::json::to_tree(part.kind));
    e.insert("text", Tree::string(d.story_text(doc::StoryRef::part(id))));
    Tree fields = Tree::array();
    std::size_t count = 0;
    bool complete = collect_simple_field_entries(part.blocks, 0, fields, count);
    if (complete) complete = collect_complex_field_entries(d, id, fields, count);
    if (count) e.insert("fields", std::move(fields));
    if (!complete) e.insert("fieldsTruncated", Tree::boolean(true));
    parts.push(std::move(e));
  }
  Tree selection = Tree::object();
  selection.insert("anchor", pos_to_json(s.cur.anchor));
  selection.insert("focus", pos_to_json(s.cur.focus));
  selection.insert("text", Tree::string(s.selection_text()));
  Tree sections = Tree::array();
  for (const auto& [end, props] : d.section_ends()) {
    Tree e = Tree::object();
    e.insert("endBlock", Tree::unsigned_int(end));
    e.insert("props", loom::json::to_tree(props));
    sections.push(std::move(e));
  }
  Tree r = Tree::object();
  r.insert("blocks", std::move(blocks));
  r.insert("parts", std::move(parts));
  r.insert("selection", std::move(selection));
  r.insert("pages", Tree::unsigned_int(laid->pages.size()));
  r.insert("words", Tree::unsigned_int(d.word_count(doc::StoryRef::body())));
  r.insert("sections", std::move(sections));
  r.insert("comments", Tree::unsigned_int(d.comments.size()));
  r.insert("trackChanges", Tree::boolean(d.settings.trackChanges));
  r.insert("properties", loom::json::to_tree(d.core));
  r.insert("canUndo", Tree::boolean(!s.cur.history.undo.empty()));
  r.insert("canRedo", Tree::boolean(!s.cur.history.redo.empty()));
  return r;
}

const CommandRecord kTable[] = {
    {"file.info", "Info", "File", "", "{}", always_available, file_info, false},
    {"document.inspect", "Inspect Document", "Agents", "", "{\"text\"?: bool (paragraph texts; default true)}",
     always_available, document_inspect, false},
};

}  // namespace

std::span<const CommandRecord> info_command_table() { return kTable; }

}  // namespace penloom::engine
