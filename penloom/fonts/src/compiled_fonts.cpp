#include "compiled_fonts.hpp"

#include <array>

#include <loom/base/panic.hpp>

// Start and end labels of each embedded file, defined in compiled_fonts.S.
extern "C" {
#define PENLOOM_FONT(n) extern const uint8_t penloom_font_##n##_start[]; extern const uint8_t penloom_font_##n##_end[];
PENLOOM_FONT(0) PENLOOM_FONT(1) PENLOOM_FONT(2) PENLOOM_FONT(3) PENLOOM_FONT(4) PENLOOM_FONT(5) PENLOOM_FONT(6)
PENLOOM_FONT(7) PENLOOM_FONT(8) PENLOOM_FONT(9) PENLOOM_FONT(10) PENLOOM_FONT(11) PENLOOM_FONT(12) PENLOOM_FONT(13)
PENLOOM_FONT(14) PENLOOM_FONT(15) PENLOOM_FONT(16) PENLOOM_FONT(17) PENLOOM_FONT(18) PENLOOM_FONT(19) PENLOOM_FONT(20)
PENLOOM_FONT(21) PENLOOM_FONT(22) PENLOOM_FONT(23) PENLOOM_FONT(24) PENLOOM_FONT(25)
#undef PENLOOM_FONT
}

namespace penloom::fonts {

namespace {

struct Range {
  const uint8_t* start;
  const uint8_t* end;
};

#define R(n) Range{penloom_font_##n##_start, penloom_font_##n##_end}
const std::array<Range, kCompiledFileCount> kFiles = {R(0),  R(1),  R(2),  R(3),  R(4),  R(5),  R(6),  R(7),  R(8),
                                                      R(9),  R(10), R(11), R(12), R(13), R(14), R(15), R(16), R(17),
                                                      R(18), R(19), R(20), R(21), R(22), R(23), R(24), R(25)};
#undef R

constexpr CompiledScriptFace kScriptFaces[] = {
    {"Shippori Mincho", "Regular", "Jpan Latn", 13},
    {"BIZ UDPGothic", "Regular", "Jpan Latn", 14},
    {"BIZ UDPGothic", "Bold", "Jpan Latn", 15},
    {"BIZ UDMincho", "Regular", "Jpan Latn", 16},
    {"Noto Sans CJK SC", "Regular", "Hans Latn", 17},
    {"Noto Sans Arabic", "Regular", "Arab", 18},
    {"Noto Sans Thai", "Regular", "Thai", 19},
    {"Noto Sans Georgian", "Regular", "Geor", 20},
    {"NanumGothic", "Regular", "Hang Kore", 21},
    {"Noto Sans Symbols", "Regular", "Zsym", 22},
    {"Noto Sans Symbols 2", "Regular", "Zsym", 23},
    {"Noto Sans Hebrew", "Regular", "Hebr", 24},
    {"Noto Sans Devanagari", "Regular", "Deva", 25},
};

}  // namespace

std::span<const CompiledScriptFace> compiled_script_faces() { return kScriptFaces; }

std::span<const uint8_t> compiled_font_bytes(size_t i) {
  if (i >= kFiles.size()) loom::panic("compiled font index in range");
  return {kFiles[i].start, size_t(kFiles[i].end - kFiles[i].start)};
}

}  // namespace penloom::fonts
