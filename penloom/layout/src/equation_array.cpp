// Equation arrays (rows aligned at their alignment marks), the stacking of rows on the math axis,
// and numbered equations with their numbers flush right.

#include <penloom/layout/equation_layout.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include <penloom/layout/equation_lists.hpp>

namespace penloom::layout {

MathArrayResult stack_math_rows(const MathLayoutContext& ctx, std::vector<MathRowItem> rows, MathStyle style,
                                float gap, float minDistance) {
  MathArrayResult out;
  if (rows.empty()) return out;
  std::vector<float> b(rows.size(), 0.0f);
  for (size_t i = 1; i < rows.size(); ++i) {
    float need = rows[i - 1].box.descent + gap + rows[i].box.ascent;
    b[i] = b[i - 1] - (std::isnan(minDistance) ? need : std::max(need, minDistance));
  }
  float shift = (rows.back().box.descent - b.back() - rows.front().box.ascent) * 0.5f + math_axis(ctx, style);
  float width = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    width = std::max(width, rows[i].x + rows[i].box.width);
    out.box.place(std::move(rows[i].box), rows[i].x, b[i] + shift);
    out.baselines.push_back(b[i] + shift);
  }
  out.box.width = width;
  return out;
}

MathArrayResult layout_math_array(MathLayoutContext& ctx, const std::vector<MList>& rows, MathStyle style,
                                  uint32_t depth) {
  float s = math_level_size(ctx, style);
  size_t count = std::min(rows.size(), MATH_MAX_ROWS);
  uint64_t top = ctx.nodeIndexStack.empty() ? 0 : ctx.nodeIndexStack.back();
  std::vector<std::vector<MathBox>> segments(count);
  for (size_t r = 0; r < count; ++r) {
    ctx.path.emplace_back(top, r);
    auto atoms = layout_math_atoms(ctx, rows[r], style, depth);
    if (atoms.empty()) atoms.push_back({make_math_placeholder(ctx, style), 0});
    ctx.path.pop_back();
    std::vector<MathBox> boxes;
    boxes.reserve(atoms.size());
    for (auto& a : atoms) boxes.push_back(std::move(a.box));
    auto spacing = math_row_spacing(boxes, style, s);
    std::vector<std::vector<MathBox>> parts;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (spacing[i] > 0) {
        // The space before a box travels with it into its segment.
        MathBox spaced;
        spaced.firstClass = boxes[i].firstClass, spaced.lastClass = boxes[i].lastClass;
        spaced.width = spacing[i] + boxes[i].width;
        spaced.place(std::move(boxes[i]), spacing[i], 0);
        boxes[i] = std::move(spaced);
      }
      size_t seg = std::min<uint64_t>(atoms[i].column, MATH_MAX_COLUMNS - 1);
      if (parts.size() <= seg) parts.resize(seg + 1);
      parts[seg].push_back(std::move(boxes[i]));
    }
    for (auto& p : parts) segments[r].push_back(join_math_row_tight(std::move(p)));
  }
  size_t m = 0;
  for (const auto& row : segments) m = std::max(m, row.size());
  std::vector<float> colWidth(m, 0.0f);
  float U = 0, t = 0;
  for (const auto& row : segments) {
    if (row.size() == 1) t = std::max(t, row[0].width);
    if (row.size() >= 2)
      for (size_t j = 0; j < row.size(); ++j) colWidth[j] = std::max(colWidth[j], row[j].width);
  }
  for (float w : colWidth) U += w;
  float V = std::max(U, t);
  std::vector<MathRowItem> items;
  items.reserve(count);
  for (size_t r = 0; r < count; ++r) {
    auto& row = segments[r];
    MathBox rb;
    float x = 0;
    bool single = row.size() == 1;
    for (size_t j = 0; j < row.size(); ++j) {
      float w = row[j].width;
      if (single) {
        rb.place(std::move(row[j]), x, 0);
        x += w;
      } else {
        float cw = j < m ? colWidth[j] : 0;
        rb.place(std::move(row[j]), j % 2 == 0 ? x + (cw - w) : x, 0);
        x += cw;
      }
    }
    rb.width = x;
    ctx.path.emplace_back(top, r);
    complete_math_caret_stops(ctx, rb, s);
    ctx.path.pop_back();
    float span = single ? rb.width : U;
    items.push_back({std::move(rb), std::max((V - span) * 0.5f, 0.0f)});
  }
  MathArrayResult out = stack_math_rows(ctx, std::move(items), style, 0.1f * s, 1.1f * s);
  out.box.width = std::max(out.box.width, V);
  return out;
}

MathBox layout_math_numbered_array(MathLayoutContext& ctx, const std::vector<MList>& rows, MathStyle style,
                                   float availableWidth, uint32_t& counter) {
  ctx.nodeIndexStack.push_back(0);
  auto splits = equation_rows_split_number(rows, MATH_MAX_ROWS);
  std::vector<MList> parts;
  parts.reserve(splits.size());
  for (auto& sp : splits) parts.push_back(std::move(sp.equation));
  MathArrayResult array = layout_math_array(ctx, parts, style, 1);
  float w = math_level_size(ctx, style);
  std::vector<std::pair<size_t, MathBox>> numbers;
  for (size_t r = 0; r < splits.size(); ++r) {
    if (!splits[r].markOffset) continue;
    uint64_t offset = *splits[r].markOffset;
    ctx.path.emplace_back(0, r);
    if (counter != UINT32_MAX) ++counter;
    MathBox number;
    if (!splits[r].number.empty()) {
      auto atoms = layout_math_atoms(ctx, splits[r].number, style, 2, offset + 1);
      std::vector<MathBox> boxes;
      for (auto& a : atoms) boxes.push_back(std::move(a.box));
      number = join_math_row(std::move(boxes), style, w);
    } else {
      // The automatic number is no text of the document: none of its characters is a caret place.
      loom::math::MRun text;
      text.text = "(" + std::to_string(counter) + ")";
      MathStyle numberStyle = style;
      numberStyle.upright = true;
      auto entries = layout_math_run(ctx, text, numberStyle, offset + 1, ctx.path);
      std::vector<MathBox> boxes;
      for (auto& e : entries) {
        e.box.caretStops.clear();
        boxes.push_back(std::move(e.box));
      }
      number = join_math_row(std::move(boxes), style, w);
    }
    number.caretStops.push_back(MathCaretStop{ctx.path, offset + 1, 0, 0, 0, 0});
    complete_math_caret_stops(ctx, number, w);
    ctx.path.pop_back();
    numbers.emplace_back(r, std::move(number));
  }
  float G = availableWidth, M = array.box.width, Lmax = 0;
  for (const auto& [r, n] : numbers) Lmax = std::max(Lmax, n.width);
  float a = std::max((G - M) * 0.5f, 0.0f);
  float N = Lmax + w + M + a;
  if (G < N) {
    a = std::max(G - Lmax - w - M, 0.0f);
    N = Lmax + w + M + a;
  }
  float W = N >= G ? N : G;
  MathBox box;
  box.place(std::move(array.box), a, 0);
  for (auto& [r, n] : numbers) {
    float nx = W - n.width;
    box.place(std::move(n), nx, array.baselines[r]);
  }
  box.width = W;
  ctx.nodeIndexStack.pop_back();
  return box;
}

}  // namespace penloom::layout
