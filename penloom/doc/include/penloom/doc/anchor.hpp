#pragma once
// Placement of pictures, shapes, groups and graphics: inline, or floating with text wrap.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loom/base/enum_names.hpp"
#include "loom/base/owned.hpp"

namespace penloom::doc {

using loom::enum_from_name;
using loom::enum_name;
using loom::Owned;

enum class WrapKind : uint8_t { inline_, square, tight, through, topAndBottom, behindText, inFrontOfText };
LOOM_ENUM_NAMES(WrapKind, "WrapKind", "inline", "square", "tight", "through", "topAndBottom", "behindText",
                "inFrontOfText");
enum class WrapSide : uint8_t { bothSides, left, right, largest };
LOOM_ENUM_NAMES(WrapSide, "WrapSide", "bothSides", "left", "right", "largest");
enum class RelativeFrom : uint8_t {
  column, margin, page, paragraph, leftMargin, rightMargin, topMargin, bottomMargin, insideMargin, outsideMargin,
  character, line
};
LOOM_ENUM_NAMES(RelativeFrom, "RelativeFrom", "column", "margin", "page", "paragraph", "leftMargin", "rightMargin",
                "topMargin", "bottomMargin", "insideMargin", "outsideMargin", "character", "line");
enum class PosAlign : uint8_t { start, center, end, inside, outside };
LOOM_ENUM_NAMES(PosAlign, "PosAlign", "start", "center", "end", "inside", "outside");
enum class RelSizeFrom : uint8_t {
  margin, page, leftMargin, rightMargin, topMargin, bottomMargin, insideMargin, outsideMargin
};
LOOM_ENUM_NAMES(RelSizeFrom, "RelSizeFrom", "margin", "page", "leftMargin", "rightMargin", "topMargin", "bottomMargin",
                "insideMargin", "outsideMargin");

struct AltText {
  std::string text;
  std::string title;
  bool decorative = false;
  bool any_set() const { return !text.empty() || !title.empty() || decorative; }
  friend bool operator==(const AltText&, const AltText&) = default;
};

struct RelSize {
  RelSizeFrom from = RelSizeFrom::margin;
  uint32_t pct = 0;
  friend bool operator==(const RelSize&, const RelSize&) = default;
};

struct WrapPolygon {
  bool edited = false;
  std::vector<std::array<int32_t, 2>> points;  // x, y
  friend bool operator==(const WrapPolygon&, const WrapPolygon&) = default;
};

struct Float {
  WrapKind wrap = WrapKind::inline_;
  WrapSide wrapText = WrapSide::bothSides;
  RelativeFrom hRel = RelativeFrom::column;
  RelativeFrom vRel = RelativeFrom::column;
  float x = 0;
  float y = 0;
  std::optional<PosAlign> hAlign;
  std::optional<PosAlign> vAlign;
  float dist = 0;
  float distTop = 0;
  float distBottom = 0;
  std::array<float, 4> effect{};  // left, top, right, bottom
  float rot = 0;
  bool flipH = false;
  bool flipV = false;
  Owned<WrapPolygon> wrapPolygon;
  AltText alt;
  bool hidden = false;
  bool outsideCell = false;
  uint32_t z = 0;
  uint32_t page = 0;
  std::optional<RelSize> relW;
  std::optional<RelSize> relH;
  bool bareTurn = false;
  friend bool operator==(const Float&, const Float&) = default;
};

}  // namespace penloom::doc
