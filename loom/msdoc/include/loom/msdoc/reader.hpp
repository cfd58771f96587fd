#pragma once
// The legacy binary reader's entry: a whole .doc file (and the password, when one was given)
// into a shared-model document.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "loom/base/result.hpp"
#include "loom/msdoc/doc_error.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::msdoc {

// `password` absent: none was given; an empty one is tried like any other. Warnings about what
// was left out go to the log.
Result<wordmodel::WordDocument, DocBinaryError> doc_binary_read(std::span<const uint8_t> bytes,
                                                               std::optional<std::string_view> password);

}  // namespace loom::msdoc
