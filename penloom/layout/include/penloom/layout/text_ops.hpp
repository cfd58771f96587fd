#pragma once
// Small text operations the line builder, painting, tables and position queries share: the
// capitals mapping of a run's characters, the East Asian face of each run, marks that trail a
// character and word starts after spaces.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <penloom/doc/document.hpp>
#include <penloom/fonts/font_face.hpp>
#include <penloom/layout/para_layout.hpp>

namespace penloom::fonts {
class FontDatabase;
}

namespace penloom::layout {

// The character drawn for `c` under the format's capitals flags, one for one.
uint32_t char_caps_map(const EffectiveCharProps& format, uint32_t c);
void text_caps_map(const EffectiveCharProps& format, std::string_view text, std::string& out);
// As `text_caps_map`, but a character whose mapping has another UTF-8 length stays as it is, so
// byte offsets into the output are offsets into the input.
void text_caps_map_same_length(const EffectiveCharProps& format, std::string_view text, std::string& out);
// Appends `c` as the run's format shows it when painted (full upper-case mappings).
void run_text_push_char(const EffectiveCharProps& format, uint32_t c, std::string& out);
// Whether an East Asian character needs a fallback face because `face` lacks it.
bool char_needs_cjk_fallback(const fonts::FontFace& face, uint32_t c);

struct RunFace {
  uint64_t end = 0;
  std::optional<fonts::FaceRef> face;
};
// The East Asian face of each run (none when the run names none or only a substitute draws it).
std::vector<RunFace> runs_east_asian_faces(fonts::FontDatabase& db, const doc::Document& doc,
                                           const doc::Paragraph& para, uint64_t start);

// After skipping `skip` characters, appends the combining marks that follow (each mapped by
// `map` when given); true when it stopped at another character, false at the end of the text.
bool trailing_marks(std::string_view text, size_t skip, uint32_t (*map)(uint32_t), std::string& out);
// Offsets just after each space that is followed by a character that is not white space.
std::optional<size_t> next_word_start(std::string_view text, size_t from);

}  // namespace penloom::layout
