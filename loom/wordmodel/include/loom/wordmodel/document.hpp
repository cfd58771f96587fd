#pragma once
// `WordDocument`: the root of the shared word-processing model, the document that every
// format reader produces and every writer consumes.
//
// Blocks, the style sheet, the numbering record and media are shared by reference count:
// cloning a document copies pointers, not contents, and an edit through `make_mut` copies only
// what it changes, so another holder never sees a change. Whole-document visits take the body
// first, then the parts in ascending id order.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/base/result.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "loom/wordmodel/import_data.hpp"
#include "loom/wordmodel/missing_picture.hpp"
#include "loom/wordmodel/numbering.hpp"
#include "loom/wordmodel/section.hpp"
#include "loom/wordmodel/style.hpp"
#include "loom/wordmodel/table.hpp"

namespace loom::wordmodel {

enum class TextVert : uint8_t { Horz, Vert, Vert270, Stacked };
enum class TextAnchor : uint8_t { Top, Center, Bottom };
LOOM_ENUM_NAMES(TextVert, "TextVert", "horz", "vert", "vert270", "stacked");
LOOM_ENUM_NAMES(TextAnchor, "TextAnchor", "top", "center", "bottom");

struct TextBody {
  TextVert vert = TextVert::Horz;
  TextAnchor anchor = TextAnchor::Top;
  std::optional<uint32_t> next;
  std::optional<std::array<uint32_t, 4>> inset;  // EMU: left, top, right, bottom
  bool autoFit = false;
  std::optional<Rgb> autoColor;
  friend bool operator==(const TextBody&, const TextBody&) = default;
};

// A story other than the body: header, footer, note, comment text or text-box text.
struct Part {
  PartKind kind = PartKind::Header;
  BlockList blocks;
  TextBody body;
};

struct NoteSeparators {
  std::optional<BlockList> separator, continuationSeparator, continuationNotice;
};

// Which story a block list belongs to.
struct StoryRef {
  std::optional<uint32_t> part;  // empty: the body
  static StoryRef body() { return {}; }
  static StoryRef of_part(uint32_t id) { return StoryRef{id}; }
  friend bool operator==(const StoryRef&, const StoryRef&) = default;
};

struct CoreProps {
  std::string title, subject, creator, keywords, description, category, lastModifiedBy, created, modified;
  uint32_t revision = 0;
  friend bool operator==(const CoreProps&, const CoreProps&) = default;
};
struct Comment {
  std::string author, initials, date;
  std::optional<uint32_t> parent;
  bool resolved = false;
  uint32_t part = 0;
  std::string durableId, dateUtc;
  std::optional<std::string> extensions;  // the comment's kept extension markup
  friend bool operator==(const Comment&, const Comment&) = default;
};
struct Revision {
  std::string kind, author, date, move_name, date_utc;
  friend bool operator==(const Revision&, const Revision&) = default;
};
struct Source {
  std::string tag, kind, author, corporate, title, year, publisher, city, journal, volume, pages, url, editor,
      edition, issue, month, day, accessed, doi;
  friend bool operator==(const Source&, const Source&) = default;
};
struct CustomProp {
  std::string name, kind, value, linkTarget;
  bool odfUserField = false;
  friend bool operator==(const CustomProp&, const CustomProp&) = default;
};
struct BuildingBlock {
  std::string name, gallery, category, description, guid;
  std::vector<std::string> types, behaviors;
  BlockList blocks;
  friend bool operator==(const BuildingBlock&, const BuildingBlock&) = default;
};

// The document's equation settings: where a line breaks at a binary operator, the sign repeated on
// a break after a minus, and how wrapped equation lines are indented.
enum class MathBreakBinary : uint8_t { before, after, repeat };
LOOM_ENUM_NAMES(MathBreakBinary, "BrkBin", "before", "after", "repeat");
enum class MathBreakBinarySub : uint8_t { minusMinus, minusPlus, plusMinus };
LOOM_ENUM_NAMES(MathBreakBinarySub, "BrkBinSub", "minusMinus", "minusPlus", "plusMinus");
struct MathSettings {
  MathBreakBinary brkBin = MathBreakBinary::before;
  MathBreakBinarySub brkBinSub = MathBreakBinarySub::minusMinus;
  float wrapIndent = 72;  // points
  bool wrapRight = false;
  friend bool operator==(const MathSettings&, const MathSettings&) = default;
};

struct Zoom {
  std::optional<uint32_t> percent;
  std::optional<std::string> fit;
  friend bool operator==(const Zoom&, const Zoom&) = default;
};

struct OdfLayout {
  bool tabsFromIndent = false;
  friend bool operator==(const OdfLayout&, const OdfLayout&) = default;
};

struct Settings {
  bool trackChanges = false, trackMoves = true;
  float defaultTab = 36;
  bool evenOddHeaders = false, mirrorMargins = false, gutterAtTop = false, autoHyphenation = false;
  float hyphenationZone = 18;
  bool hyphenateCaps = true;
  uint32_t consecutiveHyphenLimit = 0;
  std::optional<Rgb> pageColor;
  std::optional<PagePicture> pagePicture;
  std::optional<Watermark> watermark;
  std::string majorFont = "Aptos Display", minorFont = "Aptos";
  std::optional<std::string> themeEaScript;
  std::vector<Rgb> themeColors = {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x0E, 0x28, 0x41}, {0xE8, 0xE8, 0xE8},
                                  {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5},
                                  {0xA0, 0x2B, 0x93}, {0x4E, 0xA7, 0x2E}, {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D}};
  std::string themeName = "Loom";
  NumFormat footnoteFormat = NumFormat::Decimal, endnoteFormat = NumFormat::LowerRoman;
  NoteProps footnotePr, endnotePr;
  std::optional<std::string> protection;
  bool protectFormatting = false;
  // The verifier attributes of the editing protection, as the source stored them: (name, value).
  std::vector<std::pair<std::string, std::string>> protectHash;
  std::optional<uint32_t> compatMode = 15;
  std::vector<std::string> romanFonts;
  bool sumParagraphSpacing = false, doNotExpandShiftReturn = false, allowSpaceOfSameStyleInTable = false;
  float gridH = 9, gridV = 9;
  std::optional<MathSettings> math;
  std::optional<std::string> bibStyle, attachedTemplate;
  bool linkStyles = false;
  std::optional<Zoom> zoom;
  bool removePersonalInfo = false, removeDateTime = false, hideSpellingErrors = false, hideGrammarErrors = false;
  std::optional<OdfLayout> odf;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// What readers dropped or simplified: a bounded, de-duplicated warning list and a total count.
struct ImportWarning {
  std::string kind, text, detail;
};
struct ImportReport {
  static constexpr std::size_t kMaxWarnings = 256;
  static constexpr std::size_t kMaxText = 1024;
  std::vector<ImportWarning> warnings;
  uint64_t total = 0;
  std::map<std::string, uint64_t> counts;
  void add(std::string kind, std::string text, std::string detail = {});
  void merge(const ImportReport& nested);
};

using KeptData = std::map<std::string, Arc<std::string>>;

struct Pos;

class WordDocument {
 public:
  BlockList body;
  SectionProps last_section;
  std::map<uint32_t, Part> parts;
  Arc<StyleSheet> styles;
  Arc<Numbering> numbering;
  std::map<uint32_t, Comment> comments;
  std::vector<Revision> revisions;
  Settings settings;
  CoreProps core;
  std::vector<Source> sources;
  std::vector<CustomProp> custom_props;
  NoteSeparators footnote_separators, endnote_separators;
  std::map<std::string, SharedBytes> media;
  KeptData passthrough;
  std::vector<BuildingBlock> glossary;
  ImportReport report;
  std::vector<std::string> carried_texts;
  std::unordered_map<std::string, std::string> media_index;  // media bytes to media name
  uint64_t media_index_len = 0;
  uint64_t next_media_number = 0;
  std::optional<Arc<ImportExtras>> import_extras;
  std::optional<Arc<KeptSource>> kept_source;
  // Pictures the reader could not take over, for the strict export report.
  PictureIssues picture_issues;

  // One empty paragraph, the US Letter section, the built-in style sheet, default settings.
  WordDocument();
  // Copied and destroyed out of line: inline, every file that holds a document compiled the
  // destruction of every record it holds.
  WordDocument(const WordDocument&);
  WordDocument(WordDocument&&) noexcept;
  WordDocument& operator=(const WordDocument&);
  WordDocument& operator=(WordDocument&&) noexcept;
  ~WordDocument();
  static WordDocument create() { return WordDocument(); }

  // Every block list ends with a paragraph: the body, each cell of a top-level body table (the
  // table copied only when a cell needs one), and each empty part.
  void ensure_trailing_paragraphs();
  Result<uint32_t, EditError> add_part(PartKind kind, BlockList blocks);
  uint32_t add_part_id(PartKind kind, BlockList blocks);
  // Out of line: each copies a whole sheet when it is shared, code no caller needs inline.
  StyleSheet& styles_mut();
  Numbering& numbering_mut();
  // The name under which `bytes` are stored: that of identical bytes already there, else a new
  // "image<n>.<ext>" that no item uses.
  std::string intern_media(std::vector<uint8_t> bytes, std::string_view ext);
  void rebuild_media_index();
  // Moves what the importer kept by paragraph stamp and table position to content hashes of the
  // finished document; entries that cannot be placed are dropped.
  void rebind_import_extras();
  // (index of the body block ending the section, its properties), the last section last.
  std::vector<std::pair<std::size_t, const SectionProps*>> sections() const;
  // The body, then every part by ascending id.
  std::vector<StoryRef> story_refs() const;
  const BlockList* story(const StoryRef& ref) const;
  BlockList* story_mut(const StoryRef& ref);

  // ---- story access and range edits (story_edits.cpp)
  // A block path is a block index, then for each table on the way a row, a cell and a block
  // index. The block list holding the path's last index: tables on the way are made private
  // (and stay so when a later step fails); nothing is ever created.
  Result<BlockList*, EditError> blocks_mut(const StoryRef& story, const std::vector<uint32_t>& path);
  // The paragraph at the path, made private.
  Result<Paragraph*, EditError> paragraph_mut(const StoryRef& story, const std::vector<uint32_t>& path);
  // Every paragraph of the story in reading order (tables nested too deep skipped); empty for a
  // part the document does not hold.
  std::vector<std::vector<uint32_t>> paragraph_paths(const StoryRef& story) const;
  // The paragraphs from the earlier position's to the later one's, inclusive; empty when the
  // positions lie in different stories.
  std::vector<std::vector<uint32_t>> paragraphs_in_range(const Pos& a, const Pos& b) const;
  // Applies `edit` to the runs between two positions (either order), and to the mark of every
  // paragraph the range covers to its end from its start or from an earlier paragraph; a mark
  // never keeps a hyperlink. Stops at the first failing paragraph.
  Result<void, EditError> format_range(const Pos& a, const Pos& b, const std::function<void(CharProps&)>& edit);
  // Applies `edit` to every inline object `select` accepts, in every story; only blocks holding
  // one are made private, and each changed paragraph gets a new stamp.
  void rewrite_objects(const std::function<bool(const InlineObject&)>& select,
                       const std::function<void(InlineObject&)>& edit);
};

// Paragraph walks: every paragraph of a block in reading order (tables row by row, cell by
// cell, nested tables in place), iteratively. The mutable walk makes every inner block private
// to this tree first (copy-on-write); the root block must already be held exclusively.
void for_each_paragraph(const Block& block, const std::function<void(const Paragraph&)>& visit);
void for_each_paragraph_mut(Block& block, const std::function<void(Paragraph&)>& visit);

std::vector<const Table*> block_list_tables(const BlockList& blocks);
std::vector<const SectionProps*> block_list_sections(const BlockList& blocks);
std::vector<std::pair<uint32_t, const Part*>> header_footer_parts(const std::map<uint32_t, Part>& parts);
std::map<uint32_t, Part> text_box_parts(const std::map<uint32_t, Part>& parts);
std::vector<uint32_t> part_ids_from(const std::map<uint32_t, Part>& parts, uint32_t start);
std::vector<Row> new_table_rows(uint32_t rows, uint32_t cols, float cell_width);
std::vector<Cell> new_table_cells(uint32_t count, float cell_width);

// Byte offsets of every U+FFFC in `text`.
std::vector<std::size_t> text_object_marker_offsets(std::string_view text);
// The separator mark of a note separator story (continuation separator when `continuation`).
InlineObject note_separator(bool continuation);

}  // namespace loom::wordmodel
