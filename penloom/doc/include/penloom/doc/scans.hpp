#pragma once
// Read-only scans over the markers inline objects leave in paragraph text: complex fields
// (FieldStart ... FieldEnd, paired like brackets) and editable ranges of a protected document
// (PermStart ... PermEnd with the same id).

#include <cstdint>
#include <string>

#include "penloom/doc/position.hpp"

namespace penloom::doc {

struct FieldSpan {
  std::string instr;
  bool locked = false;
  Pos start;  // the FieldStart marker
  Pos end;    // the matching FieldEnd marker
  uint32_t level = 0;  // fields still open around this one when it closed
  friend bool operator==(const FieldSpan&, const FieldSpan&) = default;
};

struct PermRange {
  std::string editor;
  std::string group;
  uint32_t id = 0;
  Pos start;  // just behind the PermStart marker
  Pos end;    // the matching PermEnd marker, or the end of the story
  friend bool operator==(const PermRange&, const PermRange&) = default;
};

}  // namespace penloom::doc
