#pragma once
// The caches of family resolution and of the math font choice, held in the database state. Both
// are valid for one font set generation: the first user after a change empties them.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <penloom/fonts/math_table.hpp>
#include <penloom/fonts/resolve.hpp>

namespace penloom::fonts {

// The family a request comes down to, before a style is chosen.
struct FamilyChoice {
  std::string family;
  bool substituted = false;
  std::optional<std::string_view> metric_family;
};

struct RequestKey {
  std::string text;
  bool bold, italic;
  bool operator==(const RequestKey&) const = default;
};
struct RequestHash {
  size_t operator()(const RequestKey& k) const {
    return std::hash<std::string>{}(k.text) ^ (k.bold ? 0x9E3779B97F4A7C15ULL : 0) ^ (k.italic ? 0xC2B2AE3D27D4EB4FULL : 0);
  }
};

struct LookupCaches {
  std::mutex mutex;
  uint64_t generation = 0;
  std::unordered_map<RequestKey, ResolvedFont, RequestHash> resolved;
  std::unordered_set<std::string> known_names;
  std::unordered_map<std::string, bool> known_answers;
  std::unordered_map<std::string, FamilyChoice> list_choices;

  void refresh(uint64_t g) {
    if (g == generation) return;
    generation = g;
    resolved.clear();
    known_names.clear();
    known_answers.clear();
    list_choices.clear();
  }
};

// The face and MATH table chosen for each requested equation font name.
struct MathChoices {
  std::mutex mutex;
  uint64_t generation = 0;
  std::unordered_map<std::string, std::pair<FaceRef, std::optional<loom::Arc<MathTable>>>> map;
};

}  // namespace penloom::fonts
