#include "equation_test_support.hpp"

#include <filesystem>
#include <fstream>

#include <penloom/fonts/math_table.hpp>

namespace penloom::layout::testing {

namespace {
constexpr const char* kMathFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
}

MathFonts& math_fonts() {
  static MathFonts* fonts = [] {
    auto* f = new MathFonts;
    f->db = fonts::FontDatabase::create({});
    std::ifstream in(kMathFontPath, std::ios::binary);
    if (in) {
      auto bytes = loom::Arc<std::vector<uint8_t>>::make(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
      f->mathFace = fonts::FontFace::from_data(fonts::FontData::shared(bytes), 0);
      if (f->mathFace) f->table = fonts::fontdb_math_table(*f->db, **f->mathFace);
    }
    return f;
  }();
  return *fonts;
}

MathLayoutContext math_ctx(float size) {
  auto& f = math_fonts();
  if (!f.mathFace || !f.table) ADD_FAILURE() << "the math font " << kMathFontPath << " is missing";
  fonts::FaceRef face = f.mathFace ? *f.mathFace : fonts::fontdb_face_for_family_style(*f.db, "Source Serif 4", "Regular");
  return MathLayoutContext::with_face(*f.db, "Source Serif 4", size, {0, 0, 0}, face, f.table);
}

MathLayoutContext plain_ctx(float size) {
  auto& f = math_fonts();
  auto face = fonts::fontdb_face_for_family_style(*f.db, "Source Serif 4", "Regular");
  return MathLayoutContext::with_face(*f.db, "Source Serif 4", size, {0, 0, 0}, face, std::nullopt);
}

float constant_at(const MathLayoutContext& ctx, MathConstant c, float size) {
  return (*ctx.mathTable)->constants[size_t(c)] * size / ctx.unitsPerEm;
}

MNode run(std::string t) { return loom::math::mrun_text(std::move(t)); }
MList text(std::string t) { return MList{run(std::move(t))}; }

}  // namespace penloom::layout::testing

namespace penloom::layout::testing {

template <class T> std::vector<const T*> items_of(const MathBox& box) {
  std::vector<const T*> out;
  for (const auto& item : box.items)
    if (auto* p = std::get_if<T>(&item)) out.push_back(p);
  return out;
}

std::vector<const MathGlyphRun*> glyph_runs(const MathBox& box) { return items_of<MathGlyphRun>(box); }
std::vector<const MathRule*> rules(const MathBox& box) { return items_of<MathRule>(box); }
std::vector<const MathLine*> lines(const MathBox& box) { return items_of<MathLine>(box); }

std::string drawn_text(const MathBox& box) {
  std::string out;
  for (auto* r : glyph_runs(box)) out += r->text;
  return out;
}

std::pair<float, float> ink_y(const MathGlyphRun& run, size_t i) {
  auto b = fonts::fontdb_glyph_bounds(*math_fonts().db, run.face, run.glyphs[i].glyph);
  float k = run.size / float(run.face->units_per_em());
  if (!b) return {run.glyphs[i].y, run.glyphs[i].y};
  return {run.glyphs[i].y + b->bottom * k, run.glyphs[i].y + b->top * k};
}

MNode frac(MList num, MList den, loom::math::FracKind kind) {
  loom::math::MFrac f;
  f.kind = kind;
  f.num = std::move(num);
  f.den = std::move(den);
  return MNode(std::move(f));
}

MNode script(MList base, MList sub, MList sup, loom::math::ScriptKind kind) {
  loom::math::MScript s;
  s.kind = kind;
  s.base = std::move(base);
  s.sub = std::move(sub);
  s.sup = std::move(sup);
  return MNode(std::move(s));
}

}  // namespace penloom::layout::testing
