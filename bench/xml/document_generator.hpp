#pragma once
// A deterministic, realistic word/document.xml: paragraphs with properties, runs with formatting,
// bookmarks, hyperlinks, fields, tables, entities and non-ASCII text, in the namespaces a word
// processor writes.

#include <cstddef>
#include <string>

std::string generate_document_xml(std::size_t target_bytes);
