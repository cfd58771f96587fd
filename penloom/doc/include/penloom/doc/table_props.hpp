#pragma once
// Properties of tables, rows and cells. Most fields are optional so that a table's record can be
// laid over its table style's.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "loom/base/owned.hpp"
#include "penloom/doc/anchor.hpp"
#include "penloom/doc/basics.hpp"
#include "penloom/doc/change.hpp"

namespace penloom::doc {

using loom::Owned;

enum class HeightRule : uint8_t { auto_, atLeast, exact };
LOOM_ENUM_NAMES(HeightRule, "HeightRule", "auto", "atLeast", "exact");
enum class VMerge : uint8_t { none, restart, continue_ };
LOOM_ENUM_NAMES(VMerge, "VMerge", "none", "restart", "continue");
enum class CellVAlign : uint8_t { top, center, bottom };
LOOM_ENUM_NAMES(CellVAlign, "CellVAlign", "top", "center", "bottom");
enum class MergeChangeKind : uint8_t { continue_, restart };
LOOM_ENUM_NAMES(MergeChangeKind, "MergeChangeKind", "continue", "restart");
enum class PictureRepeat : uint8_t { none, tile, stretch };
LOOM_ENUM_NAMES(PictureRepeat, "PictureRepeat", "none", "tile", "stretch");

struct TableLook {
  bool headerRow = true;
  bool totalRow = false;
  bool bandedRows = true;
  bool firstColumn = true;
  bool lastColumn = false;
  bool bandedColumns = false;
  friend bool operator==(const TableLook&, const TableLook&) = default;
};

struct TableFloat {
  RelativeFrom hRel = RelativeFrom::column;
  RelativeFrom vRel = RelativeFrom::column;
  float x = 0;
  float y = 0;
  std::optional<PosAlign> hAlign;
  std::optional<PosAlign> vAlign;
  std::array<float, 4> dist{};  // left, top, right, bottom
  bool overlap = false;
  friend bool operator==(const TableFloat&, const TableFloat&) = default;
};

struct TableProps {
  std::optional<std::string> style;
  std::optional<float> width;
  std::optional<float> widthPct;
  std::optional<Align> align;
  std::optional<float> indent;
  std::optional<Borders> borders;
  std::optional<std::array<float, 4>> cellMargins;  // top, left, bottom, right
  bool fixed = false;
  TableLook look;
  std::optional<Rgb> shading;
  std::optional<std::string> caption;
  std::optional<std::string> description;
  std::optional<TableFloat> float_;
  Owned<PropChange<TableProps>> fmtChange;
  bool bidiVisual = false;
  std::optional<float> spaceBefore;
  std::optional<float> spaceAfter;
  friend bool operator==(const TableProps&, const TableProps&);
};

struct RowProps {
  std::optional<float> height;
  HeightRule heightRule = HeightRule::auto_;
  bool header = false;
  bool cantSplit = false;
  Owned<TableProps> exceptions;
  uint32_t gridBefore = 0;
  std::optional<float> wBefore;
  uint32_t gridAfter = 0;
  std::optional<float> wAfter;
  Owned<PropChange<RowProps>> fmtChange;
  friend bool operator==(const RowProps&, const RowProps&);
};

struct CellMergeChange {
  uint32_t rev = 0;
  std::optional<MergeChangeKind> vMerge;
  std::optional<MergeChangeKind> vMergeOrig;
  friend bool operator==(const CellMergeChange&, const CellMergeChange&) = default;
};

// A cell's background picture. `size` is (width, height); `align` is (horizontal, vertical),
// each a fraction from 0 (left, top) to 1 (right, bottom).
struct CellPicture {
  std::string media;
  std::array<float, 2> size{};
  PictureRepeat repeat = PictureRepeat::none;
  std::array<float, 2> align{};
  friend bool operator==(const CellPicture&, const CellPicture&) = default;
};

struct CellProps {
  std::optional<float> width;
  std::optional<float> widthPct;
  uint32_t span = 1;  // grid columns covered; 0 and 1 both mean one (the JSON form reads an absent span as 0)
  VMerge vmerge = VMerge::none;
  std::optional<Rgb> shading;
  Owned<Borders> borders;  // rare and large: in an allocation of its own
  std::optional<CellVAlign> valign;
  std::optional<std::array<float, 4>> margins;
  std::optional<std::array<std::optional<float>, 4>> partialMargins;
  TextDirection textDirection = TextDirection::horizontal;
  bool textDirectionSet = false;
  bool noWrap = false;
  bool hideMark = false;
  Owned<PropChange<CellProps>> fmtChange;
  Owned<CellMergeChange> mergeChange;
  Owned<CellPicture> picture;
  friend bool operator==(const CellProps&, const CellProps&);
};

}  // namespace penloom::doc
