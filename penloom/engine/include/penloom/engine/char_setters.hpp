#pragma once
// Character formatting as declarations: most commands of Home › Font set one member of the
// selected runs' `CharProps` in one of a few ways (a flag toggled or given, a name chosen from a
// list, a number clamped or checked against a range, a size stepped through the size list).
// A `CharSetter` says which; `run_char_setter` runs any of them, so a command of that shape is a
// catalogue row with a setter, not a function of its own.
//
// Every setter changes text through `apply_to_selected_runs`, the one mechanism that decides
// which text a character command targets: the column selection's rows, else the selection, else
// the word around a caret inside a word, else the properties the next typed text takes.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "loom/json/value.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/doc/formats.hpp"
#include "penloom/engine/cmd_error.hpp"

namespace penloom::engine {

class Session;

// A start and an end in document order.
struct TargetRange {
  doc::Pos start;
  doc::Pos end;
};

// The selection in document order; for a caret, the word around it when the characters on both
// sides are word characters (the apostrophe and U+2019 included); else none.
std::optional<TargetRange> format_target_range(const Session& s);
// Applies `edit` to the targeted text (see above) and answers the selection result. A caret
// outside a word stores the edited typing properties as the pending format, and an empty
// paragraph at the caret gets the edit on its mark as well.
CmdResult apply_to_selected_runs(Session& s, const doc::CharPropsEdit& edit);
// The formats, resolved through the styles, of the text `apply_to_selected_runs` would change:
// never empty; at most a paragraph's runs past `kMaxRunFormats`.
std::vector<doc::CharFormat> selection_run_formats(const Session& s);
inline constexpr std::size_t kMaxRunFormats = 10'000;

// The on/off rule: a JSON boolean `value` is the new flag; otherwise the flag toggles against
// `state`: at a caret it turns on unless every format has it; over a selection the first run
// decides.
bool toggled_flag(const Session& s, const loom::json::Tree& params, const std::function<bool(const doc::CharFormat&)>& state);

enum class SetterKind : uint8_t { Toggle, Choice, Number, Step };

struct CharSetter {
  SetterKind kind = SetterKind::Toggle;
  std::string_view key;  // the parameter read: "value", "mark", "size", "points" ...

  // Toggle: the fields written (the second may be null) and the run's state under its styles,
  // read from `state_cs` for right-to-left or complex-script runs when given.
  std::optional<bool> doc::CharProps::* flag = nullptr;
  std::optional<bool> doc::CharProps::* flag2 = nullptr;
  bool doc::CharFormat::* state = nullptr;
  bool doc::CharFormat::* state_cs = nullptr;

  // Choice: the names (compared trimmed, ignoring ASCII case), the one taken when the parameter
  // is absent or not a text, the name of the thing in the error, and the write of an index.
  std::span<const std::string_view> names{};
  std::size_t absent = 0;
  std::string_view what;
  void (*choose)(doc::CharProps&, std::size_t) = nullptr;

  // Number: the range; outside it the value is clamped, or refused with `range_error` when one
  // is given; `halves` rounds to the nearest half point first.
  float min = 0, max = 0;
  std::string_view range_error;
  bool halves = false;
  void (*write)(doc::CharProps&, float) = nullptr;

  // Step: up (+1) or down (-1) the size list, or by one point with `by_point`.
  int direction = 0;
  bool by_point = false;
};

// Runs one setter over the selection; answers the selection result.
CmdResult run_char_setter(Session& s, const loom::json::Tree& params, const CharSetter& setter);

// A handler for a catalogue row: the setter is bound at compile time.
template <const CharSetter& S> CmdResult char_setter_handler(Session& s, const loom::json::Tree& params) {
  return run_char_setter(s, params, S);
}

}  // namespace penloom::engine
