// Defaults of the document-level records.

#include "penloom/doc/records.hpp"

namespace penloom::doc {

Settings Settings::new_default() {
  Settings s;
  s.majorFont = "Aptos Display";
  s.minorFont = "Aptos";
  s.themeColors = {Rgb{0x00, 0x00, 0x00}, Rgb{0xFF, 0xFF, 0xFF}, Rgb{0x0E, 0x28, 0x41}, Rgb{0xE8, 0xE8, 0xE8},
                   Rgb{0x15, 0x60, 0x82}, Rgb{0xE9, 0x71, 0x32}, Rgb{0x19, 0x6B, 0x24}, Rgb{0x0F, 0x9E, 0xD5},
                   Rgb{0xA0, 0x2B, 0x93}, Rgb{0x4E, 0xA7, 0x2E}, Rgb{0x46, 0x78, 0x86}, Rgb{0x96, 0x60, 0x7D}};
  s.themeName = "Loom";
  s.defaultTab = 36;
  s.hyphenationZone = 18;
  s.trackMoves = true;
  s.hyphenateCaps = true;
  s.footnoteFormat = NumFormat::Decimal;
  s.endnoteFormat = NumFormat::LowerRoman;
  return s;
}

bool operator==(const NoteSeparators& a, const NoteSeparators& b) {
  auto eq = [](const std::optional<Blocks>& x, const std::optional<Blocks>& y) {
    if (!x || !y) return !x && !y;
    return blocks_eq(*x, *y);
  };
  return eq(a.separator, b.separator) && eq(a.continuationSeparator, b.continuationSeparator) &&
         eq(a.continuationNotice, b.continuationNotice);
}

}  // namespace penloom::doc
