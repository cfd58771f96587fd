#pragma once
// Layout's one way into the text shaper: a UTF-8 text and one face become positioned glyphs in
// font units. The shaper is HarfBuzz, with one shaper font per face kept per thread and the
// compiled plans of `penloom_fonts_shaping`. Nothing here fails: when the shaper gives up, every
// character gets the face's own glyph and advance (glyph 0 where the face has none).
//
// Clusters are byte offsets into the text given; right-to-left output is regrouped into
// ascending cluster order (glyphs of one cluster keep the shaper's order) by every operation but
// `shape_run_directed`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <penloom/fonts/font_face.hpp>
#include <penloom/fonts/shaping.hpp>

namespace penloom::fonts {
class FontDatabase;
}

namespace penloom::layout {

using fonts::ShapingFeature;

struct ShapedGlyph {
  uint64_t cluster = 0;
  uint32_t glyph = 0;
  int32_t x_advance = 0;
  int32_t x_offset = 0;
  int32_t y_offset = 0;
  bool operator==(const ShapedGlyph&) const = default;
};

// A symbol font named by a run: its font list, the face that draws it and whether that face was
// the one asked for (not a fallback).
struct SymbolInfo {
  std::string fonts;
  fonts::FaceRef face;
  bool tried_first = false;
  fonts::FontDatabase* db = nullptr;  // asked whether any face draws a mapped character
};

std::vector<ShapedGlyph> shape_text(const fonts::FaceRef& face, std::string_view text,
                                    const std::vector<ShapingFeature>& features, std::string_view pre,
                                    std::string_view post);
std::vector<ShapedGlyph> shape_text_mapped(const fonts::FaceRef& face, std::string_view text,
                                           const std::vector<ShapingFeature>& features, const SymbolInfo* symbol,
                                           bool uppercase, std::string_view pre, std::string_view post);
std::vector<ShapedGlyph> shape_font_run(const fonts::FaceRef& face, std::string_view text,
                                        const std::vector<ShapingFeature>& features, const SymbolInfo* symbol,
                                        bool uppercase, bool rtl, std::string_view pre, std::string_view post);
std::vector<ShapedGlyph> shape_run_directed(const fonts::FaceRef& face, std::string_view text,
                                            const std::vector<ShapingFeature>& features, const SymbolInfo* symbol,
                                            bool uppercase, bool rtl, std::string_view pre, std::string_view post);

// The character a run's mapping gives (symbol font, no-break space, capitals), one for one.
uint32_t shaping_map_char(uint32_t c, const SymbolInfo* symbol, bool uppercase);

// The next of two candidate faces (the first taken at most once) that is not `current` and draws
// every character of `text` with a real glyph; none when neither does.
struct CoveringCandidates {
  std::optional<fonts::FaceRef> first;
  std::optional<fonts::FaceRef> second;
};
std::optional<fonts::FaceRef> layout_next_covering_face(CoveringCandidates& candidates, const fonts::FaceRef& current,
                                                       std::string_view text);
// None when a width is 0, negative or not a number; the widths otherwise.
std::optional<std::vector<float>> layout_positive_widths(std::optional<std::vector<float>> widths);

// Shaper fonts built on this thread so far (one per face; for tests and measurements).
uint64_t shaper_fonts_built();

}  // namespace penloom::layout
