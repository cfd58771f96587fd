#pragma once
// Small builders for the document tests.

#include <string>

#include "penloom/doc/document.hpp"

namespace penloom::doc::test {

inline CharProps bold() {
  CharProps p;
  p.bold = true;
  return p;
}
inline CharProps italic() {
  CharProps p;
  p.italic = true;
  return p;
}

// A paragraph of plain runs, one per piece, alternating plain and bold when `alternate`.
inline Paragraph para(std::string text) { return Paragraph::from_text(text, CharProps{}); }

inline InlineObject field(std::string result) {
  object::Field f;
  f.result = std::move(result);
  return InlineObject{f};
}
inline InlineObject bookmark(std::string name) { return InlineObject{object::BookmarkStart{std::move(name)}}; }
inline InlineObject control_start(bool block = false, std::string tag = {}) {
  ContentControl c;
  c.block = block;
  c.tag = std::move(tag);
  object::ControlStart s;
  s.control = c;
  return InlineObject{std::move(s)};
}
inline InlineObject control_end() { return InlineObject{object::ControlEnd{}}; }

// Builds a paragraph from a pattern where each '@' is an object from `objs`, in order.
inline Paragraph para_with(std::string pattern, std::vector<InlineObject> objs) {
  Paragraph p;
  std::size_t k = 0;
  for (char c : pattern) {
    if (c == '@') {
      (void)p.insert_object(p.text.size(), objs.at(k++), CharProps{});
    } else {
      (void)p.insert_text(p.text.size(), std::string(1, c), CharProps{});
    }
  }
  return p;
}

// A table of rows × cols whose cells hold one paragraph of text "r<row>c<col>".
inline Table grid(uint32_t rows, uint32_t cols) {
  Table t = Table::new_grid(rows, cols, 400);
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < cols; ++c)
      t.rows[r].cells[c].blocks[0] = share(para("r" + std::to_string(r) + "c" + std::to_string(c)));
  return t;
}

}  // namespace penloom::doc::test

namespace penloom::doc::test {

// A compact picture of a block list: paragraphs joined by "|", "[" and "]" for control markers,
// "#" for other objects, "§" after a paragraph that ends a section, tables as
// "{row;row}" with cells joined by ",".
inline std::string show(const Blocks& blocks) {
  std::string out;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i) out += '|';
    if (const Paragraph* p = blocks[i]->para()) {
      std::size_t obj = 0;
      for (std::size_t k = 0; k < p->text.size();) {
        if (p->text.compare(k, 3, kObjectMark) == 0) {
          const InlineObject* o = obj < p->objects.size() ? &p->objects[obj] : nullptr;
          out += !o ? "?" : o->is<object::ControlStart>() ? "[" : o->is<object::ControlEnd>() ? "]" : "#";
          ++obj;
          k += 3;
        } else {
          out += p->text[k++];
        }
      }
      if (p->section) out += "§";
      continue;
    }
    const Table& t = *blocks[i]->table();
    out += '{';
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      if (r) out += ';';
      for (std::size_t c = 0; c < t.rows[r].cells.size(); ++c) {
        if (c) out += ',';
        out += show(t.rows[r].cells[c].blocks);
      }
    }
    out += '}';
  }
  return out;
}

// A copy that shares nothing with the original, to tell whether a shared block was changed
// in place.
inline Blocks deep_copy(const Blocks& blocks) {
  Blocks out;
  for (const SharedBlock& b : blocks) {
    Block copy = *b;
    if (Table* t = copy.table())
      for (Row& r : t->rows)
        for (Cell& c : r.cells) c.blocks = deep_copy(c.blocks);
    out.push_back(share(std::move(copy)));
  }
  return out;
}

inline Document deep_copy(const Document& d) {
  Document c = d;
  c.body = deep_copy(d.body);
  for (auto& [id, part] : c.parts) part.blocks = deep_copy(part.blocks);
  return c;
}

}  // namespace penloom::doc::test
