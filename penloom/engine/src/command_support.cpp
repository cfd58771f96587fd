// Rules shared by commands of several families.

#include "penloom/engine/command_support.hpp"

#include "loom/base/utf8.hpp"
#include "loom/json/record.hpp"

namespace penloom::engine {

namespace {
constexpr loom::json::Field key_binding_fields[] = {
    loom::json::field<&KeyBinding::command>("command", loom::json::req),
    loom::json::field<&KeyBinding::keys>("keys", loom::json::req),
};
}  // namespace

constexpr loom::json::RecordDesc json_record(const KeyBinding*) {
  return loom::json::record("KeyBinding", key_binding_fields);
}

loom::json::Tree key_binding_to_json(const KeyBinding& binding) { return loom::json::to_tree(binding); }

loom::json::Tree unit_to_json(MeasurementUnit unit) { return loom::json::to_tree(unit); }

loom::Result<MeasurementUnit, std::string> unit_from_json(const loom::json::Tree& value) {
  auto r = loom::json::from_tree<MeasurementUnit>(value);
  if (!r) return loom::fail(r.error().message());
  return *r;
}

std::string next_move_name(uint32_t& counter, const std::set<std::string>* used) {
  while (true) {
    std::string name = "move" + std::to_string(counter);
    ++counter;
    if (!used || !used->contains(name)) return name;
  }
}

std::size_t prefix_byte_length(std::string_view text, std::size_t count, bool exhausted) {
  if (exhausted || count == 0) return 0;
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n) {
    std::size_t next = i;
    const char32_t c = loom::utf8::decode(text, next);
    if (c == 0xFFFC) break;
    // The bytes the character takes: its UTF-8 length, one for a malformed byte, so the result
    // always falls on a boundary of the text.
    i = next;
  }
  return i;
}

}  // namespace penloom::engine
