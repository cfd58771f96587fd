#pragma once
// Section properties: page size and margins, columns, header and footer parts, page and line
// numbering, document grid and note settings. A new record is a US Letter portrait page.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "loom/base/owned.hpp"
#include "penloom/doc/basics.hpp"
#include "penloom/doc/change.hpp"
#include "penloom/doc/number_format.hpp"

namespace penloom::doc {

using loom::Owned;

enum class SectionStart : uint8_t { nextPage, continuous, evenPage, oddPage, nextColumn };
LOOM_ENUM_NAMES(SectionStart, "SectionStart", "nextPage", "continuous", "evenPage", "oddPage", "nextColumn");
enum class PageVAlign : uint8_t { top, center, justify, bottom };
LOOM_ENUM_NAMES(PageVAlign, "PageVAlign", "top", "center", "justify", "bottom");
enum class ChapterSep : uint8_t { hyphen, period, colon, emDash, enDash };
LOOM_ENUM_NAMES(ChapterSep, "ChapterSep", "hyphen", "period", "colon", "emDash", "enDash");
enum class LineNumberRestart : uint8_t { page, section, continuous };
LOOM_ENUM_NAMES(LineNumberRestart, "LineNumberRestart", "page", "section", "continuous");
enum class DocGridType : uint8_t { default_, lines, linesAndChars, snapToChars };
LOOM_ENUM_NAMES(DocGridType, "DocGridType", "default", "lines", "linesAndChars", "snapToChars");
enum class NotePos : uint8_t { pageBottom, beneathText, sectEnd, docEnd };
LOOM_ENUM_NAMES(NotePos, "NotePos", "pageBottom", "beneathText", "sectEnd", "docEnd");
enum class NoteRestart : uint8_t { continuous, eachSect, eachPage };
LOOM_ENUM_NAMES(NoteRestart, "NoteRestart", "continuous", "eachSect", "eachPage");

struct Columns {
  uint32_t count = 1;
  float space = 36;
  bool separator = false;
  std::vector<std::pair<float, float>> widths;  // (width, space after) per column
  friend bool operator==(const Columns&, const Columns&) = default;
};

// Header or footer part ids; unset means none given by this section.
struct HeaderSet {
  std::optional<uint32_t> default_, first, even;
  friend bool operator==(const HeaderSet&, const HeaderSet&) = default;
};

struct LineNumbering {
  uint32_t countBy = 1;
  uint32_t start = 1;
  float distance = 0;
  LineNumberRestart restart = LineNumberRestart::page;
  friend bool operator==(const LineNumbering&, const LineNumbering&) = default;
};

struct DocGrid {
  DocGridType type = DocGridType::default_;
  float linePitch = 18;
  int32_t charSpace = 0;
  friend bool operator==(const DocGrid&, const DocGrid&) = default;
};

struct NoteProps {
  std::optional<NotePos> pos;
  std::optional<NumFormat> numFmt;
  std::optional<uint32_t> numStart;
  std::optional<NoteRestart> numRestart;
  bool all_unset() const { return !pos && !numFmt && !numStart && !numRestart; }
  friend bool operator==(const NoteProps&, const NoteProps&) = default;
};

struct SectionProps {
  SectionStart start = SectionStart::nextPage;
  float pageW = 612;
  float pageH = 792;
  bool landscape = false;
  float marginTop = 72;
  float marginBottom = 72;
  float marginLeft = 72;
  float marginRight = 72;
  float header = 36;
  float footer = 36;
  float headerGap = 0;
  float footerGap = 0;
  float gutter = 0;
  Columns columns;
  HeaderSet headers;
  HeaderSet footers;
  bool titlePage = false;
  std::optional<uint32_t> pageNumStart;
  NumFormat pageNumFormat = NumFormat::Decimal;
  std::optional<uint8_t> chapterStyle;
  std::optional<ChapterSep> chapterSep;
  bool pageNumSet = false;
  std::optional<LineNumbering> lineNumbers;
  PageVAlign valign = PageVAlign::top;
  std::optional<bool> formProt;
  std::optional<Borders> pageBorders;
  bool rtl = false;
  TextDirection textDirection = TextDirection::horizontal;
  bool textDirectionSet = false;
  Owned<PropChange<SectionProps>> fmtChange;
  std::optional<DocGrid> docGrid;
  NoteProps footnotePr;
  NoteProps endnotePr;
  std::optional<uint16_t> paperSrcFirst;
  std::optional<uint16_t> paperSrcOther;
  std::optional<bool> noEndnote;
  std::optional<uint32_t> footnoteColumns;
  std::optional<bool> balanceColumns;

  // Takes each of the six header and footer references this section does not set from `other`.
  void fill_headers_from(const SectionProps& other);
  // The text columns' spans (left edge from the usable width's left edge, width), column 1 first.
  std::vector<std::pair<float, float>> column_spans() const;
  friend bool operator==(const SectionProps&, const SectionProps&);
};

}  // namespace penloom::doc
