#pragma once
// Small shared-model documents built in code for the conversion tests.

#include <string>
#include <vector>

#include "loom/flow/from_wordmodel.hpp"
#include "loom/flow/text.hpp"
#include "loom/flow/to_wordmodel.hpp"

namespace flowtest {

namespace wm = loom::wordmodel;
namespace fl = loom::flow;

inline wm::Paragraph para(std::string_view text, wm::CharProps props = {}) {
  return wm::Paragraph::from_text(text, loom::Shared<wm::CharProps>(props));
}

inline wm::Paragraph styled(std::string_view text, std::string style) {
  wm::Paragraph p = para(text);
  p.props.style = std::move(style);
  return p;
}

// A paragraph of pieces: text with its properties, or an object (one U+FFFC).
struct Piece {
  std::string text;
  wm::CharProps props;
  std::optional<wm::InlineObject> obj;
};
inline wm::Paragraph pieces(const std::vector<Piece>& ps) {
  wm::Paragraph p;
  for (const auto& x : ps) {
    if (x.obj)
      (void)p.insert_object(p.text.size(), *x.obj, x.props);
    else
      (void)p.insert_text(p.text.size(), x.text, x.props);
  }
  return p;
}

inline wm::WordDocument doc_of(std::vector<wm::BlockRef> blocks) {
  wm::WordDocument d;
  d.body.assign(blocks);
  return d;
}

inline void set_body(wm::WordDocument& d, std::vector<wm::BlockRef> b) { d.body.assign(b); }

inline wm::Cell cell_of(std::vector<wm::BlockRef> blocks, uint32_t span = 1, wm::VMerge vm = wm::VMerge::None) {
  wm::Cell c;
  c.blocks.assign(blocks);
  c.props.span = span;
  c.props.vmerge = vm;
  return c;
}

inline const fl::FlowParagraph& fpara(const fl::FlowBlocks& b, std::size_t i) { return *b.at(i).para(); }

inline std::string text_of(const fl::FlowParagraph& p) { return fl::flow_inlines_text(p.inlines); }

// A numbering with one abstract list of nine levels and one instance.
inline uint32_t add_list(wm::WordDocument& d, wm::NumFormat fmt0, std::string text0 = "%1.") {
  auto& n = d.numbering_mut();
  wm::AbstractNum a;
  a.id = static_cast<uint32_t>(n.abstracts.size());
  for (int i = 0; i < 9; ++i) {
    wm::Level l;
    l.format = i == 0 ? fmt0 : wm::NumFormat::LowerLetter;
    l.text = i == 0 ? text0 : "%" + std::to_string(i + 1) + ")";
    l.indent = 36.0f * static_cast<float>(i + 1);
    l.hanging = 18;
    a.levels.push_back(l);
  }
  n.abstracts.push_back(a);
  uint32_t id = static_cast<uint32_t>(n.nums.size() + 1);
  n.nums.push_back(wm::Num{id, a.id, {}});
  return id;
}

inline wm::Paragraph list_para(std::string_view text, uint32_t num, uint8_t level) {
  wm::Paragraph p = para(text);
  p.props.numbering = wm::NumRef{num, level};
  return p;
}

}  // namespace flowtest
