// Equation boxes: styles, scaled constants, placement, row joining with TeX spacing, caret sizing
// and the empty-slot placeholder.

#include <penloom/layout/equation_box.hpp>

#include <algorithm>
#include <cmath>

#include <penloom/fonts/math_table.hpp>

namespace penloom::layout {

namespace {
uint8_t next_level(uint8_t level) { return uint8_t(std::min<int>(level + 1, 2)); }
}  // namespace

MathStyle MathStyle::as_cramped() const { return {display, true, upright, scriptLevel}; }
MathStyle MathStyle::numerator() const { return {false, cramped, upright, display ? scriptLevel : next_level(scriptLevel)}; }
MathStyle MathStyle::denominator() const { return {false, true, upright, display ? scriptLevel : next_level(scriptLevel)}; }
MathStyle MathStyle::superscript() const { return {false, cramped, upright, next_level(scriptLevel)}; }
MathStyle MathStyle::subscript() const { return {false, true, upright, next_level(scriptLevel)}; }
MathStyle MathStyle::skewed_numerator() const { return superscript(); }
MathStyle MathStyle::skewed_denominator() const { return subscript(); }
MathStyle MathStyle::radical_degree() const { return {false, true, upright, 2}; }
MathStyle MathStyle::limit_upper() const { return {false, cramped, false, next_level(scriptLevel)}; }
MathStyle MathStyle::limit_lower() const { return {false, true, false, next_level(scriptLevel)}; }
MathStyle MathStyle::function_name() const { return {display, cramped, true, scriptLevel}; }
MathStyle MathStyle::function_argument() const { return {display, cramped, false, scriptLevel}; }

namespace {

void move_item(MathItem& item, float dx, float dy) {
  std::visit(
      [&](auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, MathGlyphRun>) {
          for (auto& g : it.glyphs) g.x += dx, g.y += dy;
        } else if constexpr (std::is_same_v<T, MathRule>) {
          it.x += dx, it.y += dy;
        } else {
          it.x0 += dx, it.y0 += dy, it.x1 += dx, it.y1 += dy;
        }
      },
      item);
}

}  // namespace

void MathBox::place(MathBox&& child, float x, float y) {
  float a = child.ascent + y, d = child.descent - y;
  if (!std::isnan(a)) ascent = std::max(ascent, a);
  if (!std::isnan(d)) descent = std::max(descent, d);
  items.reserve(items.size() + child.items.size());
  for (auto& item : child.items) {
    move_item(item, x, y);
    items.push_back(std::move(item));
  }
  caretStops.reserve(caretStops.size() + child.caretStops.size());
  for (auto& stop : child.caretStops) {
    stop.x += x, stop.y += y;
    caretStops.push_back(std::move(stop));
  }
}

MathLayoutContext MathLayoutContext::with_face(fonts::FontDatabase& db, std::string family, float size, Rgb colour,
                                               fonts::FaceRef face, std::optional<loom::Arc<fonts::MathTable>> table) {
  MathLayoutContext ctx(db, std::move(face));
  ctx.fontFamily = std::move(family);
  ctx.mathTable = std::move(table);
  ctx.unitsPerEm = std::max(1.0f, float(ctx.mathFace->units_per_em()));
  ctx.fontSize = std::isfinite(size) ? std::clamp(size, MATH_MIN_SIZE, MATH_MAX_SIZE) : 12.0f;
  ctx.colour = colour;
  return ctx;
}

MathLayoutContext MathLayoutContext::create(fonts::FontDatabase& db, std::string family, float size, Rgb colour) {
  auto [face, table] = fonts::fontdb_math_face(db, "Cambria Math");
  return with_face(db, std::move(family), size, colour, std::move(face), std::move(table));
}

float math_level_scale(const MathLayoutContext& ctx, uint8_t level) {
  if (level == 0) return 1;
  const auto* t = ctx.mathTable ? ctx.mathTable->get() : nullptr;
  if (level == 1) {
    float v = t ? float(t->script_percent_scale_down) : NAN;
    return v >= 30 && v <= 100 ? v / 100 : 0.70f;
  }
  float v = t ? float(t->script_script_percent_scale_down) : NAN;
  return v >= 20 && v <= 100 ? v / 100 : 0.50f;
}

float math_level_size(const MathLayoutContext& ctx, MathStyle style) {
  return ctx.fontSize * math_level_scale(ctx, style.scriptLevel);
}

float math_constant(const MathLayoutContext& ctx, MathStyle style, MathConstant c, float emDefault) {
  float s = math_level_size(ctx, style);
  if (!ctx.mathTable) return emDefault * s;
  return (*ctx.mathTable)->constants[size_t(c)] * s / ctx.unitsPerEm;
}

float math_axis(const MathLayoutContext& ctx, MathStyle style) {
  return math_constant(ctx, style, MathConstant::AxisHeight, 0.25f);
}

// ---- rows

namespace {

bool is_bin(AtomClass c) { return c == AtomClass::Bin; }
bool demotes_following_bin(AtomClass c) {
  return c == AtomClass::Op || c == AtomClass::Bin || c == AtomClass::Rel || c == AtomClass::Open ||
         c == AtomClass::Punct;
}
bool demotes_preceding_bin(AtomClass c) { return c == AtomClass::Rel || c == AtomClass::Close || c == AtomClass::Punct; }

// TeX's inter-atom spaces in eighteenths of the size; negative entries apply only at level 0.
constexpr int8_t kSpacing[8][8] = {
    {0, 3, -4, -5, 0, 0, 0, -3},      // Ord
    {3, 3, 0, -5, 0, 0, 0, -3},       // Op
    {-4, -4, 0, 0, -4, 0, 0, -4},     // Bin
    {-5, -5, 0, 0, -5, 0, 0, -5},     // Rel
    {0, 0, 0, 0, 0, 0, 0, 0},         // Open
    {0, 3, -4, -5, 0, 0, 0, -3},      // Close
    {-3, -3, 0, -3, -3, -3, -3, -3},  // Punct
    {-3, 3, -4, -5, -3, 0, -3, -3},   // Inner
};

}  // namespace

std::vector<std::pair<AtomClass, AtomClass>> math_row_classes(const std::vector<MathBox>& boxes) {
  std::vector<std::pair<AtomClass, AtomClass>> out;
  out.reserve(boxes.size());
  std::vector<size_t> live;
  for (size_t i = 0; i < boxes.size(); ++i) {
    out.emplace_back(boxes[i].firstClass, boxes[i].lastClass);
    if (!boxes[i].spacingTransparent) live.push_back(i);
  }
  for (size_t k = 0; k < live.size(); ++k) {
    auto& [left, right] = out[live[k]];
    std::optional<AtomClass> next;
    if (k + 1 < live.size()) next = boxes[live[k + 1]].firstClass;
    bool before_closer = !next || demotes_preceding_bin(*next);
    if (k == 0) {
      if (is_bin(left)) {
        left = AtomClass::Ord;
        if (is_bin(right)) right = AtomClass::Ord;
      } else if (is_bin(right) && before_closer) {
        right = AtomClass::Ord;
      }
      continue;
    }
    AtomClass prev = out[live[k - 1]].second;
    if (is_bin(left) && demotes_following_bin(prev)) {
      left = AtomClass::Ord;
      if (is_bin(right)) right = AtomClass::Ord;
    }
    if (is_bin(right) && before_closer) {
      right = AtomClass::Ord;
      if (is_bin(left)) left = AtomClass::Ord;
    }
  }
  return out;
}

std::vector<float> math_row_spacing(const std::vector<MathBox>& boxes, MathStyle style, float size) {
  std::vector<float> out(boxes.size(), 0.0f);
  auto classes = math_row_classes(boxes);
  std::optional<size_t> prev;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i].spacingTransparent) continue;
    if (prev) {
      int v = kSpacing[size_t(classes[*prev].second)][size_t(classes[i].first)];
      if (v < 0) v = style.scriptLevel == 0 ? -v : 0;
      out[i] = float(v) * size / 18;
    }
    prev = i;
  }
  return out;
}

namespace {

MathBox join(std::vector<MathBox>&& boxes, const std::vector<float>* spacing) {
  MathBox row;
  float x = 0;
  const MathBox* first = nullptr;
  const MathBox* last = nullptr;
  for (const auto& b : boxes)
    if (!b.spacingTransparent) {
      if (!first) first = &b;
      last = &b;
    }
  if (spacing) {
    row.firstClass = first ? first->firstClass : AtomClass::Ord;
    row.lastClass = last ? last->lastClass : AtomClass::Ord;
  } else if (!boxes.empty()) {
    row.firstClass = boxes.front().firstClass;
    row.lastClass = boxes.back().lastClass;
  }
  if (!boxes.empty()) {
    row.italicCorrection = boxes.back().italicCorrection;
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (spacing) x += (*spacing)[i];
    float w = boxes[i].width;
    row.place(std::move(boxes[i]), x, 0);
    x += w;
  }
  row.width = x;
  return row;
}

}  // namespace

MathBox join_math_row(std::vector<MathBox> boxes, MathStyle style, float size) {
  if (boxes.size() == 1) return std::move(boxes.front());
  auto spacing = math_row_spacing(boxes, style, size);
  return join(std::move(boxes), &spacing);
}

MathBox join_math_row_tight(std::vector<MathBox> boxes) { return join(std::move(boxes), nullptr); }

void complete_math_caret_stops(const MathLayoutContext& ctx, MathBox& box, float size) {
  float lo = 0.72f * size, ld = 0.22f * size;
  float a = std::isnan(lo) ? box.ascent : std::max(box.ascent, lo);
  float d = std::isnan(ld) ? box.descent : std::max(box.descent, ld);
  for (auto& stop : box.caretStops) {
    if (!stop.unset() || stop.path != ctx.path) continue;
    stop.top = a - stop.y;
    stop.bottom = stop.y + d;
  }
}

MathBox make_math_placeholder(const MathLayoutContext& ctx, MathStyle style) {
  float s = math_level_size(ctx, style);
  float h = 0.05f * s;
  MathBox box;
  box.width = 2 * h + 0.56f * s;
  box.ascent = 0.7f * s;
  box.descent = 0.06f * s;
  float x0 = h, x1 = h + 0.56f * s, y0 = -0.06f * s, y1 = 0.7f * s;
  float t = std::max(0.035f * s, 0.4f);
  Rgb grey{0x60, 0x60, 0x60};
  box.items.reserve(4);
  box.items.emplace_back(std::in_place_type<MathLine>, MathLine{x0, y0, x1, y0, t, grey, true});
  box.items.emplace_back(std::in_place_type<MathLine>, MathLine{x1, y0, x1, y1, t, grey, true});
  box.items.emplace_back(std::in_place_type<MathLine>, MathLine{x1, y1, x0, y1, t, grey, true});
  box.items.emplace_back(std::in_place_type<MathLine>, MathLine{x0, y1, x0, y0, t, grey, true});
  box.caretStops.push_back(MathCaretStop{ctx.path, 0, h, 0, 0, 0});
  complete_math_caret_stops(ctx, box, s);
  return box;
}

}  // namespace penloom::layout
