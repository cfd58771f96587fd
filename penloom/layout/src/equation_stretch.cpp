// Delimited groups, matrices, and stretchy glyphs: a larger variant of a glyph, or a glyph of any
// length assembled from the parts the MATH table lists.

#include <penloom/layout/equation_layout.hpp>

#include <algorithm>
#include <cmath>

#include <penloom/layout/equation_lists.hpp>

namespace penloom::layout {

std::optional<MathBox> math_glyph_construction(const MathLayoutContext& ctx, const fonts::GlyphConstruction& c,
                                               float minOverlap, float target, float size, bool vertical) {
  float k = size / ctx.unitsPerEm;
  float T = target / k;
  for (const auto& v : c.variants)
    if (v.advance >= T - 1) return math_glyph_box(ctx, ctx.mathFace, v.glyph, size, ctx.colour);
  if (c.parts.empty()) {
    if (c.variants.empty()) return std::nullopt;
    return math_glyph_box(ctx, ctx.mathFace, c.variants.back().glyph, size, ctx.colour);
  }
  float F = 0, G = 0;
  uint32_t N = 0, E = 0;
  for (const auto& p : c.parts) {
    if (p.extender) G += p.full_advance, ++E;
    else F += p.full_advance, ++N;
  }
  uint32_t r = 0;
  if (E > 0)
    while (r < MATH_MAX_EXTENDER_REPEATS &&
           !(T <= F + float(r) * G - float(std::max<int64_t>(int64_t(N) + int64_t(r) * E - 1, 0)) * minOverlap))
      ++r;
  auto parts = expand_glyph_assembly(c.parts, r);
  size_t n = parts.size();
  float L = 0;
  for (const auto& p : parts) L += p.full_advance;
  float o = minOverlap;
  if (n > 1) o += std::max(L - minOverlap * float(n - 1) - T, 0.0f) / float(n - 1);
  MathBox box;
  MathGlyphRun run(ctx.mathFace, size, ctx.colour);
  float p = 0, widest = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto& part = parts[i];
    auto bounds = fonts::fontdb_glyph_bounds(*ctx.db, ctx.mathFace, part.glyph);
    if (vertical) {
      float yMin = bounds ? bounds->bottom : 0;
      run.glyphs.push_back({part.glyph, 0, (p - yMin) * k});
      widest = std::max(widest, float(ctx.mathFace->glyph_advance(part.glyph)) * k);
    } else {
      run.glyphs.push_back({part.glyph, p * k, 0});
      if (bounds) {
        box.ascent = std::max(box.ascent, bounds->top * k);
        box.descent = std::max(box.descent, -bounds->bottom * k);
      }
    }
    if (i + 1 < n) {
      float joint = std::min(o, std::max(std::min(part.end_connector, parts[i + 1].start_connector), minOverlap));
      p += part.full_advance - joint;
    } else {
      p += part.full_advance;
    }
  }
  if (vertical) {
    box.width = widest;
    box.ascent = p * k;
    box.descent = 0;
  } else {
    box.width = p * k;
  }
  box.items.push_back(std::move(run));
  return box;
}

namespace {

std::optional<MathBox> stretch(const MathLayoutContext& ctx, uint32_t glyph, float target, float size, bool vertical) {
  if (!ctx.mathTable) return std::nullopt;
  const auto& table = **ctx.mathTable;
  const auto& map = vertical ? table.vertical_constructions : table.horizontal_constructions;
  auto it = map.find(glyph);
  if (it == map.end()) return std::nullopt;
  return math_glyph_construction(ctx, *it->second, float(table.min_connector_overlap), target, size, vertical);
}

}  // namespace

std::optional<MathBox> math_stretch_vertical(const MathLayoutContext& ctx, uint32_t glyph, float target, float size) {
  return stretch(ctx, glyph, target, size, true);
}

std::optional<MathBox> math_stretch_horizontal(const MathLayoutContext& ctx, uint32_t glyph, float target,
                                               float size) {
  return stretch(ctx, glyph, target, size, false);
}

MathBox math_delimiter_box(const MathLayoutContext& ctx, char32_t c, float h, float d, MathStyle style, bool grow,
                           bool matchShape) {
  float s = math_level_size(ctx, style), a = math_axis(ctx, style);
  MathBox box = math_char_box(ctx, c, s);
  if (!grow) return box;
  float target = matchShape ? h + d : 2 * std::max(h - a, d + a);
  if (!(box.ascent + box.descent < target - 0.02f * s) || !ctx.mathFace->has_char(c)) return box;
  auto v = math_stretch_vertical(ctx, ctx.mathFace->glyph_index(c), target, s);
  if (!v) return box;
  float m = matchShape ? (h - d) / 2 : a;
  MathBox out;
  out.width = v->width;
  float y = m - (v->ascent - v->descent) / 2;
  out.place(std::move(*v), 0, y);
  return out;
}

MathBox layout_math_delimiter(MathLayoutContext& ctx, const loom::math::MDelim& node, MathStyle style, uint32_t depth) {
  std::vector<MathBox> elems;
  elems.reserve(node.elems.size());
  float h = 0, d = 0;
  for (size_t i = 0; i < node.elems.size(); ++i) {
    elems.push_back(layout_math_child(ctx, node.elems[i], i, style, depth));
    h = std::max(h, elems.back().ascent);
    d = std::max(d, elems.back().descent);
  }
  std::vector<MathBox> boxes;
  auto delimiter = [&](char32_t c, AtomClass cls) {
    MathBox b = math_delimiter_box(ctx, c, h, d, style, node.grow, node.shp_match);
    b.firstClass = b.lastClass = cls;
    boxes.push_back(std::move(b));
  };
  if (node.beg) delimiter(*node.beg, AtomClass::Open);
  for (size_t i = 0; i < elems.size(); ++i) {
    elems[i].firstClass = elems[i].lastClass = AtomClass::Inner;
    boxes.push_back(std::move(elems[i]));
    if (node.sep && i + 1 < elems.size()) delimiter(*node.sep, AtomClass::Ord);
  }
  if (node.end) delimiter(*node.end, AtomClass::Close);
  MathBox box = join_math_row_tight(std::move(boxes));
  box.firstClass = node.beg ? AtomClass::Open : AtomClass::Inner;
  box.lastClass = node.end ? AtomClass::Close : AtomClass::Inner;
  return box;
}

MathBox layout_math_matrix(MathLayoutContext& ctx, const loom::math::MMatrix& node, MathStyle style, uint32_t depth) {
  size_t rowCount = std::min(node.rows.size(), MATH_MAX_ROWS);
  std::vector<std::vector<MathBox>> cells(rowCount);
  uint64_t slot = 0;
  size_t columns = 0;
  for (size_t r = 0; r < rowCount; ++r) {
    const auto& row = node.rows[r];
    for (size_t c = 0; c < row.size(); ++c, ++slot)
      if (c < MATH_MAX_COLUMNS) cells[r].push_back(layout_math_child(ctx, row[c], slot, style, depth));
    columns = std::max(columns, cells[r].size());
  }
  std::vector<float> colWidth(columns, 0.0f), colX(columns, 0.0f);
  for (const auto& row : cells)
    for (size_t c = 0; c < row.size(); ++c) colWidth[c] = std::max(colWidth[c], row[c].width);
  float s = math_level_size(ctx, style);
  float gap = 0.8f * s;
  float x = 0;
  for (size_t c = 0; c < columns; ++c) {
    colX[c] = x;
    x += colWidth[c] + gap;
  }
  std::vector<MathRowItem> rows;
  rows.reserve(rowCount);
  for (auto& row : cells) {
    MathBox rb;
    float end = 0;
    for (size_t c = 0; c < row.size(); ++c) {
      float f = 0.5f;
      if (c < node.col_jc.size()) {
        if (node.col_jc[c] == loom::math::ColJc::left) f = 0;
        else if (node.col_jc[c] == loom::math::ColJc::right) f = 1;
      }
      float cx = colX[c] + (colWidth[c] - row[c].width) * f;
      rb.place(std::move(row[c]), cx, 0);
      end = colX[c] + colWidth[c] + gap;
    }
    rb.width = std::max(end - gap, 0.0f);
    rows.push_back({std::move(rb), 0});
  }
  MathArrayResult stacked = stack_math_rows(ctx, std::move(rows), style, 0.25f * s, 1.2f * s);
  float total = 0;
  for (float w : colWidth) total += w;
  stacked.box.width = total + (columns > 0 ? gap * float(columns - 1) : 0);
  return std::move(stacked.box);
}

}  // namespace penloom::layout
