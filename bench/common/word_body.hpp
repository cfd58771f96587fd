#pragma once
// The generated word-processing body that the benchmarks of the shared model and of the DOCX
// writer measure, so that both speak of the same document: paragraphs with three run formats,
// fields, pictures, headings, and a 3x3 table every hundred paragraphs.

#include <string>

#include "loom/wordmodel/document.hpp"

namespace bench_body {

namespace wm = loom::wordmodel;

inline wm::CharProps make_format(int k) {
  wm::CharProps c;
  if (k % 3 == 1) c.bold = true;
  if (k % 3 == 2) {
    c.italic = true;
    c.color = wm::Color::of({0x0F, 0x47, 0x61});
    c.size = 14;
  }
  return c;
}

// The three run formats. A document read from any source shares each distinct format between
// its runs; `own_formats` gives every run a copy of its own instead, as unrelated edits would.
inline loom::Shared<wm::CharProps> fmt(int k, bool own_formats) {
  static const loom::Shared<wm::CharProps> shared[3] = {make_format(0), make_format(1), make_format(2)};
  return own_formats ? loom::Shared<wm::CharProps>(make_format(k)) : shared[k % 3];
}

inline wm::Paragraph make_paragraph(int i, bool own_formats) {
  wm::Paragraph p;
  std::string words = "Paragraph " + std::to_string(i) + " holds some ordinary text, \"quoted\" words and an \u00e9. ";
  for (int r = 0; r < 3; ++r) (void)p.insert_text(p.text.size(), words, fmt(i + r, own_formats));
  if (i % 10 == 0) {
    wm::ObjField f;
    f.instr = "PAGE";
    f.result = std::to_string(i);
    (void)p.insert_object(10, wm::InlineObject(std::move(f)), {});
  }
  if (i % 25 == 0) {
    wm::ObjImage im;
    im.media = "image" + std::to_string(i) + ".png";
    im.w = 100;
    im.h = 80;
    im.alt = "A picture";
    (void)p.insert_object(0, wm::InlineObject(im), {});
  }
  if (i % 7 == 0) {
    p.props.style = "Heading2";
    p.props.spaceAfter = 6;
  }
  return p;
}

inline wm::BlockList make_body(int paragraphs, bool own_formats = false) {
  wm::BlockList body;
  for (int i = 0; i < paragraphs; ++i) {
    body.push_back(wm::make_block(make_paragraph(i, own_formats)));
    if (i % 100 == 99) {
      wm::Table t = wm::Table::create(3, 3, 450);
      for (auto& row : t.rows)
        for (auto& cell : row.cells) cell.blocks = {wm::make_block(wm::Paragraph::from_text("cell text", fmt(i, own_formats)))};
      body.push_back(wm::make_block(std::move(t)));
    }
  }
  return body;
}

}  // namespace bench_body
