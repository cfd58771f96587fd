// Overlay, emptiness and equality of the property records.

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
  take(style, o.style);
  take(font, o.font);
  take(symFont, o.symFont);
  take(size, o.size);
  take(bold, o.bold);
  take(italic, o.italic);
  take(underline, o.underline);
  take(underlineColor, o.underlineColor);
  take(strike, o.strike);
  take(doubleStrike, o.doubleStrike);
  take(color, o.color);
  take(highlight, o.highlight);
  take(shading, o.shading);
  take(border, o.border);
  take(vertAlign, o.vertAlign);
  take(caps, o.caps);
  take(smallCaps, o.smallCaps);
  take(hidden, o.hidden);
  take(webHidden, o.webHidden);
  take(snapToGrid, o.snapToGrid);
  take(spacing, o.spacing);
  take(scale, o.scale);
  take(position, o.position);
  take(kern, o.kern);
  take(emphasis, o.emphasis);
  take(ligatures, o.ligatures);
  take(outline, o.outline);
  take(shadow, o.shadow);
  take(emboss, o.emboss);
  take(engrave, o.engrave);
  // Text effects are the one field merged part by part.
  if (o.textEffects) {
    if (!textEffects) textEffects.emplace();
    textEffects->apply(*o.textEffects);
  }
  take(lang, o.lang);
  take(noProof, o.noProof);
  take(rtl, o.rtl);
  take(cs, o.cs);
  take(fontCs, o.fontCs);
  // A new East Asian font replaces a theme font slot unless the overlay names one too.
  if (o.fontEa && !o.fontEaTheme) fontEaTheme.reset();
  take(fontEa, o.fontEa);
  take(fontEaTheme, o.fontEaTheme);
  take(sizeCs, o.sizeCs);
  take(boldCs, o.boldCs);
  take(italicCs, o.italicCs);
  take(langBidi, o.langBidi);
  take(langEa, o.langEa);
  take(eastAsianLayout, o.eastAsianLayout);
  take(link, o.link);
  take(ins, o.ins);
  take(del, o.del);
  if (o.fmtChange) fmtChange = o.fmtChange;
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
