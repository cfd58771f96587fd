// Linking chained text boxes after a document is read.
#include "loom/docx/text_box_chains.hpp"

#include <algorithm>
#include <charconv>

namespace loom::docx {

namespace wm = wordmodel;

std::strong_ordering textbox_link_order(const TextBoxLink& a, const TextBoxLink& b) noexcept {
  if (const auto c = a.id <=> b.id; c != 0) return c;
  return a.seq <=> b.seq;
}

std::vector<uint32_t> docx_chain_part_ids(std::span<const TextBoxLink> entries, std::size_t limit) {
  std::vector<uint32_t> out;
  const std::size_t n = std::min(limit, entries.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(entries[i].part);
  return out;
}

std::optional<uint32_t> docx_parse_chain_number(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  uint32_t v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

void docx_link_text_box_chains(wm::WordDocument& doc, std::vector<TextBoxLink> links) {
  std::stable_sort(links.begin(), links.end(),
                   [](const TextBoxLink& a, const TextBoxLink& b) { return textbox_link_order(a, b) < 0; });
  // Of equal links the one read first stays.
  links.erase(std::unique(links.begin(), links.end(),
                          [](const TextBoxLink& a, const TextBoxLink& b) { return textbox_link_order(a, b) == 0; }),
              links.end());
  for (std::size_t start = 0; start < links.size();) {
    std::size_t end = start + 1;
    while (end < links.size() && links[end].id == links[start].id) ++end;
    if (links[start].seq == 0) {
      const auto parts = docx_chain_part_ids(std::span(links).subspan(start, end - start), kTextBoxChainLimit);
      for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        if (auto it = doc.parts.find(parts[i]); it != doc.parts.end() && it->second.kind == wm::PartKind::TextBox)
          it->second.body.next = parts[i + 1];
    }
    start = end;
  }
}

}  // namespace loom::docx
