#pragma once
// Clipboard fragments: content taken out of a document with the text-box stories and media it
// refers to, under the source document's part ids and media names. Pasting adopts a fragment:
// its media are merged (renamed on clashes) and each text box it shows becomes a new part.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "penloom/doc/document.hpp"

namespace penloom::doc {

// How many text-box stories one paste or adoption may copy, and their estimated bytes.
inline constexpr uint32_t kMaxAdoptedStories = 4096;
inline constexpr uint64_t kMaxAdoptedBytes = 0x2000000;
// Text-box references deeper than this many boxes are dropped when adopted.
inline constexpr uint32_t kMaxTextBoxDepth = 8;

struct Fragment {
  std::vector<Block> blocks;
  std::map<uint32_t, Part> text_boxes;
  std::map<std::string, MediaBytes> media;

  // One paragraph per line (line feeds split, trailing carriage returns dropped).
  static Fragment from_plain_text(std::string_view text);
  // A new document holding the blocks, text boxes and media.
  Document to_document() const;
  // The body text, or when that is only white space and anchors, the texts of the text boxes.
  std::string plain_text(int mode = 0) const;
  std::vector<uint32_t> text_box_ids() const;
  // Appends b: its text boxes take ids after this fragment's largest; b's media are dropped.
  void append(Fragment b);
  friend bool operator==(const Fragment&, const Fragment&) = default;
};

// The result of an adoption's text-box copying.
struct AdoptionReport {
  uint32_t copied = 0;
  uint32_t left_empty = 0;  // references dropped for the budget or depth
};

// What a fragment refers to, found from its blocks through the document.
std::map<uint32_t, Part> collect_text_boxes(const Document& d, const std::vector<Block>& blocks);
std::map<std::string, MediaBytes> collect_media(const Document& d, const std::vector<Block>& blocks);
// Renames media references of every paragraph of the blocks (old name -> new name).
void rename_media(std::vector<Block>& blocks, const std::map<std::string, std::string>& renames);
// The tables of the block flattened into their paragraphs where more than `allowed` levels of
// nesting would be needed.
void limit_nesting(std::vector<Block>& blocks, uint32_t allowed);

}  // namespace penloom::doc
