#pragma once
// Why an import left a piece of the source document out, as listed by the strict report.

#include <cstdint>
#include <optional>
#include <string_view>

namespace penloom::doc {

enum class StrictReason : uint8_t { MissingPart, ExternalTarget, LinkOnly, Undecodable, UnsupportedFormat };

// The report's snake-case code ("missing_part", ...) and the label shown for it ("missing part").
std::string_view strict_reason_code(StrictReason r);
std::string_view strict_reason_label(StrictReason r);

// The reason whose code is `code` byte for byte; nothing for any other text.
std::optional<StrictReason> strict_reason_from_code(std::string_view code);

}  // namespace penloom::doc
