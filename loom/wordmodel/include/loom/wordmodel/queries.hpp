#pragma once
// Whole-document questions that writers ask before they write, and the one clean-up (orphan
// complex-field marks). Stories are visited body first, then parts by ascending id.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "loom/wordmodel/document.hpp"

namespace loom::wordmodel {

struct ZCensus {
  std::set<uint32_t> used;    // distinct non-zero z values of floating objects
  uint64_t unassigned = 0;  // floating objects with z 0
};
struct NoteNumbering {
  uint32_t numStart = 1;
  NumFormat numFmt = NumFormat::Decimal;
  NotePos pos = NotePos::PageBottom;
  NoteRestart numRestart = NoteRestart::Continuous;
  friend bool operator==(const NoteNumbering&, const NoteNumbering&) = default;
};

// A check box with a radio group value in any story.
bool wordmodel_has_radio_groups(const WordDocument& doc);
// Sets `found` when `control` is a radio button (a check box with radio-group settings).
void note_radio_control(bool& found, const ContentControl& control);

// Whether a referenced story holds an unpaired complex-field mark; references to parts the
// document lacks are skipped.
bool any_story_has_unmatched_field_mark(const WordDocument& doc, const std::vector<StoryRef>& refs);
// Part id to its story fingerprint, taken earlier.
using PartFingerprints = std::map<uint32_t, uint64_t>;
// Whether a part is missing from `snapshot` or its fingerprint no longer matches.
bool any_part_changed(const WordDocument& doc, const PartFingerprints& snapshot, const std::vector<uint32_t>& ids);
bool wordmodel_has_orphan_field_marks(const WordDocument& doc);
// Removes every unpaired field mark (copy-on-write); the number removed.
std::size_t wordmodel_remove_orphan_field_marks(WordDocument& doc);
// One more than the largest text-box story number of shapes (1 with none).
uint32_t wordmodel_next_shape_story_id(const WordDocument& doc);
ZCensus wordmodel_floating_z_census(const WordDocument& doc);
// Chains of linked text boxes (two ids or more, at most 256), by their first ids.
std::vector<std::vector<uint32_t>> wordmodel_text_box_chains(const WordDocument& doc);
// Effective note numbering of a section (`endnotes`: the endnote one).
NoteNumbering wordmodel_note_numbering(const WordDocument& doc, const SectionProps& section, bool endnotes);

}  // namespace loom::wordmodel
