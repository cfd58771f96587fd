// Overlay, emptiness and equality of the property records.

#include "loom/wordmodel/char_props_overlay.hpp"
#include "penloom/doc/char_props.hpp"
#include "penloom/doc/para_props.hpp"
#include "penloom/doc/section_props.hpp"
#include "penloom/doc/table_props.hpp"

namespace penloom::doc {

bool operator==(const CharProps&, const CharProps&) = default;
bool operator==(const ParaProps&, const ParaProps&) = default;
bool operator==(const SectionProps&, const SectionProps&) = default;
bool operator==(const TableProps&, const TableProps&) = default;
bool operator==(const RowProps&, const RowProps&) = default;
bool operator==(const CellProps&, const CellProps&) = default;

namespace {
template <class T> void take(std::optional<T>& base, const std::optional<T>& over) {
  if (over) base = over;
}
}  // namespace

void CharProps::apply(const CharProps& o) {
  loom::wordmodel::apply_common_char_fields(*this, o);
  take(font, o.font);
  take(fontCs, o.fontCs);
  // A new East Asian font replaces a theme font slot unless the overlay names one too.
  if (o.fontEa && !o.fontEaTheme) fontEaTheme.reset();
  take(fontEa, o.fontEa);
  take(fontEaTheme, o.fontEaTheme);
  take(link, o.link);
}

bool CharProps::is_empty() const {
  static const CharProps empty;
  return *this == empty;
}

CharProps CharProps::without_hyperlink() const {
  CharProps r = *this;
  if (r.link) {
    r.link.reset();
    if (r.style && *r.style == "Hyperlink") r.style.reset();
  }
  return r;
}

CharProps CharProps::retained_on_replace() const {
  CharProps r;
  r.symFont = symFont;
  r.link = link;
  r.ins = ins;
  r.del = del;
  r.fmtChange = fmtChange;
  return r;
}

void ParaProps::apply(const ParaProps& o) {
  take(style, o.style);
  take(align, o.align);
  take(indentLeft, o.indentLeft);
  take(indentRight, o.indentRight);
  take(indentFirst, o.indentFirst);
  take(indentLeftChars, o.indentLeftChars);
  take(indentRightChars, o.indentRightChars);
  take(indentFirstChars, o.indentFirstChars);
  take(spaceBefore, o.spaceBefore);
  take(spaceAfter, o.spaceAfter);
  take(spaceBeforeAuto, o.spaceBeforeAuto);
  take(spaceAfterAuto, o.spaceAfterAuto);
  take(lineSpacing, o.lineSpacing);
  take(contextualSpacing, o.contextualSpacing);
  take(mirrorIndents, o.mirrorIndents);
  take(adjustRightIndent, o.adjustRightIndent);
  take(keepNext, o.keepNext);
  take(keepLines, o.keepLines);
  take(pageBreakBefore, o.pageBreakBefore);
  take(widowControl, o.widowControl);
  take(outlineLevel, o.outlineLevel);
  take(numbering, o.numbering);
  take(tabs, o.tabs);
  take(shading, o.shading);
  take(borders, o.borders);
  take(suppressHyphens, o.suppressHyphens);
  take(suppressLineNumbers, o.suppressLineNumbers);
  take(bidi, o.bidi);
  take(textDirection, o.textDirection);
  take(dropCap, o.dropCap);
  take(dropCapMargin, o.dropCapMargin);
  take(dropCapDistance, o.dropCapDistance);
  take(dropCapFont, o.dropCapFont);
  take(frame, o.frame);
  take(kinsoku, o.kinsoku);
  take(wordWrap, o.wordWrap);
  take(overflowPunct, o.overflowPunct);
  take(topLinePunct, o.topLinePunct);
  take(autoSpaceDE, o.autoSpaceDE);
  take(autoSpaceDN, o.autoSpaceDN);
  if (o.numChange) numChange = o.numChange;
  if (o.fmtChange) fmtChange = o.fmtChange;
  take(snapToGrid, o.snapToGrid);
  take(textAlignment, o.textAlignment);
  take(listItem, o.listItem);
}

bool ParaProps::is_empty() const {
  static const ParaProps empty;
  return *this == empty;
}

void SectionProps::fill_headers_from(const SectionProps& other) {
  auto fill = [](HeaderSet& mine, const HeaderSet& theirs) {
    if (!mine.default_) mine.default_ = theirs.default_;
    if (!mine.first) mine.first = theirs.first;
    if (!mine.even) mine.even = theirs.even;
  };
  fill(headers, other.headers);
  fill(footers, other.footers);
}

}  // namespace penloom::doc
