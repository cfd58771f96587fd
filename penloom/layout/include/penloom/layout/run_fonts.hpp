#pragma once
// The family names a run asks the font database for: its own font through the document's
// alternative names, roman and modern lists and generic names; its East Asian font through the
// theme slots. Pure functions of their arguments, the document and the font database.

#include <optional>
#include <string>
#include <string_view>

#include <penloom/doc/document.hpp>
#include <penloom/layout/para_layout.hpp>

namespace penloom::fonts {
class FontDatabase;
}

namespace penloom::layout {

// The family layout resolves for a requested name; `substitute` is set for a run's main font.
std::string layout_family_for_run(fonts::FontDatabase& db, const doc::Document* doc, std::string_view name,
                                  bool substitute);
// "Arial", "Times New Roman", "Courier New" or "Segoe UI" for names that stand for them.
std::optional<std::string> layout_generic_family(std::string_view name);
// The East Asian font name of a run: its theme slot resolved, else its own East Asian font.
std::optional<std::string> layout_east_asian_font_name(const doc::Document* doc, const EffectiveCharProps& format);
// The East Asian typeface of the major or minor theme font group, from the kept theme fonts.
std::optional<std::string> layout_theme_ea_typeface(const doc::Document& doc, bool major);
// Field 4 of the first kept theme-font line with these first three fields.
std::optional<std::string> theme_fonts_find(std::string_view text, std::string_view group, std::string_view kind,
                                            std::string_view key);
// Whether any piece of a ";"-separated list equals one of the names (ASCII case ignored).
bool font_list_in_names(std::string_view list, const std::vector<std::string>& names);
// False for characters that draw nothing (controls, white space, U+FFFC, default ignorables).
bool char_has_ink(uint32_t c);
// The longest prefix of at most 256 characters.
std::string_view text_prefix_256_chars(std::string_view text);

}  // namespace penloom::layout
