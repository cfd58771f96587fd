#pragma once
// List labels. A label (1., 2.3., (a), a bullet) is not stored: it is computed while the
// paragraphs are visited in document order. `ListCounters` is the state of one such visit: each
// call of `next_label` stands for one list paragraph, advances its list's counters, starts
// deeper levels over by their definitions and builds the label from the level text. Counters
// belong to the abstract list, so every instance of it counts on together. Level indices above
// 8 are taken as 8 everywhere.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "penloom/doc/records.hpp"

namespace penloom::doc {

struct ListLabel {
  std::string labelText;
  Level definition;  // the effective level used, to place the label
};

// Lookups by id over one numbering for a pass; borrows it and must not outlive it.
struct NumberingIndex {
  std::unordered_map<uint32_t, const Num*> nums;
  std::unordered_map<uint32_t, const AbstractNum*> abstracts;

  explicit NumberingIndex(const Numbering& numbering);
  const AbstractNum* abstract_of(uint32_t num) const;
  bool has_level(uint32_t num, uint8_t level) const;
};

struct ListCounters {
  struct LevelState {
    std::optional<uint32_t> pending;  // the start of the level's next number
    bool used = false;                // counted since it last started over
  };
  struct LabelCache {
    std::vector<uint8_t> references;
    std::optional<std::string> lastLabel;  // unset for bullet and none levels
  };
  std::map<uint32_t, std::array<uint32_t, 9>> counters;
  std::map<std::pair<uint32_t, uint8_t>, bool> startApplied;
  std::map<uint32_t, std::array<LevelState, 9>> levelState;
  std::map<std::pair<uint32_t, uint8_t>, LabelCache> labels;

  std::optional<ListLabel> next_label(const Num& num, const AbstractNum& abs, uint8_t level);
  std::optional<ListLabel> next_label_in(const Numbering& numbering, uint32_t num, uint8_t level);
  std::optional<ListLabel> next_label_indexed(const NumberingIndex& index, uint32_t num, uint8_t level);
  // The label the level would show now, without advancing; unset for bullet and none levels.
  std::optional<std::string> current_text(const Numbering& numbering, uint32_t num, uint8_t level) const;
  std::vector<uint8_t> referenced_levels(const Numbering& numbering, uint32_t num, uint8_t level) const;
  std::optional<std::array<uint32_t, 9>> counters_of(const Numbering& numbering, uint32_t num) const;
  std::optional<std::array<bool, 9>> labelled_levels(const Numbering& numbering, uint32_t num) const;
  // (used, counter) of each level of the instance's abstract list.
  std::array<std::pair<bool, uint32_t>, 9> snapshot(const NumberingIndex& index, uint32_t num) const;
  // Forgets the lists marked to restart after a section break.
  void restart_at_section_break(const Numbering& numbering);
};


}  // namespace penloom::doc
