#pragma once
// The RTF reader: RTF bytes into a flow document, and through it into the shared model.
//
// One pass over the bytes with a group stack. What it guarantees on any input: no crash, no
// hang, and memory bounded by named limits, never by a size the file declares. Groups nest to
// 512 levels (deeper braces are counted and read in the state of the 512th), control words are
// at most 32 letters, `\bin` never reads past the end, a picture holds at most 64 MiB, at most
// 32 fields are open at once and at most 100,000 field instructions are kept; tables, font and
// colour tables stop growing at their limits. Unbalanced braces are tolerated both ways.
// Text is decoded by the document and font code pages (the single-byte tables of loom/msdoc,
// ICU for the four East Asian double-byte pages, code page 42 for symbol fonts), with `\u`,
// its fallback count and surrogate pairs.
//
// Read: body paragraphs with character and paragraph formatting, lists, tables with merged
// cells, fields (links become linked runs), footnotes and endnotes, annotations, bookmarks,
// revision marks, document information, the page setup of each section, and headers and footers
// (the last definition of each slot, given to the final section). Drawing shapes and embedded
// objects are passed over.

#include <cstdint>
#include <span>
#include <string>

#include "loom/base/result.hpp"
#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::rtf {

inline constexpr std::size_t kMaxGroupDepth = 512;
inline constexpr std::size_t kMaxPictureBytes = 67108864;  // 64 MiB
inline constexpr std::size_t kMaxOpenFields = 32;
inline constexpr std::size_t kMaxFieldInstructions = 100000;
inline constexpr std::size_t kMaxFieldInstructionBytes = 4095;
inline constexpr std::size_t kMaxTableEntries = 4096;  // fonts, colours, lists, overrides
inline constexpr std::size_t kMaxCellsPerRow = 63;

// A header or footer story: slot 0 default, 1 first page, 2 even pages.
struct RtfHeaderFooter {
  bool header = true;
  uint8_t slot = 0;
  flow::FlowBlocks blocks;
};

struct RtfParseResult {
  flow::FlowDocument flow;
  wordmodel::SectionProps section;
  // The last definition of each slot; they belong to the final section.
  std::vector<RtfHeaderFooter> headers;
  uint64_t dropped_groups = 0;  // braces opened past the depth limit
};

// Fails only when the bytes, after leading white space, do not start with `{\rtf`.
Result<RtfParseResult, std::string> rtf_reader_entry(std::span<const uint8_t> bytes);
Result<wordmodel::WordDocument, std::string> rtf_read_document(std::span<const uint8_t> bytes);

}  // namespace loom::rtf
