#pragma once
// HTML into the flow document and on into the shared model.
//
// One forward pass: the tokenizer feeds a builder that keeps a stack of open elements (at most
// 256) and turns text into paragraphs and tables. Any text, however malformed, gives a document;
// nothing here fails. Work is bounded by the input: at most 50,000,000 tokens are read (the rest
// is ignored), each tag keeps at most 64 attributes, style attributes at most 512 declarations.
// Pictures come from the caller's resolver; a picture it cannot give shows its alternative text.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::html {

inline constexpr uint64_t kMaxTokens = 50'000'000;
inline constexpr std::size_t kMaxOpenElements = 256;

using SharedBytes = loom::Arc<std::vector<uint8_t>>;
// The bytes a picture source names, or nothing.
using ResourceResolver = std::function<std::optional<SharedBytes>(std::string_view url)>;
ResourceResolver null_resolver();

// `document_defaults`: a whole document (Times New Roman 12 pt, browser heading sizes) rather
// than a fragment pasted into an existing one.
flow::FlowDocument html_to_flow(std::string_view text, const ResourceResolver& resolver, bool document_defaults);

wordmodel::WordDocument html_import(std::string_view text, const ResourceResolver& resolver,
                                    wordmodel::SectionProps page_setup);
wordmodel::WordDocument html_import_document(std::string_view text, const ResourceResolver& resolver);
wordmodel::WordDocument html_import_fragment(std::string_view text);

}  // namespace loom::html
