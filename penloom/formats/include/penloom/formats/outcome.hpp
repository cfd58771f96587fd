#pragma once
// What the format dispatchers answer: no result (a kind this layer does not handle; the caller
// reports the format as unsupported), an error text passed on unchanged from the reader, writer
// or conversion that failed, or the document or bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::formats {

using Bytes = std::vector<uint8_t>;
using ImportOutcome = std::optional<loom::Result<doc::Document, std::string>>;
using ExportOutcome = std::optional<loom::Result<Bytes, std::string>>;

// Every leading full stop removed and ASCII letters lowered; the match after it is exact.
std::string normalize_kind(std::string_view kind);

}  // namespace penloom::formats
