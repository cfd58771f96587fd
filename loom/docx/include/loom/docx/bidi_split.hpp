#pragma once
// Runs cut where the text changes direction, right-to-left pieces marked `rtl` with a
// complex-script language, as WordprocessingML marks right-to-left text run by run.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "loom/wordmodel/paragraph.hpp"
#include "loom/wordmodel/style.hpp"

namespace loom::docx {

struct BidiPiece {
  std::size_t start = 0, len = 0;  // bytes of the paragraph text
  const wordmodel::CharProps* shared = nullptr;  // the run's own properties
  std::optional<wordmodel::CharProps> owned;     // an amended copy for a right-to-left piece
  const wordmodel::CharProps& props() const { return owned ? *owned : *shared; }
};

// Whether the text holds a character of a right-to-left script.
bool docx_has_rtl_chars(std::string_view text) noexcept;
std::vector<BidiPiece> docx_split_bidi_runs(std::string_view text, bool rtl_paragraph,
                                            const std::vector<wordmodel::Run>& runs, const wordmodel::StyleSheet& sheet,
                                            bool style_has_bidi_lang);
// `script_tag`: the paragraph's script tag; `lang_provided`: a complex-script language comes from
// the run, its character style or the paragraph style.
BidiPiece docx_bidi_piece_props(std::string_view text, std::size_t start, std::size_t len, bool rtl,
                                const wordmodel::CharProps& run, std::optional<std::string_view> script_tag,
                                bool lang_provided);
bool docx_style_has_bidi_lang(const wordmodel::StyleSheet& sheet, std::optional<std::string_view> para_style);
std::optional<std::string_view> docx_script_lang_tag(std::string_view text);

}  // namespace loom::docx
