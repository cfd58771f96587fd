#pragma once
// A document-shaped set of records for the benchmark: blocks (internally tagged, as the models
// have them), paragraphs with property records and runs, tables of cells holding blocks, inline
// objects, line spacing; many floats and strings.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "loom/json/record.hpp"

namespace bench {

using namespace loom::json;

struct RunProps {
  std::optional<std::string> font;
  std::optional<float> size;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<std::array<uint8_t, 3>> color;
  std::optional<float> spacing;
  std::optional<uint32_t> ins;
  bool operator==(const RunProps&) const = default;
};
inline constexpr Field run_props_json[] = {
    field<&RunProps::font>("font", opt),       field<&RunProps::size>("size", opt),
    field<&RunProps::bold>("bold", opt),       field<&RunProps::italic>("italic", opt),
    field<&RunProps::color>("color", opt),     field<&RunProps::spacing>("spacing", opt),
    field<&RunProps::ins>("ins", opt),
};
constexpr RecordDesc json_record(const RunProps*) { return record("RunProps", run_props_json); }

struct Run {
  std::string text;
  RunProps props;
};
inline constexpr Field run_json[] = {field<&Run::text>("text", req), field<&Run::props>("props", skip_default)};
constexpr RecordDesc json_record(const Run*) { return record("Run", run_json); }

struct Multiple { float value = 0; };
struct Exactly { float value = 0; };
using LineSpacing = std::variant<Multiple, Exactly>;
inline constexpr Alt line_spacing_alts[] = {newtype_alt<LineSpacing, 0, &Multiple::value>("multiple"),
                                            newtype_alt<LineSpacing, 1, &Exactly::value>("exactly")};
constexpr UnionDesc json_union(const LineSpacing*) {
  return adjacent<LineSpacing>("LineSpacing", "rule", "value", line_spacing_alts);
}

enum class Align : uint8_t { Left, Center, Right, Justify };
inline constexpr std::string_view align_names[] = {"left", "center", "right", "justify"};
constexpr EnumDesc json_enum(const Align*) { return enumeration("Align", align_names); }

struct ParaProps {
  std::optional<std::string> style;
  std::optional<Align> align;
  std::optional<float> indentLeft, indentRight, spaceBefore, spaceAfter;
  std::optional<LineSpacing> lineSpacing;
  std::vector<float> tabs;
};
inline constexpr Field para_props_json[] = {
    field<&ParaProps::style>("style", opt),           field<&ParaProps::align>("align", opt),
    field<&ParaProps::indentLeft>("indentLeft", opt), field<&ParaProps::indentRight>("indentRight", opt),
    field<&ParaProps::spaceBefore>("spaceBefore", opt), field<&ParaProps::spaceAfter>("spaceAfter", opt),
    field<&ParaProps::lineSpacing>("lineSpacing", opt), field<&ParaProps::tabs>("tabs", skip_empty),
};
constexpr RecordDesc json_record(const ParaProps*) { return record("ParaProps", para_props_json); }

struct Image {
  std::string name;
  float width = 0, height = 0;
};
inline constexpr Field image_json[] = {field<&Image::name>("name", req), field<&Image::width>("width"),
                                       field<&Image::height>("height")};
constexpr RecordDesc json_record(const Image*) { return record("Image", image_json); }
struct Tab {};
using InlineObject = std::variant<Image, Tab>;
inline constexpr Alt inline_alts[] = {alt<InlineObject, 0>("image"), alt<InlineObject, 1>("tab")};
constexpr UnionDesc json_union(const InlineObject*) { return internal<InlineObject>("InlineObject", "type", inline_alts); }

struct Paragraph {
  ParaProps props;
  std::vector<Run> runs;
  std::vector<InlineObject> objects;
};
inline constexpr Field paragraph_json[] = {field<&Paragraph::props>("props"), field<&Paragraph::runs>("runs"),
                                           field<&Paragraph::objects>("objects", skip_empty)};
constexpr RecordDesc json_record(const Paragraph*) { return record("Paragraph", paragraph_json); }

struct Table;
struct Block;
struct Cell {
  float width = 0;
  std::vector<Block> blocks;
};
struct Row {
  std::optional<float> height;
  std::vector<Cell> cells;
};
struct Table {
  std::vector<float> grid;
  std::vector<Row> rows;
};
struct Block : std::variant<Paragraph, Table> {
  using variant::variant;
};

inline constexpr Field cell_json[] = {field<&Cell::width>("width"), field<&Cell::blocks>("blocks")};
constexpr RecordDesc json_record(const Cell*) { return record("Cell", cell_json); }
inline constexpr Field row_json[] = {field<&Row::height>("height", opt), field<&Row::cells>("cells")};
constexpr RecordDesc json_record(const Row*) { return record("Row", row_json); }
inline constexpr Field table_json[] = {field<&Table::grid>("grid"), field<&Table::rows>("rows")};
constexpr RecordDesc json_record(const Table*) { return record("Table", table_json); }

struct BlockCodec {
  static bool read(In& in, Block& b);
  static void write(Writer& w, const Block& b);
};
BlockCodec json_codec(const Block*);

struct Document {
  std::string title;
  std::map<std::string, std::string> meta;
  std::vector<Block> body;
};
inline constexpr Field document_json[] = {field<&Document::title>("title"), field<&Document::meta>("meta"),
                                          field<&Document::body>("body")};
constexpr RecordDesc json_record(const Document*) { return record("Document", document_json); }

// A deterministic document of about `bytes` bytes of compact JSON.
Document generate(std::size_t bytes);
// The values of the document that live on the heap: texts longer than the inline capacity of
// std::string, and non-empty lists (one buffer each).
std::size_t heap_values(const Document& d);

}  // namespace bench
