#pragma once
// Searching the command catalogue by the words of a query, as the title bar's search box does.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "penloom/engine/catalog.hpp"

namespace penloom::engine {

// The query split at runs of Unicode white space, each word lower-cased with full Unicode case
// mapping; nothing for a query of white space only.
std::vector<std::string> search_query_words(std::string_view query);
// Whether every word occurs in the lower-cased label, location and id joined by single blanks.
bool command_matches_query(const CommandRecord& record, std::span<const std::string> words);

// The most matches a search reports.
inline constexpr std::size_t kMaxSearchMatches = 50;

}  // namespace penloom::engine
