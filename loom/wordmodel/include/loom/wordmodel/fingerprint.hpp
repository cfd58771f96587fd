#pragma once
// Stable 64-bit content hashes (SipHash-1-3, both keys zero). The stamp of a paragraph is not
// content: equal paragraphs hash equal whatever their stamps.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/wordmodel/paragraph.hpp"

namespace loom::wordmodel {

uint64_t siphash13(std::string_view bytes);
// The hash of the paragraph's compact JSON text, fed as its length and then its bytes.
uint64_t paragraph_content_hash(const Paragraph& p);
// (stamp, content hash) of each paragraph, in order.
std::vector<std::pair<uint64_t, uint64_t>> paragraph_fingerprints(const std::vector<const Paragraph*>& paragraphs);

}  // namespace loom::wordmodel
