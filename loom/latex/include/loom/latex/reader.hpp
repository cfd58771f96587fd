#pragma once
// The LaTeX reader: LaTeX source into a flow document, and through it into the shared model.
//
// A tokenizer cuts the source into commands, groups, text runs and paragraph breaks, and cuts
// out math, verbatim environments and `\verb` whole, so the parser never looks inside them. The
// parser reads the document body (the preamble gives only the title, author and date):
// sectioning commands as headings, text styles, links, footnotes, lists, quotations,
// verbatim blocks as code paragraphs, `tabular` with `\multicolumn`, `\multirow` and
// `\cellcolor`, and math through loom/math's LaTeX reader. Unknown commands leave their
// argument text. Bounded on any input: groups nest at most 32 deep for parsing (deeper ones are
// read as plain text), tables take at most 63 columns, and the caller keeps the input to 32 MiB.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::latex {

inline constexpr std::size_t kMaxInputBytes = 33554432;  // 32 MiB; the rest is ignored
inline constexpr std::size_t kMaxDepth = 32;
inline constexpr std::size_t kMaxEnvNameBytes = 64;
inline constexpr std::size_t kMaxColumns = 63;

namespace tok {
struct ControlSeq { std::string name; };
struct GroupOpen {};
struct GroupClose {};
struct Chars { std::string text; };
struct ParBreak {};
struct AlignTab {};
struct Tie {};
struct MathSource { std::string source; bool display = false; };
struct VerbatimBlock { std::string text; };
struct VerbText { std::string text; };
struct EnvBegin { std::string name; };
struct EnvEnd { std::string name; };
}  // namespace tok

using LatexToken = std::variant<tok::ControlSeq, tok::GroupOpen, tok::GroupClose, tok::Chars, tok::ParBreak,
                                tok::AlignTab, tok::Tie, tok::MathSource, tok::VerbatimBlock, tok::VerbText,
                                tok::EnvBegin, tok::EnvEnd>;

// Line ends normalised to LF, then cut into tokens. Never fails.
std::vector<LatexToken> latex_tokenize(std::string_view source);
flow::FlowDocument latex_parse_flow(std::string_view source);
// Decoded source text (the caller keeps it within kMaxInputBytes). Never fails.
wordmodel::WordDocument latex_import_text(std::string_view source);

}  // namespace loom::latex
