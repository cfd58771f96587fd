#pragma once
// Locked drawing canvases (`lc:lockedCanvas`) as WordprocessingML group markup: the canvas's
// DrawingML shapes become `wps:wsp`, `wpg:grpSp` and `pic:pic` members, and the text bodies of
// its shapes become text boxes of WordprocessingML paragraphs, so the ordinary group reader
// reads them. The markup is written with its prefixes as literal text and no namespace
// declarations; callers parse it with names as written.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/wordmodel/color.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

// Nesting of groups inside a canvas that is converted; deeper groups are left out.
inline constexpr int kLockedCanvasMaxGroupDepth = 8;

// The `w:rPr` converted from a DrawingML run-property element (`a:rPr`, `a:endParaRPr`, or none),
// with the inherited `a:defRPr` elements (highest priority first) supplying what it leaves unset.
std::string drawingml_run_props_to_wordml(xml::XmlElement rpr, std::span<const xml::XmlElement> defaults,
                                          std::span<const wordmodel::Rgb> theme);

// The paragraphs of a DrawingML text body, one `w:p` each, in document order. Carries the
// alignment, run and field texts, line breaks and run properties; spacing is always single with
// nothing before or after.
class DrawingmlParagraphs {
 public:
  DrawingmlParagraphs(xml::XmlElement text_body, std::string_view paragraph_name, std::span<const wordmodel::Rgb> theme);
  // The next paragraph's `w:p` markup, or nothing when none is left.
  std::optional<std::string> next();

 private:
  xml::XmlElement body_;
  std::string_view name_;
  std::span<const wordmodel::Rgb> theme_;
  xml::XmlChildren::iterator pos_, end_;
};
std::optional<std::string> drawingml_paragraph_to_wordml(DrawingmlParagraphs& paragraphs);
// Every paragraph of the body (an empty list when it has none).
std::vector<std::string> drawingml_text_body_paragraphs(xml::XmlElement text_body, std::span<const wordmodel::Rgb> theme);

// The canvas as one `wpg:wgp` element; shapes of kinds other than shapes, connectors, pictures
// and groups are left out.
std::string lockedcanvas_to_group(xml::XmlElement canvas, std::span<const wordmodel::Rgb> theme);

}  // namespace loom::docx
