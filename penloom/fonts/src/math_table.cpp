// The MATH table reader and the choice of a math font.

#include <penloom/fonts/math_table.hpp>

#include <mutex>
#include <unordered_map>

#include <loom/base/ascii.hpp>
#include <penloom/fonts/resolve.hpp>

#include "database_state.hpp"
#include "sfnt.hpp"

namespace penloom::fonts {

using sfnt::Bytes;
using sfnt::fits;
using sfnt::i16;
using sfnt::u16;

namespace {

constexpr uint32_t kNoGlyph = UINT32_MAX;
constexpr size_t kMaxVariants = 256;
constexpr size_t kMaxParts = 64;
// Coverage indices beyond this are not assigned (a range could otherwise claim millions).
constexpr uint32_t kMaxCoverageIndex = 70'000;
constexpr size_t kMathFaceCacheLimit = 1023;

std::vector<uint32_t> read_coverage(Bytes t, size_t at) {
  std::vector<uint32_t> out;
  uint16_t format = u16(t, at);
  if (!fits(t, at, 4)) return out;
  uint16_t count = u16(t, at + 2);
  if (format == 1) {
    for (uint16_t i = 0; i < count && fits(t, at + 4 + i * 2, 2); ++i) out.push_back(u16(t, at + 4 + i * 2));
  } else if (format == 2) {
    for (uint16_t r = 0; r < count; ++r) {
      size_t rec = at + 4 + size_t(r) * 6;
      if (!fits(t, rec, 6)) break;
      uint16_t start = u16(t, rec), end = u16(t, rec + 2), index = u16(t, rec + 4);
      if (end < start) continue;
      for (uint32_t g = start; g <= end; ++g) {
        uint32_t ci = index + (g - start);
        if (ci >= kMaxCoverageIndex) break;
        if (out.size() <= ci) out.resize(ci + 1, kNoGlyph);
        out[ci] = g;
      }
    }
  }
  return out;
}

std::map<uint32_t, int16_t> read_value_map(Bytes t, size_t sub) {
  std::map<uint32_t, int16_t> out;
  uint16_t cov = u16(t, sub);
  if (cov == 0 || sub + cov >= t.size()) return out;
  auto coverage = read_coverage(t, sub + cov);
  uint16_t count = u16(t, sub + 2);
  for (size_t i = 0; i < count && i < coverage.size(); ++i) {
    size_t rec = sub + 4 + i * 4;
    if (!fits(t, rec, 4) || coverage[i] == kNoGlyph) continue;
    out[coverage[i]] = i16(t, rec);
  }
  return out;
}

loom::Arc<GlyphConstruction> read_construction(Bytes t, size_t at) {
  GlyphConstruction c;
  uint16_t assembly = u16(t, at);
  size_t variants = std::min<size_t>(fits(t, at + 2, 2) ? u16(t, at + 2) : 0, kMaxVariants);
  for (size_t i = 0; i < variants; ++i) {
    size_t rec = at + 4 + i * 4;
    if (!fits(t, rec, 4)) break;
    c.variants.push_back({u16(t, rec), float(u16(t, rec + 2))});
  }
  if (assembly != 0 && at + assembly < t.size()) {
    size_t a = at + assembly;
    size_t parts = std::min<size_t>(fits(t, a + 4, 2) ? u16(t, a + 4) : 0, kMaxParts);
    for (size_t i = 0; i < parts; ++i) {
      size_t rec = a + 6 + i * 10;
      if (!fits(t, rec, 10)) break;
      c.parts.push_back({u16(t, rec), float(u16(t, rec + 2)), float(u16(t, rec + 4)), float(u16(t, rec + 6)),
                         (u16(t, rec + 8) & 1) != 0});
    }
  }
  return loom::Arc<GlyphConstruction>::make(std::move(c));
}

}  // namespace

std::optional<MathTable> parse_math_table(Bytes t) {
  if (t.size() < 2 || u16(t, 0) != 1) return std::nullopt;
  if (t.size() < 6) return std::nullopt;
  uint16_t constants = u16(t, 4);
  if (constants == 0 || constants >= t.size() || t.size() - constants < 8) return std::nullopt;
  MathTable m;
  m.script_percent_scale_down = i16(t, constants);
  m.script_script_percent_scale_down = i16(t, constants + 2);
  m.delimited_sub_formula_min_height = u16(t, constants + 4);
  m.display_operator_min_height = u16(t, constants + 6);
  for (size_t i = 0; i < 51; ++i) m.constants[i] = fits(t, constants + 8 + 4 * i, 2) ? float(i16(t, constants + 8 + 4 * i)) : 0;
  m.radical_degree_bottom_raise_percent = fits(t, constants + 212, 2) ? float(i16(t, constants + 212)) : 60;

  uint16_t glyph_info = fits(t, 6, 2) ? u16(t, 6) : 0;
  if (glyph_info != 0 && glyph_info < t.size()) {
    uint16_t italics = u16(t, glyph_info), accents = u16(t, glyph_info + 2);
    if (italics != 0 && size_t(glyph_info) + italics < t.size()) m.italics_correction = read_value_map(t, glyph_info + italics);
    if (accents != 0 && size_t(glyph_info) + accents < t.size()) m.top_accent_attachment = read_value_map(t, glyph_info + accents);
  }
  uint16_t variants = t.size() >= 10 ? u16(t, 8) : 0;
  if (variants != 0 && variants < t.size()) {
    size_t v = variants;
    m.min_connector_overlap = u16(t, v);
    uint16_t vcov = u16(t, v + 2), hcov = u16(t, v + 4), vcount = u16(t, v + 6), hcount = u16(t, v + 8);
    std::unordered_map<size_t, loom::Arc<GlyphConstruction>> shared;
    auto read_direction = [&](uint16_t cov_offset, uint16_t count, size_t first_offset,
                              std::map<uint32_t, loom::Arc<GlyphConstruction>>& out) {
      if (cov_offset == 0 || v + cov_offset >= t.size()) return;
      auto coverage = read_coverage(t, v + cov_offset);
      std::map<uint32_t, size_t> collected;
      for (size_t i = 0; i < count && i < coverage.size(); ++i) {
        size_t field = first_offset + i * 2;
        if (!fits(t, field, 2)) continue;
        uint16_t off = u16(t, field);
        if (off == 0 || v + off >= t.size() || coverage[i] == kNoGlyph) continue;
        collected[coverage[i]] = v + off;
      }
      for (auto [glyph, at] : collected) {
        auto it = shared.find(at);
        if (it == shared.end()) it = shared.emplace(at, read_construction(t, at)).first;
        out.emplace(glyph, it->second);
      }
    };
    read_direction(vcov, vcount, v + 10, m.vertical_constructions);
    read_direction(hcov, hcount, v + 10 + size_t(vcount) * 2, m.horizontal_constructions);
  }
  return m;
}

std::optional<loom::Arc<MathTable>> fontdb_math_table(FontDatabase& db, const FontFace& face) {
  return db.state().math_tables.get_or_build(face.id(), [&]() -> std::optional<loom::Arc<MathTable>> {
    auto parsed = parse_math_table(face.table("MATH"));
    if (!parsed) return std::nullopt;
    return loom::Arc<MathTable>::make(std::move(*parsed));
  });
}

std::pair<FaceRef, std::optional<loom::Arc<MathTable>>> fontdb_math_face(FontDatabase& db, std::string_view name) {
  using Result = std::pair<FaceRef, std::optional<loom::Arc<MathTable>>>;
  auto& choices = db.state().math_choices;
  auto& m = choices.mutex;
  uint64_t g = db.font_set_generation();
  {
    std::lock_guard lock(m);
    auto& gen = choices.generation;
    auto& map = choices.map;
    if (gen != g) {
      map.clear();
      gen = g;
    } else if (auto it = map.find(std::string(name)); it != map.end()) {
      return it->second;
    }
  }
  static constexpr std::string_view kMathFamilies[] = {
      "Cambria Math",         "STIX Two Math",         "XITS Math",         "Libertinus Math",       "TeX Gyre Termes Math",
      "TeX Gyre Pagella Math", "Latin Modern Math",    "DejaVu Math TeX Gyre", "Asana Math",         "Noto Sans Math"};
  std::optional<Result> result;
  std::vector<std::string_view> candidates = {name};
  candidates.insert(candidates.end(), std::begin(kMathFamilies), std::end(kMathFamilies));
  for (std::string_view c : candidates) {
    if (!fontdb_has_family(db, c)) continue;
    FaceRef face = fontdb_face_for_family_style(db, c, "Regular");
    if (!loom::ascii_iequals(face->family(), c)) continue;
    if (auto table = fontdb_math_table(db, *face)) {
      result = Result{face, table};
      break;
    }
  }
  if (!result) result = Result{fontdb_resolve_family(db, name, false, false).face, std::nullopt};
  if (name.size() < 257) {
    std::lock_guard lock(m);
    auto& gen = choices.generation;
    auto& map = choices.map;
    if (gen == g) {
      if (map.size() > kMathFaceCacheLimit) map.clear();
      map.insert_or_assign(std::string(name), *result);
    }
  }
  return *result;
}

}  // namespace penloom::fonts
