// Reading a face once for embedding: its name, metrics and glyph advances, through FreeType.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_FONT_FORMATS_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "internal.hpp"

namespace loom::pdf {
namespace {

// CID fonts are addressed with two-byte codes: glyphs beyond are not drawable as text.
constexpr uint32_t MAX_GLYPHS = 65536;

struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&lib)) lib = nullptr;
  }
  ~FtLibrary() {
    if (lib) FT_Done_FreeType(lib);
  }
};

struct FtFace {
  FT_Face face = nullptr;
  ~FtFace() {
    if (face) FT_Done_Face(face);
  }
};

// A PostScript name holds printable ASCII without delimiters; a face without one gets a name
// made from its identity so that the font is still nameable in messages.
std::string clean_name(const char* raw, const ContentHash& id) {
  std::string out;
  if (raw)
    for (const char* p = raw; *p && out.size() < 120; ++p) {
      unsigned char ch = static_cast<unsigned char>(*p);
      if (ch > 32 && ch < 127 && !std::strchr("()<>[]{}/%#", ch)) out.push_back(static_cast<char>(ch));
    }
  if (out.empty()) {
    static const char* hex = "0123456789ABCDEF";
    out = "Font";
    for (int i = 0; i < 4; ++i) {
      out.push_back(hex[id[i] >> 4]);
      out.push_back(hex[id[i] & 15]);
    }
  }
  return out;
}

int16_t clamp16(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

std::optional<Arc<Font>> Font::load(Arc<std::vector<uint8_t>> data, uint32_t index,
                                    std::vector<VariationCoordinate> coordinates) {
  if (data->empty() || index > 0xFFFF) return std::nullopt;
  thread_local FtLibrary ft;
  if (!ft.lib) return std::nullopt;
  FtFace f;
  if (FT_New_Memory_Face(ft.lib, data->data(), static_cast<FT_Long>(data->size()), static_cast<FT_Long>(index), &f.face))
    return std::nullopt;
  if (!FT_IS_SFNT(f.face) || !FT_IS_SCALABLE(f.face)) return std::nullopt;

  Font font;
  // Identity: the file's bytes, the face index and the coordinates.
  std::vector<uint8_t> key;
  for (int i = 0; i < 4; ++i) key.push_back(static_cast<uint8_t>(index >> (8 * i)));
  for (const auto& c : coordinates) {
    key.insert(key.end(), c.tag.begin(), c.tag.end());
    uint8_t v[4];
    std::memcpy(v, &c.value, 4);
    key.insert(key.end(), v, v + 4);
  }
  const std::span<const uint8_t> parts[] = {*data, key};
  font.identity_ = detail::content_hash_parts(parts);

  if (!coordinates.empty() && FT_HAS_MULTIPLE_MASTERS(f.face)) {
    FT_MM_Var* mm = nullptr;
    if (!FT_Get_MM_Var(f.face, &mm) && mm) {
      std::vector<FT_Fixed> design(mm->num_axis);
      for (FT_UInt a = 0; a < mm->num_axis; ++a) {
        design[a] = mm->axis[a].def;
        for (const auto& c : coordinates) {
          FT_ULong tag = FT_MAKE_TAG(c.tag[0], c.tag[1], c.tag[2], c.tag[3]);
          if (tag == mm->axis[a].tag)
            design[a] = std::clamp<FT_Fixed>(static_cast<FT_Fixed>(std::lround(c.value * 65536.0)),
                                             mm->axis[a].minimum, mm->axis[a].maximum);
        }
      }
      FT_Set_Var_Design_Coordinates(f.face, mm->num_axis, design.data());
      FT_Done_MM_Var(ft.lib, mm);
    }
  }

  font.data_ = std::move(data);
  font.index_ = index;
  font.coords_ = std::move(coordinates);
  font.name_ = clean_name(FT_Get_Postscript_Name(f.face), font.identity_);
  font.upem_ = f.face->units_per_EM ? f.face->units_per_EM : 1000;
  font.glyph_count_ = static_cast<uint32_t>(std::min<FT_Long>(f.face->num_glyphs, MAX_GLYPHS));
  font.ascent_ = clamp16(f.face->ascender);
  font.descent_ = clamp16(f.face->descender);
  font.bbox_ = {clamp16(f.face->bbox.xMin), clamp16(f.face->bbox.yMin), clamp16(f.face->bbox.xMax),
                clamp16(f.face->bbox.yMax)};
  font.cap_height_ = font.ascent_;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2))) {
    if (os2->version >= 2 && os2->sCapHeight > 0) font.cap_height_ = os2->sCapHeight;
    // Family class 1-7 are the serif classes.
    int cls = os2->sFamilyClass >> 8;
    font.serif_ = cls >= 1 && cls <= 7;
  }
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_POST))) {
    font.italic_angle_ = static_cast<float>(post->italicAngle) / 65536.0f;
    if (!std::isfinite(font.italic_angle_) || std::fabs(font.italic_angle_) > 90) font.italic_angle_ = 0;
    font.fixed_pitch_ = post->isFixedPitch != 0;
  }
  FT_ULong cff_len = 0;
  font.cff_ = FT_Load_Sfnt_Table(f.face, TTAG_CFF, 0, nullptr, &cff_len) == 0 && cff_len > 0;
  if (!font.cff_) {
    FT_ULong len2 = 0;
    font.cff_ = FT_Load_Sfnt_Table(f.face, FT_MAKE_TAG('C', 'F', 'F', '2'), 0, nullptr, &len2) == 0 && len2 > 0;
  }

  font.advances_.assign(font.glyph_count_, 0);
  std::vector<FT_Fixed> adv(font.glyph_count_);
  if (font.glyph_count_ &&
      FT_Get_Advances(f.face, 0, font.glyph_count_, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, adv.data()) == 0) {
    for (uint32_t g = 0; g < font.glyph_count_; ++g)
      font.advances_[g] = static_cast<uint16_t>(std::clamp<FT_Fixed>(adv[g], 0, 0xFFFF));
  }
  return Arc<Font>::make(std::move(font));
}

}  // namespace loom::pdf
