#pragma once
// The story writer: blocks (paragraphs with their runs, tables) of one story as WordprocessingML,
// with the section properties they carry and the header and footer parts they refer to.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "loom/wordmodel/document.hpp"
#include "relationships.hpp"

namespace loom::docx {

struct HeaderFooterEntry {
  std::string file;  // "header1.xml"
  uint32_t part = 0;
  bool header = true;
};

struct StoryWriterContext {
  const wordmodel::WordDocument* doc = nullptr;
  PartRels* doc_rels = nullptr;  // the main document's relationships (headers and footers go there)
  std::vector<HeaderFooterEntry> header_footers;
  uint32_t headers = 0, footers = 0;
  uint32_t next_bookmark_id = 0;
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
};

void docx_write_blocks(StoryWriterContext& ctx, std::string& out, const wordmodel::BlockList& blocks,
                       PartRels& rels);
// A complete "w:sectPr" with its header and footer references.
void docx_write_sectpr(StoryWriterContext& ctx, std::string& out, const wordmodel::SectionProps& section);

}  // namespace loom::docx
