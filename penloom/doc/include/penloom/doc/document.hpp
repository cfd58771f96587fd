#pragma once
// The product's editable document.
//
// A `Document` is a value whose block lists hold shared blocks: copying a document (an undo
// step, a snapshot for layout) copies one pointer per top-level block and per part block, and
// every change goes through the copy-on-write resolvers (`paragraph_mut`, `table_mut`,
// `blocks_mut`), which unshare exactly the blocks on the path to what changes. Positions name
// places by story, block path and byte offset. Read operations never fail; changes return
// `DocError`. Every command leaves the document in normal form (`ensure_final_paragraphs`): the
// body ends with a paragraph, top-level table cells end with a paragraph, no part is empty.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "loom/base/arc.hpp"
#include "penloom/doc/block.hpp"
#include "penloom/doc/derived_cache.hpp"
#include "penloom/doc/media_index.hpp"
#include "penloom/doc/missing_picture.hpp"
#include "penloom/doc/position.hpp"
#include "penloom/doc/records.hpp"
#include "penloom/doc/scans.hpp"

namespace penloom::doc {

enum class PartKind : uint8_t { header, footer, footnote, endnote, comment, textBox };
LOOM_ENUM_NAMES(PartKind, "PartKind", "header", "footer", "footnote", "endnote", "comment", "textBox");

// Text-box body settings; the core relies on `next` (the linked box that continues this one).
enum class TextBodyVert : uint8_t { horz, vert, vert270, stacked };
LOOM_ENUM_NAMES(TextBodyVert, "TextBodyVert", "horz", "vert", "vert270", "stacked");

struct TextBody {
  TextBodyVert vert = TextBodyVert::horz;
  CellVAlign anchor = CellVAlign::top;
  std::optional<uint32_t> next;                   // the part of the next box of a chain
  std::optional<std::array<uint32_t, 4>> inset;  // left, top, right, bottom in EMU; none: the default
  bool autoFit = false;
  std::optional<Rgb> autoColor;
  friend bool operator==(const TextBody&, const TextBody&) = default;
};

// A story other than the body.
struct Part {
  PartKind kind = PartKind::header;
  Blocks blocks;
  TextBody body;
  friend bool operator==(const Part& a, const Part& b) {
    return a.kind == b.kind && blocks_eq(a.blocks, b.blocks) && a.body == b.body;
  }
};

// An inline content control found by a scan: its record and the positions of its markers.
struct ControlSpan {
  ContentControl control;
  Pos start;
  Pos end;
};

struct Fragment;
struct AdoptionReport;

using ParaPropsEdit = std::function<void(ParaProps&)>;

// The text boxes a descending walk is inside. A box is entered only when it is not already on
// the path, the path holds fewer than 4 boxes, and fewer than 64 boxes were entered since the
// path was last empty; so cyclic or deep references cannot make a walk run away.
struct DescentPath {
  std::vector<uint32_t> ids;
  uint32_t nested = 0;
  bool enter(uint32_t id);
  void leave() { ids.pop_back(); }
};

struct Document {
  Blocks body;
  SectionProps lastSection;
  std::map<uint32_t, Part> parts;
  loom::Arc<StyleSheet> styles;
  loom::Arc<Numbering> numbering;
  std::map<uint32_t, Comment> comments;
  std::vector<Revision> revisions;
  Settings settings;
  CoreProps core;
  std::vector<Source> sources;
  std::vector<CustomProp> customProps;
  NoteSeparators footnoteSeparators;
  NoteSeparators endnoteSeparators;
  std::map<std::string, MediaBytes> media;
  std::map<std::string, MediaBytes> passthrough;
  std::vector<BuildingBlock> glossary;
  std::optional<FitState> fitState;
  MediaIndex mediaIndex;  // not written; see media_index.hpp
  // Data derived from blocks, shared with copies of the document; not written, never compared.
  std::optional<loom::Arc<DerivedCache>> cache;
  // Pictures the reader could not take over, for the strict report (not written to JSON).
  MissingPictures missingPictures;

  // One empty paragraph, default section and settings, the built-in style sheet.
  Document();

  // Stories and parts.
  DocResult<uint32_t> add_part(PartKind kind, Blocks blocks);
  uint32_t add_part_or_log(PartKind kind, Blocks blocks);
  bool content_eq(const Document& other) const;
  const Blocks* story_blocks(const StoryRef& story) const;
  Blocks* story_blocks_mut(const StoryRef& story);

  // Resolution and walks (read only; never fail).
  const Paragraph* paragraph_at(const StoryRef& story, const BlockPath& path) const;
  const Block* block_at(const StoryRef& story, const BlockPath& path) const;
  const Table* table_at(const StoryRef& story, const BlockPath& path) const;
  // The paragraph properties the style of the table enclosing the block gives; none for a
  // block of the story itself or a table without a known table style.
  std::optional<ParaProps> table_style_para_props(const StoryRef& story, const BlockPath& path) const;
  const Blocks* blocks_at(const StoryRef& story, const BlockPath& path) const;
  std::vector<BlockPath> paragraph_paths(const StoryRef& story) const;
  std::optional<BlockPath> next_paragraph_path(const StoryRef& story, const BlockPath& path) const;
  std::optional<BlockPath> prev_paragraph_path(const StoryRef& story, const BlockPath& path) const;
  Pos story_start(const StoryRef& story) const;
  Pos story_end(const StoryRef& story) const;
  Pos clamp_pos(const Pos& pos) const;
  std::string story_text(const StoryRef& story, int mode = 0) const;
  static std::size_t paragraph_count(const Blocks& blocks);

  // Copy-on-write access.
  DocResult<Blocks*> blocks_mut(const StoryRef& story, const BlockPath& path);
  DocResult<Paragraph*> paragraph_mut(const StoryRef& story, const BlockPath& path);
  DocResult<Table*> table_mut(const StoryRef& story, const BlockPath& path);
  StyleSheet& styles_mut() { return styles.make_mut(); }
  Numbering& numbering_mut() { return numbering.make_mut(); }

  // Sections of the body.
  std::vector<std::pair<std::size_t, SectionProps>> section_ends() const;
  SectionProps& section_for_block_mut(std::size_t block);
  std::size_t section_index_of_block(std::size_t block) const;
  bool remove_section_break(std::size_t block);
  NoteProps note_props(const SectionProps& section, bool endnotes) const;

  // Repair and normal form.
  void repair();
  void ensure_final_paragraphs();
  static Document from_plain_text(std::string_view text);
  std::size_t remove_orphan_text_boxes();
  void rewrite_objects(const std::function<bool(const InlineObject&)>& test,
                       const std::function<void(InlineObject&)>& edit);
  // Whether the document is in normal form and every paragraph is consistent (runs tile the
  // text, markers and objects agree): the state every edit must leave.
  bool is_normal() const;

  // Story references and text boxes.
  using StoryVisitor = std::function<std::vector<std::pair<uint32_t, std::vector<PartKind>>>(const InlineObject&)>;
  std::vector<StoryRef> reachable_stories(std::vector<StoryRef> start, const StoryVisitor& visitor) const;
  static StoryVisitor text_box_visitor();
  static StoryVisitor note_and_text_box_visitor();
  std::vector<std::vector<uint32_t>> text_box_chains() const;
  std::optional<std::vector<uint32_t>> text_box_chain_of(uint32_t id) const;
  // The body, what it reaches, the header and footer parts the sections show, and what those reach.
  std::vector<StoryRef> stories_in_use() const;
  // The position just after the object that carries the text box.
  std::optional<Pos> text_box_anchor(uint32_t box) const;
  std::vector<uint32_t> notes_in_text_box(uint32_t box) const;
  // Calls f(top-level block index, paragraph, object index) for every object of the body,
  // descending into the text boxes of objects for which f returns true.
  void for_each_object_deep(const std::function<bool(std::size_t, const Paragraph&, std::size_t)>& f) const;
  // (width, height) of the shapes that carry the given text boxes; the first one found wins.
  std::map<uint32_t, std::pair<float, float>> text_box_frame_sizes(const std::set<uint32_t>& ids) const;

  // Edits at positions.
  DocResult<Pos> insert_text(const Pos& pos, std::string_view text, const Shared<CharProps>& props);
  DocResult<Pos> insert_object(const Pos& pos, InlineObject object, const Shared<CharProps>& props);
  DocResult<Pos> split_paragraph(const Pos& pos);
  DocResult<void> insert_block(const StoryRef& story, const BlockPath& path, Block block);
  DocResult<Block> remove_block(const StoryRef& story, const BlockPath& path);
  DocResult<void> set_story_blocks(const StoryRef& story, Blocks blocks);
  DocResult<Pos> delete_range(const Pos& a, const Pos& b);

  // Range walks and property updates.
  std::vector<BlockPath> paragraphs_in_range(const Pos& a, const Pos& b) const;
  std::vector<BlockPath> selected_paragraphs(const Pos& a, const Pos& b) const;
  DocResult<void> update_paragraphs_in_range(const Pos& a, const Pos& b, const ParaPropsEdit& edit);
  DocResult<void> update_runs_in_range(const Pos& a, const Pos& b, const CharPropsEdit& edit);

  // Copy and paste (fragment.hpp). Copies never change the document.
  Fragment copy_range(const Pos& a, const Pos& b) const;
  std::optional<Fragment> copy_block(const StoryRef& story, const BlockPath& path) const;
  Fragment copy_body() const;
  // A table of the given rows and grid columns (inclusive; widened so that no merged cell is cut)
  // of the table at the path; none without a table there or when no row is copied.
  std::optional<Fragment> copy_cells(const StoryRef& story, const BlockPath& path, std::size_t first_row,
                                     std::size_t last_row, uint32_t first_column, uint32_t last_column) const;
  // The outermost table the range covers exactly: from offset 0 of its first paragraph to the
  // end of its last.
  std::optional<BlockPath> covering_table(const Pos& a, const Pos& b) const;
  std::vector<Block> copy_paragraphs(const Pos& a, const Pos& b) const;
  // Stores bytes under a fresh "image<n>.<ext>" name, or the name identical bytes already have.
  std::string add_media(MediaBytes bytes, std::string_view ext);
  // Merges media; returns old name -> new name for the names that clashed.
  std::map<std::string, std::string> merge_media(const std::map<std::string, MediaBytes>& media);
  // Blocks ready for insertion here: media merged, text boxes copied into new parts.
  std::vector<Block> adopt_fragment(const Fragment& f, AdoptionReport* report = nullptr);
  // Pastes at pos; returns the caret after the pasted content.
  DocResult<Pos> paste(const Pos& pos, const Fragment& f);
  // Takes in what another document holds document-wide (media, lists, styles, revisions, notes,
  // comments) under ids free here, and returns its body as a fragment whose references follow.
  Fragment import_as_fragment(Document inserted);
  // One more than the largest permission-range id of any story (saturating); 0 when none.
  uint32_t next_perm_id() const;

  // Document-wide registries.
  // Sets the custom text property whose name equals this one with A-Z folded, or appends one.
  void set_custom_text_prop(std::string_view name, std::string_view value);
  // A shape id no shape of the body, the parts or the note separators uses; 0 when none is free.
  uint32_t next_shape_id() const;
  // (name, position of the marker) of every bookmark start of the body, in document order.
  std::vector<std::pair<std::string, Pos>> bookmarks() const;
  // The number of words of the story (0 for a missing part), list labels included.
  uint64_t word_count(const StoryRef& story) const;

  // Document-wide rewrites; each unshares only the blocks it changes.
  // Every paragraph, mark and run style `old` becomes `replacement`, or is removed when none;
  // returns the number of paragraphs changed.
  std::size_t replace_style_uses(std::string_view old, const std::optional<std::string>& replacement);
  // Footnotes become endnotes and/or endnotes footnotes, references and note styles with them;
  // returns the number of notes converted.
  std::size_t convert_notes(bool footnotes_to_endnotes, bool endnotes_to_footnotes);

  // Marker scans.
  // The complex fields of the story, sorted by start position.
  std::vector<FieldSpan> complex_fields(const StoryRef& story) const;
  // The position moved past the FieldEnd markers that begin exactly at it.
  Pos pos_past_field_ends(const Pos& pos) const;
  // The editable ranges of every story, in the order their start markers are met.
  std::vector<PermRange> permission_ranges() const;

  // Content controls.
  std::vector<ControlSpan> content_controls(const StoryRef& story) const;
  std::optional<ControlSpan> control_at(const Pos& pos) const;
  ContentControl* control_mut_at(const Pos& pos);
  std::string control_text(const ControlSpan& span) const;
  Pos caret_into_block_controls(const Pos& pos) const;
  struct TableMarker {
    BlockPath path;
    std::size_t index;
    bool start;
  };
  std::size_t remove_control_markers(const StoryRef& story, std::vector<std::pair<BlockPath, std::size_t>> inline_markers,
                                     std::vector<TableMarker> table_markers);
};

// The displayed sizes of a group's first 1,000 members scaled from the members' space to the
// group's size (w, h); members without a frame (nested groups, marks) give (-1, -1).
std::vector<std::pair<float, float>> group_member_sizes(const object::Group& g, float w, float h);

// The innermost of nested controls at a position: the first range of the list holding the
// position (the ranges before it dropped), then, over the rest, the one whose start comes last
// (of equal starts the later in the list). A position on a start marker is outside its control;
// one on an end marker inside.
std::optional<ControlSpan> first_control_containing(std::vector<ControlSpan>& ranges, const Pos& pos,
                                                    std::size_t& rest);
ControlSpan innermost_control_containing(ControlSpan best, std::vector<ControlSpan>& ranges, std::size_t rest,
                                         const Pos& pos);
// `start` plus the controls of the stories whose contents may be edited (unlocked or sdtLocked).
uint64_t count_editable_controls(const Document& doc, const std::vector<StoryRef>& stories, uint64_t start);
// Whether a permission range's group is "everyone" (ASCII letters in any case).
bool perm_group_is_everyone(std::string_view group);
// One step of shrinking a paragraph to fit: spacing lowered by `factor`, font sizes by
// `points`, never raising a value; the paragraph always takes a new stamp.
void shrink_paragraph(Paragraph& p, float factor, float points);

// The complex fields of a story's block list, sorted by start. Markers pair like brackets
// within one block list (a field never spans a cell boundary); lists deeper than the walk
// depth are not read; unmatched markers give nothing.
std::vector<FieldSpan> field_ranges(const StoryRef& story, const Blocks& blocks);

// The first free id: see `Document::add_part`.
std::optional<uint32_t> next_free_id(const std::vector<uint32_t>& ids_in_use, uint32_t start);

// The plain text of blocks: paragraphs ended by a line feed, table rows as tab-separated cells.
void blocks_text(const Blocks& blocks, std::string& out, uint32_t depth, int mode);

// Appends the path of every paragraph of the list in document order (lists deeper than 16
// tables are not walked).
void collect_paragraph_paths(const Blocks& blocks, BlockPath& prefix, std::vector<BlockPath>& out, uint32_t depth);

}  // namespace penloom::doc
