// The order of one read: compound file and streams, the Word 6.0/95 fork, decryption, the
// tables, the document skeleton, the shared limits, the main story and table assembly.
#include "loom/msdoc/reader.hpp"

#include <algorithm>
#include <vector>

#include "loom/base/log.hpp"
#include "loom/msdoc/bin_table.hpp"
#include "loom/msdoc/decryption.hpp"
#include "loom/msdoc/fib.hpp"
#include "loom/msdoc/floating.hpp"
#include "loom/msdoc/officeart.hpp"
#include "loom/msdoc/lists.hpp"
#include "loom/msdoc/clx.hpp"
#include "loom/msdoc/revisions.hpp"
#include "loom/msdoc/sections.hpp"
#include "loom/msdoc/story.hpp"
#include "loom/msdoc/style_model.hpp"
#include "loom/msdoc/style_sheet.hpp"
#include "loom/msdoc/streams.hpp"
#include "loom/msdoc/summary_information.hpp"
#include "loom/msdoc/table_assembly.hpp"
#include "loom/msdoc/tables.hpp"
#include "loom/msdoc/word6.hpp"
#include "le.hpp"

namespace loom::msdoc {
namespace {

using wordmodel::WordDocument;
using Bytes = std::vector<uint8_t>;

constexpr std::size_t kPairPlcfBteChpx = 12;
constexpr std::size_t kPairPlcfBtePapx = 13;

void log_warning(std::string_view target, std::string_view message) { log::warn(target, message); }

// The skeleton every path starts from: no body paragraph, the file's summary properties.
WordDocument new_document(const cfb::CompoundFile& file) {
  WordDocument doc;
  doc.body.clear();
  if (auto core = read_summary_information(file)) doc.core = std::move(*core);
  return doc;
}

constexpr std::size_t kMaxParts = 50'000;
constexpr uint32_t kMaxCp = 0xFFFFFFFF;

uint32_t add_sat(uint32_t a, uint32_t b) { return a > kMaxCp - b ? kMaxCp : a + b; }

struct HeaderRef {
  std::size_t section = 0, position = 0;
  uint32_t part = 0;
};

struct Limits {
  CharacterBudget characters;
  ParagraphLimit paragraphs;
  CopyBudget copies;
  explicit Limits(uint64_t word_document_bytes) : characters(CharacterBudget::for_stream(word_document_bytes)) {}
};

// A secondary story, [start, end) relative to its story's first CP, as blocks.
// Headers and footers lose the empty paragraph of their closing mark, unless a table would
// then come last or it is the story's only paragraph.
Result<wordmodel::BlockList, DocBinaryError> story_blocks(const StoryInputs& in, uint32_t story, uint32_t start, uint32_t end,
                                                         const Limits& limits, bool header = false) {
  if (start > kMaxCp - story || end > kMaxCp - story) return wordmodel::BlockList{};
  auto paragraphs = build_story_paragraphs(in, story + start, story + end);
  if (limits.paragraphs.exceeded) return fail(paragraph_limit_error());
  auto plain = [](const StoryParagraph& p) { return !p.table || !(p.table->in_table || p.table->row_end || p.table->cell_end); };
  if (header && paragraphs.size() >= 2) {
    const auto& last = paragraphs.back();
    if (last.paragraph.text.empty() && last.paragraph.objects.empty() && plain(last) && plain(paragraphs[paragraphs.size() - 2]))
      paragraphs.pop_back();
  }
  auto blocks = assemble_tables(std::move(paragraphs));
  wordmodel::BlockList list;
  list.assign(blocks);
  return list;
}

Result<WordDocument, DocBinaryError> finish(WordDocument doc, std::vector<StoryParagraph> paragraphs, const Limits& limits) {
  auto blocks = assemble_tables(std::move(paragraphs));
  doc.body.assign(blocks);
  doc.ensure_trailing_paragraphs();
  emit_loss_warnings(limits.copies, log_warning);
  return doc;
}

Result<WordDocument, DocBinaryError> read_word6(const cfb::CompoundFile& file, std::span<const uint8_t> w) {
  auto fib = read_word6_fib(w);
  if (!fib) return fail(fib.error());
  auto tables = read_word6_document(w, *fib);
  if (!tables) return fail(tables.error());
  WordDocument doc = new_document(file);
  doc.styles = Arc<wordmodel::StyleSheet>::make(build_style_sheet(tables->styles, tables->fonts, StshDefaultFonts{}));
  Limits limits(w.size());
  MediaStore media(w.size());
  RevisionTable revisions = RevisionTable::empty();
  StoryInputs in;
  in.word_document = w;
  in.media = &media;
  in.pieces = &tables->pieces;
  in.chpx = &tables->chpx;
  in.papx = &tables->papx;
  in.fonts = tables->fonts;
  in.styles = tables->styles;
  in.revisions = &revisions;
  in.characters = &limits.characters;
  in.paragraphs = &limits.paragraphs;
  in.copies = &limits.copies;
  auto paragraphs = build_story_paragraphs(in, 0, fib->ccp_text);
  if (limits.paragraphs.exceeded) return fail(paragraph_limit_error());
  return finish(std::move(doc), std::move(paragraphs), limits);
}

}  // namespace

Result<WordDocument, DocBinaryError> doc_binary_read(std::span<const uint8_t> bytes, std::optional<std::string_view> password) {
  auto file = open_compound_file(bytes);
  if (!file) return fail(file.error());
  auto word = read_stream(*file, "WordDocument");
  if (!word) return fail(word.error());
  if (!*word) return fail(DocBinaryError::not_word97("no WordDocument stream"));
  Bytes w = std::move(**word);
  if (w.size() >= 2 && le::u16(w, 0) == 0xA5DC) return read_word6(*file, w);

  bool encrypted = false;
  uint16_t flags = 0;
  uint32_t lkey = 0;
  bool which_table = false;
  if (w.size() >= 68 && le::u16(w, 0) == 0xA5EC && (w[11] & 1) != 0) {
    encrypted = true;
    flags = le::u16(w, 10);
    lkey = le::u32(w, 14);
    which_table = (flags & 0x0200) != 0;
  } else {
    auto probe = read_fib(w);
    if (!probe) return fail(probe.error());
    which_table = probe->which_table_stream;
  }
  auto table_read = read_table_stream(*file, which_table);
  if (!table_read) return fail(table_read.error());
  Bytes table = std::move(*table_read);
  auto data_read = read_stream(*file, "Data");
  if (!data_read) return fail(data_read.error());
  Bytes data = *data_read ? std::move(**data_read) : Bytes{};

  if (encrypted) {
    if (!password) return fail(DocBinaryError::password_required());
    auto decryptor = open_decryptor(flags, lkey, table, *password);
    if (!decryptor) return fail(decryptor.error());
    // The FIB's first 68 bytes stay as stored; the decryptor wipes its key when it goes.
    decrypt_stream(*decryptor, w, 68);
    decrypt_stream(*decryptor, table, table_stream_first_position(*decryptor));
    decrypt_stream(*decryptor, data, 0);
  }

  auto fib = read_fib(w);
  if (!fib) return fail(fib.error());
  const auto clx = fc_lcb_pair(fib->fc_lcb, kPairClx);
  if (fib->fc_lcb.size() <= 67 || !clx || clx->second == 0) return fail(DocBinaryError::malformed("the FIB has no piece table (Clx)"));
  auto pieces = read_piece_table(table, clx->first, clx->second, ClxTextMode::Word97);
  if (!pieces) return fail(pieces.error());
  std::vector<std::string> fonts;
  if (auto pair = fc_lcb_pair(fib->fc_lcb, kPairSttbfFfn)) fonts = read_font_table(table, pair->first, pair->second);
  std::vector<StdEntry> styles;
  StshDefaultFonts default_fonts;
  if (auto pair = fc_lcb_pair(fib->fc_lcb, kPairStshf)) {
    auto read = read_stsh(table, pair->first, pair->second);
    if (!read) return fail(read.error());
    styles = std::move(*read);
    default_fonts = read_stsh_default_fonts(table, pair->first, pair->second);
  }
  auto bin_of = [&](std::size_t pair_index) -> Result<BinTable, DocBinaryError> {
    const auto pair = fc_lcb_pair(fib->fc_lcb, pair_index);
    return read_bin_table(table, pair ? pair->first : 0, pair ? pair->second : 0);
  };
  auto chpx = bin_of(kPairPlcfBteChpx);
  if (!chpx) return fail(chpx.error());
  auto papx = bin_of(kPairPlcfBtePapx);
  if (!papx) return fail(papx.error());

  WordDocument doc = new_document(*file);
  doc.styles = Arc<wordmodel::StyleSheet>::make(build_style_sheet(styles, fonts, default_fonts));
  doc.numbering = Arc<wordmodel::Numbering>::make(read_lists(table, fib->fc_lcb, fonts));
  RevisionTable revisions = RevisionTable::from_fib(table, fib->fc_lcb);
  const auto sections = read_sections(w, table, fib->fc_lcb, revisions);
  std::vector<uint32_t> section_ends;
  for (const auto& s : sections) section_ends.push_back(s.end_cp);
  std::sort(section_ends.begin(), section_ends.end());
  Limits limits(w.size());
  const auto bookmarks = read_bookmarks(table, fib->fc_lcb);

  MediaStore media(static_cast<uint64_t>(w.size()) + data.size());
  StoryInputs in;
  in.word_document = w;
  in.data = data;
  in.media = &media;
  in.pieces = &*pieces;
  in.chpx = &*chpx;
  in.papx = &*papx;
  in.fonts = fonts;
  in.styles = styles;
  in.revisions = &revisions;
  in.characters = &limits.characters;
  in.paragraphs = &limits.paragraphs;
  in.copies = &limits.copies;

  // Secondary stories: text boxes, then headers and footers, then footnotes and endnotes,
  // each a part.
  const uint32_t footnote_start = fib->ccp_text;
  const uint32_t header_start = add_sat(footnote_start, fib->ccp_ftn);
  const uint32_t endnote_start = add_sat(add_sat(header_start, fib->ccp_hdd), fib->ccp_atn);
  const uint32_t text_box_start = add_sat(endnote_start, fib->ccp_edn);
  const uint32_t header_text_box_start = add_sat(text_box_start, fib->ccp_txbx);
  OfficeArtData art;
  if (auto dgg = fc_lcb_pair(fib->fc_lcb, 50); dgg && fib->fc_lcb.size() >= 102 &&
                                                 static_cast<uint64_t>(dgg->first) + dgg->second <= table.size())
    art = read_officeart_data(std::span<const uint8_t>(table).subspan(dgg->first, dgg->second));
  std::map<uint32_t, uint32_t> text_box_parts;
  const struct {
    std::size_t pair;
    uint32_t start, length;
  } boxes[] = {{56, text_box_start, fib->ccp_txbx}, {58, header_text_box_start, fib->ccp_hdr_txbx}};
  for (const auto& pass : boxes) {
    for (const TextBoxLink& link : read_text_box_links(table, fc_lcb_pair(fib->fc_lcb, pass.pair))) {
      const uint32_t end = std::min(link.cp_end, pass.length);
      if (link.cp_start >= end || doc.parts.size() >= kMaxParts || text_box_parts.count(link.spid)) continue;
      auto blocks = story_blocks(in, pass.start, link.cp_start, end, limits);
      if (!blocks) return fail(blocks.error());
      text_box_parts[link.spid] = doc.add_part_id(wordmodel::PartKind::TextBox, std::move(*blocks));
    }
  }
  FloatingContext floating{table, w, &art, &text_box_parts, &media};
  std::vector<AnchoredObject> drawn = read_floating_objects(floating, fib->fc_lcb.size() >= 82 ? fc_lcb_pair(fib->fc_lcb, 40) : std::nullopt,
                                                            0, art.main_shapes);
  auto header_drawn = read_floating_objects(floating, fib->fc_lcb.size() >= 84 ? fc_lcb_pair(fib->fc_lcb, 41) : std::nullopt,
                                            header_start, art.header_shapes);
  drawn.insert(drawn.end(), std::make_move_iterator(header_drawn.begin()), std::make_move_iterator(header_drawn.end()));
  std::stable_sort(drawn.begin(), drawn.end(), [](const AnchoredObject& a, const AnchoredObject& b) { return a.cp < b.cp; });
  in.drawn = drawn;
  std::vector<HeaderRef> header_refs;
  {
    const auto ranges = read_header_story_ranges(table, fib->fc_lcb);
    for (std::size_t s = 0; s < sections.size(); ++s) {
      for (std::size_t j = 0; j < 6; ++j) {
        const std::size_t index = 6 + 6 * s + j;
        if (index >= ranges.size()) break;
        const uint32_t end = std::min(ranges[index].end, fib->ccp_hdd);
        if (ranges[index].start >= end || doc.parts.size() >= kMaxParts) continue;
        auto blocks = story_blocks(in, header_start, ranges[index].start, end, limits, true);
        if (!blocks) return fail(blocks.error());
        if (blocks->empty()) continue;
        const bool header = j == 0 || j == 1 || j == 4;
        const uint32_t id = doc.add_part_id(header ? wordmodel::PartKind::Header : wordmodel::PartKind::Footer, std::move(*blocks));
        header_refs.push_back({s, j, id});
      }
    }
  }
  std::vector<NoteRef> note_refs;
  const struct {
    std::size_t ref_pair, text_pair;
    uint32_t start, length;
    uint8_t kind;
  } notes[] = {{2, 3, footnote_start, fib->ccp_ftn, 0}, {46, 47, endnote_start, fib->ccp_edn, 1}};
  for (const auto& n : notes) {
    for (const NoteRange& r : read_note_ranges(table, fib->fc_lcb, n.ref_pair, n.text_pair)) {
      const uint32_t end = std::min(r.text_end, n.length);
      if (r.text_start >= end) continue;
      auto blocks = story_blocks(in, n.start, r.text_start, end, limits);
      if (!blocks) return fail(blocks.error());
      if (blocks->empty() || doc.parts.size() >= kMaxParts) continue;
      const uint32_t id = doc.add_part_id(n.kind == 0 ? wordmodel::PartKind::Footnote : wordmodel::PartKind::Endnote,
                                          std::move(*blocks));
      note_refs.push_back({r.ref_cp, n.kind, id});
    }
  }
  std::stable_sort(note_refs.begin(), note_refs.end(), [](const NoteRef& a, const NoteRef& b) { return a.cp < b.cp; });

  in.note_refs = note_refs;
  in.bookmarks = bookmarks;
  in.section_ends = section_ends;
  auto paragraphs = build_story_paragraphs(in, 0, fib->ccp_text);
  if (limits.paragraphs.exceeded) return fail(paragraph_limit_error());

  // Each section's properties go on the paragraph that ends it; the last section is the
  // document's own.
  std::size_t next = 0;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    wordmodel::SectionProps props = sections[i].props;
    for (const auto& r : header_refs) {
      if (r.section != i) continue;
      std::optional<uint32_t>* slot[6] = {&props.headers.even, &props.headers.default_, &props.footers.even,
                                          &props.footers.default_, &props.headers.first, &props.footers.first};
      if (!*slot[r.position]) *slot[r.position] = r.part;
    }
    if (i + 1 == sections.size()) {
      doc.last_section = std::move(props);
      break;
    }
    if (sections[i].end_cp >= fib->ccp_text) continue;
    while (next < paragraphs.size() && paragraphs[next].end_cp < sections[i].end_cp) ++next;
    if (next < paragraphs.size() && paragraphs[next].end_cp == sections[i].end_cp && !paragraphs[next].table) {
      paragraphs[next].paragraph.section = std::move(props);
      ++next;
    }
  }
  doc.revisions = std::move(revisions).into_revisions();
  doc.media = std::move(media).take_media();
  return finish(std::move(doc), std::move(paragraphs), limits);
}

}  // namespace loom::msdoc
