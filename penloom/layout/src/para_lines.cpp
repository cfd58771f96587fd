// Paragraph lines as the page pass reads them: the line builder's layout (through the context's
// cache), with each line's footnote references and the facts placement needs.

#include "penloom/layout/para_lines.hpp"

#include <algorithm>
#include <cmath>

#include "loom/wordmodel/fingerprint.hpp"
#include "penloom/layout/layout.hpp"
#include "penloom/layout/lines.hpp"

namespace penloom::layout {

namespace {

bool is_page_field_name(std::string_view name) {
  return name == "PAGE" || name == "NUMPAGES" || name == "SECTIONPAGES" || name == "SECTION" ||
         name == "PAGEREF" || name == "STYLEREF";
}

// Whether the paragraph shows page-dependent results, and page counts among them; the hash of
// the results its simple fields show on this page.
uint64_t scan_fields(const doc::Paragraph& para, const FieldContext& fields, bool& page_dependent, bool& count_fields) {
  std::string shown;
  for (const doc::InlineObject& o : para.objects) {
    std::string_view instr;
    const auto* simple = o.get<doc::object::Field>();
    if (simple) instr = simple->instr;
    else if (const auto* f = o.get<doc::object::FieldStart>()) instr = f->instr;
    else continue;
    const std::string name = field_name(instr);
    if (!is_page_field_name(name)) continue;
    page_dependent = true;
    if (name == "NUMPAGES" || name == "SECTIONPAGES") count_fields = true;
    if (simple) {
      shown += layout_field_result(simple->instr, simple->result, fields, fields.page).text;
      shown += '\x1F';
    }
  }
  return shown.empty() ? 0 : loom::wordmodel::siphash13(shown) | 1;
}

PageLineEnd end_of(LineEnd e) {
  switch (e) {
    case LineEnd::wrapped: return PageLineEnd::wrapped;
    case LineEnd::lineBreak: return PageLineEnd::line_break;
    case LineEnd::pageBreak: return PageLineEnd::page_break;
    case LineEnd::columnBreak: return PageLineEnd::column_break;
    case LineEnd::paragraphEnd: return PageLineEnd::paragraph_end;
  }
  return PageLineEnd::wrapped;
}

loom::Arc<ParaLines> adapt(const doc::Document& document, SharedParaLayout layout, float width) {
  ParaLines out;
  const ParaLayout& pl = *layout;
  out.props = pl.props;
  out.width = width;
  const bool multiple = pl.props.lineSpacing.rule == doc::LineRule::multiple && pl.props.lineSpacing.value > 1;
  for (const ParaLine& l : pl.lines) {
    PageLine line;
    line.start = l.start_offset;
    line.end = l.end_offset;
    line.top = l.top;
    line.height = l.height;
    line.baseline = l.baseline;
    line.ascent = l.ascent;
    line.descent = l.descent;
    line.left = l.left;
    line.right = l.item_xs.empty() ? l.left : l.left + l.item_xs.back();
    if (multiple) line.extra_leading = std::max(0.f, l.height - (l.ascent + l.descent));
    line.end_kind = end_of(l.end_kind);
    for (const auto& [item, part] : pl.note_refs) {
      if (item < l.first_item || item >= l.end_item) continue;
      auto it = document.parts.find(part);
      if (it != document.parts.end() && it->second.kind == doc::PartKind::footnote) line.notes.push_back(part);
    }
    out.lines.push_back(std::move(line));
  }
  if (!pl.lines.empty()) {
    const ParaLine& first = pl.lines.front();
    bool only = first.end_kind == LineEnd::pageBreak;
    for (uint32_t i = first.first_item; only && i < first.end_item && i < pl.items.size(); ++i)
      only = pl.items[i].kind == LayoutItemKind::pageBreak || pl.items[i].kind == LayoutItemKind::ignored;
    out.has_page_break_only_first = only;
  }
  out.layout = std::move(layout);
  return loom::Arc<ParaLines>::make(std::move(out));
}

}  // namespace

std::string field_display_text(const doc::object::Field& field, const FieldContext& fields) {
  return layout_field_result(field.instr, field.result, fields, fields.page).text;
}

loom::Arc<ParaLines> para_lines(LayoutContext& ctx, const doc::Document& document, const doc::Paragraph& para,
                                float width, const FieldContext& fields, const LineOptions& options,
                                std::optional<ListLabel> label) {
  LineBuildParams params;
  params.document = &document;
  params.width = std::isfinite(width) ? std::max(width, 1.f) : 1.f;
  params.options.show_hidden = options.show_hidden;
  params.options.show_field_codes = options.field_codes;
  params.auto_hyphenation = document.settings.autoHyphenation;
  params.grid = options.grid;
  params.exclusions = options.exclusions;
  params.label = std::move(label);
  bool page_dependent = false, count_fields = false;
  params.page_value = scan_fields(para, fields, page_dependent, count_fields);
  if (params.page_value) params.fields = &fields;
  loom::Arc<ParaLines> lines = adapt(document, layout_para_cached_with(ctx, para, params), params.width);
  if (page_dependent || count_fields) {
    ParaLines& l = lines.make_mut();
    l.page_dependent = page_dependent;
    l.page_count_fields = count_fields;
  }
  return lines;
}

loom::Arc<ParaLines> line_number_layout(LayoutContext& ctx, const doc::Document& document, uint32_t n) {
  // A paragraph no story holds, under a stamp of its own per number so the cache keeps it.
  doc::Paragraph p = doc::Paragraph::from_text(std::to_string(n), doc::CharProps{});
  p.stamp = (uint64_t{1} << 62) + n;
  LineBuildParams params;
  params.document = &document;
  params.width = 1e6f;
  loom::Arc<ParaLines> lines = adapt(document, layout_para_cached_with(ctx, p, params), params.width);
  lines.make_mut().text = p.text;
  return lines;
}

}  // namespace penloom::layout
