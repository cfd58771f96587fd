#pragma once
// Printing to PDF: the print settings of a command's parameters (range, pages, parity, copies,
// collation, pages per sheet, paper, orientation, compression, markup) turned into a print job of
// the PDF export over the document laid out for output.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/json/value.hpp"
#include "penloom/engine/cmd_error.hpp"
#include "penloom/pdf/imposition.hpp"

namespace penloom::layout {
struct LaidOutDocument;
}

namespace penloom::engine {

class Session;

// Pages × copies of one print job, at most.
inline constexpr uint64_t MAX_PRINTED_PAGES = 5000;

struct PageSequence {
  std::vector<uint64_t> sequence;  // 0-based page indices in print order, copies included
  std::vector<uint64_t> distinct;  // the chosen pages, one copy each, in order
  uint32_t copies = 1;
};

// The pages to print from "range", "pages", "parity", "copies" and "collate".
loom::Result<PageSequence, std::string> print_page_sequence(const loom::json::Tree& params, uint64_t page_count,
                                                            uint64_t current, uint64_t selection_end);
// "pagesPerSheet": (sheet kind, count) as the PDF export takes them.
loom::Result<std::pair<uint8_t, uint8_t>, std::string> print_pages_per_sheet(const loom::json::Tree& params);
// "paper" and "orientation": the sheet size, or nothing when pages print at their own size.
loom::Result<std::optional<std::pair<float, float>>, std::string> print_sheet(const loom::json::Tree& params,
                                                                              const std::vector<pdf::PageBox>& pages,
                                                                              const std::vector<uint64_t>& distinct);

// The page holding the selection's start (0 when none) and the page holding its end (the start
// page when that is not later).
std::pair<uint64_t, uint64_t> print_page_context(const Session& session, const layout::LaidOutDocument& laid);

struct PrintResult {
  std::vector<uint8_t> bytes;
  std::vector<uint64_t> sequence;
  uint64_t distinct = 0;
  uint32_t copies = 1;
};

loom::Result<PrintResult, CmdError> print_document(Session& session, const loom::json::Tree& params, bool print);

}  // namespace penloom::engine
