#pragma once
// Table, row and cell formatting records. Unlike paragraph and character properties, most
// unset members of these records are written to JSON as null (see the JSON declarations).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "loom/base/owned.hpp"
#include "loom/wordmodel/color.hpp"
#include "loom/wordmodel/enums.hpp"
#include "loom/wordmodel/para_props.hpp"

namespace loom::wordmodel {

using Sides4 = std::array<float, 4>;

struct TableFloat {
  AnchorBase hRel = AnchorBase::Column;
  AnchorBase vRel = AnchorBase::Column;
  float x = 0, y = 0;
  std::optional<AnchorAlign> hAlign, vAlign;
  Sides4 dist{};  // left, top, right, bottom
  bool overlap = false;
  friend bool operator==(const TableFloat&, const TableFloat&) = default;
};

struct TableLook {
  bool headerRow = false, totalRow = false, bandedRows = false, firstColumn = false, lastColumn = false,
       bandedColumns = false;
  friend bool operator==(const TableLook&, const TableLook&) = default;
};

struct TableProps {
  std::optional<std::string> style;
  std::optional<float> width, widthPct;
  std::optional<Align> align;
  std::optional<float> indent;
  std::optional<Borders> borders;
  std::optional<Sides4> cellMargins;  // top, left, bottom, right
  bool fixed = false;
  TableLook look;
  std::optional<Rgb> shading;
  std::optional<std::string> caption, description;
  std::optional<TableFloat> float_;
  Owned<PropChange<TableProps>> fmtChange;
  bool bidiVisual = false;
  std::optional<float> spaceBefore, spaceAfter;
  friend bool operator==(const TableProps&, const TableProps&) = default;
};

struct RowProps {
  std::optional<float> height;
  HeightRule heightRule = HeightRule::Auto;
  bool header = false, cantSplit = false;
  Owned<TableProps> exceptions;
  uint32_t gridBefore = 0;
  std::optional<float> wBefore;
  uint32_t gridAfter = 0;
  std::optional<float> wAfter;
  Owned<PropChange<RowProps>> fmtChange;
  friend bool operator==(const RowProps&, const RowProps&) = default;
};

struct CellPicture {
  std::string media;
  std::array<float, 2> size{};
  PictureRepeat repeat = PictureRepeat::None;
  std::array<float, 2> align{};
  friend bool operator==(const CellPicture&, const CellPicture&) = default;
};

using PartialSides4 = std::array<std::optional<float>, 4>;  // top, left, bottom, right

struct CellProps {
  std::optional<float> width, widthPct;
  uint32_t span = 0;  // grid columns spanned; 0 counts as 1 where spans are used
  VMerge vmerge = VMerge::None;
  std::optional<Rgb> shading;
  Owned<Borders> borders;  // rare and large: in an allocation of its own
  std::optional<CellVAlign> valign;
  std::optional<Sides4> margins;  // top, left, bottom, right
  std::optional<PartialSides4> partialMargins;
  TextFlowDirection textDirection = TextFlowDirection::Horizontal;
  bool textDirectionSet = false, noWrap = false, hideMark = false;
  Owned<PropChange<CellProps>> fmtChange;
  Owned<CellPicture> picture;
  friend bool operator==(const CellProps&, const CellProps&) = default;
};

}  // namespace loom::wordmodel
