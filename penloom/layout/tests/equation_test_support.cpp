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
