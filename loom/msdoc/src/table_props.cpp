// The table modifiers of a paragraph.
#include "loom/msdoc/table_props.hpp"

#include <algorithm>

#include "le.hpp"
#include "loom/msdoc/sprm.hpp"

namespace loom::msdoc {
namespace {

using wordmodel::Rgb;

constexpr float kMaxLength = 1584;

constexpr Rgb kIco[16] = {{0, 0, 0},     {0, 0, 255},     {0, 255, 255},   {0, 255, 0},   {255, 0, 255}, {255, 0, 0},
                          {255, 255, 0}, {255, 255, 255}, {0, 0, 128},     {0, 128, 128}, {0, 128, 0},   {128, 0, 128},
                          {128, 0, 0},   {128, 128, 0},   {128, 128, 128}, {192, 192, 192}};

int16_t s16(std::span<const uint8_t> b, std::size_t at) { return static_cast<int16_t>(le::u16(b, at)); }

// The colour of a 10-byte SHD: the foreground for a solid pattern, else the background; an
// automatic colour gives none.
std::optional<Rgb> shd_colour(std::span<const uint8_t> shd) {
  const uint16_t ipat = le::u16(shd, 8);
  const auto cv = shd.subspan(ipat == 1 ? 0 : 4, 4);
  if (cv[3] == 0xFF) return std::nullopt;
  return Rgb{cv[0], cv[1], cv[2]};
}

template <class T> void put_cell(std::vector<std::pair<uint8_t, T>>& list, uint8_t cell, T value) {
  for (auto& [c, v] : list) {
    if (c == cell) {
      v = std::move(value);
      return;
    }
  }
  list.emplace_back(cell, std::move(value));
}

// Cells first .. min(lim, 63) - 1.
template <class F> void each_cell(uint8_t first, uint8_t lim, F f) {
  for (uint32_t c = first; c < std::min<uint32_t>(lim, kMaxTableCells); ++c) f(static_cast<uint8_t>(c));
}

struct Lengths {
  std::optional<int16_t> dxa_left, dxa_gap_half;
  std::optional<float> indent() const {
    if (!dxa_left) return std::nullopt;
    const float v = static_cast<float>(*dxa_left) / 20.0f - (dxa_gap_half ? static_cast<float>(*dxa_gap_half) / 20.0f : 0.0f);
    return std::clamp(v, -kMaxLength, kMaxLength);
  }
};

void shd_array(ParagraphTableInfo& t, std::span<const uint8_t> op, uint32_t first_cell, uint32_t max_entries, bool raw) {
  if (op.empty()) return;
  const std::size_t entries = std::min<std::size_t>({op[0] / 10u, (op.size() - 1) / 10, max_entries});
  for (std::size_t i = 0; i < entries; ++i) {
    const auto shd = op.subspan(1 + 10 * i, 10);
    const auto cell = static_cast<uint8_t>(first_cell + i);
    if (le::u16(shd, 8) == 0xFFFF) {
      if (!raw) put_cell(t.shading, cell, std::optional<Rgb>());
      continue;
    }
    put_cell(t.shading, cell, shd_colour(shd));
  }
}

}  // namespace

ParagraphTableInfo read_paragraph_table_info(std::span<const uint8_t> grpprl, RevisionTable* revisions) {
  ParagraphTableInfo t;
  Lengths lengths;
  std::optional<ParagraphTableInfo> snapshot;
  std::optional<std::optional<std::pair<uint16_t, uint32_t>>> mark;
  sprm_walk(grpprl, [&](std::span<const uint8_t> op, uint16_t code) {
    const std::size_t n = op.size();
    switch (code) {
      case 0x2416: if (n >= 1) t.in_table = op[0] != 0; break;
      case 0x2417: if (n >= 1) t.row_end = op[0] != 0; break;
      case 0x6649:
        if (n >= 4) t.depth = static_cast<uint32_t>(std::max<int32_t>(static_cast<int32_t>(le::u32(op, 0)), 0));
        break;
      case 0x3404: if (n >= 1) t.header = op[0] != 0; break;
      case 0x3403: case 0x3466: if (n >= 1) t.cant_split = op[0] != 0; break;
      case 0x5400: case 0x548A:
        if (n >= 2) {
          const uint16_t v = le::u16(op, 0);
          t.align = v == 1 ? TableAlign::Center : v == 2 ? TableAlign::Right : TableAlign::Left;
        }
        break;
      case 0x9601: if (n >= 2) lengths.dxa_left = s16(op, 0); break;
      case 0x9602: if (n >= 2) lengths.dxa_gap_half = s16(op, 0); break;
      case 0x9407:
        if (n >= 2) {
          const int16_t v = s16(op, 0);
          t.height_rule = v >= 0 ? HeightRule::AtLeast : HeightRule::Exact;
          t.height = std::min(static_cast<float>(v >= 0 ? v : -static_cast<int32_t>(v)) / 20.0f, kMaxLength);
        }
        break;
      case 0xD608: {
        t.cell_edges.clear();
        if (n < 3 || op[2] == 0) break;
        const std::size_t count = static_cast<std::size_t>(op[2]) + 1;
        for (std::size_t i = 0; i < count && 3 + 2 * i + 2 <= n; ++i) t.cell_edges.push_back(static_cast<float>(s16(op, 3 + 2 * i)) / 20.0f);
        break;
      }
      case 0xD605: {
        TableBorders b;
        std::optional<wordmodel::Border>* slots[6] = {&b.top, &b.left, &b.bottom, &b.right, &b.inside_h, &b.inside_v};
        for (std::size_t i = 0; i < 6; ++i) {
          if (1 + 4 * i + 4 <= n) *slots[i] = brc80_to_border(op.subspan(1 + 4 * i, 4));
        }
        t.borders = b;
        break;
      }
      case 0xD609: {
        if (n < 1) break;
        const std::size_t entries = std::min<std::size_t>({op[0] / 2u, (n - 1) / 2, kMaxTableCells});
        for (std::size_t i = 0; i < entries; ++i) {
          const uint16_t v = le::u16(op, 1 + 2 * i);
          const uint16_t fore = v & 0x1F, back = (v >> 5) & 0x1F, ipat = v >> 10;
          if (fore == 31 && back == 31) continue;
          const uint16_t ico = ipat == 1 ? fore : back;
          if (ico < 1 || ico > 16) continue;
          put_cell(t.shading, static_cast<uint8_t>(i), std::optional<Rgb>(kIco[ico - 1]));
        }
        break;
      }
      case 0xD612: shd_array(t, op, 0, 22, false); break;
      case 0xD670: shd_array(t, op, 0, 22, true); break;
      case 0xD616: shd_array(t, op, 22, 22, false); break;
      case 0xD671: shd_array(t, op, 22, 22, true); break;
      case 0xD60C: shd_array(t, op, 44, 19, false); break;
      case 0xD672: shd_array(t, op, 44, 19, true); break;
      case 0xD62D:
        if (n >= 13) {
          const auto shd = op.subspan(3, 10);
          if (le::u16(shd, 8) == 0xFFFF) break;
          if (auto c = shd_colour(shd)) each_cell(op[1], op[2], [&](uint8_t cell) { put_cell(t.shading, cell, std::optional<Rgb>(*c)); });
        }
        break;
      case 0xD635:
        if (n >= 6) {
          const uint8_t fts = op[3];
          if (fts == 3) {
            const float w = std::clamp(static_cast<float>(s16(op, 4)) / 20.0f, 0.0f, kMaxLength);
            each_cell(op[1], op[2], [&](uint8_t cell) { put_cell(t.widths, cell, w); });
          } else if (fts == 2) {
            const float p = std::min(static_cast<float>(le::u16(op, 4)) / 50.0f, 100.0f);
            each_cell(op[1], op[2], [&](uint8_t cell) { put_cell(t.width_pcts, cell, p); });
          }
        }
        break;
      case 0xD62C:
        if (n >= 4) {
          const CellVAlign a = op[3] == 1 ? CellVAlign::Center : op[3] == 2 ? CellVAlign::Bottom : CellVAlign::Top;
          each_cell(op[1], op[2], [&](uint8_t cell) { put_cell(t.valigns, cell, a); });
        }
        break;
      case 0xD62B:
        if (n >= 3 && (op[2] == 3 || op[2] == 1)) {
          const bool known = std::any_of(t.vmerges.begin(), t.vmerges.end(), [&](const auto& p) { return p.first == op[1]; });
          if (!known) t.vmerges.emplace_back(op[1], op[2] == 3 ? VMerge::Restart : VMerge::Continue);
        }
        break;
      case 0x5624:
        if (n >= 2 && op[1] > op[0] && t.merges.size() < kMaxMerges) t.merges.emplace_back(op[0], op[1]);
        break;
      case 0x3668:
        if (n >= 1) {
          if (op[0] != 0) {
            snapshot = t;
            snapshot->indent = lengths.indent();
          } else {
            snapshot.reset();
          }
        }
        break;
      case 0xD667:
        if (n >= 8 && op[0] == 7) {
          if (op[1] == 1) {
            mark = std::optional<std::pair<uint16_t, uint32_t>>(std::pair{le::u16(op, 2), le::u32(op, 4)});
          } else if (op[1] == 0) {
            mark = std::optional<std::pair<uint16_t, uint32_t>>();
          }
        }
        break;
      default: break;
    }
  });
  t.indent = lengths.indent();
  if ((t.in_table || t.row_end) && snapshot && mark && *mark && revisions) {
    if (auto id = revisions->revision_id(RevisionKind::Format, (*mark)->first, (*mark)->second)) {
      t.revision = id;
      snapshot->previous = nullptr;
      snapshot->revision.reset();
      t.previous = std::move(*snapshot);
    }
  }
  return t;
}

}  // namespace loom::msdoc
