#pragma once
#include <cstdint>
#include <string_view>

#include "loom/proof/word_check.hpp"

namespace loom::proof {

// Whether `word` is a flag-driven compound; `budget` (steps) is lowered by what the search used.
bool compound_check(const AffixDictionary& d, std::string_view word, const CheckOptions& options, bool capitalised,
                    std::uint64_t& budget);

}  // namespace loom::proof
