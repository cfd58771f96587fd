#pragma once
// Real records declared on the engine, as the models declare them: the character properties of
// both models (one key list, five keys shared-model only), their companions, tab stops and the
// adjacently tagged line spacing. `Border` and `TextEffects` are small stand-ins here: their
// full forms belong to their own records.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/json/record.hpp"

namespace loom::json::testing {

// ---- colours

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline constexpr std::string_view kRgbExpected = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
struct RgbCodec {
  static bool read(In& in, Rgb& v);
  static void write(Writer& w, const Rgb& v);
};
RgbCodec json_codec(const Rgb*);

struct ColorAuto {
  bool operator==(const ColorAuto&) const = default;
};
using Color = std::variant<ColorAuto, Rgb>;
struct ColorCodec {
  static bool read(In& in, Color& v);
  static void write(Writer& w, const Color& v);
};
ColorCodec json_codec(const Color*);

// ---- enumerations

enum class Underline : uint8_t { None, Single, Words, Double, Thick, Dotted, Dash, DotDash, DotDotDash, Wave, DoubleWave };
inline constexpr std::string_view underline_names[] = {"none", "single", "words", "double", "thick", "dotted",
                                                       "dash", "dotDash", "dotDotDash", "wave", "doubleWave"};
constexpr EnumDesc json_enum(const Underline*) { return enumeration("Underline", underline_names); }

enum class Highlight : uint8_t { None, Yellow, BrightGreen, Turquoise, Pink, Blue, Red, DarkBlue, Teal, Green,
                                 Violet, DarkRed, DarkYellow, Gray50, Gray25, Black, White };
inline constexpr std::string_view highlight_names[] = {
    "none", "yellow", "brightGreen", "turquoise", "pink", "blue", "red", "darkBlue", "teal",
    "green", "violet", "darkRed", "darkYellow", "gray50", "gray25", "black", "white"};
constexpr EnumDesc json_enum(const Highlight*) { return enumeration("Highlight", highlight_names); }

enum class VertAlign : uint8_t { Baseline, Superscript, Subscript };
inline constexpr std::string_view vert_align_names[] = {"baseline", "superscript", "subscript"};
constexpr EnumDesc json_enum(const VertAlign*) { return enumeration("VertAlign", vert_align_names); }

enum class EmphasisMark : uint8_t { None, Dot, Comma, Circle, UnderDot };
inline constexpr std::string_view emphasis_names[] = {"none", "dot", "comma", "circle", "underDot"};
constexpr EnumDesc json_enum(const EmphasisMark*) { return enumeration("EmphasisMark", emphasis_names); }

enum class ThemeFont : uint8_t { MajorEastAsia, MajorBidi, MajorAscii, MajorHAnsi, MinorEastAsia, MinorBidi, MinorAscii, MinorHAnsi };
inline constexpr std::string_view theme_font_names[] = {"majorEastAsia", "majorBidi", "majorAscii", "majorHAnsi",
                                                        "minorEastAsia", "minorBidi", "minorAscii", "minorHAnsi"};
constexpr EnumDesc json_enum(const ThemeFont*) { return enumeration("ThemeFont", theme_font_names); }

enum class CombineBrackets : uint8_t { None, Round, Square, Angle, Curly };
inline constexpr std::string_view combine_brackets_names[] = {"none", "round", "square", "angle", "curly"};
constexpr EnumDesc json_enum(const CombineBrackets*) { return enumeration("CombineBrackets", combine_brackets_names); }

enum class LinkHistory : uint8_t { Off, Omitted };
inline constexpr std::string_view link_history_names[] = {"off", "omitted"};
constexpr EnumDesc json_enum(const LinkHistory*) { return enumeration("LinkHistory", link_history_names); }

// ---- small records shared by both models

struct Ligatures {
  bool standard = false;
  bool contextual = false;
  bool historical = false;
  bool discretional = false;
  bool operator==(const Ligatures&) const = default;
};
inline constexpr Field ligatures_json[] = {
    field<&Ligatures::standard>("standard"),
    field<&Ligatures::contextual>("contextual"),
    field<&Ligatures::historical>("historical"),
    field<&Ligatures::discretional>("discretional"),
};
constexpr RecordDesc json_record(const Ligatures*) { return record("Ligatures", ligatures_json); }

struct EastAsianLayout {
  std::optional<int32_t> id;
  std::optional<bool> combine;
  std::optional<CombineBrackets> combineBrackets;
  std::optional<bool> vert;
  std::optional<bool> vertCompress;
  bool operator==(const EastAsianLayout&) const = default;
};
inline constexpr Field east_asian_layout_json[] = {
    field<&EastAsianLayout::id>("id", opt),
    field<&EastAsianLayout::combine>("combine", opt),
    field<&EastAsianLayout::combineBrackets>("combineBrackets", opt),
    field<&EastAsianLayout::vert>("vert", opt),
    field<&EastAsianLayout::vertCompress>("vertCompress", opt),
};
constexpr RecordDesc json_record(const EastAsianLayout*) { return record("EastAsianLayout", east_asian_layout_json); }

// Stand-ins for records specified elsewhere.
struct Border {
  std::optional<std::string> style;
  std::optional<float> size;
  bool operator==(const Border&) const = default;
};
inline constexpr Field border_json[] = {
    field<&Border::style>("style", opt),
    field<&Border::size>("size", opt),
};
constexpr RecordDesc json_record(const Border*) { return record("Border", border_json); }

struct TextEffects {
  std::optional<Rgb> glow;
  bool operator==(const TextEffects&) const = default;
};
inline constexpr Field text_effects_json[] = {field<&TextEffects::glow>("glow", opt)};
constexpr RecordDesc json_record(const TextEffects*) { return record("TextEffects", text_effects_json); }

// ---- character properties: one key list for both models

// Rows: BOTH / SHARED_ONLY(record, member, key, rule).
#define TEST_CHAR_PROPS_KEYS(T, BOTH, SHARED_ONLY)                                   \
  BOTH(T, style, "style", opt) BOTH(T, font, "font", opt)                             \
  SHARED_ONLY(T, fontAsciiTheme, "fontAsciiTheme", opt)                               \
  SHARED_ONLY(T, fontHansiTheme, "fontHansiTheme", opt)                               \
  BOTH(T, symFont, "symFont", opt) BOTH(T, size, "size", opt)                         \
  BOTH(T, bold, "bold", opt) BOTH(T, italic, "italic", opt)                           \
  BOTH(T, underline, "underline", opt) BOTH(T, underlineColor, "underlineColor", opt) \
  BOTH(T, strike, "strike", opt) BOTH(T, doubleStrike, "doubleStrike", opt)           \
  BOTH(T, color, "color", opt) BOTH(T, highlight, "highlight", opt)                   \
  BOTH(T, shading, "shading", opt) BOTH(T, border, "border", opt)                     \
  BOTH(T, vertAlign, "vertAlign", opt) BOTH(T, caps, "caps", opt)                     \
  BOTH(T, smallCaps, "smallCaps", opt) BOTH(T, hidden, "hidden", opt)                 \
  BOTH(T, webHidden, "webHidden", opt) BOTH(T, snapToGrid, "snapToGrid", opt)         \
  BOTH(T, spacing, "spacing", opt) BOTH(T, scale, "scale", opt)                       \
  BOTH(T, position, "position", opt) BOTH(T, kern, "kern", opt)                       \
  BOTH(T, emphasis, "emphasis", opt) BOTH(T, ligatures, "ligatures", opt)             \
  BOTH(T, outline, "outline", opt) BOTH(T, shadow, "shadow", opt)                     \
  BOTH(T, emboss, "emboss", opt) BOTH(T, engrave, "engrave", opt)                     \
  BOTH(T, textEffects, "textEffects", opt) BOTH(T, lang, "lang", opt)                 \
  BOTH(T, noProof, "noProof", opt) BOTH(T, rtl, "rtl", opt) BOTH(T, cs, "cs", opt)    \
  BOTH(T, fontCs, "fontCs", opt) BOTH(T, fontEa, "fontEa", opt)                       \
  BOTH(T, fontEaTheme, "fontEaTheme", opt)                                            \
  SHARED_ONLY(T, fontCsTheme, "fontCsTheme", opt)                                     \
  BOTH(T, sizeCs, "sizeCs", opt) BOTH(T, boldCs, "boldCs", opt)                       \
  BOTH(T, italicCs, "italicCs", opt) BOTH(T, langBidi, "langBidi", opt)               \
  BOTH(T, langEa, "langEa", opt) BOTH(T, eastAsianLayout, "eastAsianLayout", opt)     \
  BOTH(T, link, "link", opt)                                                          \
  SHARED_ONLY(T, linkTooltip, "linkTooltip", opt)                                     \
  SHARED_ONLY(T, linkHistory, "linkHistory", opt)                                     \
  BOTH(T, ins, "ins", opt) BOTH(T, del, "del", opt) BOTH(T, fmtChange, "fmtChange", opt)

namespace doc {

struct PropChange;
struct CharProps {
  std::optional<std::string> style, font, symFont;
  std::optional<float> size;
  std::optional<bool> bold, italic;
  std::optional<Underline> underline;
  std::optional<Rgb> underlineColor;
  std::optional<bool> strike, doubleStrike;
  std::optional<Color> color;
  std::optional<Highlight> highlight;
  std::optional<Rgb> shading;
  std::optional<Border> border;
  std::optional<VertAlign> vertAlign;
  std::optional<bool> caps, smallCaps, hidden, webHidden, snapToGrid;
  std::optional<float> spacing, scale, position, kern;
  std::optional<EmphasisMark> emphasis;
  std::optional<Ligatures> ligatures;
  std::optional<bool> outline, shadow, emboss, engrave;
  std::unique_ptr<TextEffects> textEffects;
  std::optional<std::string> lang;
  std::optional<bool> noProof, rtl, cs;
  std::optional<std::string> fontCs, fontEa;
  std::optional<ThemeFont> fontEaTheme;
  std::optional<float> sizeCs;
  std::optional<bool> boldCs, italicCs;
  std::optional<std::string> langBidi, langEa;
  std::optional<EastAsianLayout> eastAsianLayout;
  std::optional<std::string> link;
  std::optional<uint32_t> ins, del;
  std::unique_ptr<PropChange> fmtChange;
};
struct PropChange {
  uint32_t rev = 0;
  CharProps old;
};

inline constexpr Field char_props_json[] = {TEST_CHAR_PROPS_KEYS(CharProps, LOOM_JSON_KEY, LOOM_JSON_NO_KEY)};
constexpr RecordDesc json_record(const CharProps*) { return record("CharProps", char_props_json); }

inline constexpr Field prop_change_json[] = {
    field<&PropChange::rev>("rev", req),
    field<&PropChange::old>("old", req),
};
constexpr RecordDesc json_record(const PropChange*) { return record("PropChange", prop_change_json); }

}  // namespace doc

namespace wordmodel {

struct PropChange;
struct CharProps {
  std::optional<std::string> style, font;
  std::optional<ThemeFont> fontAsciiTheme, fontHansiTheme;
  std::optional<std::string> symFont;
  std::optional<float> size;
  std::optional<bool> bold, italic;
  std::optional<Underline> underline;
  std::optional<Rgb> underlineColor;
  std::optional<bool> strike, doubleStrike;
  std::optional<Color> color;
  std::optional<Highlight> highlight;
  std::optional<Rgb> shading;
  std::optional<Border> border;
  std::optional<VertAlign> vertAlign;
  std::optional<bool> caps, smallCaps, hidden, webHidden, snapToGrid;
  std::optional<float> spacing, scale, position, kern;
  std::optional<EmphasisMark> emphasis;
  std::optional<Ligatures> ligatures;
  std::optional<bool> outline, shadow, emboss, engrave;
  std::unique_ptr<TextEffects> textEffects;
  std::optional<std::string> lang;
  std::optional<bool> noProof, rtl, cs;
  std::optional<std::string> fontCs, fontEa;
  std::optional<ThemeFont> fontEaTheme, fontCsTheme;
  std::optional<float> sizeCs;
  std::optional<bool> boldCs, italicCs;
  std::optional<std::string> langBidi, langEa;
  std::optional<EastAsianLayout> eastAsianLayout;
  std::optional<std::string> link;
  std::optional<loom::Arc<std::string>> linkTooltip;
  std::optional<LinkHistory> linkHistory;
  std::optional<uint32_t> ins, del;
  std::unique_ptr<PropChange> fmtChange;
};
struct PropChange {
  uint32_t rev = 0;
  CharProps old;
};

inline constexpr Field char_props_json[] = {TEST_CHAR_PROPS_KEYS(CharProps, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr RecordDesc json_record(const CharProps*) { return record("CharProps", char_props_json); }

inline constexpr Field prop_change_json[] = {
    field<&PropChange::rev>("rev", req),
    field<&PropChange::old>("old", req),
};
constexpr RecordDesc json_record(const PropChange*) { return record("PropChange", prop_change_json); }

}  // namespace wordmodel

// ---- tab stops and line spacing

enum class TabAlign : uint8_t { Left, Center, Right, Decimal, Bar, Clear };
inline constexpr std::string_view tab_align_names[] = {"left", "center", "right", "decimal", "bar", "clear"};
constexpr EnumDesc json_enum(const TabAlign*) { return enumeration("TabAlign", tab_align_names); }

enum class TabLeader : uint8_t { None, Dot, Hyphen, Underscore, MiddleDot };
inline constexpr std::string_view tab_leader_names[] = {"none", "dot", "hyphen", "underscore", "middleDot"};
constexpr EnumDesc json_enum(const TabLeader*) { return enumeration("TabLeader", tab_leader_names); }

struct TabStop {
  float pos = 0;
  TabAlign align = TabAlign::Left;
  TabLeader leader = TabLeader::None;
  bool operator==(const TabStop&) const = default;
};
inline constexpr Field tab_stop_json[] = {
    field<&TabStop::pos>("pos", req),
    field<&TabStop::align>("align"),
    field<&TabStop::leader>("leader"),
};
constexpr RecordDesc json_record(const TabStop*) { return record("TabStop", tab_stop_json); }

struct Multiple {
  float value = 0;
  bool operator==(const Multiple&) const = default;
};
struct AtLeast {
  float value = 0;
  bool operator==(const AtLeast&) const = default;
};
struct Exactly {
  float value = 0;
  bool operator==(const Exactly&) const = default;
};
using LineSpacing = std::variant<Multiple, AtLeast, Exactly>;
inline constexpr Alt line_spacing_alts[] = {
    newtype_alt<LineSpacing, 0, &Multiple::value>("multiple"),
    newtype_alt<LineSpacing, 1, &AtLeast::value>("atLeast"),
    newtype_alt<LineSpacing, 2, &Exactly::value>("exactly"),
};
constexpr UnionDesc json_union(const LineSpacing*) { return adjacent<LineSpacing>("LineSpacing", "rule", "value", line_spacing_alts); }

}  // namespace loom::json::testing
