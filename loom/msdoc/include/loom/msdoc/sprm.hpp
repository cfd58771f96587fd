#pragma once
// Property modifier lists (grpprl): the walk over their sprms, and character sprms applied to
// the shared model's CharProps. The walk never fails: it stops at the first sprm it cannot
// take whole. Unknown sprms and short operands change nothing.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/para_props.hpp"

namespace loom::msdoc {

// The sprm's class: 1 paragraph, 2 character, 4 section, 5 table.
inline uint8_t sprm_sgc(uint16_t code) { return static_cast<uint8_t>((code >> 10) & 7); }
// The operand's size class.
inline uint8_t sprm_spra(uint16_t code) { return static_cast<uint8_t>(code >> 13); }

// Calls visit(operand, code) for each whole sprm, in order. A variable-length operand starts
// with its size byte.
void sprm_walk(std::span<const uint8_t> grpprl, const std::function<void(std::span<const uint8_t>, uint16_t)>& visit);

// toggle_base resolves the toggle operands; fonts are the document's font names by index.
void apply_char_sprm(wordmodel::CharProps& target, uint16_t code, std::span<const uint8_t> operand,
                     const wordmodel::CharProps& toggle_base, std::span<const std::string> fonts);

// One paragraph sprm (class 1) applied to paragraph properties; twips, eighths of a point and
// 240ths of a line become points or line multiples, clamped to the model's ranges.
void apply_para_sprm(wordmodel::ParaProps& target, uint16_t code, std::span<const uint8_t> operand);
// A 4-byte Brc80 border; nothing when fewer than 4 bytes are given.
std::optional<wordmodel::Border> brc80_to_border(std::span<const uint8_t> bytes);

}  // namespace loom::msdoc
