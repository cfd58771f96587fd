// Style resolution: the defaults, the table context, the style chains and the direct
// formatting folded in one fixed order, then finished into a complete format. Nothing is
// cached: each call walks the chain afresh (at most 32 styles, held by reference).

#include <algorithm>
#include <cmath>

#include "penloom/doc/records.hpp"

namespace penloom::doc {

namespace {

// Chains longer than this keep the style asked for and its nearest ancestors.
constexpr std::size_t kMaxChain = 32;
// Tab stops closer than this to a new stop are replaced by it.
constexpr float kTabMergeDistance = 0.5f;

// The inherited stops not displaced by a new one, then the new stops.
void merge_tabs(const std::optional<std::vector<TabStop>>& inherited, std::optional<std::vector<TabStop>>& incoming) {
  if (!incoming || !inherited) return;
  std::vector<TabStop> merged;
  for (const TabStop& old : *inherited) {
    bool displaced = std::any_of(incoming->begin(), incoming->end(),
                                 [&](const TabStop& t) { return std::fabs(old.pos - t.pos) < kTabMergeDistance; });
    if (!displaced) merged.push_back(old);
  }
  merged.insert(merged.end(), incoming->begin(), incoming->end());
  incoming = std::move(merged);
}

}  // namespace

std::vector<const Style*> StyleSheet::based_on_chain(std::string_view id) const {
  std::vector<const Style*> chain;
  const Style* cur = get(id);
  while (cur) {
    if (std::any_of(chain.begin(), chain.end(), [&](const Style* s) { return s->id == cur->id; })) break;
    chain.push_back(cur);
    if (!cur->basedOn) break;
    const Style* parent = get(*cur->basedOn);
    if (!parent || chain.size() >= kMaxChain) break;
    cur = parent;
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

std::pair<ParaProps, CharProps> StyleSheet::apply_paragraph_style(std::string_view id, ParaProps para,
                                                                  CharProps chr) const {
  std::string_view use = get(id) ? id : std::string_view("Normal");
  for (const Style* s : based_on_chain(use)) {
    if (s->kind != StyleKind::paragraph) continue;
    ParaProps layer = s->para;
    merge_tabs(para.tabs, layer.tabs);
    para.apply(layer);
    chr.apply(s->chr);
  }
  para.style.reset();
  return {std::move(para), std::move(chr)};
}

CharFormat StyleSheet::effective_char_props(const std::optional<std::string>& para_style, const CharProps* table,
                                            const CharProps& direct) const {
  CharProps base = defaultChr;
  if (table) {
    CharProps t = *table;
    t.style.reset();
    base.apply(t);
  }
  CharProps r = apply_paragraph_style(para_style ? *para_style : "Normal", ParaProps{}, std::move(base)).second;
  if (direct.style)
    for (const Style* s : based_on_chain(*direct.style))
      if (s->kind == StyleKind::paragraph || s->kind == StyleKind::character) r.apply(s->chr);
  // A symbol font belongs to the text it was set on; it is never inherited.
  r.symFont.reset();
  CharProps d = direct;
  d.style.reset();
  r.apply(d);
  return CharFormat::from_props(r);
}

ParaFormat StyleSheet::effective_para_props(const ParaProps& direct, const ParaProps* table) const {
  std::string id = direct.style ? *direct.style : "Normal";
  ParaProps base = defaultPara;
  if (table) {
    ParaProps t = *table;
    t.style.reset();
    base.apply(t);
  }
  ParaProps r = apply_paragraph_style(id, std::move(base), CharProps{}).first;
  ParaProps d = direct;
  merge_tabs(r.tabs, d.tabs);
  r.apply(d);
  ParaFormat f = ParaFormat::from_props(r, id);
  if (f.indentLeftChars != 0 || f.indentRightChars != 0 || f.indentFirstChars != 0) {
    float size = effective_char_props(id, nullptr, CharProps{}).size;
    size = std::isfinite(size) ? std::clamp(size, 1.0f, 1638.0f) : 12.0f;
    auto points = [&](float chars, float& out) {
      if (chars != 0) out = std::clamp(chars * size, -1584.0f, 1584.0f);
    };
    points(f.indentLeftChars, f.indentLeft);
    points(f.indentRightChars, f.indentRight);
    points(f.indentFirstChars, f.indentFirst);
  }
  return f;
}

std::pair<bool, bool> StyleSheet::list_indent_overrides(std::string_view id) const {
  std::vector<const Style*> chain = based_on_chain(id);
  std::size_t from = chain.size();
  for (std::size_t i = chain.size(); i-- > 0;)
    if (chain[i]->para.numbering) {
      from = i;
      break;
    }
  bool left = false, first = false;
  for (std::size_t i = from; i < chain.size(); ++i) {
    const ParaProps& p = chain[i]->para;
    left |= p.indentLeft.has_value() || (p.indentLeftChars && *p.indentLeftChars != 0);
    first |= p.indentFirst.has_value() || (p.indentFirstChars && *p.indentFirstChars != 0);
  }
  return {left, first};
}

}  // namespace penloom::doc
