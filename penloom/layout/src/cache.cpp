// Cached paragraph layout: the key of everything a paragraph's layout depends on, and the
// entry points that go through the context's tables before building.

#include <penloom/layout/lines.hpp>

#include <bit>
#include <cmath>

#include <loom/base/ascii.hpp>
#include <loom/json/record.hpp>
#include <loom/wordmodel/fingerprint.hpp>
#include <penloom/doc/document_json.hpp>

namespace penloom::layout {

namespace {

void put(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
void put_f(std::string& s, float v) { put(s, std::bit_cast<uint32_t>(v)); }

uint64_t exclusions_fingerprint(const std::vector<WrapArea>& ex) {
  if (ex.empty()) return 0;
  std::string s;
  put(s, ex.size());
  for (const auto& e : ex) {
    put_f(s, e.left);
    put_f(s, e.right);
    put_f(s, e.top);
    put_f(s, e.bottom);
    put(s, uint64_t(e.top_and_bottom) | uint64_t(e.wrap_side) << 8 | uint64_t(e.kind) << 16 | uint64_t(e.wide_gap) << 24);
  }
  return loom::wordmodel::siphash13(s);
}

uint64_t object_sizes_fingerprint(const std::vector<std::pair<uint64_t, float>>& sizes) {
  if (sizes.empty()) return 0;
  std::string s;
  put(s, sizes.size());
  for (const auto& [i, v] : sizes) {
    put(s, i);
    put_f(s, v);
  }
  return loom::wordmodel::siphash13(s);
}

uint64_t cell_text_fingerprint(const doc::ParaProps* para, const doc::CharProps* chr) {
  if (!para && !chr) return 0;
  std::string s;
  if (para) s += loom::json::to_compact(*para);
  s.push_back(char(0xFF));
  if (chr) s += loom::json::to_compact(*chr);
  s.push_back(char(0xFF));
  return loom::wordmodel::siphash13(s);
}

std::string label_key_text(const ListLabel& l) {
  std::string s = l.text;
  s.push_back(char(0xFF));
  s += loom::json::to_compact(l.props.font);
  put_f(s, l.props.size);
  put(s, uint64_t(l.props.bold) | uint64_t(l.props.italic) << 1 | uint64_t(l.align) << 8 | uint64_t(l.suffix) << 16 |
             uint64_t(l.bullet) << 24 | uint64_t(l.level ? *l.level + 1 : 0) << 32);
  put_f(s, l.tab ? *l.tab : std::numeric_limits<float>::quiet_NaN());
  put_f(s, l.indent);
  put_f(s, l.hanging);
  return s;
}

}  // namespace

LayoutMeasureKey layout_para_cache_key(const doc::Paragraph& para, const LineBuildParams& params) {
  LayoutMeasureKey k;
  k.para_stamp = para.stamp;
  if (const auto& hint = params.options.typing_hint; hint && hint->first == para.stamp) {
    k.typing_hint = true;
    k.hint_a = hint->second.first;
    k.hint_b = hint->second.second;
  }
  k.width_bits = std::bit_cast<uint32_t>(params.width);
  if (params.label) k.label_key = label_key_text(*params.label);
  k.cell_text_fp = cell_text_fingerprint(params.table_para, params.table_chr);
  k.exclusions_fp = exclusions_fingerprint(params.exclusions);
  k.start_bits = std::bit_cast<uint32_t>(params.start_y);
  k.object_sizes_fp = object_sizes_fingerprint(params.object_sizes);
  k.hide_insertions = params.options.hide_insertions;
  k.hide_deletions = params.options.hide_deletions;
  k.section_break = para.section.has_value();
  // Only paragraphs holding equations depend on the running equation number.
  for (const auto& obj : para.objects)
    if (obj.is<doc::object::Equation>()) {
      k.equation_number = params.equation_number;
      break;
    }
  k.frame_state = params.in_frame_group ? 1 : 2;
  k.note_value = params.page_value;
  // The view flags the builder reads beside the pass state's.
  k.field_value = uint64_t(params.options.show_hidden) | uint64_t(params.options.fit_pictures) << 1 |
                  uint64_t(params.options.show_field_codes) << 2 |
                  uint64_t(params.options.numerals) << 8 | uint64_t(params.auto_hyphenation) << 16 |
                  uint64_t(params.grid.type) << 24 | uint64_t(params.grid.on) << 28 |
                  uint64_t(std::bit_cast<uint32_t>(params.grid.line_pitch)) << 32;
  if (params.grid.char_grid)
    k.float_list_fp = uint64_t(std::bit_cast<uint32_t>(params.grid.char_pitch)) |
                      uint64_t(std::bit_cast<uint32_t>(params.grid.base_font_size)) << 32;
  k.float_list_mode = params.grid.char_grid ? uint8_t(params.grid.snap_chars) : 255;
  if (params.line_spacing_override) k.web_width_bits = std::bit_cast<uint32_t>(*params.line_spacing_override);
  return k;
}

SharedParaLayout layout_para_cached_with(LayoutContext& ctx, const doc::Paragraph& para, const LineBuildParams& params) {
  LayoutMeasureKey key = layout_para_cache_key(para, params);
  if (auto hit = ctx.find_layout(key)) return *hit;
  auto built = SharedParaLayout::make(layout_para_lines(para, params, ctx.fonts()));
  ctx.insert_layout(key, built);
  return built;
}

SharedParaLayout layout_para_cached(LayoutContext& ctx, const doc::Document& doc, const doc::Paragraph& para,
                                    float width, std::optional<ListLabel> label) {
  LineBuildParams params;
  params.document = &doc;
  params.width = width;
  params.label = std::move(label);
  params.auto_hyphenation = doc.settings.autoHyphenation;
  return layout_para_cached_with(ctx, para, params);
}

std::pair<float, float> layout_para_widths(LayoutContext& ctx, const doc::Paragraph& para,
                                           const LineBuildParams& params) {
  LayoutMeasureKey key = layout_para_cache_key(para, params);
  key.kind = 1;
  if (auto hit = ctx.find_widths(key)) return *hit;
  ParaLayout pl = layout_para_lines(para, params, ctx.fonts());
  auto widths = content_widths(pl.items, pl.props);
  ctx.insert_widths(key, widths);
  return widths;
}

std::pair<float, float> content_widths(std::span<const LayoutItem> items, const ResolvedParaProps& props) {
  auto fmax = [](float a, float b) { return std::isnan(b) ? a : std::isnan(a) ? b : std::max(a, b); };
  float widest_piece = 0, piece = 0, widest_line = 0, line = 0, pending = 0;
  for (const auto& it : items) {
    float w = std::isfinite(it.width) ? std::min(100000.0f, std::max(0.0f, it.width)) : 0.0f;
    switch (it.kind) {
      case LayoutItemKind::lineBreak: case LayoutItemKind::pageBreak: case LayoutItemKind::columnBreak:
        widest_piece = fmax(widest_piece, piece);
        widest_line = fmax(widest_line, line);
        piece = line = pending = 0;
        break;
      case LayoutItemKind::space:
        widest_piece = fmax(widest_piece, piece);
        pending += w;
        piece = 0;
        break;
      default:
        piece += w;
        line += pending + w;
        pending = 0;
        if (it.break_after) {
          widest_piece = fmax(widest_piece, piece);
          piece = 0;
        }
        break;
    }
  }
  widest_piece = fmax(widest_piece, piece);
  widest_line = fmax(widest_line, line);
  auto pos = [](float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; };
  float indents = pos(props.indentFirst) + (pos(props.indentRight) + pos(props.indentLeft));
  return {widest_piece + indents, widest_line + indents};
}

SharedParaLayout LineNumberLabels::get(const doc::Document& doc, uint32_t number, fonts::FontDatabase& db) {
  if (auto it = labels_.find(number); it != labels_.end()) return it->second;
  std::optional<std::string> style;
  if (doc.styles->get("LineNumber")) {
    style = "LineNumber";
  } else {
    const doc::Style* found = doc.styles->get("line number");
    if (!found)
      for (const auto& s : doc.styles->styles)
        if (loom::ascii_iequals(s.name, "line number")) {
          found = &s;
          break;
        }
    if (found && found->kind == doc::StyleKind::character) style = found->id;
  }
  doc::CharProps props;
  props.style = style;
  auto para = doc::Paragraph::from_text(std::to_string(number), doc::Shared<doc::CharProps>(props));
  LineBuildParams params;
  params.document = &doc;
  params.width = 60;
  auto layout = SharedParaLayout::make(layout_para_lines(para, params, db));
  labels_.emplace(number, layout);
  return layout;
}

std::optional<ListLabel> numbering_label_record(const doc::Document& doc, const doc::Paragraph& para,
                                                const std::string& label_text) {
  auto pf = doc.styles->effective_para_props(para.props, nullptr);
  if (!pf.numbering || pf.numbering->num == 0) return std::nullopt;
  const doc::Level* level = doc.numbering->effective_level(pf.numbering->num, pf.numbering->level);
  if (!level) return std::nullopt;
  ListLabel l;
  l.text = label_text;
  l.props = doc.styles->effective_char_props(para.props.style, nullptr, para.mark->applied(level->chr));
  l.bullet = level->format == doc::NumFormat::Bullet;
  l.level = pf.numbering->level;
  l.align = level->align;
  l.suffix = uint8_t(level->suffix);
  l.tab = level->tab;
  l.indent = level->indent;
  l.hanging = level->hanging;
  return l;
}

}  // namespace penloom::layout
