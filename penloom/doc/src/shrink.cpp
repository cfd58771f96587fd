// Shrinking a paragraph one step for "Fit One Page".

#include <algorithm>
#include <cmath>

#include "penloom/doc/document.hpp"

namespace penloom::doc {

namespace {

// Word's limits: spacing up to 22 inches, line factors 0.5-132, font sizes 4-1638 points here.
constexpr float kMaxSpacing = 1584;

float round_to(float v, float step) { return std::round(v / step) * step; }
float smaller(float x, float v) { return std::isnan(v) ? x : std::min(x, v); }

void shrink_size(std::optional<float>& size, float points) {
  if (!size) return;
  float v = *size;
  float x = round_to(std::clamp(v - points, 4.0f, 1638.0f), 0.5f);
  *size = smaller(x, v);
}

}  // namespace

void shrink_paragraph(Paragraph& p, float factor, float points) {
  if (factor < 0.9999999f) {
    for (std::optional<float>* space : {&p.props.spaceBefore, &p.props.spaceAfter}) {
      if (!*space) continue;
      float v = **space;
      if (std::isnan(v) || v < 0) v = 0;
      float x = std::clamp(factor * v, 0.0f, kMaxSpacing);
      **space = std::min(v, std::round(100 * x - 0.0001f) / 100);
    }
    if (p.props.lineSpacing) {
      LineSpacing& ls = *p.props.lineSpacing;
      float v = ls.value;
      float cut = 0.94f * v;
      float d = std::isnan(cut) ? factor * v : std::max(cut, factor * v);
      float x = ls.rule == LineRule::multiple ? std::round(std::clamp(d, 0.5f, 132.0f) * 100) / 100
                                              : round_to(std::clamp(d, 0.0f, kMaxSpacing), 0.5f);
      ls.value = smaller(x, v);
    }
  }
  if (points > 0) {
    auto shrink = [&](Shared<CharProps>& c) {
      if (!c->size && !c->sizeCs) return;
      CharProps& e = c.edit();
      shrink_size(e.size, points);
      shrink_size(e.sizeCs, points);
    };
    shrink(p.mark);
    for (Run& r : p.runs) shrink(r.props);
  }
  p.renew_stamp();
}

}  // namespace penloom::doc
