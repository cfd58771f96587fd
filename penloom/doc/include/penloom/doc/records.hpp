#pragma once
// The document-level records that the document carries beside its stories. The core reads few
// of their members; the style sheet, numbering and the rest are filled in by the components
// that own them, and are kept here in the form those components need so far.

#include <array>
#include <map>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loom/base/arc.hpp"
#include "penloom/doc/block.hpp"
#include "penloom/doc/char_props.hpp"
#include "penloom/doc/change.hpp"
#include "penloom/doc/error.hpp"
#include "penloom/doc/formats.hpp"
#include "penloom/doc/number_format.hpp"
#include "penloom/doc/para_props.hpp"
#include "penloom/doc/section_props.hpp"

namespace penloom::doc {

using MediaBytes = loom::Arc<std::vector<uint8_t>>;

enum class StyleKind : uint8_t { paragraph, character, table, numbering };
LOOM_ENUM_NAMES(StyleKind, "StyleKind", "paragraph", "character", "table", "numbering");

// The formatting of one table region.
struct TableRegion {
  CharProps chr;
  std::optional<Rgb> fill;
  std::optional<Borders> borders;
  std::optional<Align> align;
  std::optional<CellVAlign> vAlign;
  // Character fields by their overlay, borders edge by edge, the rest replaced when set.
  void apply(const TableRegion& patch);
  bool is_empty() const { return chr.is_empty() && !fill && !borders && !align && !vAlign; }
  friend bool operator==(const TableRegion&, const TableRegion&) = default;
};

enum class TableRegionKind : uint8_t {
  wholeTable, firstRow, lastRow, firstCol, lastCol, band1Vert, band2Vert, band1Horz, band2Horz,
  neCell, nwCell, seCell, swCell
};
LOOM_ENUM_NAMES(TableRegionKind, "TableRegionKind", "wholeTable", "firstRow", "lastRow", "firstCol", "lastCol",
                "band1Vert", "band2Vert", "band1Horz", "band2Horz", "neCell", "nwCell", "seCell", "swCell");

// A table style's formatting: the main regions' format in named fields, alignments and the
// other regions in `regions`. The empty record stands for no table formatting.
struct TableStyleParts {
  std::optional<Borders> borders;
  std::optional<Rgb> fill;
  std::optional<std::array<float, 4>> cellMargins;
  std::optional<float> indent;
  std::optional<Rgb> headerFill;
  CharProps headerChr;
  std::optional<Borders> headerBorders;
  std::optional<Rgb> bandFill;
  CharProps bandChr;
  std::optional<Borders> bandBorders;
  std::optional<uint32_t> bandSize;
  std::optional<uint32_t> colBandSize;
  CharProps firstColChr;
  CharProps totalChr;
  std::optional<Border> totalBorderTop;
  std::optional<Rgb> firstColFill;
  std::optional<Borders> firstColBorders;
  std::optional<Rgb> lastColFill;
  CharProps lastColChr;
  std::optional<Borders> lastColBorders;
  std::optional<Rgb> totalFill;
  std::optional<Borders> totalBorders;
  std::optional<Rgb> colBandFill;
  CharProps colBandChr;
  std::optional<Borders> colBandBorders;
  std::map<TableRegionKind, TableRegion> regions;
  // Folds a table style chain: border sets edge by edge, character records field by field,
  // other values replaced when the patch has them, regions overlaid kind by kind.
  void apply(const TableStyleParts& patch);
  // One region's formatting, wherever the record keeps it.
  TableRegion region(TableRegionKind kind) const;
  void set_region(TableRegionKind kind, TableRegion region);
  friend bool operator==(const TableStyleParts&, const TableStyleParts&) = default;
};

// A table style folded along its chain.
struct ResolvedTableStyle {
  ParaProps para;
  CharProps chr;
  TableStyleParts parts;
};

struct Style {
  std::string id;
  std::string name;
  StyleKind kind = StyleKind::paragraph;
  std::optional<std::string> basedOn;
  std::optional<std::string> next;
  std::optional<std::string> linked;
  ParaProps para;
  CharProps chr;
  std::optional<uint32_t> priority;
  bool quick = false;
  bool hidden = false;
  bool builtin = false;
  bool locked = false;
  Owned<PropChange<ParaProps>> paraChange;
  Owned<PropChange<CharProps>> chrChange;
  bool default_ = false;
  std::optional<TableStyleParts> table;
  // The region as the table-design commands see it: the whole table shows the style's own
  // character format and paragraph alignment.
  TableRegion table_region(TableRegionKind kind) const;
  void set_table_region(TableRegionKind kind, TableRegion region);
  friend bool operator==(const Style&, const Style&) = default;
};

// Styles are looked up in list order: the first match counts, so duplicate ids read from files
// are tolerated. No operation fails.
struct StyleSheet {
  CharProps defaultChr;
  ParaProps defaultPara;
  bool defaultParaPresent = false;
  std::vector<Style> styles;
  std::optional<std::string> latentStyles;

  // The sheet of a new document.
  static StyleSheet builtin();
  // The style with this id, else the first whose name equals the key with A-Z folded.
  const Style* find(std::string_view key) const;
  // The first style with exactly this id.
  const Style* get(std::string_view id) const;
  // Replaces the first style with the same id in place, or appends.
  void set_style(Style style);
  // Removes the first style with this id; styles based on it take its parent, and `next` and
  // `linked` references to it are dropped.
  std::optional<Style> remove_style(std::string_view id);
  // The letters and digits of the name (or "Style"), with the smallest numeric suffix that no
  // style uses (past 9,999 only on a sheet holding that many styles of one base).
  std::string unique_style_id(std::string_view name) const;

  // Style resolution (style_resolution.cpp). Nothing fails: an unknown paragraph style falls
  // back to "Normal", an unknown character style contributes nothing.
  // The root ancestor first, the style asked for last: at most 32, no style twice.
  std::vector<const Style*> based_on_chain(std::string_view id) const;
  // The paragraph style chain laid over the two base records; the result names no style.
  std::pair<ParaProps, CharProps> apply_paragraph_style(std::string_view id, ParaProps para, CharProps chr) const;
  // Defaults, table context, paragraph style, character style, direct formatting.
  CharFormat effective_char_props(const std::optional<std::string>& para_style, const CharProps* table,
                                  const CharProps& direct) const;
  // Defaults, table context, paragraph style, direct formatting; character-unit indents become
  // points at the paragraph style's font size.
  ParaFormat effective_para_props(const ParaProps& direct, const ParaProps* table) const;
  // Whether the style's own chain sets the left and first-line indents from its nearest
  // numbered style on, so they win over the list level's.
  std::pair<bool, bool> list_indent_overrides(std::string_view id) const;
  // The table style with this id folded along its chain of table styles; none unless the id
  // names a table style.
  std::optional<ResolvedTableStyle> resolved_style(std::string_view id) const;
  friend bool operator==(const StyleSheet&, const StyleSheet&) = default;
};

enum class LevelSuffix : uint8_t { tab, space, nothing };
LOOM_ENUM_NAMES(LevelSuffix, "LevelSuffix", "tab", "space", "nothing");

// One level of a list definition.
struct Level {
  uint32_t start = 1;
  NumFormat format = NumFormat::Decimal;
  std::string text;
  Align align = Align::left;
  float indent = 0;
  float hanging = 0;
  LevelSuffix suffix = LevelSuffix::tab;
  CharProps chr;
  bool restart = true;
  std::optional<uint8_t> restartAfter;
  std::optional<float> tab;
  bool legal = false;
  std::optional<std::string> style;
  friend bool operator==(const Level&, const Level&) = default;
};

struct AbstractNum {
  uint32_t id = 0;
  std::optional<std::string> name;
  std::vector<Level> levels;
  std::optional<std::string> nsid;
  std::optional<std::string> tmpl;
  std::optional<std::string> multi_level_type;
  bool restart_after_section_break = false;
  friend bool operator==(const AbstractNum&, const AbstractNum&) = default;
};
struct Num {
  uint32_t id = 0;
  uint32_t abstractId = 0;
  std::vector<std::pair<uint8_t, uint32_t>> startOverrides;
  std::vector<std::pair<uint8_t, Level>> levelOverrides;
  friend bool operator==(const Num&, const Num&) = default;
};

// The list kinds the list commands name.
struct ListKind {
  enum class Base : uint8_t { bullet, numbered, numberedParen, outline, upperLetter, lowerLetter, lowerLetterDot, lowerRoman, legal };
  Base base = Base::bullet;
  std::optional<char32_t> bullet;  // a custom bullet character
  static std::optional<ListKind> parse(std::string_view name);
  // The nine levels 0..8 of a new list of this kind.
  std::vector<Level> default_levels() const;
  friend bool operator==(const ListKind&, const ListKind&) = default;
};

struct Numbering {
  std::vector<AbstractNum> abstracts;
  std::vector<Num> nums;

  DocResult<uint32_t> add_list_with_levels(std::optional<std::string> name, std::vector<Level> levels);
  DocResult<uint32_t> add_list(const ListKind& kind);
  uint32_t add_list_or_zero(const ListKind& kind);
  std::optional<uint32_t> find_list_of_kind(const ListKind& kind) const;
  std::optional<uint32_t> restart_list(uint32_t num);
  const Num* num(uint32_t id) const;
  const AbstractNum* abstract(uint32_t id) const;
  // The effective definition of a level of a list instance: its override, else the abstract's.
  const Level* effective_level(uint32_t num, std::size_t level) const;
  friend bool operator==(const Numbering&, const Numbering&) = default;
};

struct Comment {
  uint32_t part = 0;  // the story holding the comment's text
  std::string author;
  std::string initials;
  std::string date;
  std::optional<uint32_t> parent;  // the comment this one answers
  bool resolved = false;
  std::optional<std::string> durableId;  // stable across saves
  std::optional<std::string> dateUtc;
  friend bool operator==(const Comment&, const Comment&) = default;
};

enum class RevisionKind : uint8_t { insert, delete_, format };
LOOM_ENUM_NAMES(RevisionKind, "RevisionKind", "insert", "delete", "format");

struct Revision {
  RevisionKind kind = RevisionKind::insert;
  std::string author;
  std::string date;
  std::optional<std::string> move_name;  // pairs the two halves of a move
  std::optional<std::string> date_utc;
  friend bool operator==(const Revision&, const Revision&) = default;
};

// Where equations break at binary operators and how continuation lines are indented.
enum class BrkBin : uint8_t { before, after, repeat };
LOOM_ENUM_NAMES(BrkBin, "BrkBin", "before", "after", "repeat");
enum class BrkBinSub : uint8_t { minusMinus, minusPlus, plusMinus };
LOOM_ENUM_NAMES(BrkBinSub, "BrkBinSub", "minusMinus", "minusPlus", "plusMinus");
struct MathProps {
  BrkBin brkBin = BrkBin::before;
  BrkBinSub brkBinSub = BrkBinSub::minusMinus;
  float wrapIndent = 72;
  bool wrapRight = false;
  friend bool operator==(const MathProps&, const MathProps&) = default;
};

// A picture filling the page background.
struct PagePicture {
  std::string media;      // name in the document's media
  std::string fill_type;  // fill-type name, free text
  std::string title;
  friend bool operator==(const PagePicture&, const PagePicture&) = default;
};

struct Watermark {
  std::string text = "DRAFT";
  std::string font = "Aptos";
  Rgb color{192, 192, 192};
  bool diagonal = true;
  bool semitransparent = true;
  std::optional<std::array<float, 2>> size;  // width and height in points
  friend bool operator==(const Watermark&, const Watermark&) = default;
};

enum class ZoomFit : uint8_t { onePage, pageWidth, textWidth };
LOOM_ENUM_NAMES(ZoomFit, "ZoomFit", "onePage", "pageWidth", "textWidth");
struct Zoom {
  uint32_t percent = 100;
  std::optional<ZoomFit> fit;
  friend bool operator==(const Zoom&, const Zoom&) = default;
};

struct OdfLayout {
  bool tabsFromIndent = false;  // tab positions count from the paragraph indent
  friend bool operator==(const OdfLayout&, const OdfLayout&) = default;
};

struct Settings {
  std::string majorFont;
  std::string minorFont;
  std::vector<Rgb> themeColors;
  std::string themeName;
  std::optional<Rgb> pageColor;
  std::optional<PagePicture> pagePicture;
  std::optional<Watermark> watermark;
  std::optional<std::string> protection;
  bool protectFormatting = false;
  std::vector<std::pair<std::string, std::string>> protectHash;  // attribute name and value
  uint32_t compatMode = 15;
  std::vector<std::string> romanFonts;
  std::vector<std::string> modernFonts;
  std::vector<std::pair<std::string, std::string>> fontAltNames;
  bool sumParagraphSpacing = false;
  bool doNotExpandShiftReturn = false;
  bool allowSpaceOfSameStyleInTable = false;
  bool doNotSuppressIndentation = false;
  float gridH = 9;
  float gridV = 9;
  std::optional<MathProps> math;
  std::optional<std::string> bibStyle;
  std::optional<std::string> attachedTemplate;
  bool linkStyles = false;
  std::optional<Zoom> zoom;
  bool removePersonalInfo = false;
  bool removeDateTime = false;
  bool hideSpellingErrors = false;
  bool hideGrammarErrors = false;
  std::optional<OdfLayout> odf;
  float defaultTab = 36;
  float hyphenationZone = 18;
  bool trackChanges = false;
  bool trackMoves = true;
  bool evenOddHeaders = false;
  bool mirrorMargins = false;
  bool gutterAtTop = false;
  bool autoHyphenation = false;
  bool hyphenateCaps = true;
  uint32_t consecutiveHyphenLimit = 0;
  NoteProps footnotePr;
  NoteProps endnotePr;
  NumFormat footnoteFormat = NumFormat::Decimal;
  NumFormat endnoteFormat = NumFormat::LowerRoman;

  static Settings new_default();
  friend bool operator==(const Settings&, const Settings&) = default;
};

struct CoreProps {
  std::string title, subject, creator, keywords, description, lastModifiedBy, created, modified;
  std::string category;
  uint32_t revision = 0;
  friend bool operator==(const CoreProps&, const CoreProps&) = default;
};

// A bibliography source; every value is text, kept as written.
struct Source {
  std::string tag, kind, author, corporate, title, year, publisher, city, journal, volume, pages, url, editor,
      edition, issue, month, day, accessed, doi;
  friend bool operator==(const Source&, const Source&) = default;
};

struct CustomProp {
  std::string name;
  std::string kind;
  std::string value;
  std::optional<std::string> linkTarget;
  bool odfUserField = false;
  friend bool operator==(const CustomProp&, const CustomProp&) = default;
};

struct NoteSeparators {
  std::optional<Blocks> separator;
  std::optional<Blocks> continuationSeparator;
  std::optional<Blocks> continuationNotice;
  bool all_absent() const { return !separator && !continuationSeparator && !continuationNotice; }
  friend bool operator==(const NoteSeparators& a, const NoteSeparators& b);
};

struct BuildingBlock {
  std::string name;
  std::string gallery;
  std::string category;
  Blocks blocks;
  // Kept from the glossary entry as read, so that saving writes the entry back whole.
  std::string description;
  std::string guid;
  std::vector<std::string> types;
  std::vector<std::string> behaviors;
  friend bool operator==(const BuildingBlock& a, const BuildingBlock& b) {
    return a.name == b.name && a.gallery == b.gallery && a.category == b.category && a.description == b.description &&
           a.guid == b.guid && a.types == b.types && a.behaviors == b.behaviors && blocks_eq(a.blocks, b.blocks);
  }
};

// The shrink-to-fit bookkeeping: how far text was shrunk, and the values it had before, by place.
struct FitState {
  float cumDelta = 0;
  float cumSpace = 0;
  std::vector<float> reducedFontSizes;
  std::vector<LineSpacing> reducedLineSpacings;
  std::vector<float> reducedParagraphSpacings;
  std::vector<float> originalFontSizes;
  std::vector<LineSpacing> originalLineSpacings;
  std::vector<float> originalParagraphSpacings;
  std::map<std::string, float> originalFontLocations;
  std::map<std::string, LineSpacing> originalLineSpacingLocations;
  std::map<std::string, float> originalParagraphSpacingLocations;
  friend bool operator==(const FitState&, const FitState&) = default;
};

}  // namespace penloom::doc
