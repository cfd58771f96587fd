#pragma once
// Character formatting: `CharProps` with its companions (`Ligatures`, `EastAsianLayout`).
//
// Every field is optional; a present false is a real setting. Equality is field by field with
// numeric float comparison (0 equals -0, a NaN equals nothing).
//
// Runs and paragraph marks share these records (`Shared`); styles, change records and the
// readers' working copies hold them inline. Names, languages, links and the larger members
// (border, East Asian layout, text effects, change record) are boxed (`Owned`, empty when unset)
// rather than held inline, which keeps the record at a few cache lines.

#include <cstdint>
#include <optional>
#include <string>

#include "loom/base/owned.hpp"
#include "loom/base/shared.hpp"
#include "loom/wordmodel/color.hpp"
#include "loom/wordmodel/enums.hpp"
#include "loom/wordmodel/para_props.hpp"
#include "loom/wordmodel/text_effects.hpp"

namespace loom::wordmodel {

struct Ligatures {
  bool standard = false, contextual = false, historical = false, discretional = false;
  friend bool operator==(const Ligatures&, const Ligatures&) = default;
};

struct EastAsianLayout {
  std::optional<int32_t> id;
  std::optional<bool> combine;
  std::optional<CombineBrackets> combineBrackets;
  std::optional<bool> vert, vertCompress;
  friend bool operator==(const EastAsianLayout&, const EastAsianLayout&) = default;
};

struct CharProps {
  Owned<std::string> style;
  Owned<std::string> font;
  std::optional<ThemeFont> fontAsciiTheme, fontHansiTheme;
  Owned<std::string> symFont;
  std::optional<float> size;
  std::optional<bool> bold, italic;
  std::optional<Underline> underline;
  std::optional<Rgb> underlineColor;
  std::optional<bool> strike, doubleStrike;
  std::optional<Color> color;
  std::optional<Highlight> highlight;
  std::optional<Rgb> shading;
  Owned<Border> border;
  std::optional<VertAlign> vertAlign;
  std::optional<bool> caps, smallCaps, hidden, webHidden, snapToGrid;
  std::optional<float> spacing, scale, position, kern;
  std::optional<EmphasisMark> emphasis;
  std::optional<Ligatures> ligatures;
  std::optional<bool> outline, shadow, emboss, engrave;
  Owned<TextEffects> textEffects;
  Owned<std::string> lang;
  std::optional<bool> noProof, rtl, cs;
  Owned<std::string> fontCs, fontEa;
  std::optional<ThemeFont> fontEaTheme, fontCsTheme;
  std::optional<float> sizeCs;
  std::optional<bool> boldCs, italicCs;
  Owned<std::string> langBidi, langEa;
  Owned<EastAsianLayout> eastAsianLayout;
  Owned<std::string> link;
  std::optional<Shared<std::string>> linkTooltip;  // shared between copies
  std::optional<LinkHistory> linkHistory;
  std::optional<uint32_t> ins, del;
  Owned<PropChange<CharProps>> fmtChange;

  // Copied, destroyed and compared out of line: inline, every file that holds one
  // compiled each of its fifty fields' copy, destruction and comparison.
  CharProps() = default;
  CharProps(const CharProps&);
  CharProps(CharProps&&) noexcept;
  CharProps& operator=(const CharProps&);
  CharProps& operator=(CharProps&&) noexcept;
  ~CharProps();
  friend bool operator==(const CharProps&, const CharProps&);
  // No field set.
  bool is_empty() const;

  // Overlay of `other` onto this record: set fields win; a font name moves with its theme
  // slots, a link with its tooltip and history; text effects merge part by part; a change
  // record is replaced whole.
  void apply(const CharProps& other);
  // What this record sets differently from `base`.
  CharProps without_inherited(const CharProps& base) const;
  CharProps without_links_and_revisions() const;
  CharProps without_link() const;
};

}  // namespace loom::wordmodel
