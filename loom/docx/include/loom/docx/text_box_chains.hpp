#pragma once
// Chained text boxes: each `wps:txbx` with content and each `wps:linkedTxbx` continuation gives
// a link (chain id, position, text-box part); after reading, the links of each chain are put in
// order and each part's text body points to the part that continues it.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "loom/wordmodel/document.hpp"

namespace loom::docx {

// Members of one chain that are linked; later ones stay unlinked.
inline constexpr std::size_t kTextBoxChainLimit = 256;

struct TextBoxLink {
  uint32_t id = 0;
  uint32_t seq = 0;  // 0: the box that holds the chain's text
  uint32_t part = 0;
  friend bool operator==(const TextBoxLink&, const TextBoxLink&) = default;
};

// By chain id, then position; the part is not compared.
std::strong_ordering textbox_link_order(const TextBoxLink& a, const TextBoxLink& b) noexcept;
// The parts of the first `limit` entries of one ordered chain.
std::vector<uint32_t> docx_chain_part_ids(std::span<const TextBoxLink> entries, std::size_t limit);
// An unsigned 32-bit decimal: an optional "+", then digits, no overflow.
std::optional<uint32_t> docx_parse_chain_number(std::string_view text) noexcept;
// Orders the links (stably), keeps the first of equal links, and sets `next` on the text bodies
// of every chain that starts with position 0.
void docx_link_text_box_chains(wordmodel::WordDocument& doc, std::vector<TextBoxLink> links);

}  // namespace loom::docx
