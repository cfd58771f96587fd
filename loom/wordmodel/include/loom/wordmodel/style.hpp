#pragma once
// The style sheet: document defaults and named styles of four kinds, each inheriting from
// another through `basedOn`; table styles carry conditional regions.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "loom/base/owned.hpp"
#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/enums.hpp"
#include "loom/wordmodel/para_props.hpp"

namespace loom::wordmodel {

// Formatting of one conditional region of a table style.
struct PartFormat {
  CharProps chr;
  std::optional<Rgb> fill;
  std::optional<Borders> borders;
  std::optional<Align> align;
  std::optional<CellVAlign> vAlign;
  friend bool operator==(const PartFormat&, const PartFormat&) = default;
};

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
  std::optional<uint32_t> bandSize, colBandSize;
  CharProps firstColChr, totalChr;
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
  std::map<TableRegion, PartFormat> regions;  // kept in region order
  friend bool operator==(const TableStyleParts&, const TableStyleParts&) = default;
};

struct Style {
  std::string id, name;
  StyleKind kind = StyleKind::Paragraph;
  std::optional<std::string> basedOn, next, linked;
  ParaProps para;
  CharProps chr;
  std::optional<uint32_t> priority;
  bool quick = false, hidden = false, builtin = false, locked = false, default_ = false;
  Owned<TableStyleParts> table;
  Owned<PropChange<ParaProps>> paraChange;
  Owned<PropChange<CharProps>> chrChange;
  friend bool operator==(const Style&, const Style&) = default;
};

struct StyleSheet {
  CharProps defaultChr;
  ParaProps defaultPara;
  bool defaultParaPresent = true;
  std::vector<Style> styles;
  std::optional<std::string> latentStyles;
  friend bool operator==(const StyleSheet&, const StyleSheet&) = default;
};

// The built-in sheet of 54 styles that a new document starts with.
StyleSheet default_style_sheet();
// No styles, empty defaults.
StyleSheet wordmodel_style_sheet_empty();

// Longest based-on chain followed; longer ancestries are cut at the root end.
inline constexpr std::size_t kMaxStyleChain = 32;

// The first style of the list with the id, or null. A linear search, except while a
// `StyleLookupScope` over the same list is open on this thread.
const Style* wordmodel_find_style(const std::vector<Style>& styles, std::string_view id);

// While alive, every lookup on this thread in `styles` (the same list, unchanged) goes through a
// hash index built once, so a pass that resolves the style chain of every paragraph costs time
// linear in the document rather than in paragraphs times styles. The list must not change while
// the scope is open; scopes nest.
class StyleLookupScope {
 public:
  explicit StyleLookupScope(const std::vector<Style>& styles);
  ~StyleLookupScope();
  StyleLookupScope(const StyleLookupScope&) = delete;
  StyleLookupScope& operator=(const StyleLookupScope&) = delete;

  const Style* find(const std::vector<Style>& styles, std::string_view id) const;

 private:
  const std::vector<Style>* styles_;
  const Style* data_;
  std::size_t size_;
  std::unordered_map<std::string_view, const Style*> index_;
  const StyleLookupScope* outer_;
};
// The style and its ancestors, root first; empty for an unknown id; stops at a cycle.
std::vector<const Style*> wordmodel_style_chain(const std::vector<Style>& styles, std::string_view id);
std::optional<std::vector<TabStop>> wordmodel_merge_tab_stops(const std::optional<std::vector<TabStop>>& acc,
                                                              const std::optional<std::vector<TabStop>>& next);
struct ParaCharProps {
  ParaProps para;
  CharProps chr;
};
ParaCharProps wordmodel_resolve_paragraph_style(const std::vector<Style>& styles, std::string_view id,
                                                ParaProps start_para, CharProps start_chr);
CharProps wordmodel_style_run_props(const std::vector<Style>& styles, std::optional<std::string_view> para_style,
                                    std::optional<std::string_view> char_style, CharProps start);
void wordmodel_style_sheet_upsert(StyleSheet& sheet, Style style);

// Table style regions.
std::optional<TableRegion> wordmodel_table_region_from_name(std::string_view name);
PartFormat wordmodel_table_region_format(const TableStyleParts& parts, TableRegion region);
void wordmodel_set_table_region_format(TableStyleParts& parts, TableRegion region, PartFormat format);
void wordmodel_region_format_overlay(PartFormat& lower, const PartFormat& upper);
bool wordmodel_region_format_is_empty(const PartFormat& format);
void wordmodel_table_parts_overlay(TableStyleParts& lower, const TableStyleParts& upper);

struct ResolvedTableStyle {
  ParaProps para;
  CharProps chr;
  TableStyleParts parts;
};
std::optional<ResolvedTableStyle> wordmodel_resolved_table_style(const std::vector<Style>& styles,
                                                                 std::string_view id);
struct Table;
// For each row, the run properties the table style gives each of its cells.
std::optional<std::vector<std::vector<CharProps>>> wordmodel_table_cell_run_props(const std::vector<Style>& styles,
                                                                                  const Table& table);
struct RegionBorders {
  TableRegion region;
  Borders borders;
};
struct CellBorders {
  std::optional<Border> top, left, bottom, right;
  friend bool operator==(const CellBorders&, const CellBorders&) = default;
};
CellBorders wordmodel_table_cell_borders(const std::vector<RegionBorders>& entries, uint32_t row, uint32_t row_count,
                                         bool first_col, bool last_col);

}  // namespace loom::wordmodel
