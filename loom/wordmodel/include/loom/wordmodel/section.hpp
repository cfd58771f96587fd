#pragma once
// Section properties: page size and margins, columns, header and footer parts, page and line
// numbering, the document grid and note settings.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "loom/base/owned.hpp"
#include "loom/wordmodel/enums.hpp"
#include "loom/wordmodel/para_props.hpp"

namespace loom::wordmodel {

struct Columns {
  uint32_t count = 1;
  float space = 36;
  bool separator = false;
  std::vector<std::pair<float, float>> widths;  // width and space after, per column
  friend bool operator==(const Columns&, const Columns&) = default;
};

struct HeaderSet {
  std::optional<uint32_t> default_, first, even;  // part ids
  friend bool operator==(const HeaderSet&, const HeaderSet&) = default;
};

struct NoteProps {
  std::optional<NotePos> pos;
  std::optional<NumFormat> numFmt;
  std::optional<uint32_t> numStart;
  std::optional<NoteRestart> numRestart;
  friend bool operator==(const NoteProps&, const NoteProps&) = default;
  bool is_empty() const { return *this == NoteProps{}; }
};

struct LineNumbering {
  uint32_t countBy = 0;
  uint32_t start = 0;
  float distance = 0;
  LineNumberRestart restart = LineNumberRestart::Page;
  friend bool operator==(const LineNumbering&, const LineNumbering&) = default;
};

struct DocGrid {
  DocGridType type = DocGridType::Default;
  float linePitch = 0;
  int32_t charSpace = 0;
  friend bool operator==(const DocGrid&, const DocGrid&) = default;
};

// A default-constructed record is the section of a new document: US Letter portrait with
// one-inch margins, half-inch header and footer distances, one column.
struct SectionProps {
  SectionStart start = SectionStart::NextPage;
  float pageW = 612, pageH = 792;
  bool landscape = false;
  float marginTop = 72, marginBottom = 72, marginLeft = 72, marginRight = 72;
  float header = 36, footer = 36;
  float headerGap = 0, footerGap = 0;
  float gutter = 0;
  Columns columns;
  HeaderSet headers, footers;
  bool titlePage = false;
  std::optional<uint32_t> pageNumStart;
  NumFormat pageNumFormat = NumFormat::Decimal;
  std::optional<uint8_t> chapterStyle;
  std::optional<ChapterSep> chapterSep;
  bool pageNumSet = false;
  std::optional<LineNumbering> lineNumbers;
  PageVAlign valign = PageVAlign::Top;
  std::optional<bool> formProt;
  Owned<Borders> pageBorders;
  bool rtl = false;
  TextFlowDirection textDirection = TextFlowDirection::Horizontal;
  bool textDirectionSet = false;
  Owned<PropChange<SectionProps>> fmtChange;
  std::optional<DocGrid> docGrid;
  NoteProps footnotePr, endnotePr;
  std::optional<uint16_t> paperSrcFirst, paperSrcOther;
  std::optional<bool> noEndnote;
  std::optional<uint32_t> footnoteColumns;
  std::optional<bool> balanceColumns;
  friend bool operator==(const SectionProps&, const SectionProps&) = default;
};

}  // namespace loom::wordmodel
