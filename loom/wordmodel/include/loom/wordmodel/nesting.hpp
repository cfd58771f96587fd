#pragma once
// How deep structures of the model may nest on every road: editing refuses to go past these,
// readers cut what lies deeper, so every form the program writes reads back.

#include <cstdint>

namespace loom::wordmodel {

// Tables nested in tables, a table in a story itself being level 1. The DOCX reader puts the text of
// any deeper table into the cell it would stand in; the JSON forms' nesting budget holds this
// many levels with room for the cells' own content.
inline constexpr uint32_t kMaxTableNesting = 18;

}  // namespace loom::wordmodel
