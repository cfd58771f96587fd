// Outside bytes the writer reads: JPEG headers for pass-through, and font files for embedding.
// Every input must end as "no image", "no face", a font error or a complete file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "loom/pdf/writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  (void)loom::pdf::Image::jpeg(bytes);
  auto font = loom::pdf::Font::load(loom::Arc<std::vector<uint8_t>>::make(bytes), 0, {});
  if (!font) return 0;
  loom::pdf::Document doc(loom::pdf::Settings{}, loom::pdf::Metadata{});
  std::vector<loom::pdf::PositionedGlyph> glyphs;
  for (uint32_t g = 0; g < 8 && g < (*font)->glyph_count(); ++g) glyphs.push_back({g, 10.0f * g, 20});
  doc.begin_page(100, 100).show_glyphs(*font, 12, {}, glyphs, "abcdefgh", {});
  (void)doc.serialize();
  return 0;
}
