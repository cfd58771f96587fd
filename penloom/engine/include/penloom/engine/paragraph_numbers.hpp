#pragma once
// The list numbers of the body's paragraphs as cross-references show them: each numbered
// paragraph's counters and the text of every level's number, and the text a reference shows
// without context, in relative context or in full context (the `\n`, `\r` and `\w` switches).
// Reads the document only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "penloom/doc/document.hpp"

namespace penloom::engine {

// The numbering of one paragraph; index 0 is list level 1.
struct ParagraphNumbering {
  std::vector<std::optional<uint32_t>> counters;  // levels 1 to the paragraph's own; none: not started
  std::vector<bool> counted;                      // whether each level takes part in the number
  std::vector<std::optional<std::string>> texts;  // each level's number as written ("2.", "(a)")
  std::vector<std::vector<uint32_t>> shown;       // per level, the other levels its text shows
  uint32_t list = 0;                              // the list (numbering instance) it belongs to
};

using NumberingRecords = std::map<doc::BlockPath, ParagraphNumbering>;

// The records of every numbered paragraph of the body, in document order of counting.
NumberingRecords body_numbering_records(const doc::Document& d);

// The number text a reference to `target` shows with switch 'n', 'r' or 'w', or none.
std::optional<std::string> reference_paragraph_number(const NumberingRecords& records, const doc::BlockPath& target,
                                                      const std::optional<doc::BlockPath>& referring, char which);

}  // namespace penloom::engine
