#pragma once
// HTML files into documents: the bytes decoded by their declared or guessed charset, read by the
// HTML reader with the caller's picture resolver, and converted into the product document. Any
// bytes give a document; only the conversion into the product document can fail.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "loom/html/import.hpp"
#include "penloom/formats/outcome.hpp"

namespace penloom::formats {

// `charset`: the label the container gives (an MHTML part's parameter); none lets the file say.
loom::Result<doc::Document, std::string> formats_read_html(std::span<const uint8_t> bytes,
                                                           const doc::SectionProps& section,
                                                           const loom::html::ResourceResolver& resolver,
                                                           std::optional<std::string_view> charset = std::nullopt);

}  // namespace penloom::formats
