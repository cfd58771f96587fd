// Small pure computations over the document model.

#include "penloom/doc/model_computations.hpp"

#include <algorithm>
#include <cmath>

#include "loom/base/utf8.hpp"
#include "penloom/doc/symbol_fonts.hpp"

namespace penloom::doc {

namespace utf8 = loom::utf8;

void note_part_ids(const std::map<uint32_t, Part>& parts, bool footnotes, bool endnotes, std::set<uint32_t>& ids) {
  for (const auto& [id, part] : parts)
    if ((footnotes && part.kind == PartKind::footnote) || (endnotes && part.kind == PartKind::endnote)) ids.insert(id);
}

void number_note_parts(std::span<const uint32_t> ids, uint32_t first, uint32_t last,
                       std::vector<std::pair<uint32_t, uint32_t>>& out) {
  uint64_t number = first;
  for (uint32_t id : ids) {
    if (number > last) break;
    out.emplace_back(id, static_cast<uint32_t>(number++));
  }
}

std::vector<StoryRef> story_list(std::optional<StoryRef> lead, const std::map<uint32_t, Part>& parts) {
  std::vector<StoryRef> out;
  out.reserve(parts.size() + 1);
  if (lead) out.push_back(*lead);
  for (const auto& entry : parts) out.push_back(StoryRef::part(entry.first));
  return out;
}

std::vector<std::pair<float, float>> soft_band_layers(float edge, float width, uint32_t n, float c, uint32_t first,
                                                      uint32_t last) {
  std::vector<std::pair<float, float>> out;
  if (n == 0) return out;
  const double dn = n;
  for (uint32_t i = first; i < last; ++i) {
    double pos = edge - (i - 0.5) * width / dn;
    double divisor = 1 - c * (i - 1.0) / dn;
    double opacity = divisor > 0 ? 1 - (1 - c * i / dn) / divisor : 1;
    if (!(opacity >= 0)) opacity = 0;  // NaN too
    out.emplace_back(static_cast<float>(pos), static_cast<float>(std::min(opacity, 1.0)));
  }
  return out;
}

std::vector<Row> new_table_rows(uint32_t first, uint32_t last, uint32_t columns, float width) {
  std::vector<Row> out;
  if (last <= first) return out;
  out.reserve(last - first);
  for (uint32_t r = first; r < last; ++r) {
    Row row;
    row.cells.reserve(columns);
    for (uint32_t j = 0; j < columns; ++j) {
      Cell c = Cell::create();
      c.props.width = width;
      row.cells.push_back(std::move(c));
    }
    out.push_back(std::move(row));
  }
  return out;
}

std::vector<std::vector<uint32_t>> row_cell_start_columns(std::span<const Row> rows, std::size_t first,
                                                          std::size_t last) {
  std::vector<std::vector<uint32_t>> out;
  last = std::min(last, rows.size());
  for (std::size_t r = first; r < last; ++r) {
    std::vector<uint32_t> starts;
    uint32_t col = std::min(rows[r].props.gridBefore, kMaxGridColumns);
    for (const Cell& c : rows[r].cells) {
      starts.push_back(col);
      col += std::clamp<uint32_t>(c.props.span, 1, kMaxGridColumns);
    }
    out.push_back(std::move(starts));
  }
  return out;
}

bool block_uses_style(const Block& block, std::string_view id, uint32_t depth) {
  if (const Paragraph* p = block.para()) {
    if (p->props.style == id) return true;
    const CharProps& mark = p->mark;
    if (mark.style == id) return true;
    for (const Run& r : p->runs) {
      const CharProps& format = r.props;
      if (format.style == id) return true;
    }
    return false;
  }
  if (depth >= kMaxWalkDepth) return false;
  return table_uses_style_walk(block.table()->rows, id, depth);
}

bool table_uses_style_walk(std::span<const Row> rows, std::string_view id, uint32_t depth) {
  for (const Row& row : rows)
    for (const Cell& cell : row.cells)
      for (const SharedBlock& b : cell.blocks)
        if (block_uses_style(*b, id, depth + 1)) return true;
  return false;
}

std::vector<Paragraph> text_lines_to_paragraphs(std::span<const std::string> lines) {
  std::vector<Paragraph> out;
  out.reserve(lines.size());
  for (std::string_view line : lines) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(Paragraph::from_text(line, CharProps{}));
  }
  return out;
}

std::string blank_control_characters(std::span<const char32_t> chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) c = U' ';
    utf8::append(out, c);
  }
  return out;
}

std::string symbol_font_to_unicode(std::string_view text, std::string_view font) {
  const SymbolTable* table = font_is_symbol(font);
  if (!table) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = utf8::decode(text, i);
    uint32_t entry = 0;
    if (c >= 0xF020 && c <= 0xF0FF)
      entry = table->entries[c - 0xF020];
    else if (c >= 0x20 && c <= 0xFF && c != 0xAD)
      entry = table->entries[c - 0x20];
    bool scalar = entry != 0 && entry <= 0x10FFFF && !(entry >= 0xD800 && entry <= 0xDFFF);
    utf8::append(out, scalar ? static_cast<char32_t>(entry) : c);
  }
  return out;
}

BorderStyle border_style_from_name(std::string_view n) {
  using B = BorderStyle;
  if (n == "nil" || n == "none") return B::none;
  if (n == "double") return B::double_;
  if (n == "dotted") return B::dotted;
  if (n == "dashed" || n == "dashSmallGap") return B::dashed;
  if (n == "dotDash" || n == "dotDotDash") return B::dotDash;
  if (n == "wave" || n == "doubleWave") return B::wave;
  for (B b : {B::thick, B::triple, B::thinThickSmallGap, B::thickThinSmallGap, B::thinThickThinSmallGap,
              B::thinThickMediumGap, B::thickThinMediumGap, B::thinThickThinMediumGap, B::thinThickLargeGap,
              B::thickThinLargeGap, B::thinThickThinLargeGap})
    if (n == enum_name(b)) return b;
  return B::single;
}

}  // namespace penloom::doc
