#pragma once
// Plain text, the format of last resort: any bytes read as a document of one paragraph per line
// (never an error), and every document written as UTF-8 without a byte-order mark, lines joined
// by CR LF, list items led by their markers and table rows as tab-separated cells. The export
// goes product document -> shared model (the bridge) -> flow document -> lines; each step is one
// linear pass.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "loom/flow/lists.hpp"
#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/formats/outcome.hpp"

namespace penloom::formats {

// Table cells are written out down to this nesting depth; deeper cells give empty text.
inline constexpr std::size_t kTextCellDepthLimit = 8;
// Column spans count at most this many columns.
inline constexpr uint32_t kTextMaxSpan = 63;

// A paragraph costs over a kilobyte in the document model, so a file of bare line ends (10 MB of
// them is ten million lines) would take gigabytes. Past this many paragraphs the remaining lines
// join the last paragraph as line breaks inside it: nothing is lost, and memory stays bounded.
inline constexpr std::size_t kMaxTextParagraphs = 1'000'000;

struct TextImportLimits {
  std::size_t max_paragraphs = kMaxTextParagraphs;
};

doc::Document text_import(std::span<const uint8_t> bytes, const TextImportLimits& limits = {});
doc::Document text_import_with_section(std::span<const uint8_t> bytes, const doc::SectionProps& section);

// How the lines of a text end: CR LF in saved files, LF where the program prints to a terminal.
enum class TextLineEnd : uint8_t { CrLf, Lf };

// The lines of flow blocks, appended to `lines`; `counters` is the list state of this walk.
// Line breaks inside a top-level paragraph end with `eol`.
void flow_blocks_to_text_lines(const loom::flow::FlowBlocks& blocks, std::vector<std::string>& lines,
                               loom::flow::FlowListCounters& counters, std::size_t depth,
                               TextLineEnd eol = TextLineEnd::CrLf);
// The flow document as text: lines joined by `eol`, no line end after the last. The LF form is
// the CR LF form with every CR that stands before an LF taken out.
std::string flow_document_text(const loom::flow::FlowDocument& flow, TextLineEnd eol = TextLineEnd::CrLf);

// The document as text. The conversion to the shared model is the one step that can refuse a
// document; its message is passed on, as the other export routes do.
loom::Result<Bytes, std::string> text_export(const doc::Document& document);
// The same text as a string, lines ended by `eol`.
loom::Result<std::string, std::string> document_text(const doc::Document& document, TextLineEnd eol);
// The text of a document read into the shared model by a Word-family reader, taken from it
// directly: the same text as that document brought into the product model and exported, without
// the two conversions. The document is consumed (a body that ends with a table gets the empty
// last paragraph the product model would give it).
std::string wordmodel_document_text(loom::wordmodel::WordDocument shared, TextLineEnd eol);

}  // namespace penloom::formats
