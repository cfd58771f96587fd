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

// Unlike the shared model's overlay, this one takes the change records and the list item too.
void ParaProps::apply(const ParaProps& o) {
  ParaProps& b = *this;
  LOOM_PARA_PROPS_KEYS(ParaProps, LOOM_PROPS_TAKE, LOOM_PROPS_SKIP, LOOM_PROPS_TAKE, LOOM_PROPS_TAKE)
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
