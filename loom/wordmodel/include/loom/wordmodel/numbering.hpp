#pragma once
// List numbering: abstract list definitions with their levels, numbering instances that name
// one and may override levels, the text of a number in each number format, and the labels that
// a walk through a document gives its numbered paragraphs.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/enums.hpp"

namespace loom::wordmodel {

enum class LevelSuffix : uint8_t { Tab, Space, Nothing };
LOOM_ENUM_NAMES(LevelSuffix, "LevelSuffix", "tab", "space", "nothing");

// One list level (a WordprocessingML w:lvl).
struct Level {
  uint32_t start = 1;
  NumFormat format = NumFormat::Decimal;
  std::string text = "%1.";  // literal text and the placeholders %1 to %9 (levels 0 to 8)
  Align align = Align::Left;
  float indent = 36, hanging = 18;
  std::optional<std::string> style;  // the paragraph style linked to the level
  CharProps runProps;                // properties of the number (JSON "chr")
  LevelSuffix suffix = LevelSuffix::Tab;
  bool restart = true;                 // false: never restarts
  std::optional<uint8_t> restartAfter;  // 1 to 9: restarts after this higher level
  std::optional<float> tab;
  bool legal = false;  // every number of the label in decimal
  friend bool operator==(const Level&, const Level&) = default;
};
struct AbstractNum {
  uint32_t id = 0;
  std::string name;
  std::vector<Level> levels;  // position = level index
  // Kept from the source document as written (the DOCX definition's identifier and template).
  std::optional<std::string> nsid, tmpl, multi_level_type;
  friend bool operator==(const AbstractNum&, const AbstractNum&) = default;
};
struct Num {
  uint32_t id = 0, abstractId = 0;
  std::map<uint8_t, uint32_t> startOverrides;
  std::vector<std::pair<uint8_t, Level>> levelOverrides;  // replaces the abstract level whole
  friend bool operator==(const Num&, const Num&) = default;
};
struct Numbering {
  std::vector<AbstractNum> abstracts;
  std::vector<Num> nums;
  friend bool operator==(const Numbering&, const Numbering&) = default;
};

// ---- number formats
std::string_view wordmodel_num_format_name(NumFormat f);
// Exact, case-sensitive; decimal for any other text.
NumFormat wordmodel_num_format_from_name(std::string_view name);
// The text of `value` in `f` (never fails; bullet and none give the empty text).
std::string wordmodel_num_format_text(NumFormat f, uint32_t value);

// ---- levels
Level numbering_level_default();
Level wordmodel_bullet_level(uint64_t depth, char32_t bullet);
// The label of a level's number text from the list's counters (only read).
std::string wordmodel_expand_level_text(const Numbering& numbering, uint32_t num_id, const Level& level,
                                        const std::array<uint32_t, 9>& counters,
                                        const std::array<bool, 9>& running);
// Distinct level indices that a number text refers to, in order of first appearance.
std::vector<uint32_t> wordmodel_level_text_refs(std::string_view text);

// The list kinds of readers without full numbering definitions.
struct ListKind {
  enum Tag : uint8_t {
    Bullet, CustomBullet, Numbered, NumberedParen, Outline, UpperLetter, LowerLetter, LowerLetterDot, LowerRoman,
    Legal
  };
  Tag tag = Bullet;
  char32_t bullet = 0;  // CustomBullet only
};
void wordmodel_build_list_levels(ListKind kind, std::size_t first, std::size_t end, std::vector<Level>& out);

// ---- labels
struct ListCounterState {
  struct LevelState {
    bool started = false;
    std::optional<uint32_t> pending;
  };
  std::map<uint32_t, std::array<uint32_t, 9>> counters;
  std::map<uint32_t, std::array<LevelState, 9>> states;
  std::map<std::pair<uint32_t, uint8_t>, bool> visited;
};
struct ListLabel {
  std::string text;
  Level level;
};
// Advances the list's counters for the next numbered paragraph (document order) and gives its
// label; nothing (state unchanged) for an unknown list or level.
std::optional<ListLabel> wordmodel_next_list_label(ListCounterState& state, const Numbering& numbering,
                                                   uint32_t num_id, uint8_t level);

}  // namespace loom::wordmodel
