// Any bytes through the font file loader, then through a face built from what it accepts.

#include <cstddef>
#include <cstdint>

#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/font_file.hpp>

using namespace penloom::fonts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto loaded = font_data_load(std::span<const uint8_t>(data, size));
  if (!loaded) {
    (void)loaded.error().message();
    return 0;
  }
  auto buffer = loom::Arc<std::vector<uint8_t>>::make(std::move(*loaded));
  for (uint32_t index = 0; index < 2; ++index) {
    auto face = FontFace::from_data(FontData::shared(buffer), index);
    if (!face) continue;
    const FontFace& f = **face;
    for (uint32_t c : {0x41u, 0x4E2Du, 0x1F600u}) {
      uint32_t g = f.glyph_index(c);
      (void)f.has_char(c);
      (void)f.glyph_advance(g);
      (void)f.glyph_outline(g, 4096);
    }
    (void)f.is_serif();
    (void)f.is_cjk();
    (void)f.char_map();
  }
  return 0;
}
