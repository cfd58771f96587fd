#pragma once
// Character properties: the formatting of a run, of a paragraph mark, of a style's character
// part and of the old formatting kept by a tracked change. Every field is optional; an unset
// field inherits. `apply` overlays one record on another; equality is field by field (floats by
// value, so a NaN never equals anything).

#include <cstdint>
#include <optional>
#include <string>

#include "loom/base/owned.hpp"
#include "penloom/doc/basics.hpp"
#include "penloom/doc/change.hpp"
#include "penloom/doc/text_effects.hpp"

namespace penloom::doc {

using loom::Owned;

enum class Underline : uint8_t { none, single, words, double_, thick, dotted, dash, dotDash, dotDotDash, wave, doubleWave };
LOOM_ENUM_NAMES(Underline, "Underline", "none", "single", "words", "double", "thick", "dotted", "dash", "dotDash",
                "dotDotDash", "wave", "doubleWave");

enum class Highlight : uint8_t {
  none, yellow, brightGreen, turquoise, pink, blue, red, darkBlue, teal, green, violet, darkRed, darkYellow,
  gray50, gray25, black, white
};
LOOM_ENUM_NAMES(Highlight, "Highlight", "none", "yellow", "brightGreen", "turquoise", "pink", "blue", "red", "darkBlue",
                "teal", "green", "violet", "darkRed", "darkYellow", "gray50", "gray25", "black", "white");

enum class VertAlign : uint8_t { baseline, superscript, subscript };
LOOM_ENUM_NAMES(VertAlign, "VertAlign", "baseline", "superscript", "subscript");

enum class EmphasisMark : uint8_t { none, dot, comma, circle, underDot };
LOOM_ENUM_NAMES(EmphasisMark, "EmphasisMark", "none", "dot", "comma", "circle", "underDot");

enum class CombineBrackets : uint8_t { none, round, square, angle, curly };
LOOM_ENUM_NAMES(CombineBrackets, "CombineBrackets", "none", "round", "square", "angle", "curly");

enum class ThemeFont : uint8_t {
  majorEastAsia, majorBidi, majorAscii, majorHAnsi, minorEastAsia, minorBidi, minorAscii, minorHAnsi
};
LOOM_ENUM_NAMES(ThemeFont, "ThemeFont", "majorEastAsia", "majorBidi", "majorAscii", "majorHAnsi", "minorEastAsia",
                "minorBidi", "minorAscii", "minorHAnsi");

// OpenType ligature classes; all four present whenever the record is.
struct Ligatures {
  bool standard = false;
  bool contextual = false;
  bool historical = false;
  bool discretional = false;
  friend bool operator==(const Ligatures&, const Ligatures&) = default;
};

struct EastAsianLayout {
  std::optional<int32_t> id;
  std::optional<bool> combine;
  std::optional<CombineBrackets> combineBrackets;
  std::optional<bool> vert;
  std::optional<bool> vertCompress;
  friend bool operator==(const EastAsianLayout&, const EastAsianLayout&) = default;
};

struct CharProps {
  std::optional<std::string> style;
  std::optional<std::string> font;
  std::optional<std::string> symFont;
  std::optional<float> size;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<Underline> underline;
  std::optional<Rgb> underlineColor;
  std::optional<bool> strike;
  std::optional<bool> doubleStrike;
  std::optional<Color> color;
  std::optional<Highlight> highlight;
  std::optional<Rgb> shading;
  std::optional<Border> border;
  std::optional<VertAlign> vertAlign;
  std::optional<bool> caps;
  std::optional<bool> smallCaps;
  std::optional<bool> hidden;
  std::optional<bool> webHidden;
  std::optional<bool> snapToGrid;
  std::optional<float> spacing;
  std::optional<float> scale;
  std::optional<float> position;
  std::optional<float> kern;
  std::optional<EmphasisMark> emphasis;
  std::optional<Ligatures> ligatures;
  std::optional<bool> outline;
  std::optional<bool> shadow;
  std::optional<bool> emboss;
  std::optional<bool> engrave;
  Owned<TextEffects> textEffects;
  std::optional<std::string> lang;
  std::optional<bool> noProof;
  std::optional<bool> rtl;
  std::optional<bool> cs;
  std::optional<std::string> fontCs;
  std::optional<std::string> fontEa;
  std::optional<ThemeFont> fontEaTheme;
  std::optional<float> sizeCs;
  std::optional<bool> boldCs;
  std::optional<bool> italicCs;
  std::optional<std::string> langBidi;
  std::optional<std::string> langEa;
  std::optional<EastAsianLayout> eastAsianLayout;
  std::optional<std::string> link;
  std::optional<uint32_t> ins;
  std::optional<uint32_t> del;
  Owned<PropChange<CharProps>> fmtChange;

  // Sets every field that `overlay` sets (text effects are merged part by part).
  void apply(const CharProps& overlay);
  // The by-value form: this record with `overlay` applied.
  CharProps applied(const CharProps& overlay) const {
    CharProps r = *this;
    r.apply(overlay);
    return r;
  }
  // True when no field is set.
  bool is_empty() const;
  // A copy without the hyperlink (and without the "Hyperlink" style that came with it).
  CharProps without_hyperlink() const;
  // Only the members that survive when a run's formatting is replaced wholesale.
  CharProps retained_on_replace() const;

  friend bool operator==(const CharProps&, const CharProps&);
};

}  // namespace penloom::doc
