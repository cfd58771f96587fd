#include "penloom/formats/margin_fit.hpp"

#include <algorithm>
#include <cmath>

namespace penloom::formats {

void fit_section(doc::SectionProps& s) {
  const float h = s.pageH, t = s.marginTop, b = s.marginBottom;
  if (!std::isfinite(h) || !std::isfinite(t) || !std::isfinite(b)) return;
  const float excess = (t + b) - (h - kMinTextHeight);
  if (!(excess > 0)) return;
  // The larger margin gives first; the top one on a tie.
  const bool top_larger = t >= b;
  float larger = top_larger ? t : b;
  float other = top_larger ? b : t;
  const float take = std::min(excess, std::max(larger, 0.0f));
  larger -= take;
  const float rest = excess - take;
  if (rest > 0) other = std::max(other - rest, 0.0f);
  s.marginTop = top_larger ? larger : other;
  s.marginBottom = top_larger ? other : larger;
}

void fit_section_margins(doc::Document& d) {
  // Found through a read-only walk so that only the blocks that change are unshared.
  std::vector<std::size_t> breaks;
  std::size_t i = 0;
  for (const doc::SharedBlock& b : std::as_const(d.body)) {
    if (const doc::Paragraph* p = b->para(); p && p->section) breaks.push_back(i);
    ++i;
  }
  for (std::size_t at : breaks) {
    doc::Paragraph* p = doc::make_unique(d.body[at]).para();
    fit_section(*p->section);
  }
  fit_section(d.lastSection);
}

}  // namespace penloom::formats
