#pragma once
// The small operations the character-format commands apply run by run: property setters, the
// font-size steps of grow and shrink, clearing, the case change, and the value readers and
// agreement rule of the format-state report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/json/value.hpp"
#include "loom/wordmodel/enclosed.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::engine {

// Font sizes are kept within these points.
inline constexpr float kMinFontSize = 1;
inline constexpr float kMaxFontSize = 1638;

// Property setters: each writes its fields and leaves every other alone.
void set_spacing(doc::CharProps& c, float points);
void set_scale(doc::CharProps& c, float percent);
void set_position(doc::CharProps& c, float points);
void set_emphasis(doc::CharProps& c, doc::EmphasisMark mark);
void set_size(doc::CharProps& c, float points);  // `size` and `sizeCs`
void set_color(doc::CharProps& c, doc::Color color);
void set_underline_color(doc::CharProps& c, doc::Rgb color);
void set_underline(doc::CharProps& c, doc::Underline underline);
void set_highlight(doc::CharProps& c, doc::Highlight highlight);
// A Latin name sets `font` and `fontCs`; an East Asian one sets `fontEa` and clears its theme.
void set_fonts(doc::CharProps& c, std::string_view name, bool east_asian);
void mark_deleted(doc::CharProps& c, uint32_t revision);
// Adds `amount` to a number field, starting from 0 when it is unset.
void offset(std::optional<float>& field, float amount);

// The next standard size up (grow > 0) or down from `size`.
float step_font_size(float size, int direction);
// Grow or shrink from the run's own size, else from `effective` (its size under its styles).
void step_size(doc::CharProps& c, float effective, int direction);

// The run's properties cleared: only what survives a wholesale replacement stays (with
// `keep_style`, its character style too).
void clear_char_props(doc::CharProps& c, bool keep_style);
// Every paragraph property unset.
void clear_para_props(doc::ParaProps& p);

// The text of `chars` with character `index` converted: upper-cased when `upper[index]`, else
// lower-cased; a final capital sigma after a letter becomes ς.
std::string change_case_char(std::size_t index, const std::u32string& chars, const std::vector<bool>& upper);

// A property of a run as the format-state report shows it.
using ValueReader = loom::json::Tree (*)(const doc::CharProps&);
// The value every run agrees on, or none when two disagree (null for no runs).
std::optional<loom::json::Tree> uniform_value(ValueReader read, const std::vector<const doc::CharProps*>& runs);
// The reader of a format-state key ("font", "size", "spacing", "kern", "color",
// "underlineColor", "shading", "highlight", "emphasisMark", "lang"), or null.
ValueReader format_state_reader(std::string_view key);

// Highlight palette: index 0 none, 1 yellow ... 16 white; the name and RGB of an index.
std::string_view highlight_palette_name(uint8_t index);
std::optional<doc::Rgb> highlight_palette_rgb(uint8_t index);
// Whether every run overlapping [from, to) (and the mark, when it counts) has exactly palette
// colour `index` as its effective highlight (none for 0).
bool highlight_is(const doc::StyleSheet& styles, const doc::Paragraph& p, std::size_t from, std::size_t to,
                  uint8_t index, bool mark_counts);

// Failures of the enclose commands.
inline constexpr std::string_view kSelectToEnclose = "select the characters to enclose";
inline constexpr std::string_view kBadSelection = "bad selection";
// The enclosing (EQ overstrike) field whose object stands at `pos`, and the properties of the run
// holding it; nothing for any other object or position.
struct EnclosingField {
  loom::wordmodel::EnclosedChars chars;
  doc::CharProps props;
};
std::optional<EnclosingField> enclosing_field_at(const doc::Document& document, const doc::Pos& pos);

// Lays the command's properties over the run's.
void apply_props(doc::CharProps& c, const doc::CharProps& given);

}  // namespace penloom::engine
