#include "penloom/pdf/imposition.hpp"

#include <algorithm>
#include <cmath>

#include <loom/base/panic.hpp>

namespace penloom::pdf {

std::vector<ImpositionSlot> imposition_all_slots(const std::vector<uint64_t>& pages) {
  return {pages.begin(), pages.end()};
}

std::vector<ImpositionCell> imposition_cells(std::span<const ImpositionSlot> slots, float width, float height,
                                             uint32_t columns, uint32_t rows) {
  if (columns == 0 || rows == 0) loom::panic("imposition grid without columns or rows");
  std::vector<ImpositionCell> cells;
  const float cw = width / static_cast<float>(columns), ch = height / static_cast<float>(rows);
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i]) continue;  // an empty slot keeps its place
    uint32_t col = static_cast<uint32_t>(i % columns), row = static_cast<uint32_t>(i / columns);
    cells.push_back({*slots[i], static_cast<float>(col) * width / static_cast<float>(columns),
                     static_cast<float>(row) * height / static_cast<float>(rows), cw, ch});
  }
  return cells;
}

std::vector<ImpositionSheet> imposition_sheets(const std::vector<ImpositionSlot>& slots, uint32_t per_sheet, float width,
                                               float height, uint32_t columns, uint32_t rows) {
  if (per_sheet == 0) loom::panic("imposition sheet without cells");
  std::vector<ImpositionSheet> sheets;
  for (size_t start = 0; start < slots.size(); start += per_sheet) {
    size_t n = std::min<size_t>(per_sheet, slots.size() - start);
    sheets.push_back({imposition_cells(std::span(slots).subspan(start, n), width, height, columns, rows), width, height});
  }
  return sheets;
}

std::vector<size_t> imposition_copies_collated(size_t sheets, uint32_t copies) {
  std::vector<size_t> order;
  for (uint32_t c = 0; c < copies; ++c)
    for (size_t s = 0; s < sheets; ++s) order.push_back(s);
  return order;
}

std::vector<size_t> imposition_copies_uncollated(size_t sheets, uint32_t copies) {
  std::vector<size_t> order;
  for (size_t s = 0; s < sheets; ++s)
    for (uint32_t c = 0; c < copies; ++c) order.push_back(s);
  return order;
}

std::vector<size_t> imposition_copies_uncollated_pairs(size_t sheets, uint32_t copies) {
  std::vector<size_t> order;
  for (size_t s = 0; s < sheets; s += 2)
    for (uint32_t c = 0; c < copies; ++c) {
      order.push_back(s);
      if (s + 1 < sheets) order.push_back(s + 1);
    }
  return order;
}

PageGeometry page_output_geometry(const PageBox& page, std::optional<std::pair<float, float>> paper) {
  const float a = page.width, e = page.height, b = page.markup_width;
  float f = a, d = 1, g = 0;
  if (b > 0 && b < 1'000'000 && std::fabs(a) < 1'000'000 && a - b > 1) {
    f = a - b;
    d = f / a;
    g = (1 - d) * e * 0.5f;
  }
  PageGeometry geo{f, e, f, d, 0, g};
  if (!paper) return geo;
  auto [pw, ph] = *paper;
  auto usable = [](float v) { return std::isfinite(v) && v >= 1; };
  if (!usable(f) || !usable(e) || !usable(pw) || !usable(ph)) {
    if (!std::isfinite(geo.width)) geo.width = 0;
    if (!std::isfinite(geo.height)) geo.height = 0;
    return geo;
  }
  float lo = std::min(pw, ph), hi = std::max(pw, ph);
  float v = f > e ? hi : lo, w = f > e ? lo : hi;
  float t = std::isnan(w / e) ? v / f : std::min(v / f, w / e);
  float r = (w - e * t) / 2;
  float c = 0;
  bool used = std::isfinite(r) && std::isfinite(t) && t > 0;
  if (used) {
    c = (v - f * t) / 2;
    if (!std::isfinite(c)) used = false;
  }
  if (!used) {
    t = 1;
    r = 0;
    c = 0;
    geo.width = std::isfinite(f) ? f : 0;
    geo.height = std::isfinite(e) ? e : 0;
  } else {
    geo.width = v;
    geo.height = w;
  }
  geo.content_width = f;
  geo.scale = d * t;
  geo.x_offset = c;
  geo.y_offset = g * t + r;
  return geo;
}

float sheet_side_length(float v) { return std::isfinite(v) ? std::clamp(v, 3.0f, MAX_SHEET_SIDE) : 612.0f; }

namespace {

PdfWriteError failed(std::string m) { return PdfWriteError{PdfWriteError::Failed{std::move(m)}}; }

std::vector<PrintSheet> grid_sheets(const std::vector<ImpositionSlot>& slots, float w, float h, uint32_t columns,
                                    uint32_t rows) {
  std::vector<PrintSheet> out;
  for (auto& s : imposition_sheets(slots, columns * rows, w, h, columns, rows)) {
    PrintSheet p{{}, s.width, s.height};
    for (auto& c : s.cells) p.cells.push_back({c.page, c.x, c.y, c.width, c.height});
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

loom::Result<std::vector<PrintSheet>, PdfWriteError> plan_print_sheets(
    uint8_t kind, uint8_t count, const std::vector<PageBox>& pages, const std::vector<uint64_t>& selection,
    std::optional<std::pair<float, float>> sheet_size) {
  if (selection.empty()) return loom::fail(PdfWriteError{PdfWriteError::NoPages{}});
  if (kind != 0 && selection.size() > MAX_IMPOSED_PAGES)
    return loom::fail(failed("a print job may contain at most 5000 logical pages"));
  for (uint64_t i : selection)
    if (i >= pages.size()) return loom::fail(PdfWriteError{PdfWriteError::PageNotFound{i + 1}});

  if (kind == 0) {
    std::vector<PrintSheet> out;
    out.reserve(selection.size());
    for (uint64_t i : selection) {
      PageGeometry g = page_output_geometry(pages[i], sheet_size);
      out.push_back({{SheetCell{i, 0, 0, g.width, g.height}}, g.width, g.height});
    }
    return out;
  }

  float w, h;
  if (sheet_size) {
    std::tie(w, h) = *sheet_size;
  } else {
    const PageBox& first = pages[selection.front()];
    w = first.width - first.markup_width;
    h = first.height;
  }
  auto ok = [](float v) { return std::isfinite(v) && v > 0 && v <= MAX_SHEET_SIDE; };
  if (!ok(w) || !ok(h)) return loom::fail(failed("invalid print sheet dimensions"));
  auto landscape = [&] {
    if (w < h) std::swap(w, h);
  };

  if (kind == 2) {
    landscape();
    size_t n = (selection.size() + 3) / 4 * 4;
    bool reversed = count & 1;
    std::vector<ImpositionSlot> slots;
    slots.reserve(n);
    auto slot = [&](size_t s) -> ImpositionSlot {
      return s < selection.size() ? ImpositionSlot(selection[s]) : std::nullopt;
    };
    for (size_t k = 0; k < n / 2; ++k) {
      size_t j = n - 1 - k;
      bool even = k % 2 == 0;
      if (even != reversed) {
        slots.push_back(slot(j));
        slots.push_back(slot(k));
      } else {
        slots.push_back(slot(k));
        slots.push_back(slot(j));
      }
    }
    return grid_sheets(slots, w, h, 2, 1);
  }

  uint32_t columns, rows;
  switch (count) {
    case 2: columns = 2, rows = 1, landscape(); break;
    case 4: columns = 2, rows = 2; break;
    case 6: columns = 2, rows = 3; break;
    case 9: columns = 3, rows = 3; break;
    case 16: columns = 4, rows = 4; break;
    default: return loom::fail(failed("pages per sheet must be 1, 2, 4, 6, 9 or 16"));
  }
  return grid_sheets(imposition_all_slots(selection), w, h, columns, rows);
}

}  // namespace penloom::pdf
