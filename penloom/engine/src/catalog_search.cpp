#include "penloom/engine/catalog_search.hpp"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "families.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

std::string lowercase(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

}  // namespace

std::vector<std::string> search_query_words(std::string_view query) {
  std::vector<std::string> words;
  std::size_t i = 0, start = 0;
  bool in_word = false;
  while (i < query.size()) {
    const std::size_t at = i;
    const bool blank = loom::utf8::is_white_space(loom::utf8::decode(query, i));
    if (blank && in_word) words.push_back(lowercase(query.substr(start, at - start)));
    if (!blank && !in_word) start = at;
    in_word = !blank;
  }
  if (in_word) words.push_back(lowercase(query.substr(start)));
  return words;
}

bool command_matches_query(const CommandRecord& record, std::span<const std::string> words) {
  std::string text;
  text.reserve(record.label.size() + record.location.size() + record.id.size() + 2);
  text.append(record.label).append(" ").append(record.location).append(" ").append(record.id);
  const std::string lower = lowercase(text);
  return std::all_of(words.begin(), words.end(), [&](const std::string& w) { return lower.find(w) != std::string::npos; });
}

CmdResult tools_search(Session& s, const Tree& params) {
  Tree matches = Tree::array();
  Tree result = Tree::object();
  const auto query = params_str(params, "query");
  if (!query) {
    Tree event = Tree::object();
    event.insert("open", Tree::string("commands"));
    s.push_event(std::move(event));
    result.insert("matches", std::move(matches));
    return result;
  }
  std::vector<std::string> words = search_query_words(*query);
  // A repeated word tests nothing new; dropping repeats keeps a hostile query's cost to its
  // distinct words, and the first word a record lacks ends its test.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  std::size_t found = 0;
  if (!words.empty())
    for (const CommandRecord& r : s.catalog->records) {
      if (!command_matches_query(r, words)) continue;
      Tree entry = Tree::object();
      entry.insert("id", Tree::string(std::string(r.id)));
      entry.insert("label", Tree::string(std::string(r.label)));
      entry.insert("location", Tree::string(std::string(r.location)));
      entry.insert("shortcut", Tree::string(std::string(r.shortcut)));
      matches.push(std::move(entry));
      if (++found == kMaxSearchMatches) break;
    }
  result.insert("matches", std::move(matches));
  return result;
}

}  // namespace penloom::engine
