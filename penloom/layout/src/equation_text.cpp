// Equation text: runs into boxes (segments of ordinary characters, operators with their atom
// class, spaces and alignment marks), the shaped text box, character and glyph boxes, and the
// prompt of an empty equation.

#include <penloom/layout/equation_layout.hpp>

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>

#include <loom/base/ascii.hpp>
#include <loom/base/utf8.hpp>
#include <loom/base/white_space.hpp>
#include <penloom/doc/equation_text.hpp>
#include <penloom/fonts/resolve.hpp>

#include "math_shaper.hpp"

namespace penloom::layout {

namespace {

struct Range {
  char32_t lo, hi;
};

bool in_ranges(char32_t c, std::initializer_list<Range> ranges) {
  for (auto r : ranges)
    if (c >= r.lo && c <= r.hi) return true;
  return false;
}

AtomClass char_class(char32_t c) {
  if (in_ranges(c, {{0x21, 0x21}, {0x29, 0x29}, {0x5D, 0x5D}, {0x7D, 0x7D}, {0x2309, 0x2309}, {0x230B, 0x230B},
                    {0x27E7, 0x27E7}, {0x27E9, 0x27E9}, {0x3009, 0x3009}}))
    return AtomClass::Close;
  if (in_ranges(c, {{0x28, 0x28}, {0x5B, 0x5B}, {0x7B, 0x7B}, {0x2308, 0x2308}, {0x230A, 0x230A}, {0x27E6, 0x27E6},
                    {0x27E8, 0x27E8}, {0x3008, 0x3008}}))
    return AtomClass::Open;
  if (in_ranges(c, {{0x2A, 0x2B}, {0x2D, 0x2D}, {0xB1, 0xB1}, {0xB7, 0xB7}, {0xD7, 0xD7}, {0xF7, 0xF7},
                    {0x2212, 0x2214}, {0x2216, 0x2219}, {0x2227, 0x222A}, {0x2238, 0x2238}, {0x2240, 0x2240},
                    {0x228E, 0x228E}, {0x2293, 0x229B}, {0x229E, 0x22A1}, {0x22BB, 0x22BD}, {0x22C4, 0x22C6},
                    {0x22C9, 0x22CC}, {0x22CE, 0x22CF}, {0x22D2, 0x22D3}, {0x2A3F, 0x2A3F}}))
    return AtomClass::Bin;
  if (c == 0x2C || c == 0x3B) return AtomClass::Punct;
  if (in_ranges(c, {{0x3A, 0x3A},     {0x3C, 0x3E},     {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0},
                    {0x21A2, 0x21A3}, {0x21A6, 0x21A6}, {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7},
                    {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5}, {0x21DA, 0x21DB}, {0x21DD, 0x21DD},
                    {0x2208, 0x2209}, {0x220B, 0x220C}, {0x221D, 0x221D}, {0x2223, 0x2226}, {0x2234, 0x2237},
                    {0x223A, 0x223C}, {0x2241, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257},
                    {0x2259, 0x225A}, {0x225C, 0x2262}, {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277},
                    {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228F, 0x2292}, {0x22A2, 0x22A3}, {0x22A5, 0x22A5},
                    {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22B8, 0x22B8}, {0x22C8, 0x22C8},
                    {0x22D0, 0x22D1}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3}, {0x22E6, 0x22ED}, {0x27F5, 0x27FA},
                    {0x27FC, 0x27FC}, {0x2A7D, 0x2A7E}}))
    return AtomClass::Rel;
  if (in_ranges(c, {{0x220F, 0x2211}, {0x222B, 0x2233}, {0x22C0, 0x22C3}, {0x2A00, 0x2A02}, {0x2A04, 0x2A04},
                    {0x2A06, 0x2A06}, {0x2A0C, 0x2A0C}}))
    return AtomClass::Op;
  return AtomClass::Ord;
}

bool is_letter(char32_t c) {
  return (c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) || (c > 0xA9 && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC));
}

// The face for a character: the math face when it has it, else a fallback face, else the math face.
fonts::FaceRef face_for(const MathLayoutContext& ctx, char32_t c, bool allowFallback = true) {
  if (ctx.mathFace->has_char(c) || !allowFallback) return ctx.mathFace;
  if (auto f = fonts::fontdb_face_for_char(*ctx.db, c, ctx.mathFace->id(), false, false)) return *f;
  return ctx.mathFace;
}

float run_size(const MathLayoutContext& ctx, const loom::math::MRun& run, MathStyle style) {
  float size = run.size && std::isfinite(*run.size) ? *run.size : ctx.fontSize;
  return std::clamp(size, MATH_MIN_SIZE, MATH_MAX_SIZE) * math_level_scale(ctx, style.scriptLevel);
}

struct Segment {
  std::string text;
  fonts::FaceRef face;
  float size = 0;
  uint8_t scriptLevel = 0;
  Rgb colour{};
  bool syntheticBold = false, syntheticItalic = false;
  uint64_t firstCaret = 0;
};

MathBox math_text_segment_box(const MathLayoutContext& ctx, const Segment& seg, const MathPath& path) {
  MathBox box = math_shape_text(ctx, seg.face, seg.text, seg.size, seg.scriptLevel, seg.colour, seg.syntheticBold,
                                seg.syntheticItalic);
  box.caretStops.reserve(box.caretXs.size());
  for (size_t i = 0; i < box.caretXs.size(); ++i)
    box.caretStops.push_back(MathCaretStop{path, seg.firstCaret + i, box.caretXs[i], 0, 0, 0});
  box.caretXs.clear();
  return box;
}

}  // namespace

MathBox math_shape_text(const MathLayoutContext& ctx, const fonts::FaceRef& face, std::string_view text, float size,
                        uint8_t scriptLevel, Rgb colour, bool syntheticBold, bool syntheticItalic) {
  MathBox box;
  auto shaped = shape_math_glyphs(face, text, scriptLevel);
  float s = size / std::max(1.0f, float(face->units_per_em()));
  MathGlyphRun run(face, size, colour, syntheticBold, syntheticItalic);
  run.text = std::string(text);
  float pen = 0;
  std::optional<fonts::GlyphBounds> onlyBounds;
  for (const auto& g : shaped) {
    float gx = float(g.x_offset) * s + pen, gy = float(g.y_offset) * s;
    run.glyphs.push_back({g.glyph, gx, gy});
    auto b = fonts::fontdb_glyph_bounds(*ctx.db, face, g.glyph);
    if (b) {
      box.ascent = std::max(box.ascent, b->top * s + gy);
      box.descent = std::max(box.descent, -b->bottom * s - gy);
    }
    if (shaped.size() == 1) onlyBounds = b;
    pen += float(g.x_advance) * s;
  }
  box.width = pen;
  // Character boundaries: the advances of the glyphs before the first glyph of each character.
  // The shaper gives clusters in ascending order, so one walk over the glyphs serves every
  // character (a 20,000-character run stays linear).
  size_t next = 0;
  float before = 0;
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    loom::utf8::decode(text, i);
    while (next < shaped.size() && shaped[next].cluster < at) before += float(shaped[next++].x_advance) * s;
    box.caretXs.push_back(next < shaped.size() ? before : box.width);
  }
  box.caretXs.push_back(box.width);
  const fonts::MathTable* table = ctx.mathTable ? ctx.mathTable->get() : nullptr;
  bool mathFace = table && face->id() == ctx.mathFace->id();
  if (mathFace && !shaped.empty()) {
    auto it = table->italics_correction.find(shaped.back().glyph);
    if (it != table->italics_correction.end()) box.italicCorrection = it->second * s;
  }
  if (shaped.size() == 1) {
    float x = box.width / 2;
    auto it = mathFace ? table->top_accent_attachment.find(shaped[0].glyph) : decltype(table->top_accent_attachment.end()){};
    if (mathFace && it != table->top_accent_attachment.end())
      x = it->second * s;
    else if (onlyBounds)
      x = (onlyBounds->left + onlyBounds->right) / 2 * s;
    box.accent = MathAccentPoint{face, shaped[0].glyph, x};
  }
  if (!run.glyphs.empty()) {
    for (const auto& g : shaped) run.glyphTextRanges.push_back(uint32_t(g.cluster));
    std::sort(run.glyphTextRanges.begin(), run.glyphTextRanges.end());
    run.glyphTextRanges.erase(std::unique(run.glyphTextRanges.begin(), run.glyphTextRanges.end()),
                              run.glyphTextRanges.end());
    box.items.push_back(std::move(run));
  }
  return box;
}

MathBox math_char_box(const MathLayoutContext& ctx, char32_t c, float size) {
  std::string text;
  loom::utf8::append(text, c);
  return math_shape_text(ctx, face_for(ctx, c), text, size, 0, ctx.colour, false, false);
}

MathBox math_glyph_box(const MathLayoutContext& ctx, const fonts::FaceRef& face, uint32_t glyph, float size,
                       Rgb colour) {
  MathBox box;
  float s = size / std::max(1.0f, float(face->units_per_em()));
  box.width = float(face->glyph_advance(glyph)) * s;
  if (auto b = fonts::fontdb_glyph_bounds(*ctx.db, face, glyph)) {
    box.ascent = b->top * s;
    box.descent = -b->bottom * s;
  }
  if (ctx.mathTable) {
    const auto& ic = (*ctx.mathTable)->italics_correction;
    if (auto it = ic.find(glyph); it != ic.end()) box.italicCorrection = it->second * s;
  }
  MathGlyphRun run(face, size, colour);
  run.glyphs.push_back({glyph, 0, 0});
  box.items.push_back(std::move(run));
  return box;
}

std::optional<MathBox> math_char_box_like(const MathLayoutContext& ctx, const MathBox& like, char32_t c,
                                          MathStyle style) {
  const MathGlyphRun* run = nullptr;
  for (const auto& item : like.items)
    if ((run = std::get_if<MathGlyphRun>(&item))) break;
  if (!run) return std::nullopt;
  fonts::FaceRef face = run->face->has_char(c) ? run->face : ctx.mathFace;
  std::string text;
  loom::utf8::append(text, c);
  MathBox box = math_shape_text(ctx, face, text, run->size, style.scriptLevel, run->colour, run->syntheticBold,
                                run->syntheticItalic);
  box.firstClass = box.lastClass = like.firstClass;
  return box;
}

std::vector<MathRunEntry> layout_math_run(MathLayoutContext& ctx, const loom::math::MRun& run, MathStyle style,
                                          uint64_t caretBase, const MathPath& path) {
  std::vector<MathRunEntry> out;
  float size = run_size(ctx, run, style);
  Rgb colour = run.color ? *run.color : ctx.colour;
  bool bold = run.sty == loom::math::Sty::bold || run.sty == loom::math::Sty::boldItalic;
  bool italic = run.sty == loom::math::Sty::italic || run.sty == loom::math::Sty::boldItalic;

  if (run.nor) {
    std::string family =
        run.font && !loom::ascii_iequals(*run.font, "Cambria Math") ? *run.font : ctx.fontFamily;
    auto resolved = fonts::fontdb_resolve_family(*ctx.db, family, bold, italic);
    Segment seg{run.text, resolved.face, size, 0, colour, resolved.synthetic_bold, resolved.synthetic_italic, caretBase};
    MathBox box = math_text_segment_box(ctx, seg, path);
    box.accent.reset();
    out.push_back({std::move(box), false});
    return out;
  }

  Segment pending{"", ctx.mathFace, size, style.scriptLevel, colour, false, false, 0};
  bool hasPending = false;
  auto flush = [&] {
    if (!hasPending) return;
    out.push_back({math_text_segment_box(ctx, pending, path), false});
    hasPending = false;
  };
  uint64_t j = 0;
  for (size_t i = 0; i < run.text.size(); ++j) {
    char32_t c = loom::utf8::decode(run.text, i);
    if (c == U'&' && !run.lit) {
      flush();
      MathBox mark;
      mark.spacingTransparent = true;
      mark.caretStops.push_back(MathCaretStop{path, caretBase + j, 0, 0, 0, 0});
      mark.caretStops.push_back(MathCaretStop{path, caretBase + j + 1, 0, 0, 0, 0});
      out.push_back({std::move(mark), true});
      continue;
    }
    if (!run.lit) {
      if (c == U'\'') c = U'\u2032';
      else if (c == U'-') c = U'\u2212';
      else if (c == U'*') c = U'\u2217';
    }
    bool wantBold = bold, wantItalic = italic;
    if (!run.sty)
      wantItalic = !run.lit && run.scr == loom::math::Scr::roman && is_letter(c) && !(c >= 0x391 && c <= 0x3A9) &&
                   !style.upright;
    bool synthItalic = false;
    char32_t m = doc::math_latex::styled_letter(c, wantBold, wantItalic, run.scr);
    if (m != c) {
      if (ctx.mathFace->has_char(m)) c = m;
      else synthItalic = wantItalic;
    }
    if (c == 0x20 || c == 0x200B || c == 0x2061 || c == 0x2062 || c == 0x2063) {
      flush();
      MathBox space;
      space.width = c == 0x20 ? 0.4f * size : 0;
      space.spacingTransparent = true;
      space.caretStops.push_back(MathCaretStop{path, caretBase + j, 0, 0, 0, 0});
      space.caretStops.push_back(MathCaretStop{path, caretBase + j + 1, space.width, 0, 0, 0});
      out.push_back({std::move(space), false});
      continue;
    }
    fonts::FaceRef face = ctx.mathFace->has_char(c) || loom::utf8::is_white_space(c) ? ctx.mathFace : face_for(ctx, c);
    AtomClass cls = run.lit ? AtomClass::Ord : char_class(c);
    std::string text;
    loom::utf8::append(text, c);
    if (hasPending && (cls != AtomClass::Ord || synthItalic != pending.syntheticItalic || face->id() != pending.face->id()))
      flush();
    if (cls == AtomClass::Ord) {
      if (!hasPending) {
        pending = Segment{"", face, size, style.scriptLevel, colour, false, synthItalic, caretBase + j};
        hasPending = true;
      }
      pending.text += text;
    } else {
      Segment one{text, face, size, style.scriptLevel, colour, false, synthItalic, caretBase + j};
      MathBox box = math_text_segment_box(ctx, one, path);
      box.firstClass = box.lastClass = cls;
      out.push_back({std::move(box), false});
    }
  }
  flush();
  return out;
}

MathBox math_placeholder_box(MathLayoutContext& ctx, MathStyle style) {
  float s = math_level_size(ctx, style);
  auto resolved = fonts::fontdb_resolve_family(*ctx.db, ctx.fontFamily, false, false);
  MathBox box = math_shape_text(ctx, resolved.face, "Type an equation", s, 0, Rgb{128, 128, 128},
                                resolved.synthetic_bold, resolved.synthetic_italic);
  box.caretXs.clear();
  box.caretStops.clear();
  box.caretStops.push_back(
      MathCaretStop{{}, 0, 0, 0, std::max(box.ascent, 0.72f * s), std::max(box.descent, 0.22f * s)});
  box.firstClass = box.lastClass = AtomClass::Ord;
  return box;
}

}  // namespace penloom::layout
