#pragma once
// Math fonts and their MATH table: the face used for an equation's font name, and the layout
// constants, italic corrections, accent attachments and stretchy glyph constructions it carries.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <loom/base/arc.hpp>
#include <penloom/fonts/font_database.hpp>

namespace penloom::fonts {

struct GlyphConstruction {
  struct Variant {
    uint32_t glyph = 0;
    float advance = 0;
  };
  struct Part {
    uint32_t glyph = 0;
    float start_connector = 0, end_connector = 0, full_advance = 0;
    bool extender = false;
  };
  std::vector<Variant> variants;  // at most 256
  std::vector<Part> parts;        // at most 64
};

struct MathTable {
  int16_t script_percent_scale_down = 0, script_script_percent_scale_down = 0;
  uint16_t delimited_sub_formula_min_height = 0, display_operator_min_height = 0;
  std::array<float, 51> constants{};
  float radical_degree_bottom_raise_percent = 60;
  uint16_t min_connector_overlap = 0;
  std::map<uint32_t, int16_t> italics_correction;
  std::map<uint32_t, int16_t> top_accent_attachment;
  std::map<uint32_t, loom::Arc<GlyphConstruction>> vertical_constructions;
  std::map<uint32_t, loom::Arc<GlyphConstruction>> horizontal_constructions;
};

std::optional<MathTable> parse_math_table(std::span<const uint8_t> bytes);
std::optional<loom::Arc<MathTable>> fontdb_math_table(FontDatabase& db, const FontFace& face);
// The face (always) and its MATH table (when it comes from a math font) for an equation font name.
std::pair<FaceRef, std::optional<loom::Arc<MathTable>>> fontdb_math_face(FontDatabase& db, std::string_view name);

}  // namespace penloom::fonts
