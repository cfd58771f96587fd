#pragma once
// Bounded readers of the definition parts (styles, numbering, font table): one streaming pass
// each, under the run's event and depth budgets and an entry budget, never a tree.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "part_scan.hpp"
#include "penloom/validate/report.hpp"

namespace penloom::validate {

enum class ReadOutcome : std::uint8_t { Read, BudgetStop, DoesNotParse };

struct StyleDefinition {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<std::string> type;
};

struct StyleRead {
  ReadOutcome outcome = ReadOutcome::Read;
  std::string budget;  // "event" or "depth"
  bool unresolved = false;   // a style element whose namespace is not resolved
  bool entry_budget = false;  // recording stopped at the entry budget
  std::uint64_t counted = 0;
  std::vector<StyleDefinition> styles;
  std::vector<IdFact> numbering_refs;  // numIds of w:numPr inside styles
};
StyleRead read_style_definitions(std::string_view part, std::string_view text, const ValidationLimits& limits);

struct NumDefinition {
  IdFact id;
  std::optional<IdFact> abstract_id;
};
struct NumberingRead {
  ReadOutcome outcome = ReadOutcome::Read;
  std::string budget;
  bool unresolved = false;
  bool entry_budget = false;
  std::vector<NumDefinition> nums;
  std::vector<IdFact> abstract_nums;
};
NumberingRead read_numbering_definitions(std::string_view part, std::string_view text, const ValidationLimits& limits);

struct NameRead {
  ReadOutcome outcome = ReadOutcome::Read;
  std::string budget;
  bool entry_budget = false;
  std::vector<std::string> names;
};
// The w:name of each w:font of a font table, or the name of each property of a custom
// properties part.
enum class NameMode : std::uint8_t { Fonts, CustomProperties };
NameRead read_names(std::string_view text, const ValidationLimits& limits, NameMode mode);

// w15:commentEx entries of a comments-extended part (paraId, optional paraIdParent), or the
// w16cid:paraId of each entry of a comment-ids part.
struct CommentLinkEntry {
  IdFact para_id;  // kind 2, lower-case hexadecimal without leading zeros
  std::optional<IdFact> parent;
};
struct CommentLinkRead {
  ReadOutcome outcome = ReadOutcome::Read;
  std::string budget;
  bool entry_budget = false;
  std::vector<CommentLinkEntry> entries;
};
CommentLinkRead read_comment_ex_entries(std::string_view part, std::string_view text, const ValidationLimits& limits);
CommentLinkRead read_comment_ids(std::string_view part, std::string_view text, const ValidationLimits& limits);
// A paraId as the comment joins compare it.
IdFact para_id_fact(std::string_view value, std::string_view part);

// The type Word requires of a reserved built-in style name (lower case), or nothing.
std::optional<std::string_view> reserved_style_type(std::string_view lower_name);
std::size_t reserved_style_name_count();

// The values of one attribute of one element of a part: w:attachedSchema w:val of a settings
// part, ds:schemaRef ds:uri of a custom XML properties part.
struct ValueRead {
  ReadOutcome outcome = ReadOutcome::Read;
  std::string budget;
  bool unresolved = false;
  bool entry_budget = false;
  std::vector<std::string> values;
};
ValueRead read_attribute_values(std::string_view text, const ValidationLimits& limits, std::string_view element_uri,
                                std::string_view element, std::string_view attribute);

// Lower case for names compared without regard to case: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic capitals.
std::string fold_case(std::string_view text);
// Leading and trailing white space removed (ASCII, no-break and typographic spaces).
std::string_view trim_white_space(std::string_view text);

}  // namespace penloom::validate
