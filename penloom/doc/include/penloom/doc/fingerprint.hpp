#pragma once
// Content fingerprints: 64-bit hashes of the compact JSON form (SipHash-1-3, keys zero), so two
// contents can be told apart without keeping copies. A paragraph's stamp is not content.

#include <cstdint>
#include <vector>

#include "penloom/doc/document.hpp"

namespace penloom::doc {

uint64_t paragraph_fingerprint(const Paragraph& p);
uint64_t table_fingerprint(const Table& t);
// The story with this part id and the text boxes and notes it reaches (down to depth 8).
uint64_t story_fingerprint(const Document& d, uint32_t root);
// The paragraphs of the list in document order, cells included; tables in lists at depth 16 or
// more are passed over.
void collect_paragraphs(const Blocks& blocks, uint32_t depth, std::vector<const Paragraph*>& out);

}  // namespace penloom::doc
