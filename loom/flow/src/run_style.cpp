// Run styles, revision marks, link budgets, paragraph kinds and built-in style names.
#include <algorithm>
#include <cmath>
#include <string>

#include "internal.hpp"
#include "loom/base/ascii.hpp"
#include "loom/flow/from_wordmodel.hpp"
#include "loom/flow/lists.hpp"
#include "loom/flow/text.hpp"
#include "loom/wordmodel/resolve.hpp"

namespace loom::flow {

namespace {

// The fixed colours of the highlight names, in the order of `Highlight`.
constexpr Rgb kHighlight[17] = {{0, 0, 0},       {0xFF, 0xFF, 0},    {0, 0xFF, 0},       {0, 0xFF, 0xFF},
                                {0xFF, 0, 0xFF}, {0, 0, 0xFF},       {0xFF, 0, 0},       {0, 0, 0x80},
                                {0, 0x80, 0x80}, {0, 0x80, 0},       {0x80, 0, 0x80},    {0x80, 0, 0},
                                {0x80, 0x80, 0}, {0x80, 0x80, 0x80}, {0xC0, 0xC0, 0xC0}, {0, 0, 0},
                                {0xFF, 0xFF, 0xFF}};

bool is_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

wm::CharProps flow_run_props(const wm::StyleSheet& sheet, const wm::CharProps& direct) {
  wm::CharProps out;
  if (direct.style) {
    for (const wm::Style* s : wm::wordmodel_style_chain(sheet.styles, *direct.style))
      if (s->kind == wm::StyleKind::Character) out.apply(s->chr);
  }
  wm::CharProps own = direct;
  own.style = nullptr;
  out.apply(own);
  return out;
}

bool flow_font_is_monospace(std::string_view font) {
  std::string l = ascii_lowercase(font);
  for (std::string_view k : {"courier", "mono", "consolas", "menlo", "code"})
    if (l.find(k) != std::string::npos) return true;
  return false;
}

FlowRunStyle flow_run_style(const wm::StyleSheet& sheet, const wm::CharProps& direct, bool in_code) {
  const wm::CharProps r = flow_run_props(sheet, direct);
  FlowRunStyle st;
  st.monospace = !in_code && r.font && flow_font_is_monospace(*r.font);
  if (!in_code && !st.monospace) {
    if (r.symFont && !is_blank(*r.symFont))
      st.font = SharedText::make(*r.symFont);
    else if (r.font)
      st.font = SharedText::make(*r.font);
  }
  st.size = r.size;
  if (r.link) st.link = SharedText::make(*r.link);
  if (r.color && r.color->rgb) st.color = *r.color->rgb;
  const auto hl = r.highlight ? static_cast<unsigned>(*r.highlight) : 0u;
  if (hl >= 1 && hl <= 16)
    st.background = kHighlight[hl];
  else if (r.shading)
    st.background = *r.shading;
  if (r.bold.value_or(false)) st.bold = FlowTri::On;
  if (r.italic.value_or(false)) st.italic = FlowTri::On;
  if (r.strike.value_or(false) || r.doubleStrike.value_or(false)) st.strike = FlowTri::On;
  st.underline = r.underline && *r.underline != wm::Underline::None && !r.link;
  st.superscript = r.vertAlign == wm::VertAlign::Superscript;
  st.subscript = r.vertAlign == wm::VertAlign::Subscript;
  return st;
}

FlowRevisionMark flow_revision_mark(uint32_t index, const std::vector<wm::Revision>& revisions) {
  if (index < revisions.size()) return {revisions[index].author, revisions[index].date, 1, index};
  return {{}, {}, 0, index};
}

std::pair<std::optional<FlowRevisionMark>, std::optional<FlowRevisionMark>> flow_revision_marks(
    const wm::CharProps& props, const std::vector<wm::Revision>& revisions) {
  std::pair<std::optional<FlowRevisionMark>, std::optional<FlowRevisionMark>> out;
  if (props.ins) out.first = flow_revision_mark(*props.ins, revisions);
  if (props.del) out.second = flow_revision_mark(*props.del, revisions);
  return out;
}

std::optional<std::string> flow_checked_link(const std::optional<std::string>& link, FlowTextBudget& budget) {
  if (!link) return std::nullopt;
  if (link->size() > kLinkLimit) {
    flow_import_warn_once(ImportNotice::LinkTooLong);
    return std::nullopt;
  }
  if (budget.used + link->size() > FlowTextBudget::kLimit) {
    flow_import_warn_once(ImportNotice::LinkTextBudget);
    return std::nullopt;
  }
  budget.used += link->size();
  return *link;
}

// ---- paragraph kinds

bool flow_style_name_is_code(std::string_view name) {
  std::string s;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_') continue;
    s += ascii_lower(c);
  }
  return s == "code" || s == "sourcecode" || s == "plaintext" || s == "codeblock" ||
         s.find("preformatted") != std::string::npos;
}

bool flow_is_custom_para_style(const wm::WordDocument& doc, std::string_view id) {
  for (std::string_view b : {"Code", "Title", "Quote", "Normal", "Endnote", "Standard", "Footnote", "Quotations",
                             "EndnoteText", "FootnoteText"})
    if (id == b) return false;
  if (id.size() == 8 && id.starts_with("Heading") && id[7] >= '0' && id[7] <= '9') return false;
  const wm::Style* s = wm::wordmodel_find_style(doc.styles->styles, id);
  return s && s->kind == wm::StyleKind::Paragraph;
}

bool flow_is_custom_char_style(const wm::WordDocument& doc, std::string_view id) {
  for (std::string_view b : {"Hyperlink", "PlaceholderText", "EndnoteReference", "CommentReference",
                             "FollowedHyperlink", "FootnoteReference", "DefaultParagraphFont"})
    if (id == b) return false;
  const wm::Style* s = wm::wordmodel_find_style(doc.styles->styles, id);
  return s && s->kind == wm::StyleKind::Character;
}

bool flow_blocks_have_kind(const FlowBlocks& blocks, FlowParaKind kind, uint8_t level, std::size_t depth) {
  if (depth > 8) return false;
  for (const auto& b : blocks) {
    if (const auto* p = b.para()) {
      if (p->kind == kind && (kind != FlowParaKind::Heading || p->heading_level == level)) return true;
      continue;
    }
    for (const auto& row : b.table()->rows)
      for (const auto& cell : row.cells)
        if (flow_blocks_have_kind(cell.blocks, kind, level, depth + 1)) return true;
  }
  return false;
}

std::optional<wm::Level> flow_numbering_level(const wm::WordDocument& doc, uint32_t num_id, uint8_t level) {
  const wm::Numbering& n = *doc.numbering;
  auto num = std::find_if(n.nums.begin(), n.nums.end(), [&](const wm::Num& x) { return x.id == num_id; });
  if (num == n.nums.end()) return std::nullopt;
  auto abs = std::find_if(n.abstracts.begin(), n.abstracts.end(),
                          [&](const wm::AbstractNum& a) { return a.id == num->abstractId; });
  if (abs == n.abstracts.end() || level >= abs->levels.size()) return std::nullopt;
  wm::Level out = abs->levels[level];
  if (auto o = num->startOverrides.find(level); o != num->startOverrides.end()) out.start = o->second;
  return out;
}

namespace detail {

// The heading level a style id names ("Heading3", "Heading+2", "Heading005"), 1-9.
std::optional<unsigned> heading_id_level(std::string_view id) {
  if (!id.starts_with("Heading") || id.size() < 8) return std::nullopt;
  if (id.size() == 8 && (id[7] == '+' || id[7] == '-')) return std::nullopt;
  std::string_view rest = id.substr(7);
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  unsigned v = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > 255) return std::nullopt;
  }
  if (v < 1 || v > 9) return std::nullopt;
  return v;
}

int16_t to_twentieths(float pt) {
  float v = std::clamp(pt, -1584.0f, 1584.0f) * 20.0f;
  return static_cast<int16_t>(std::clamp(std::round(v), -32768.0f, 32767.0f));
}

std::optional<FlowListInfo> list_info(const wm::WordDocument& doc, const wm::NumRef& ref) {
  auto def = flow_numbering_level(doc, ref.num, ref.level);
  if (!def) return std::nullopt;
  FlowListInfo li;
  const auto fmt = static_cast<uint8_t>(def->format);
  li.ordered = def->format != wm::NumFormat::Bullet && def->format != wm::NumFormat::None;
  li.level = std::min<uint8_t>(ref.level, 8);
  li.start = def->start;
  li.num_id = ref.num;
  if (std::isfinite(def->indent)) {
    li.indent_state = FlowIndentState::Present;
    li.indent = to_twentieths(def->indent);
  }
  if (std::isfinite(def->hanging)) li.hanging = to_twentieths(def->hanging);
  li.suffix = 0;
  li.marker = flow_list_marker_parse(fmt, def->text);
  if (def->align != wm::Align::Left) li.marker->align = static_cast<uint8_t>(def->align);
  return li;
}

// Classification from paragraph properties (a paragraph's own, or the former ones of a change).
FlowClassification classify(const wm::WordDocument& doc, const wm::ParaProps& own, bool empty,
                            const wm::ResolvedParaProps& e) {
  FlowClassification out;
  const auto& styles = doc.styles->styles;
  const std::string id = own.style.value_or("Normal");
  const auto chain = wm::wordmodel_style_chain(styles, id);
  std::optional<unsigned> by_name;
  for (const wm::Style* s : chain)
    if (auto n = heading_id_level(s->id)) {
      by_name = n;
      break;
    }
  auto any = [&](auto pred) { return std::any_of(chain.begin(), chain.end(), pred); };
  if (by_name && e.outlineLevel) {
    out.kind = FlowParaKind::Heading;
    out.heading_level = static_cast<uint8_t>(std::min(*by_name, 6u));
  } else if (e.outlineLevel) {
    out.kind = FlowParaKind::Heading;
    out.heading_level = static_cast<uint8_t>(std::min(static_cast<unsigned>(*e.outlineLevel) + 1, 6u));
  } else if (any([](const wm::Style* s) { return s->id == "Title"; })) {
    out.kind = FlowParaKind::Title;
  } else if (any([](const wm::Style* s) { return s->id == "IntenseQuote" || s->id == "Quote"; })) {
    out.kind = FlowParaKind::Quote;
  } else if (any([](const wm::Style* s) {
               return flow_style_name_is_code(s->id) || flow_style_name_is_code(s->name);
             }) ||
             flow_style_name_is_code(id)) {
    out.kind = FlowParaKind::Code;
  } else if (empty && e.borders && e.borders->bottom && e.borders->bottom->style != wm::BorderStyle::None &&
             std::isfinite(e.borders->bottom->width) && e.borders->bottom->width >= 0) {
    out.kind = FlowParaKind::Rule;
  }
  if (e.numbering) out.list = list_info(doc, *e.numbering);
  return out;
}

bool paragraph_is_empty(const wm::Paragraph& p) {
  // Any visible character outside the object marks settles it without building the plain text.
  for (std::size_t i = 0; i < p.text.size(); ++i) {
    const char c = p.text[i];
    if (c == ' ' || (c >= '\t' && c <= '\r')) continue;
    if (c == '\xEF' && std::string_view(p.text).substr(i, 3) == wm::kObjectMarker) {
      i += 2;
      continue;
    }
    return false;
  }
  for (const auto& o : p.objects) {
    switch (o.value.index()) {
      case 5: case 6: case 7: case 8: case 10: case 11: case 12: case 13: case 14: case 15:
        continue;  // field start and end, control start and end, bookmarks, comments, permissions
      default:
        return false;
    }
  }
  return is_blank(p.plain_text());
}

}  // namespace detail

FlowClassification flow_classify_paragraph(const wm::WordDocument& doc, const wm::Paragraph& p) {
  return detail::classify(doc, p.props, detail::paragraph_is_empty(p),
                          wm::wordmodel_effective_para_props(*doc.styles, p.props));
}

}  // namespace loom::flow
