#pragma once
// Markdown files into documents: UTF-32 by its mark, else the text decoders' guess, read by the
// Markdown reader into the given page.

#include <span>
#include <string>

#include "penloom/formats/outcome.hpp"

namespace penloom::formats {

loom::Result<doc::Document, std::string> formats_read_markdown(std::span<const uint8_t> bytes,
                                                               const doc::SectionProps& section);

}  // namespace penloom::formats
