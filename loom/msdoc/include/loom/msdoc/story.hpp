#pragma once
// The story walk: a range of character positions turned into shared-model paragraphs, one per
// paragraph mark, with their runs, paragraph and mark properties and table markers.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loom/msdoc/bin_table.hpp"
#include "loom/msdoc/doc_error.hpp"
#include "loom/msdoc/floating.hpp"
#include "loom/msdoc/media.hpp"
#include "loom/msdoc/clx.hpp"
#include "loom/msdoc/revisions.hpp"
#include "loom/msdoc/style_sheet.hpp"
#include "loom/msdoc/table_props.hpp"
#include "loom/msdoc/tables.hpp"
#include "loom/wordmodel/paragraph.hpp"

namespace loom::msdoc {

// A note's reference mark in the main story and the part that holds the note's text.
struct NoteRef {
  uint32_t cp = 0;
  uint8_t kind = 0;  // 0 footnote, 1 endnote
  uint32_t part = 0;
};

// What every walk of one read sees; the counters are shared by all walks of the read.
struct StoryInputs {
  std::span<const uint8_t> word_document;
  std::span<const uint8_t> data;
  const PieceTable* pieces = nullptr;
  const BinTable* chpx = nullptr;
  const BinTable* papx = nullptr;
  std::span<const std::string> fonts;
  std::span<const StdEntry> styles;
  std::span<const NoteRef> note_refs;        // sorted by CP
  std::span<const BookmarkEvent> bookmarks;  // sorted by CP
  std::span<const AnchoredObject> drawn;     // sorted by CP
  std::span<const uint32_t> section_ends;    // sorted
  RevisionTable* revisions = nullptr;
  MediaStore* media = nullptr;  // none: inline pictures are left out
  CharacterBudget* characters = nullptr;
  ParagraphLimit* paragraphs = nullptr;
  CopyBudget* copies = nullptr;
};

struct StoryParagraph {
  wordmodel::Paragraph paragraph;
  std::optional<ParagraphTableInfo> table;
  uint32_t end_cp = 0;
};

// What copying a drawn object costs against the copy budget.
uint64_t shape_copy_cost(const wordmodel::InlineObject& object);

// The sprm code a one-byte piece modifier stands for, when the format gives it one.
std::optional<uint16_t> prm0_sprm(uint8_t isprm);

std::vector<StoryParagraph> build_story_paragraphs(const StoryInputs& in, uint32_t first, uint32_t end);

}  // namespace loom::msdoc
