// Text segment faces and character fallback, then shaped glyphs into items: which face draws
// each character of a run's text (the run's face, its complex-script or East Asian face, a
// fallback face), the cut into font-run segments, and each segment shaped and turned into one
// item per grapheme cluster with its glyphs.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <loom/base/ascii.hpp>
#include <loom/base/utf8.hpp>
#include <penloom/doc/symbol_fonts.hpp>
#include <penloom/fonts/names.hpp>
#include <penloom/fonts/resolve.hpp>
#include <penloom/layout/run_fonts.hpp>
#include <penloom/layout/text_rules.hpp>

#include "internal.hpp"

namespace penloom::layout::detail {

namespace {

bool is_complex_char(uint32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0EFF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool is_white_space(uint32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE); }

bool is_control(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool attaches(uint32_t c) {
  if (c < 0xA0) return false;
  auto d = u_charDirection(UChar32(c));
  return d == U_DIR_NON_SPACING_MARK || d == U_BOUNDARY_NEUTRAL;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) { return loom::ascii_iequals(trim(a), trim(b)); }

bool orig_char_is_punct(std::string_view text, size_t off) {
  return off < text.size() && (text[off] == '.' || text[off] == ',');
}

struct RunFont {
  std::string requested;
  fonts::FaceRef face;
  bool substituted = false;
};

// A run font: the family layout asks for, its face, and whether another face stands in for the
// requested name (a fallback, or a family other than the one requested).
RunFont resolve(ShapingContext& ctx, const std::string& name, bool bold, bool italic, bool substitute) {
  std::string family = layout_family_for_run(ctx.db, ctx.document, name, substitute);
  auto r = fonts::fontdb_resolve_family(ctx.db, family, bold, italic);
  bool differs = !loom::ascii_iequals(family, name);
  return RunFont{name, r.face, r.substituted || differs};
}

bool face_eq(const std::optional<fonts::FaceRef>& a, const std::optional<fonts::FaceRef>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (*a)->id() == (*b)->id();
}

constexpr const char* kNotedFamilies[5] = {"Times New Roman", "Arial", "Courier New", "Calibri", "Cambria"};

struct Segment {
  size_t start = 0, end = 0;
  std::optional<fonts::FaceRef> face;
  bool small_caps = false;
  bool complex = false;
  bool rtl = false;
};

uint64_t register_substitution(ShapingContext& ctx, std::string_view name, const fonts::FaceRef& face) {
  std::string_view t = trim(name);
  if (t.empty() || doc::font_list_has_symbol_font(t)) return 0;
  std::string cut;
  size_t chars = 0, i = 0;
  while (i < name.size() && chars < 256) {
    loom::utf8::decode(name, i);
    ++chars;
  }
  cut.assign(name.substr(0, i));
  for (size_t k = 0; k < ctx.substitutions.size(); ++k)
    if (ctx.substitutions[k].face_id == face->id() && ctx.substitutions[k].requested == cut) return uint64_t(1) << k;
  if (ctx.substitutions.size() >= 64) return 0;
  ctx.substitutions.push_back({std::move(cut), face->id()});
  return uint64_t(1) << (ctx.substitutions.size() - 1);
}

uint32_t intern_substitute_faces(ShapingContext& ctx, const SubstituteFaces& rec) {
  bool empty = std::all_of(rec.faces.begin(), rec.faces.end(), [](const auto& f) { return !f; });
  if (empty) return 0;
  for (size_t k = 0; k < ctx.substitute_faces.size(); ++k)
    if (ctx.substitute_faces[k] == rec) return uint32_t(k + 1);
  ctx.substitute_faces.push_back(rec);
  return uint32_t(ctx.substitute_faces.size());
}

// Uppercase forms for the text rewrite (one to three characters).
void append_upper(std::string& out, uint32_t c) {
  if (c >= 'a' && c <= 'z') return loom::utf8::append(out, char32_t(c - 0x20));
  if (c == 0xB5) return loom::utf8::append(out, U'\u039C');
  if (c == 0xDF) return out.append("SS"), void();
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return loom::utf8::append(out, char32_t(c - 0x20));
  if (c == 0xFF) return loom::utf8::append(out, U'\u0178');
  if (c >= 0x100) {
    UChar32 buf[4];
    // Full case mapping through ICU's string API would need UTF-16; the one-to-many uppercase
    // mappings above U+00FF are few, so the simple mapping plus the special cases ICU reports
    // for the character serve here.
    UErrorCode st = U_ZERO_ERROR;
    UChar src[2], dst[8];
    int32_t n = 0;
    if (c >= 0x10000) {
      src[0] = UChar(0xD7C0 + (c >> 10));
      src[1] = UChar(0xDC00 | (c & 0x3FF));
      n = 2;
    } else {
      src[0] = UChar(c);
      n = 1;
    }
    int32_t len = u_strToUpper(dst, 8, src, n, "", &st);
    if (U_SUCCESS(st) && len > 0 && len <= 8) {
      int32_t k = 0, m = 0;
      while (k < len && m < 3) {
        UChar32 ch;
        U16_NEXT(dst, k, len, ch);
        buf[m++] = ch;
      }
      for (int32_t q = 0; q < m; ++q) loom::utf8::append(out, char32_t(buf[q]));
      return;
    }
  }
  loom::utf8::append(out, char32_t(c));
}

bool multi_char_upper(uint32_t c) {
  if (c == 0xDF) return true;
  if (c < 0x100) return false;
  std::string tmp;
  append_upper(tmp, c);
  return loom::utf8::count_chars(tmp) > 1;
}

}  // namespace

uint32_t ShapingContext::style_index(const loom::Arc<EffectiveCharProps>& props) {
  for (size_t k = run_styles.size(); k-- > 0;)
    if (ptr_eq(run_styles[k], props)) return uint32_t(k);
  run_styles.push_back(props);
  return uint32_t(run_styles.size() - 1);
}

uint32_t run_font_index(ShapingContext& ctx, const loom::Arc<EffectiveCharProps>& props,
                        const std::optional<fonts::FaceRef>& face, bool small_caps, bool complex) {
  uint32_t style = ctx.style_index(props);
  uint64_t key = (uint64_t(style) << 34) ^ (uint64_t(face ? (*face)->id() : 0) << 2) ^ (uint64_t(small_caps) << 1) ^
                 uint64_t(complex);
  if (auto it = ctx.font_index.find(key); it != ctx.font_index.end()) return it->second;
  const auto& p = *props;
  const std::string& family = complex ? p.fontCs : p.font;
  bool bold = complex ? p.boldCs : p.bold, italic = complex ? p.italicCs : p.italic;
  float s = complex ? p.sizeCs : p.size;
  if (!std::isfinite(s) || s <= 0) s = 11;
  s = std::clamp(s, 1.0f, 1638.0f);
  // The run face, then the drawing face (an override when the segment has one).
  auto run = fonts::fontdb_resolve_family(ctx.db, layout_family_for_run(ctx.db, ctx.document, family, true), bold, italic);
  ItemFont f{face ? *face : run.face};
  auto half_points = [](float v) { return std::round(v * 2.0f) / 2.0f; };
  bool shifted = p.vertAlign != doc::VertAlign::baseline;
  float metric = shifted ? half_points(s * 0.65f) : s;
  float drawing = metric;
  if (small_caps) drawing = half_points(drawing * 0.8f);
  // Line metrics in font units of the drawing face: a serif run drawn by a fallback face keeps
  // the serif face's proportions, unless the fallback is an East Asian face.
  double draw_upem = std::max(f.face->units_per_em(), 1.0);
  auto [asc, desc] = fonts::fontdb_face_metrics_cached(ctx.db, *f.face);
  auto symbol_em = fonts::symbol_family_line_metrics(family);
  double run_upem = run.face->units_per_em();
  auto [run_asc, run_desc] = fonts::fontdb_face_metrics_cached(ctx.db, *run.face);
  bool em_tall = run_upem > 0 && std::abs((run_asc + run_desc) / run_upem - 1) < 0.005;
  if (symbol_em && (run.substituted || em_tall)) {
    asc = symbol_em->first * draw_upem;
    desc = symbol_em->second * draw_upem;
  } else if (face) {
    const auto& rf = run.face->family();
    bool serif_family = loom::ascii_iequals(rf, "Tinos") || loom::ascii_iequals(rf, "Times New Roman") ||
                        loom::ascii_iequals(rf, "Liberation Serif");
    if (serif_family && !(*face)->is_cjk()) {
      auto [ra, rd] = fonts::fontdb_face_metrics_cached(ctx.db, *run.face);
      double k = draw_upem / std::max(run.face->units_per_em(), 1.0);
      asc = ra * k;
      desc = rd * k;
    }
  }
  f.ascent = float(asc * metric / draw_upem);
  f.descent = float(desc * metric / draw_upem);
  float position = std::isfinite(p.position) ? p.position : 0.0f;
  f.baseline_shift = position + (p.vertAlign == doc::VertAlign::superscript ? 0.33f * s
                                 : p.vertAlign == doc::VertAlign::subscript ? -0.14f * s
                                                                            : 0.0f);
  f.size = drawing;
  f.bold = bold;
  f.italic = italic;
  if (face) {
    f.synthetic_bold = bold && (*face)->weight() < 600;
    f.synthetic_italic = italic && !(*face)->italic();
  } else {
    f.synthetic_bold = run.synthetic_bold;
    f.synthetic_italic = run.synthetic_italic;
  }
  f.lowered = small_caps;
  f.run_style = style;
  ctx.fonts.push_back(std::move(f));
  uint32_t index = uint32_t(ctx.fonts.size() - 1);
  ctx.font_index.emplace(key, index);
  return index;
}

void shape_text_segment(ShapingContext& ctx, std::string_view text, uint64_t para_start,
                        const loom::Arc<EffectiveCharProps>& props_ref, LevelSource source,
                        std::span<const uint8_t> given_levels, std::string_view pre, std::string_view post) {
  if (text.empty()) return;
  const EffectiveCharProps& p = *props_ref;
  // Complex-script variant.
  std::optional<loom::Arc<EffectiveCharProps>> variant;
  bool need_variant = p.rtl || p.cs;
  bool ascii = std::all_of(text.begin(), text.end(), [](char ch) { return uint8_t(ch) < 0x80; });
  if (!need_variant && !ascii) {
    size_t i = 0;
    while (i < text.size() && !need_variant) need_variant = is_complex_char(loom::utf8::decode(text, i));
  }
  if (need_variant) variant = loom::Arc<EffectiveCharProps>::make(p.complex_script());

  RunFont primary = resolve(ctx, p.font, p.bold, p.italic, true);
  std::optional<SymbolInfo> symbol;
  if (doc::font_list_has_symbol_font(p.font)) symbol = SymbolInfo{p.font, primary.face, !primary.substituted, &ctx.db};
  std::optional<RunFont> complex_font;
  if (variant) complex_font = resolve(ctx, (*variant)->font, (*variant)->bold, (*variant)->italic, false);
  std::optional<RunFont> ea_font;
  bool ea_takes_part = false;
  std::optional<std::string> ea_name;
  if (!ascii) ea_name = layout_east_asian_font_name(ctx.document, p);
  if (ea_name && !same_name(*ea_name, p.font)) {
    bool has_cjk = false;
    size_t i = 0;
    while (i < text.size() && !has_cjk) has_cjk = is_cjk_or_hangul(loom::utf8::decode(text, i));
    if (has_cjk) {
      ea_font = resolve(ctx, *ea_name, p.bold, p.italic, false);
      ea_takes_part = !ea_font->substituted;
    }
  }

  // Characters, offsets and levels.
  std::vector<uint32_t> chars, offs;
  chars.reserve(text.size());
  offs.reserve(text.size());
  {
    size_t i = 0;
    while (i < text.size()) {
      offs.push_back(uint32_t(i));
      chars.push_back(loom::utf8::decode(text, i));
    }
  }
  auto level_at = [&](size_t off) -> uint8_t {
    switch (source) {
      case LevelSource::paragraph: {
        size_t at = size_t(para_start) + off;
        return at < ctx.levels.size() ? ctx.levels[at] : 0;
      }
      case LevelSource::given: return off < given_levels.size() ? given_levels[off] : 0;
      case LevelSource::none: return 0;
    }
    return 0;
  };
  bool have_levels = (source == LevelSource::paragraph && !ctx.levels.empty()) ||
                     (source == LevelSource::given && !given_levels.empty());

  // Thai and CJK fallback faces, chosen once for the whole text.
  std::optional<fonts::FaceRef> thai_face, cjk_face;
  if (!ascii) {
    bool complex_same = !complex_font || complex_font->face->id() == primary.face->id();
    if (primary.substituted && complex_same && fonts::family_is_thai(p.font)) {
      std::vector<uint32_t> want;
      bool lacks = false;
      for (uint32_t c : chars)
        if (((c >= 0x21 && c <= 0x24F) || (c >= 0xE00 && c <= 0xE7F)) && !is_white_space(c) && c != 0xAD &&
            !(c >= 0x7F && c <= 0x9F)) {
          want.push_back(c);
          lacks = lacks || !primary.face->has_char(c);
        }
      if (lacks)
        if (auto f = fonts::fontdb_face_for_chars(ctx.db, want, primary.face->id(), p.bold, p.italic))
          thai_face = fonts::fontdb_face_by_index(ctx.db, *f);
    }
    std::vector<uint32_t> missing;
    for (uint32_t c : chars)
      if (is_cjk(c) && c != 0xAD && !primary.face->has_char(c)) missing.push_back(c);
    if (!missing.empty())
      if (auto f = fonts::fontdb_face_for_chars(ctx.db, missing, primary.face->id(), p.bold, p.italic))
        cjk_face = fonts::fontdb_face_by_index(ctx.db, *f);
  }

  // Digits in a right-to-left context (numeral setting "context").
  std::vector<uint8_t> digit_rtl;
  if (ctx.numerals == 2 && have_levels) {
    digit_rtl.assign(chars.size(), 0);
    auto neutral = [](uint32_t c) {
      return (c >= '0' && c <= '9') || (c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9) || c == 0x66B ||
             c == 0x66C || c == '\t' || c == ' ';
    };
    auto digit = [](uint32_t c) { return (c >= '0' && c <= '9') || (c >= 0x660 && c <= 0x669); };
    int last = -1;
    for (size_t k = 0; k < chars.size(); ++k) {
      if (digit(chars[k]) && ((level_at(offs[k]) & 1) || last == 1)) digit_rtl[k] = 1;
      if (!neutral(chars[k])) last = level_at(offs[k]) & 1;
    }
    last = -1;
    for (size_t k = chars.size(); k-- > 0;) {
      if (digit(chars[k]) && last == 1) digit_rtl[k] = 1;
      if (!neutral(chars[k])) last = level_at(offs[k]) & 1;
    }
  }
  auto substitute_digit = [&](size_t k, uint32_t c) -> uint32_t {
    if (c < '0' || c > '9') return c;
    if (ctx.numerals == 1 || (ctx.numerals == 2 && !digit_rtl.empty() && digit_rtl[k])) return c + 0x630;
    return c;
  };

  // Per-character pass into segments.
  std::vector<Segment> segments;
  Segment cur;
  bool open = false;
  int64_t cluster_tested_base = -1;
  for (size_t k = 0; k < chars.size(); ++k) {
    uint32_t c = chars[k];
    bool rtl = (level_at(offs[k]) & 1) != 0;
    uint32_t mapped = symbol ? shaping_map_char(c, &*symbol, false) : c;
    uint32_t tested = substitute_digit(k, mapped);
    bool is_mark = k > 0 && attaches(c);
    bool complex = variant && (p.rtl || p.cs || is_complex_char(tested));
    if (is_mark && open) complex = cur.complex;
    const fonts::FaceRef& base_face = (complex && complex_font) ? complex_font->face : primary.face;
    bool bold = complex && variant ? (*variant)->bold : p.bold;
    bool italic = complex && variant ? (*variant)->italic : p.italic;
    std::optional<fonts::FaceRef> face;
    bool decided = false;
    if (is_mark && open) {
      const fonts::FaceRef& current = cur.face ? *cur.face : base_face;
      bool visible = !is_white_space(c) && !is_control(c);
      if (!visible || current->has_char(tested)) {
        face = cur.face;
        decided = true;
      } else {
        // The cluster around the mark: find its base character.
        size_t b = k;
        while (b > 0 && attaches(chars[b - 1])) --b;
        if (b > 0) --b;
        uint32_t base = chars[b];
        bool base_ok = base >= 0x20 && !(base >= 0x7F && base <= 0x9F) && base != 0xFFFC && !attaches(base);
        if (base_ok && offs[b] >= cur.start && cluster_tested_base != int64_t(b)) {
          cluster_tested_base = int64_t(b);
          size_t e = k + 1;
          while (e < chars.size() && attaches(chars[e])) ++e;
          std::string_view cluster = text.substr(offs[b], (e < chars.size() ? offs[e] : text.size()) - offs[b]);
          auto glyphs = shape_text(current, cluster, {}, {}, {});
          bool covered = std::none_of(glyphs.begin(), glyphs.end(), [](const ShapedGlyph& g) { return g.glyph == 0; });
          if (covered) {
            face = cur.face;
            decided = true;
          } else {
            std::vector<uint32_t> cl(chars.begin() + long(b), chars.begin() + long(e));
            CoveringCandidates candidates{thai_face, base_face};
            std::optional<fonts::FaceRef> found = layout_next_covering_face(candidates, current, cluster);
            if (!found)
              if (auto f = fonts::fontdb_face_for_chars(ctx.db, cl, base_face->id(), bold, italic))
                found = fonts::fontdb_face_by_index(ctx.db, *f);
            if (found) {
              std::optional<fonts::FaceRef> seg_face;
              if ((*found)->id() != base_face->id()) seg_face = found;
              if (offs[b] > cur.start) {
                cur.end = offs[b];
                segments.push_back(cur);
                cur = Segment{offs[b], 0, seg_face, cur.small_caps, complex, rtl};
              } else {
                cur.face = seg_face;
              }
              continue;
            }
          }
        }
        if (!decided && (cur.complex || cur.rtl)) {
          face = cur.face;
          decided = true;
        }
      }
    }
    if (!decided) {
      bool ws = c == '\t' || c == '\n' || c == 0x0B || c == 0x0C || c == '\r' || c == ' ';
      if (!complex && is_cjk_or_hangul(c) && ea_takes_part && ea_font->face->has_char(tested)) {
        face = ea_font->face;
      } else if (c >= 0x20 && c != 0xAD && !(c >= 0x7F && c <= 0x9F) && thai_face && (*thai_face)->has_char(tested)) {
        face = thai_face;
      } else if (base_face->has_char(tested) || ws) {
        face.reset();
      } else if (is_white_space(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD) {
        face.reset();
      } else if (k > 0 && open && cur.face && (*cur.face)->has_char(tested)) {
        face = cur.face;
      } else if (cjk_face && !complex && is_cjk(c)) {
        face = cjk_face;
      } else if (auto f = fonts::fontdb_face_for_char(ctx.db, tested, base_face->id(), bold, italic)) {
        face = fonts::fontdb_face_by_index(ctx.db, *f);
      }
    }
    bool small = p.smallCaps && !p.caps && (u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE) || c == ' ' || c == 0x3000);
    if (is_mark && open) small = cur.small_caps;
    if (!open) {
      cur = Segment{offs[k], 0, face, small, complex, rtl};
      open = true;
    } else if (!face_eq(face, cur.face) || small != cur.small_caps || complex != cur.complex || rtl != cur.rtl) {
      cur.end = offs[k];
      segments.push_back(cur);
      cur = Segment{offs[k], 0, face, small, complex, rtl};
    }
  }
  if (open) {
    cur.end = text.size();
    segments.push_back(cur);
  }

  // Second half: shape each segment and make one item per grapheme cluster.
  for (const auto& seg : segments) {
    if (seg.start >= seg.end || seg.end > text.size()) continue;
    const auto& props = (seg.complex && variant) ? *variant : props_ref;
    const auto& q = *props;
    std::optional<fonts::FaceRef> override_face = seg.face;
    if (!override_face && seg.complex && complex_font) override_face = complex_font->face;
    uint32_t font_index = run_font_index(ctx, props, override_face, seg.small_caps, seg.complex && variant);
    ItemFont font = ctx.fonts[font_index];
    double upem = std::max(font.face->units_per_em(), 1.0);
    double k = font.size / upem;
    double s = (std::isfinite(q.scale) && q.scale > 0 ? q.scale : 100.0) / 100.0;
    float spacing = std::isfinite(q.spacing) ? q.spacing : 0.0f;
    std::string_view seg_text = text.substr(seg.start, seg.end - seg.start);
    bool upper = q.caps || seg.small_caps;
    // Text rewrite for multi-character capitals and substituted digits.
    bool rewrite = false;
    size_t first_char = size_t(std::lower_bound(offs.begin(), offs.end(), uint32_t(seg.start)) - offs.begin());
    size_t end_char = size_t(std::lower_bound(offs.begin(), offs.end(), uint32_t(seg.end)) - offs.begin());
    for (size_t c = first_char; c < end_char && !rewrite; ++c) {
      if (upper && !symbol && multi_char_upper(chars[c])) rewrite = true;
      if (substitute_digit(c, chars[c]) != chars[c]) rewrite = true;
    }
    std::string rewritten;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;  // (new offset, old offset within segment)
    if (rewrite) {
      for (size_t c = first_char; c < end_char; ++c) {
        pairs.push_back({uint32_t(rewritten.size()), offs[c] - uint32_t(seg.start)});
        uint32_t ch = substitute_digit(c, chars[c]);
        if (upper && !symbol) append_upper(rewritten, ch);
        else loom::utf8::append(rewritten, char32_t(ch));
      }
      pairs.push_back({uint32_t(rewritten.size()), uint32_t(seg_text.size())});
    }
    std::string_view shaped_text = rewrite ? std::string_view(rewritten) : seg_text;
    // Features.
    bool khmer = false;
    for (size_t c = first_char; c < end_char && !khmer; ++c)
      khmer = (chars[c] >= 0x1780 && chars[c] <= 0x17FF) || (chars[c] >= 0x19E0 && chars[c] <= 0x19FF);
    bool ligatures = q.ligatures.has_value() && !khmer;
    bool kerning = q.kern > 0 && q.kern <= q.size;
    std::vector<ShapingFeature> features;
    auto feat = [](const char* tag, uint32_t v) {
      ShapingFeature f;
      f.tag = {tag[0], tag[1], tag[2], tag[3]};
      f.value = v;
      return f;
    };
    if (!kerning) features.push_back(feat("kern", 0));
    if (ligatures) {
      features.push_back(feat("liga", q.ligatures->standard));
      features.push_back(feat("clig", q.ligatures->contextual));
      features.push_back(feat("hlig", q.ligatures->historical));
      features.push_back(feat("dlig", q.ligatures->discretional));
    }
    std::string_view seg_pre = seg.start == 0 ? pre : text.substr(0, seg.start);
    std::string_view seg_post = seg.end == text.size() ? post : text.substr(seg.end);
    const SymbolInfo* sym = symbol ? &*symbol : nullptr;
    std::vector<ShapedGlyph> glyphs;
    if (ctx.glyph_budget == 0) {
      // Past the glyph budget the text is only measured, one advance per character.
      size_t i = 0;
      while (i < shaped_text.size()) {
        size_t at = i;
        uint32_t c = shaping_map_char(loom::utf8::decode(shaped_text, i), sym, upper && !rewrite);
        glyphs.push_back({at, 0, int32_t(std::lround(font.face->glyph_advance(font.face->glyph_index(c)))), 0, 0});
      }
    } else if (have_levels) {
      glyphs = shape_font_run(font.face, shaped_text, features, sym, upper && !rewrite, seg.rtl, seg_pre, seg_post);
    } else {
      glyphs = shape_text_mapped(font.face, shaped_text, features, sym, upper && !rewrite, seg_pre, seg_post);
    }
    // Cluster boundaries of the shaped text, mapped back to the segment after a rewrite.
    std::vector<uint32_t> bounds = grapheme_boundaries(shaped_text);
    auto map_back = [&](uint32_t off) -> uint32_t {
      if (!rewrite) return off;
      auto it = std::upper_bound(pairs.begin(), pairs.end(), off,
                                 [](uint32_t v, const std::pair<uint32_t, uint32_t>& e) { return v < e.first; });
      if (it == pairs.begin()) return 0;
      return std::prev(it)->second;
    };
    // Substitution notes of the segment's fonts.
    bool any_sub = primary.substituted || (complex_font && complex_font->substituted) || (ea_font && ea_font->substituted);
    size_t seg_first_item = ctx.items.size();
    std::optional<fonts::AdvanceMeasurer> measurer;
    size_t g = 0;
    for (size_t b = 0; b + 1 < bounds.size(); ++b) {
      uint32_t cp = bounds[b], cq = bounds[b + 1];
      LayoutItem item;
      item.font = font_index;
      item.glyph_start = uint32_t(ctx.glyphs.size());
      double w = 0;
      size_t glyph_count = 0;
      while (g < glyphs.size() && glyphs[g].cluster < cq) {
        const auto& sg = glyphs[g];
        if (ctx.glyph_budget > 0) {
          ctx.glyphs.push_back({sg.glyph, float(w + sg.x_offset * k * s), float(sg.y_offset * k)});
          --ctx.glyph_budget;
        }
        w += sg.x_advance * k * s;
        ++glyph_count;
        ++g;
      }
      item.glyph_end = uint32_t(ctx.glyphs.size());
      size_t ci = 0;
      uint32_t first = loom::utf8::decode(shaped_text, ci = cp);
      if (cp >= cq) item.kind = LayoutItemKind::space;
      else if (first == 0x20 || first == 0x3000) item.kind = LayoutItemKind::space;
      else if (first == 0xAD) item.kind = LayoutItemKind::ignored;
      else item.kind = LayoutItemKind::text;
      if (item.kind == LayoutItemKind::ignored) {
        item.width = 0;
        ctx.glyphs.resize(item.glyph_start);
        item.glyph_end = item.glyph_start;
      } else {
        item.width = float(w) + spacing;
      }
      if (source == LevelSource::paragraph && kerning && !seg.rtl && item.kind == LayoutItemKind::text &&
          glyph_count == 1) {
        const auto& sg = glyphs[g - 1];
        // Nominal advances through one reader handle per segment, set up on first need, and
        // remembered per face for the rest of the paragraph.
        double nominal;
        auto& known = ctx.nominal_advances[font.face->id()];
        if (sg.glyph < known.size() && !std::isnan(known[sg.glyph])) {
          nominal = known[sg.glyph];
        } else {
          if (!measurer) measurer.emplace(font.face->advance_measurer());
          nominal = measurer->advance(sg.glyph);
          if (sg.glyph < 65536) {
            if (known.size() <= sg.glyph) known.resize(sg.glyph + 1, std::numeric_limits<double>::quiet_NaN());
            known[sg.glyph] = nominal;
          }
        }
        double d = sg.x_advance - nominal;
        item.kern_adjust = float((d - (d != 0 ? sg.x_offset : 0)) * k * s);
      }
      uint32_t a_off = map_back(cp), b_off = map_back(cq);
      if (a_off > b_off) std::swap(a_off, b_off);
      item.start = uint32_t(para_start + seg.start + a_off);
      item.end = uint32_t(para_start + seg.start + b_off);
      if (any_sub) {
        std::string_view orig = text.substr(seg.start + a_off, b_off - a_off);
        bool visible_any = false, non_cjk = false, cjk = false;
        size_t i = 0;
        while (i < orig.size()) {
          uint32_t ch = loom::utf8::decode(orig, i);
          if (!char_has_ink(ch)) continue;
          visible_any = true;
          if (is_cjk_or_hangul(ch)) cjk = true;
          else non_cjk = true;
        }
        SubstituteFaces rec;
        uint64_t mask = 0;
        auto note = [&](const RunFont& rf, const fonts::FaceRef& face) {
          if (!rf.substituted) return;
          mask |= register_substitution(ctx, rf.requested, face);
          for (int slot = 0; slot < 5; ++slot)
            if (rf.requested == kNotedFamilies[slot] && !rec.faces[slot]) rec.faces[slot] = face->id();
        };
        const fonts::FaceRef& drawn = seg.face ? *seg.face : font.face;
        if (visible_any) {
          if (seg.complex && complex_font) {
            note(*complex_font, drawn);
          } else {
            if (non_cjk || !ea_font) note(primary, drawn);
            if (cjk && ea_font) note(*ea_font, drawn);
          }
        }
        item.flags = mask;
        item.substitute_faces = intern_substitute_faces(ctx, rec);
      }
      item.trailing_punct = (item.end - item.start == 1 && (orig_char_is_punct(text, size_t(item.start - para_start))));
      item.decimal_mark = item.trailing_punct;
      ctx.items.push_back(item);
    }
    // Ligatures: clusters whose glyphs the shaper merged into the one before share its advance.
    if (source == LevelSource::paragraph) {
      for (size_t i = seg_first_item; i < ctx.items.size();) {
        auto& head = ctx.items[i];
        if (head.kind != LayoutItemKind::text || head.glyph_start == head.glyph_end) {
          ++i;
          continue;
        }
        size_t n = 0;
        while (i + 1 + n < ctx.items.size()) {
          const auto& f = ctx.items[i + 1 + n];
          if (f.kind != LayoutItemKind::text || f.glyph_start != f.glyph_end || f.width != spacing) break;
          ++n;
        }
        if (n > 0) {
          float share = (spacing * float(n) + head.width) / float(n + 1);
          if (std::isfinite(share)) {
            for (size_t j = 0; j <= n; ++j) ctx.items[i + j].width = share;
            if (seg.rtl)
              for (uint32_t gi = head.glyph_start; gi < head.glyph_end; ++gi) ctx.glyphs[gi].x -= share * float(n);
          }
          ctx.items[i + n].kern_adjust = head.kern_adjust;
          if (n > 0) head.kern_adjust = 0;
        }
        i += n + 1;
      }
    }
  }
}

void layout_text_piece_item(ShapingContext& ctx, std::string_view text, uint32_t start, uint32_t end,
                            const loom::Arc<EffectiveCharProps>& format) {
  // Direction: the paragraph's at the piece, unless the piece's first strong character says
  // otherwise.
  bool rtl = start < ctx.levels.size() && (ctx.levels[start] & 1);
  for (char32_t c : loom::utf8::CodePoints(text)) {
    auto d = u_charDirection(UChar32(c));
    if ((c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) || d == U_LEFT_TO_RIGHT) {
      rtl = false;
      break;
    }
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) {
      rtl = true;
      break;
    }
  }
  std::vector<uint8_t> levels = paragraph_bidi_levels(text, rtl);
  size_t before = ctx.items.size();
  shape_text_segment(ctx, text, 0, format, levels.empty() ? LevelSource::none : LevelSource::given, levels, {}, {});
  std::vector<LayoutItem> items(ctx.items.begin() + long(before), ctx.items.end());
  ctx.items.resize(before);
  LayoutItem piece;
  piece.start = start;
  piece.end = end;
  if (items.empty()) {
    piece.kind = LayoutItemKind::ignored;
    piece.font = run_font_index(ctx, format, std::nullopt, false, false);
    piece.glyph_start = piece.glyph_end = uint32_t(ctx.glyphs.size());
    ctx.items.push_back(piece);
    return;
  }
  std::vector<uint32_t> order(items.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = uint32_t(k);
  if (!levels.empty()) {
    std::vector<uint8_t> lv;
    for (const auto& it : items) lv.push_back(it.start < levels.size() ? levels[it.start] : uint8_t(rtl));
    order = visual_order(lv);
  }
  float x = 0;
  SubstituteFaces merged;
  for (uint32_t k : order) {
    const auto& it = items[k];
    for (uint32_t g = it.glyph_start; g < it.glyph_end; ++g) ctx.glyphs[g].x += x;
    x += it.width;
    if (it.substitute_faces)
      for (int slot = 0; slot < 5; ++slot)
        if (!merged.faces[slot]) merged.faces[slot] = ctx.substitute_faces[it.substitute_faces - 1].faces[slot];
  }
  piece.kind = LayoutItemKind::text;
  for (const auto& it : items) piece.flags |= it.flags;
  piece.width = x;
  piece.font = items.front().font;
  piece.glyph_start = items.front().glyph_start;
  piece.glyph_end = items.back().glyph_end;
  piece.substitute_faces = intern_substitute_faces(ctx, merged);
  ctx.items.push_back(piece);
}

}  // namespace penloom::layout::detail
