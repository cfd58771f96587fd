// The paragraph line builder: resolved properties, bidi levels, runs measured into items (text
// pieces, tabs, breaks, inline objects, ruby), break opportunities, the list label, continuation
// offsets, soft-hyphen points, then line placement and the fully hidden paragraph rule.

#include <penloom/layout/lines.hpp>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <fmt/format.h>

#include <loom/base/log.hpp>
#include <loom/base/utf8.hpp>
#include <penloom/doc/form_fields.hpp>
#include <penloom/doc/symbol_fonts.hpp>
#include <penloom/fonts/resolve.hpp>
#include <penloom/layout/equation_object.hpp>
#include <penloom/layout/text_rules.hpp>

#include "internal.hpp"

namespace penloom::layout {

using detail::LevelSource;
using detail::ShapingContext;

namespace {

bool cursive_script(uint32_t c) {
  UErrorCode st = U_ZERO_ERROR;
  UScriptCode s = uscript_getScript(UChar32(c), &st);
  switch (s) {
    case USCRIPT_ADLAM: case USCRIPT_ARABIC: case USCRIPT_CHORASMIAN: case USCRIPT_MANDAIC: case USCRIPT_MANICHAEAN:
    case USCRIPT_MONGOLIAN: case USCRIPT_NKO: case USCRIPT_OLD_UYGHUR: case USCRIPT_PHAGS_PA:
    case USCRIPT_PSALTER_PAHLAVI: case USCRIPT_HANIFI_ROHINGYA: case USCRIPT_SOGDIAN: case USCRIPT_SYRIAC:
      return true;
    default: return false;
  }
}

bool has_high_bit(std::string_view t) {
  const char* p = t.data();
  size_t n = t.size(), i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) return true;
  }
  for (; i < n; ++i)
    if (uint8_t(p[i]) & 0x80) return true;
  return false;
}

void add_hidden(std::vector<std::pair<uint32_t, uint32_t>>& ranges, uint32_t a, uint32_t b) {
  if (a >= b) return;
  if (!ranges.empty() && ranges.back().second == a) ranges.back().second = b;
  else ranges.push_back({a, b});
}

void ignored_item(ShapingContext& ctx, uint32_t a, uint32_t b, uint32_t font) {
  LayoutItem it;
  it.kind = LayoutItemKind::ignored;
  it.start = a;
  it.end = b;
  it.font = font;
  it.glyph_start = it.glyph_end = uint32_t(ctx.glyphs.size());
  ctx.items.push_back(it);
}

// The resolved properties with the builder's adjustments.
ResolvedParaProps resolve_props(const doc::StyleSheet& styles, const doc::Paragraph& para, const LineBuildParams& p,
                                const doc::CharFormat& mark) {
  ResolvedParaProps r = styles.effective_para_props(para.props, p.table_para);
  const doc::Document* d = p.document;
  if (p.table_para && d && d->settings.compatMode < 15) r.widowControl = false;
  if (p.line_spacing_override && std::isfinite(*p.line_spacing_override) && *p.line_spacing_override >= 1.0f &&
      *p.line_spacing_override <= 2.0f)
    r.lineSpacing = doc::LineSpacing{doc::LineRule::multiple, *p.line_spacing_override};
  if (r.indentLeftChars != 0 || r.indentRightChars != 0 || r.indentFirstChars != 0) {
    float size = std::isfinite(mark.size) ? std::clamp(mark.size, 1.0f, 1638.0f) : 12.0f;
    auto conv = [&](float chars) { return std::clamp(chars * size, -1584.0f, 1584.0f); };
    if (r.indentLeftChars != 0) r.indentLeft = conv(r.indentLeftChars);
    if (r.indentRightChars != 0) r.indentRight = conv(r.indentRightChars);
    if (r.indentFirstChars != 0) r.indentFirst = conv(r.indentFirstChars);
  }
  if (p.label) {
    bool own_left = para.props.indentLeft.has_value() || (para.props.indentLeftChars && *para.props.indentLeftChars != 0);
    bool own_first =
        para.props.indentFirst.has_value() || (para.props.indentFirstChars && *para.props.indentFirstChars != 0);
    bool style_left = false, style_first = false;
    if (!para.props.numbering && para.props.style) {
      auto [l, f] = styles.list_indent_overrides(*para.props.style);
      style_left = l;
      style_first = f;
    }
    if (!own_left && !style_left) r.indentLeft = p.label->indent;
    if (!own_first && !style_first) r.indentFirst = -p.label->hanging;
  } else if (para.props.numbering && para.props.numbering->num == 0) {
    if (!para.props.indentLeft) r.indentLeft = 0;
    if (!para.props.indentFirst) r.indentFirst = 0;
  }
  if (para.section && para.text.empty()) {
    r.borders.reset();
    r.shading.reset();
  }
  return r;
}

// The label of a numbered paragraph, shaped apart: its items leave the paragraph's list and its
// glyphs stay after the paragraph's, in visual order with x from the label's left edge.
PlacedLabel measure_label(ShapingContext& ctx, const ListLabel& label, bool bidi) {
  PlacedLabel placed;
  placed.label = label;
  placed.text = label.text;
  // A bullet in the private use area that neither a symbol table nor the label's face draws
  // becomes the plain bullet of its level.
  if (label.bullet) {
    const auto* table = doc::font_list_has_symbol_font(label.props.font);
    std::optional<fonts::ResolvedFont> resolved;
    for (char32_t c : loom::utf8::CodePoints(label.text)) {
      if (!((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000)) continue;
      bool accepted = false;
      if (table) {
        uint32_t slot = (c >= 0x20 && c <= 0xFF && c != 0xAD) ? c : (c >= 0xF020 && c <= 0xF0FF) ? c - 0xF000 : 0;
        if (slot) {
          char32_t m = doc::map_symbol_char(*table, char32_t(slot));
          accepted = m != 0 && m != char32_t(slot) && !(m >= 0xD800 && m <= 0xDFFF) && m <= 0x10FFFF;
        }
      } else {
        if (!resolved) resolved = fonts::fontdb_resolve_family(ctx.db, label.props.font, label.props.bold, label.props.italic);
        accepted = !resolved->substituted && resolved->face->has_char(uint32_t(c));
      }
      if (!accepted) {
        static constexpr const char* kBullets[3] = {"\u2022", "\u25CB", "\u25AA"};
        placed.text = label.level ? kBullets[*label.level % 3] : kBullets[0];
        break;
      }
    }
  }
  auto fmt = loom::Arc<EffectiveCharProps>::make(label.props);
  std::vector<uint8_t> levels;
  if (bidi) levels = paragraph_bidi_levels(placed.text, true);
  size_t before = ctx.items.size();
  placed.glyph_start = uint32_t(ctx.glyphs.size());
  detail::shape_text_segment(ctx, placed.text, 0, fmt, levels.empty() ? LevelSource::none : LevelSource::given, levels,
                             {}, {});
  std::vector<LayoutItem> items(ctx.items.begin() + long(before), ctx.items.end());
  ctx.items.resize(before);
  if (!levels.empty()) {
    std::vector<uint8_t> lv;
    for (const auto& it : items) lv.push_back(it.start < levels.size() ? levels[it.start] : 1);
    auto order = visual_order(lv);
    std::vector<LayoutItem> visual;
    for (uint32_t k : order) visual.push_back(items[k]);
    items = std::move(visual);
  }
  // Glyphs copied in visual order with absolute x; one run per stretch of one font.
  std::vector<GlyphRecord> glyphs;
  float x = 0;
  SubstituteFaces merged;
  for (const auto& it : items) {
    if (placed.runs.empty() || placed.runs.back().font != it.font)
      placed.runs.push_back({{}, uint32_t(placed.glyph_start + glyphs.size()), 0, it.font});
    auto& run = placed.runs.back();
    run.text += placed.text.substr(it.start, it.end - it.start);
    for (uint32_t g = it.glyph_start; g < it.glyph_end; ++g) {
      GlyphRecord r = ctx.glyphs[g];
      r.x += x;
      glyphs.push_back(r);
    }
    run.glyph_end = uint32_t(placed.glyph_start + glyphs.size());
    x += it.width;
    placed.flags |= it.flags;
    if (it.substitute_faces)
      for (int slot = 0; slot < 5; ++slot)
        if (!merged.faces[slot]) merged.faces[slot] = ctx.substitute_faces[it.substitute_faces - 1].faces[slot];
    const auto& f = ctx.fonts[it.font];
    placed.ascent = std::max(placed.ascent, std::max(f.baseline_shift, 0.0f) + f.ascent);
    placed.font = it.font;
  }
  ctx.glyphs.resize(placed.glyph_start);
  ctx.glyphs.insert(ctx.glyphs.end(), glyphs.begin(), glyphs.end());
  placed.glyph_end = uint32_t(ctx.glyphs.size());
  placed.width = x;
  if (items.empty()) placed.font = detail::run_font_index(ctx, fmt, std::nullopt, false, false);
  if (std::any_of(merged.faces.begin(), merged.faces.end(), [](const auto& f) { return f.has_value(); })) {
    auto it = std::find(ctx.substitute_faces.begin(), ctx.substitute_faces.end(), merged);
    if (it == ctx.substitute_faces.end()) {
      ctx.substitute_faces.push_back(merged);
      placed.substitute_faces = uint32_t(ctx.substitute_faces.size());
    } else {
      placed.substitute_faces = uint32_t(it - ctx.substitute_faces.begin() + 1);
    }
  }
  return placed;
}

// Points (paragraph offsets) at which a hyphenated break may happen, as item indices: just after
// a soft hyphen always; inside words of five or more characters where the hyphenator splits
// them, when hyphenation is on.
template <class FormatOf>
std::vector<uint32_t> hyphenation_points(std::string_view text, const std::vector<std::pair<uint32_t, uint32_t>>& removed,
                                         const std::vector<LayoutItem>& items, const doc::Paragraph& para,
                                         const LineBuildParams& params, const ResolvedParaProps& props,
                                         FormatOf& format_of) {
  std::vector<uint64_t> points;
  for (size_t p = text.find("\xC2\xAD"); p != std::string_view::npos; p = text.find("\xC2\xAD", p + 2)) {
    bool hidden = false;
    for (const auto& [a, b] : removed)
      if (p >= a && p < b) hidden = true;
    if (!hidden) points.push_back(p + 2);
  }
  if (params.auto_hyphenation && !props.suppressHyphens && params.hyphenator) {
    // Words: letters, apostrophes and right single quotes; each in the language of its run.
    std::vector<std::pair<uint64_t, std::optional<std::string>>> run_langs;
    uint64_t end = 0;
    for (const auto& run : para.runs) {
      end += run.len;
      run_langs.push_back({end, format_of(run.props)->lang});
    }
    auto lang_at = [&](uint64_t pos) -> std::optional<std::string> {
      for (const auto& [e, l] : run_langs)
        if (pos < e) return l;
      return std::nullopt;
    };
    HyphenationOptions options;
    auto in_word = [](char32_t c) {
      return (c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) || c == '\'' || c == 0x2019 ||
             (c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC));
    };
    size_t i = 0;
    while (i < text.size()) {
      size_t at = i;
      char32_t c = loom::utf8::decode(text, i);
      if (!in_word(c)) continue;
      std::u32string word(1, c);
      std::vector<uint64_t> offsets(1, at);
      while (i < text.size()) {
        size_t j = i;
        char32_t d = loom::utf8::decode(text, j);
        if (!in_word(d)) break;
        word.push_back(d);
        offsets.push_back(i);
        i = j;
      }
      if (word.size() < options.min_word) continue;
      bool rtl = std::any_of(word.begin(), word.end(), [](char32_t c) {
        auto d = u_charDirection(UChar32(c));
        return c >= 0x590 && (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC);
      });
      if (rtl) continue;
      if (!params.hyphenate_caps && word_is_all_capitals(word)) continue;
      for (uint32_t k : params.hyphenator(word, options, lang_at(offsets.front())))
        if (k > 0 && k < word.size()) points.push_back(offsets[k]);
    }
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  std::vector<uint32_t> out;
  for (uint32_t k = 0; k < items.size(); ++k) {
    const auto& it = items[k];
    if ((it.kind == LayoutItemKind::text || it.kind == LayoutItemKind::ignored) &&
        std::binary_search(points.begin(), points.end(), uint64_t(it.end)) && (out.empty() || out.back() != k))
      out.push_back(k);
  }
  return out;
}

std::string field_keyword(std::string_view instr) {
  size_t i = 0;
  while (i < instr.size() && std::isspace(uint8_t(instr[i]))) ++i;
  size_t j = i;
  while (j < instr.size() && !std::isspace(uint8_t(instr[j]))) ++j;
  std::string k(instr.substr(i, j - i));
  for (char& c : k) c = char(std::toupper(uint8_t(c)));
  return k;
}

bool has_field(const doc::Paragraph& para, std::initializer_list<std::string_view> keywords) {
  for (const auto& obj : para.objects) {
    std::string_view instr;
    if (const auto* f = obj.get<doc::object::Field>()) instr = f->instr;
    else if (const auto* s = obj.get<doc::object::FieldStart>()) instr = s->instr;
    else continue;
    auto k = field_keyword(instr);
    for (auto w : keywords)
      if (k == w) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> field_ref_link_target(std::string_view instr) {
  // REF or PAGEREF with the hyperlink switch links to its bookmark.
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < instr.size()) {
    while (i < instr.size() && std::isspace(uint8_t(instr[i]))) ++i;
    size_t j = i;
    if (j < instr.size() && instr[j] == '"') {
      size_t e = instr.find('"', j + 1);
      if (e == std::string_view::npos) e = instr.size();
      words.push_back(instr.substr(j + 1, e - j - 1));
      i = e + 1;
      continue;
    }
    while (j < instr.size() && !std::isspace(uint8_t(instr[j]))) ++j;
    if (j > i) words.push_back(instr.substr(i, j - i));
    i = j;
  }
  if (words.size() < 2) return std::nullopt;
  std::string key = field_keyword(words[0]);
  if (key != "REF" && key != "PAGEREF") return std::nullopt;
  bool link = false;
  for (size_t k = 2; k < words.size(); ++k)
    if (words[k] == "\\h" || words[k] == "\\H") link = true;
  if (!link || words[1].empty() || words[1][0] == '\\') return std::nullopt;
  return "#" + std::string(words[1]);
}

loom::Arc<EffectiveCharProps> layout_field_link_style(const loom::Arc<EffectiveCharProps>& format, std::string_view instr) {
  auto target = field_ref_link_target(instr);
  if (!target || format->link) return format;
  auto copy = *format;
  copy.link = std::move(*target);
  return loom::Arc<EffectiveCharProps>::make(std::move(copy));
}

bool word_is_all_capitals(std::u32string_view word) {
  for (char32_t c : word) {
    bool alpha = (c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) ||
                 (c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC));
    if (!alpha) continue;
    bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE));
    if (!upper) return false;
  }
  return true;
}

bool para_has_page_field(const doc::Paragraph& para) {
  return has_field(para, {"PAGE", "SECTION", "PAGEREF", "NUMPAGES", "SECTIONPAGES"});
}
bool para_has_page_count_field(const doc::Paragraph& para) { return has_field(para, {"NUMPAGES", "SECTIONPAGES"}); }

ParaLayout layout_para_lines(const doc::Paragraph& para, const LineBuildParams& params, fonts::FontDatabase& db) {
  static const doc::StyleSheet builtin = doc::StyleSheet::builtin();
  const doc::StyleSheet& styles = params.document ? *params.document->styles : builtin;
  const std::optional<std::string>& para_style = para.props.style;
  // Effective character formats, computed once per shared run format.
  std::unordered_map<const doc::CharProps*, loom::Arc<EffectiveCharProps>> formats;
  auto format_of = [&](const doc::Shared<doc::CharProps>& props) -> loom::Arc<EffectiveCharProps> {
    const doc::CharProps* key = &*props;
    if (auto it = formats.find(key); it != formats.end()) return it->second;
    auto f = loom::Arc<EffectiveCharProps>::make(styles.effective_char_props(para_style, params.table_chr, *props));
    formats.emplace(key, f);
    return f;
  };
  auto mark_format = format_of(para.mark);

  ParaLayout pl;
  pl.props = resolve_props(styles, para, params, *mark_format);
  // Text beyond the measured limit is one ignored item; everything before it is laid out.
  std::string_view text = para.text;
  size_t measured = text.size();
  if (measured > params.limits.max_paragraph_bytes) {
    measured = loom::utf8::floor_char_boundary(text, params.limits.max_paragraph_bytes);
    if (loom::log::enabled(loom::log::Level::Warn))
      loom::log::warn("penloom_layout::lines", fmt::format("a paragraph of {} bytes is laid out up to byte {}; the rest takes no room",
                                                          text.size(), measured));
  }
  std::string_view mtext = text.substr(0, measured);

  pl.levels = paragraph_bidi_levels(mtext, pl.props.bidi);
  ShapingContext ctx(db);
  ctx.document = params.document;
  ctx.levels = pl.levels;
  ctx.numerals = params.options.numerals;
  ctx.glyph_budget = params.limits.max_glyphs;
  uint32_t mark_font = detail::run_font_index(ctx, mark_format, std::nullopt, false, false);

  bool high = has_high_bit(mtext);
  // ASCII text makes one item and one glyph per byte (CR LF aside): reserve exactly that; other
  // text is trimmed to size once built.
  if (!high) {
    ctx.items.reserve(mtext.size() + 1);
    ctx.glyphs.reserve(mtext.size() + (params.label ? params.label->text.size() : 0));
  }
  // The joining context: the visible text, so that cursive letters join across runs.
  bool joining = false;
  if (high) {
    size_t i = 0;
    while (i < mtext.size() && !joining) {
      uint32_t c = loom::utf8::decode(mtext, i);
      if (c >= 0x600) joining = cursive_script(c);
    }
  }

  const auto& objects = para.objects;
  size_t next_object = 0;
  std::vector<std::pair<uint32_t, uint32_t>> orphans;
  float avail = std::max(params.width, 1.0f) - std::max(pl.props.indentLeft, 0.0f) - std::max(pl.props.indentRight, 0.0f);
  auto visible_run = [&](const EffectiveCharProps& f) {
    if (f.hidden && !params.options.show_hidden) return false;
    if (f.ins && params.options.hide_insertions) return false;
    if (f.del && params.options.hide_deletions) return false;
    return true;
  };
  // Visible text and the offset of each run within it, for the joining context.
  std::string joined;
  std::vector<std::pair<size_t, size_t>> run_in_joined;  // per run: start in `joined`, length
  if (joining) {
    size_t off = 0;
    for (const auto& run : para.runs) {
      size_t len = size_t(std::min<uint64_t>(run.len, measured > off ? measured - off : 0));
      if (visible_run(*format_of(run.props))) {
        run_in_joined.push_back({joined.size(), len});
        joined.append(mtext.substr(off, len));
      } else {
        run_in_joined.push_back({joined.size(), 0});
      }
      off += len;
    }
  }

  // A drop cap needs lines to span, a first character that draws, and text after it.
  bool drop_cap_pending = false;
  if (pl.props.dropCap != 0 && !mtext.empty()) {
    size_t i = 0;
    uint32_t c = loom::utf8::decode(mtext, i);
    drop_cap_pending = !(c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0x0E || c == ' ' || c == 0xFFFC) &&
                       i < mtext.size();
  }
  uint32_t equation_counter = params.equation_number;
  size_t off = 0;
  size_t run_index = 0;
  for (const auto& run : para.runs) {
    if (off >= measured) break;
    size_t len = size_t(std::min<uint64_t>(run.len, measured - off));
    auto fmt = format_of(run.props);
    uint32_t font = detail::run_font_index(ctx, fmt, std::nullopt, false, false);
    std::string_view rtext = mtext.substr(off, len);
    if (!visible_run(*fmt)) {
      add_hidden(pl.hidden_ranges, uint32_t(off), uint32_t(off + len));
      size_t i = 0;
      while (i < rtext.size()) {
        size_t a = i;
        uint32_t c = loom::utf8::decode(rtext, i);
        if (c == 0xFFFC) ++next_object;
        ignored_item(ctx, uint32_t(off + a), uint32_t(off + i), font);
      }
      off += len;
      ++run_index;
      continue;
    }
    std::string_view run_pre, run_post;
    if (joining) {
      auto [js, jl] = run_in_joined[run_index];
      run_pre = std::string_view(joined).substr(0, js);
      run_post = std::string_view(joined).substr(js + jl);
    }
    // Pieces between cut characters.
    size_t piece = 0;
    // The drop cap: the paragraph's first character, shaped alone at the size that spans its
    // lines, taking no width on the line (its room is reserved beside the lines it spans).
    if (drop_cap_pending && off == 0 && !rtext.empty()) {
      drop_cap_pending = false;
      size_t first_len = 0;
      loom::utf8::decode(rtext, first_len);
      const auto& rf = *fmt;
      float s = std::isfinite(rf.size) ? rf.size : 11.0f;
      float l = std::max(1.2f * s, 1.0f);
      uint8_t n = pl.props.dropCap;
      auto big = rf;
      big.size = std::max(s, std::min(1000.0f, (l * float(n - 1) + 0.7f * s) / 0.7f));
      big.sizeCs = big.size;
      if (pl.props.dropCapFont && !pl.props.dropCapFont->empty()) {
        big.font = *pl.props.dropCapFont;
        big.fontCs = *pl.props.dropCapFont;
        big.fontEa = *pl.props.dropCapFont;
      }
      size_t before = ctx.items.size();
      detail::shape_text_segment(ctx, rtext.substr(0, first_len), off, loom::Arc<EffectiveCharProps>::make(std::move(big)),
                                 LevelSource::paragraph, {}, {}, {});
      float w = 0;
      for (size_t k = before; k < ctx.items.size(); ++k) {
        w += ctx.items[k].width;
        ctx.items[k].width = 0;
      }
      pl.drop_cap = DropCapInfo{true, uint32_t(ctx.items.size() - before), n,
                                pl.props.dropCapMargin ? 0.0f : w + std::max(0.0f, pl.props.dropCapDistance)};
      pl.drop_cap_width = w;
      piece = first_len;
    }
    bool after_cut = false;
    auto flush = [&](size_t end, bool before_cut) {
      if (end > piece) {
        std::string_view pre = after_cut ? std::string_view() : run_pre;
        std::string_view post = before_cut ? std::string_view() : run_post;
        detail::shape_text_segment(ctx, rtext.substr(piece, end - piece), off + piece, fmt, LevelSource::paragraph, {},
                                   pre, post);
      }
    };
    size_t i = 0;
    while (i < rtext.size()) {
      size_t a = i;
      unsigned char b = uint8_t(rtext[i]);
      bool cut = b == '\t' || b == '\n' || b == '\f' || b == '\r' || b == 0x0E ||
                 (b == 0xEF && rtext.substr(i, 3) == "\xEF\xBF\xBC");
      if (!cut) {
        ++i;
        continue;
      }
      flush(a, true);
      size_t clen = b == 0xEF ? 3 : 1;
      i += clen;
      LayoutItem item;
      bool pushed = false;  // the object made its own items
      item.start = uint32_t(off + a);
      item.end = uint32_t(off + i);
      item.font = font;
      item.glyph_start = item.glyph_end = uint32_t(ctx.glyphs.size());
      switch (b) {
        case '\t': item.kind = LayoutItemKind::tab; break;
        case '\n': case '\r': item.kind = LayoutItemKind::lineBreak; break;
        case '\f': item.kind = params.table_para ? LayoutItemKind::ignored : LayoutItemKind::pageBreak; break;
        case 0x0E: item.kind = LayoutItemKind::columnBreak; break;
        default: {
          item.kind = LayoutItemKind::ignored;
          if (next_object >= objects.size()) {
            orphans.push_back({item.start, item.end});
            break;
          }
          const auto& obj = objects[next_object];
          item.object_index = uint32_t(next_object);
          ++next_object;
          auto sized = [&](float w0, float h0, const doc::Float& fl) {
            if (fl.wrap != doc::WrapKind::inline_) {
              item.kind = LayoutItemKind::object;
              return;
            }
            float reference = avail > 18 ? avail : 18;
            float h = h0;
            for (const auto& [index, size] : params.object_sizes)
              if (index == item.object_index) h = size;
            float w = std::min(std::max(std::isfinite(w0) ? w0 : 1.0f, 1.0f), 4000.0f);
            float scale = params.options.fit_pictures && reference < w ? reference / w : 1.0f;
            double emu = std::round(double(std::isfinite(h) ? h : 1.0f) * 12700.0);
            h = float(std::floor(emu / 635.0) * 635.0 / 12700.0);
            h = std::min(std::max(h, 1.0f), 4000.0f);
            float ext[4];
            for (int k = 0; k < 4; ++k) ext[k] = std::clamp(std::isfinite(fl.effect[k]) ? fl.effect[k] : 0.0f, 0.0f, 1584.0f);
            float raise = std::clamp(std::isfinite(fmt->position) ? fmt->position : 0.0f, -1584.0f, 1584.0f);
            item.kind = LayoutItemKind::object;
            item.width = w * scale + ext[0] + ext[2];
            item.ascent = h * scale + ext[1] + ext[3] + raise;
            item.descent = -raise;
          };
          if (const auto* im = obj.get<doc::object::Image>()) sized(im->w, im->h, im->float_);
          else if (const auto* gr = obj.get<doc::object::Graphic>()) sized(gr->w, gr->h, gr->float_);
          else if (const auto* sh = obj.get<doc::object::Shape>()) sized(sh->w, sh->h, sh->float_);
          else if (const auto* gp = obj.get<doc::object::Group>()) sized(gp->w, gp->h, gp->float_);
          else if (obj.is<doc::object::PositionalTab>()) item.kind = LayoutItemKind::tab;
          else if (const auto* op = obj.get<doc::object::Opaque>()) {
            if (op->format == "docx" && op->xml == "<w:r><w:continuationSeparator/></w:r>") {
              item.kind = LayoutItemKind::object;
              item.width = std::max(avail, 1.0f);
            } else if (op->format == "docx" && op->xml == "<w:r><w:separator/></w:r>") {
              item.kind = LayoutItemKind::object;
              item.width = std::max(std::min(avail, 144.0f), 1.0f);
            } else if (!op->text.empty()) {
              size_t before = ctx.items.size();
              detail::shape_text_segment(ctx, op->text, 0, fmt, LevelSource::none, {}, {}, {});
              // The fallback text stands for the placeholder: its items cover the placeholder.
              for (size_t k = before; k < ctx.items.size(); ++k) {
                ctx.items[k].start = item.start;
                ctx.items[k].end = k + 1 == ctx.items.size() ? item.end : item.start;
              }
              item.kind = LayoutItemKind::ignored;
              pushed = ctx.items.size() > before;
              break;
            } else {
              orphans.push_back({item.start, item.end});
            }
          } else if (const auto* ru = obj.get<doc::object::Ruby>()) {
            // Base text as one item as wide as the wider of base and ruby; the ruby text beside it.
            auto ruby_chr = styles.effective_char_props(para_style, params.table_chr, run.props->applied(ru->props));
            float base_size = fmt->size;
            ruby_chr.size = ru->size > 0 && std::isfinite(ru->size) ? std::clamp(ru->size, 1.0f, 1584.0f) : base_size / 2;
            float raise = ru->raise > 0 && std::isfinite(ru->raise) ? std::clamp(ru->raise, 0.0f, 1584.0f) : base_size;
            auto ruby_fmt = loom::Arc<EffectiveCharProps>::make(std::move(ruby_chr));
            size_t base_first = ctx.items.size();
            detail::shape_text_segment(ctx, ru->base, 0, fmt, LevelSource::none, {}, {}, {});
            LayoutItem base;
            base.kind = LayoutItemKind::text;
            base.start = item.start;
            base.end = item.end;
            base.font = font;
            base.glyph_start = base_first < ctx.items.size() ? ctx.items[base_first].glyph_start : uint32_t(ctx.glyphs.size());
            base.glyph_end = uint32_t(ctx.glyphs.size());
            float t = 0;
            for (size_t k = base_first; k < ctx.items.size(); ++k) {
              // Glyph x positions become relative to the base item's left edge.
              for (uint32_t g = ctx.items[k].glyph_start; g < ctx.items[k].glyph_end; ++g) ctx.glyphs[g].x += t;
              t += ctx.items[k].width;
              base.flags |= ctx.items[k].flags;
              if (!base.substitute_faces) base.substitute_faces = ctx.items[k].substitute_faces;
              if (k == base_first) base.font = ctx.items[k].font;
            }
            if (ctx.items.size() == base_first) base.kind = LayoutItemKind::ignored;
            ctx.items.resize(base_first);
            size_t glyph_mark = ctx.glyphs.size();
            detail::shape_text_segment(ctx, ru->ruby, 0, ruby_fmt, LevelSource::none, {}, {}, {});
            size_t n = ctx.items.size() - base_first;
            float o = 0;
            float k_asc = 0;
            for (size_t k = base_first; k < ctx.items.size(); ++k) {
              o += ctx.items[k].width;
              float a = ctx.fonts[ctx.items[k].font].ascent;
              if (!std::isnan(a)) k_asc = std::max(k_asc, a);
              base.flags |= ctx.items[k].flags;
            }
            float v = std::isnan(o) ? t : std::max(o, t);
            float hh = v - o, g0 = 0, gap = 0;
            using RA = doc::RubyAlign;
            switch (ru->align) {
              case RA::distributeLetter:
                if (n >= 2) gap = hh / float(n - 1);
                else g0 = hh / 2;
                break;
              case RA::distributeSpace: gap = hh / float(std::max<size_t>(n, 1)); g0 = gap / 2; break;
              case RA::left: break;
              case RA::right: case RA::rightVertical: g0 = hh; break;
              default: g0 = hh / 2; break;
            }
            RubyRecord rec;
            rec.base_first = uint32_t(base_first);
            rec.base_end = uint32_t(base_first + 1);
            rec.glyph_start = uint32_t(glyph_mark);
            rec.font = n ? ctx.items[base_first].font : font;
            rec.ruby_width = o;
            rec.raise = raise;
            // Ruby glyphs stay in the glyph list after the base glyphs, positioned from the base
            // item's left edge.
            float gx = g0;
            for (size_t k = base_first; k < ctx.items.size(); ++k) {
              for (uint32_t g = ctx.items[k].glyph_start; g < ctx.items[k].glyph_end; ++g) ctx.glyphs[g].x += gx;
              gx += ctx.items[k].width + gap;
            }
            rec.glyph_end = uint32_t(ctx.glyphs.size());
            ctx.items.resize(base_first);
            float j = (ru->align == RA::right || ru->align == RA::rightVertical) ? v - t
                      : ru->align == RA::left                                     ? 0
                                                                                  : (v - t) / 2;
            for (uint32_t g = base.glyph_start; g < base.glyph_end; ++g) ctx.glyphs[g].x += j;
            base.width = v;
            base.ascent = k_asc + raise;
            rec.base_width = v;
            rec.x = g0;
            ctx.items.push_back(base);
            pl.rubies.push_back(rec);
            pushed = true;
            break;
          } else if (const auto* eq = obj.get<doc::object::Equation>()) {
            // The equation's box sits on the baseline like a large glyph; the run's own font
            // still claims its line height.
            EquationRunStyle run_style;
            run_style.fontFamily = fmt->font;
            run_style.fontSize = fmt->size;
            if (const auto* rgb = std::get_if<doc::ColorRgb>(&fmt->color)) run_style.colour = rgb->value;
            run_style.reducedScript = fmt->vertAlign != doc::VertAlign::baseline;
            float eq_width = std::max(params.width, 1.0f) - std::max(pl.props.indentLeft, 0.0f) -
                             std::max(pl.props.indentRight, 0.0f);
            if (!(eq_width > 12)) eq_width = 12;
            loom::math::MathProps math_props;
            if (params.document && params.document->settings.math) {
              const auto& m = *params.document->settings.math;
              math_props.brkBin = loom::math::BrkBin(uint8_t(m.brkBin));
              math_props.brkBinSub = loom::math::BrkBinSub(uint8_t(m.brkBinSub));
              math_props.wrapIndent = m.wrapIndent;
              math_props.wrapRight = m.wrapRight;
            }
            auto box = loom::Arc<MathBox>::make(
                layout_equation_object(db, *eq, run_style, eq_width, math_props, equation_counter));
            const auto& rf = ctx.fonts[font];
            item.kind = LayoutItemKind::object;
            item.width = box->width;
            item.ascent = std::max(std::max(rf.ascent, box->ascent), 0.01f);
            item.descent = std::max(rf.descent, box->descent);
            if (eq->display) pl.display_equations.push_back({uint32_t(ctx.items.size()), uint8_t(eq->math.jc)});
            pl.equations.push_back({item.object_index, std::move(box)});
          } else if (const auto* fld = obj.get<doc::object::Field>()) {
            // A field shows its code when its own flag differs from the view's, else its result.
            if (fld->code != params.options.show_field_codes) {
              std::string_view instr = fld->instr;
              while (!instr.empty() && std::isspace(uint8_t(instr.front()))) instr.remove_prefix(1);
              while (!instr.empty() && std::isspace(uint8_t(instr.back()))) instr.remove_suffix(1);
              auto shown = *fmt;
              if (!shown.shading) shown.shading = doc::Rgb{0xD9, 0xD9, 0xD9};
              detail::layout_text_piece_item(ctx, "{ " + std::string(instr) + " }", item.start, item.end,
                                             loom::Arc<EffectiveCharProps>::make(std::move(shown)));
            } else if (auto form = fld->form.empty() ? std::nullopt : doc::parse_legacy_form_field(fld->form);
                       form && std::holds_alternative<doc::form::CheckBox>(*form)) {
              // A check box is a square box as tall as the run's text, scaled to its own size.
              const auto& box = std::get<doc::form::CheckBox>(*form);
              float size = std::isfinite(fmt->size) ? std::max(fmt->size, 0.5f) : 11.0f;
              float k = box.size && std::isfinite(*box.size) && *box.size > 0 ? *box.size / size : 1.0f;
              const auto& rf = ctx.fonts[font];
              float a = k * (rf.ascent > 0 ? rf.ascent : 0.8f * size);
              float d = k * (rf.descent > 0 ? rf.descent : 0.2f * size);
              item.kind = LayoutItemKind::object;
              item.width = a + d;
              item.ascent = std::max(a, 0.01f);
              item.descent = d;
              pl.check_boxes.push_back(item.object_index);
              break;
            } else if (form && std::holds_alternative<doc::form::DropDown>(*form)) {
              const auto& dd = std::get<doc::form::DropDown>(*form);
              std::string shown = dd.selected < dd.entries.size() ? dd.entries[size_t(dd.selected)] : std::string();
              detail::layout_text_piece_item(ctx, shown, item.start, item.end, fmt);
            } else {
              // Results that depend on the page come from the page being laid out.
              const std::string shown =
                  params.fields ? layout_field_result(fld->instr, fld->result, *params.fields, params.fields->page).text
                                : fld->result;
              detail::layout_text_piece_item(ctx, shown, item.start, item.end,
                                             layout_field_link_style(fmt, fld->instr));
            }
            pushed = true;
            break;
          } else if (const auto* nr = obj.get<doc::object::NoteRef>()) {
            // The mark is shaped as superscript; the note number itself is the page pass's.
            pl.note_refs.push_back({ctx.items.size(), nr->id});
            if (!nr->custom.empty()) {
              auto sup = *fmt;
              sup.vertAlign = doc::VertAlign::superscript;
              size_t before = ctx.items.size();
              detail::shape_text_segment(ctx, nr->custom, 0, loom::Arc<EffectiveCharProps>::make(std::move(sup)),
                                         LevelSource::none, {}, {}, {});
              if (ctx.items.size() > before) {
                LayoutItem merged = ctx.items[before];
                merged.start = item.start;
                merged.end = item.end;
                for (size_t k = before + 1; k < ctx.items.size(); ++k) {
                  for (uint32_t g = ctx.items[k].glyph_start; g < ctx.items[k].glyph_end; ++g)
                    ctx.glyphs[g].x += merged.width;
                  merged.width += ctx.items[k].width;
                  merged.glyph_end = ctx.items[k].glyph_end;
                }
                ctx.items.resize(before);
                ctx.items.push_back(merged);
                pl.note_refs.back().first = before;
                pushed = true;
                break;
              }
            }
            orphans.push_back({item.start, item.end});
          } else {
            orphans.push_back({item.start, item.end});
          }
          break;
        }
      }
      if (!pushed) ctx.items.push_back(item);
      piece = i;
      after_cut = true;
    }
    flush(rtext.size(), false);
    off += len;
    ++run_index;
  }
  if (measured < text.size()) ignored_item(ctx, uint32_t(measured), uint32_t(std::min<size_t>(text.size(), UINT32_MAX)), mark_font);

  // Break opportunities over the visible text.
  std::vector<std::pair<uint32_t, uint32_t>> removed = pl.hidden_ranges;
  removed.insert(removed.end(), orphans.begin(), orphans.end());
  std::sort(removed.begin(), removed.end());
  auto breaks = break_opportunities(mtext, removed, pl.props.kinsoku, pl.props.wordWrap);
  {
    size_t b = 0;
    for (auto& item : ctx.items) {
      while (b < breaks.size() && breaks[b] < item.end) ++b;
      item.break_after = (b < breaks.size() && breaks[b] == item.end) || item.kind == LayoutItemKind::tab ||
                         item.kind == LayoutItemKind::object;
    }
  }
  // Starts of items inside a grapheme cluster.
  if (high) {
    auto bounds = detail::grapheme_boundaries(mtext);
    for (const auto& item : ctx.items)
      if (item.start < mtext.size() && !std::binary_search(bounds.begin(), bounds.end(), item.start))
        pl.continuation_offsets.push_back(item.start);
    std::sort(pl.continuation_offsets.begin(), pl.continuation_offsets.end());
    pl.continuation_offsets.erase(std::unique(pl.continuation_offsets.begin(), pl.continuation_offsets.end()),
                                  pl.continuation_offsets.end());
  }
  // The list label, shaped apart: its glyphs follow the paragraph's.
  bool only_page_breaks = !ctx.items.empty() && std::all_of(ctx.items.begin(), ctx.items.end(), [](const LayoutItem& i) {
    return i.kind == LayoutItemKind::pageBreak || i.kind == LayoutItemKind::ignored;
  }) && std::any_of(ctx.items.begin(), ctx.items.end(), [](const LayoutItem& i) { return i.kind == LayoutItemKind::pageBreak; });
  if (params.label && !params.label->text.empty() && !params.in_frame_group && !only_page_breaks)
    pl.label = measure_label(ctx, *params.label, pl.props.bidi);
  // Hyphenation points: after every soft hyphen, and where the hyphenator splits words.
  pl.hyphen_points = hyphenation_points(mtext, removed, ctx.items, para, params, pl.props, format_of);
  // No line ends inside a grapheme cluster; hyphenation points are breaks.
  if (!pl.continuation_offsets.empty())
    for (auto& item : ctx.items)
      if (std::binary_search(pl.continuation_offsets.begin(), pl.continuation_offsets.end(), uint64_t(item.end)))
        item.break_after = 0;
  for (uint32_t k : pl.hyphen_points) ctx.items[k].break_after = 1;

  if (ctx.items.capacity() > ctx.items.size() + ctx.items.size() / 8) ctx.items.shrink_to_fit();
  if (ctx.glyphs.capacity() > ctx.glyphs.size() + ctx.glyphs.size() / 8) ctx.glyphs.shrink_to_fit();
  pl.items = std::move(ctx.items);
  pl.glyphs = std::move(ctx.glyphs);
  pl.fonts = std::move(ctx.fonts);
  pl.run_styles = std::move(ctx.run_styles);
  pl.font_substitutions = std::move(ctx.substitutions);
  pl.substitute_faces = std::move(ctx.substitute_faces);
  pl.text_len = text.size();
  pl.end_offset = text.size();
  pl.in_frame_group = params.in_frame_group;
  pl.page_dependent_fields = para_has_page_field(para);
  pl.equation_number_end = equation_counter;

  // Grid snapping, then automatic spacing (none where the paragraph snaps to a character grid
  // that snaps characters).
  detail::snap_to_grid(pl, mtext, params.grid, pl.props.snapToGrid);
  if (!(pl.props.snapToGrid && params.grid.char_grid && params.grid.snap_chars) &&
      (pl.props.autoSpaceDE || pl.props.autoSpaceDN) && high) {
    std::vector<std::pair<uint32_t, std::optional<fonts::FaceRef>>> run_faces;
    size_t end = 0;
    for (const auto& run : para.runs) {
      end += size_t(run.len);
      const auto& f = *format_of(run.props);
      auto r = fonts::fontdb_resolve_family(db, f.font, f.bold, f.italic);
      run_faces.push_back({uint32_t(std::min(end, measured)), r.substituted ? std::nullopt : std::optional(r.face)});
    }
    detail::auto_space(pl, mtext, pl.props.autoSpaceDE, pl.props.autoSpaceDN, run_faces);
  }

  detail::place_lines(pl, params, mark_font);

  // A paragraph whose mark and whole text are hidden takes no room.
  const auto& mf = *mark_format;
  bool mark_hidden = (mf.hidden && !params.options.show_hidden) || (mf.ins && params.options.hide_insertions) ||
                     (mf.del && params.options.hide_deletions);
  bool text_hidden = text.empty() || (pl.hidden_ranges.size() == 1 && pl.hidden_ranges[0].first == 0 &&
                                      pl.hidden_ranges[0].second >= text.size());
  if (mark_hidden && text_hidden) {
    for (auto& line : pl.lines) line.height = 0;
    pl.natural_height = 0;
    pl.first_line_height = 0;
    pl.label.reset();
    pl.font_substitutions.clear();
    pl.substitute_faces.clear();
    pl.props.shading.reset();
    pl.props.borders.reset();
  }
  return pl;
}

}  // namespace penloom::layout
