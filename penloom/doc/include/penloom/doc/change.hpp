#pragma once
// Tracked-change records. Content names a revision by its revision id: the 0-based position of
// the `Revision` in the document's `revisions`.

#include <cstdint>
#include <string>

namespace penloom::doc {

// A tracked change of formatting: the properties as they were before, held by the record that
// changed (under "fmtChange"). `old` may itself carry a change; copies and equality follow it.
template <class P> struct PropChange {
  uint32_t rev = 0;
  P old;
  friend bool operator==(const PropChange&, const PropChange&) = default;
};

// A tracked change of a paragraph's list numbering: the numbering before, as text.
struct NumChange {
  uint32_t rev = 0;
  std::string original;
  friend bool operator==(const NumChange&, const NumChange&) = default;
};

}  // namespace penloom::doc
