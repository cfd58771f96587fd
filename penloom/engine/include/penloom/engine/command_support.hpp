#pragma once
// Small rules that commands of several families share: the measurement unit names of the
// options, one command's key bindings as a record, the names of tracked moves, and the byte
// length of a text's first characters.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/enum_names.hpp"
#include "loom/base/result.hpp"
#include "loom/json/value.hpp"

namespace penloom::engine {

enum class MeasurementUnit : uint8_t { inches, centimeters, millimeters, points, picas };
LOOM_ENUM_NAMES(MeasurementUnit, "MeasurementUnit", "inches", "centimeters", "millimeters", "points", "picas");

// The key chords bound to one command ("Mod+Shift+K").
struct KeyBinding {
  std::string command;
  std::vector<std::string> keys;
  friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};
// {"command", "keys"} in that order.
loom::json::Tree key_binding_to_json(const KeyBinding& binding);

// The unit's JSON text; reading accepts exactly one of the five texts.
loom::json::Tree unit_to_json(MeasurementUnit unit);
loom::Result<MeasurementUnit, std::string> unit_from_json(const loom::json::Tree& value);

// "move" and the counter, skipping names already used; the counter ends one past the number.
std::string next_move_name(uint32_t& counter, const std::set<std::string>* used = nullptr);

// The bytes of the text's first `count` characters, stopping before an object anchor (U+FFFC);
// 0 when `exhausted` is set.
std::size_t prefix_byte_length(std::string_view text, std::size_t count, bool exhausted);

}  // namespace penloom::engine
