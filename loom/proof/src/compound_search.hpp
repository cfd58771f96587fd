#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "loom/proof/word_check.hpp"

namespace loom::proof {

// Whether `word` is a flag-driven compound; `budget` (steps) is lowered by what the search used.
bool compound_check(const AffixDictionary& d, std::string_view word, const CheckOptions& options, bool capitalised,
                    std::uint64_t& budget);

// The split-query form: a full step allowance, separate options for the first piece and the
// others, and optionally a part that must start at character `boundary`.
bool compound_check_at(const AffixDictionary& d, std::string_view word, const CheckOptions& first,
                       const CheckOptions& other, bool capitalised, std::optional<std::size_t> boundary);

}  // namespace loom::proof
