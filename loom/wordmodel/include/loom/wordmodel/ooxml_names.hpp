#pragma once
// WordprocessingML attribute values of the character enumerations (w:u, the theme fonts of
// w:rFonts, w:highlight, w:em, w:combineBrackets, w14:ligatures), read and written the same way
// by every reader and writer of DOCX-like formats. Matching is exact and case-sensitive.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "loom/base/result.hpp"
#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/enums.hpp"

namespace loom::wordmodel {

Underline wordmodel_underline_from_ooxml(std::string_view v);              // other texts: single
std::optional<ThemeFont> wordmodel_theme_font_from_ooxml(std::string_view v);
Highlight wordmodel_highlight_from_ooxml(std::string_view v);              // other texts: none
EmphasisMark wordmodel_emphasis_from_ooxml(std::string_view v);            // trimmed; other texts: none
std::optional<CombineBrackets> wordmodel_combine_brackets_from_ooxml(std::string_view v);
std::optional<Ligatures> wordmodel_ligatures_from_ooxml(std::string_view v);
std::string wordmodel_ligatures_to_ooxml(const Ligatures& l);

// w:textDirection of paragraph properties (nothing for any other text) and the w:val of a border
// element: the WordprocessingML names folded onto the model's styles, `Single` for any other text.
std::optional<ParagraphTextDirection> wordmodel_para_text_direction_from_ooxml(std::string_view v);
BorderStyle wordmodel_border_style_from_ooxml(std::string_view v);

// w:ptab and w:ruby attribute values (exact names; nothing for any other text).
std::optional<PosTabAlign> wordmodel_ptab_align_from_name(std::string_view v);
std::optional<PosTabBase> wordmodel_ptab_relative_from_name(std::string_view v);
std::optional<RubyAlign> wordmodel_ruby_align_from_name(std::string_view v);

// Font kinds from the family name alone (ASCII letters compared case-blind, substrings).
enum class GenericFontFamily : uint8_t { Serif, Sans, Mono };
bool font_name_is_monospace(std::string_view name);
GenericFontFamily font_generic_family(std::string_view name);

// A free stacking value at the top of the 32-bit range: bit i marks 4294967295 - i in use, for
// one bit per 10 bytes of scanned source (and one more).
class StackingScan {
 public:
  static constexpr uint64_t kMaxSource = 2147483648ull;
  static Result<StackingScan, std::string> create(uint64_t source_len);
  void mark(uint32_t value);
  // Nothing when 4294967295 is free; else the greatest value below the used run at the top.
  Result<std::optional<uint32_t>, std::string> finish() &&;
  uint64_t bits() const { return bits_; }

 private:
  std::unique_ptr<uint8_t[]> set_;
  uint64_t bits_ = 0;
};

}  // namespace loom::wordmodel
