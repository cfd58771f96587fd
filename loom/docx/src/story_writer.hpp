#pragma once
// The story writer: blocks (paragraphs with their runs, tables) of one story as WordprocessingML,
// with the section properties they carry and the header and footer parts they refer to.

#include <cstdint>
#include <array>
#include <map>
#include <span>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "loom/docx/package.hpp"
#include "loom/wordmodel/document.hpp"
#include "relationships.hpp"

namespace loom::docx {

struct HeaderFooterEntry {
  std::string file;  // "header1.xml"
  uint32_t part = 0;
  bool header = true;
};

class EmbedWriter;

struct StoryWriterContext {
  const wordmodel::WordDocument* doc = nullptr;
  PartRels* doc_rels = nullptr;  // the main document's relationships (headers and footers go there)
  std::vector<HeaderFooterEntry> header_footers;
  uint32_t headers = 0, footers = 0;
  // A story id no part has: the header that only carries the watermark of a document whose
  // sections have no default header.
  std::optional<uint32_t> watermark_header;
  // Revision elements take ids from 1 up, one each, across the package.
  uint32_t next_revision_id = 0;
  std::map<std::string, uint32_t> bookmark_ids;
  // The "w:rPr" text of each shared run format met, by record: runs share few formats.
  std::unordered_map<const wordmodel::CharProps*, std::string> rpr_cache;
  // Notes in order of first reference; ids are positions plus one (two after a kept
  // continuation notice). While a note is written: its kind and story id.
  std::vector<uint32_t> footnotes, endnotes;
  bool footnote_notice = false, endnote_notice = false;
  std::optional<wordmodel::NoteKind> note_kind;
  uint32_t note_story = 0;
  // The last paragraph of each comment's story and its paraId.
  std::unordered_map<const wordmodel::Paragraph*, std::string> para_ids;
  // While the body is written: its words and paragraphs, for the extended properties.
  bool count_words = false;
  uint64_t words = 0, paragraphs = 0;
  // Pictures: the package file name of each media key (under "word/media/"), and the keys that
  // a story or the page background referred to.
  std::map<std::string, std::string> media_names;
  std::set<std::string> used_media;
  // Drawing ids ("wp:docPr") of one package: the last fresh id, and the kept ids given out.
  uint32_t next_drawing_id = 0;
  std::set<uint32_t> used_drawing_ids;
  // Stacking of floating objects: the last fresh value, the renumbering of kept values (empty
  // unless needed) and the value written last.
  uint32_t relative_height = 0xF000000;
  std::map<uint32_t, uint32_t> z_map;
  uint32_t last_relative_height = 0;
  // Text-box stories being written (innermost last), boxes entered under the outermost one, and
  // the stories written once already.
  std::vector<uint32_t> text_box_stack;
  uint32_t text_box_entries = 0;
  std::set<uint32_t> written_stories;
  // Chained text boxes by part: (chain id, position in the chain), found when first needed.
  std::optional<std::map<uint32_t, std::pair<uint32_t, uint32_t>>> text_box_chains;
  // Where new chart parts are named and queued; none: charts are left out.
  EmbedWriter* embed = nullptr;
  bool chart_cut_warned = false;
  // Kept objects: bytes of their markup that may still be written (128 MiB a package), and the
  // kept parts copied so far, by source name, so that objects sharing a part share its copy.
  uint64_t embedded_markup_left = 134'217'728;
  // The story whose table of contents is written inside a building-block control: the body. Its
  // TOC field is taken from the field's paragraph and written around the entry paragraphs: its
  // start before the first entry's runs, its end after the last entry's.
  const wordmodel::BlockList* toc_story = nullptr;
  bool toc_capture_pending = false, toc_start_pending = false, toc_end_pending = false;
  struct CapturedToc {
    std::string instr;
    bool locked = false, dirty = false;
    wordmodel::CharProps props;
  };
  std::optional<CapturedToc> captured_toc;
  std::map<std::string, std::string> kept_renames;
};

// The next fresh drawing id ("wp:docPr").
std::string docx_next_drawing_id(StoryWriterContext& ctx);
// The four sides (l, t, r, b) of a frame's "wp:effectExtent" in EMU: the kept effect extents
// and the margins the frame's rotation needs.
std::array<std::string, 4> docx_frame_effect_extent(const wordmodel::Float& anchor, float width, float height);

// The glossary document from the model's building blocks, with its styles and numbering parts
// (appended to `parts`, their content types to `overrides`) and the main document's relationship.
void docx_write_glossary(StoryWriterContext& ctx, std::vector<PackagePart>& parts,
                         std::vector<std::pair<std::string, std::string>>& overrides, PartRels& doc_rels);

// The package file name of every media item, before any story is written.
void docx_assign_media_names(StoryWriterContext& ctx);
// What one walk over every story finds before anything is written: field marks, the largest
// kept shape id and the stacking values of floating objects.
struct DocumentScan {
  bool field_marks = false;
  uint32_t largest_shape_id = 0;
  std::set<uint32_t> z;
};
DocumentScan docx_scan_document(const wordmodel::WordDocument& doc);
// The first fresh drawing id and the stacking plan of the document's floating objects.
void docx_plan_drawings(StoryWriterContext& ctx, const DocumentScan& scan);
// The extension that picture bytes call for: "png", "jpeg", "gif", "bmp", "webp", "tiff", "wmf",
// "emf", "svg", else "bin".
std::string_view docx_sniff_image_extension(std::span<const uint8_t> bytes);
// The content of the run of a picture, chart or shape ("w:drawing", or alternate content around
// it); false when the object is left out (nothing appended).
bool docx_write_drawing(StoryWriterContext& ctx, std::string& out, const wordmodel::InlineObject& obj,
                        const wordmodel::CharProps& props, PartRels& rels);

void docx_write_blocks(StoryWriterContext& ctx, std::string& out, const wordmodel::BlockList& blocks,
                       PartRels& rels);
// A complete "w:sectPr" with its header and footer references.
void docx_write_sectpr(StoryWriterContext& ctx, std::string& out, const wordmodel::SectionProps& section);

}  // namespace loom::docx
