// Display equations: one line when the content fits, otherwise broken at binary operators,
// relations and manual breaks, with indented, right-aligned or operator-aligned continuation lines.

#include <penloom/layout/equation_layout.hpp>

#include <algorithm>
#include <cmath>

#include <loom/base/utf8.hpp>

namespace penloom::layout {

using loom::math::BrkBin;
using loom::math::BrkBinSub;

namespace {
// A continuation indent is never more than this (22 inches).
constexpr float kMaxWrapIndent = 1584;
}  // namespace

std::map<size_t, std::pair<std::optional<MathBox>, MathBox>> make_repeated_operators(
    const std::map<size_t, MathBreak>& breaks, const std::vector<MathBox>& boxes, const loom::math::MathProps& props,
    const MathLayoutContext& ctx, MathStyle style) {
  std::map<size_t, std::pair<std::optional<MathBox>, MathBox>> out;
  if (props.brkBin != BrkBin::repeat) return out;
  for (const auto& [pos, brk] : breaks) {
    if (!brk.repeatedOperator || *brk.repeatedOperator >= boxes.size()) continue;
    size_t i = *brk.repeatedOperator;
    std::optional<char32_t> op;
    for (const auto& item : boxes[i].items) {
      auto* run = std::get_if<MathGlyphRun>(&item);
      if (!run || run->text.empty()) continue;
      size_t at = 0;
      char32_t c = loom::utf8::decode(run->text, at);
      if (at == run->text.size()) {
        op = c;
        break;
      }
    }
    if (!op) continue;
    char32_t endChar = *op, startChar = *op;
    if (*op == U'\u2212' || *op == U'-') {
      switch (props.brkBinSub) {
        case BrkBinSub::minusMinus: endChar = U'\u2212', startChar = U'\u2212'; break;
        case BrkBinSub::minusPlus: endChar = U'\u2212', startChar = U'+'; break;
        case BrkBinSub::plusMinus: endChar = U'+', startChar = U'\u2212'; break;
      }
    }
    std::optional<MathBox> lineEnd;
    if (*op != endChar) lineEnd = math_char_box_like(ctx, boxes[i], endChar, style);
    auto lineStart = math_char_box_like(ctx, boxes[i], startChar, style);
    if (!lineStart) continue;
    out.emplace(i, std::make_pair(std::move(lineEnd), std::move(*lineStart)));
  }
  return out;
}

MathBox layout_math_display(MathLayoutContext& ctx, const MList& nodes, MathStyle style, float G,
                            const loom::math::MathProps& props) {
  auto atoms = layout_math_atoms(ctx, nodes, style, 0);
  std::vector<MathBox> boxes;
  boxes.reserve(atoms.size());
  for (auto& a : atoms) boxes.push_back(std::move(a.box));
  atoms.clear();
  float s = math_level_size(ctx, style);
  auto spacing = math_row_spacing(boxes, style, s);
  float T = 0;
  bool manualLater = false;
  for (size_t i = 0; i < boxes.size(); ++i) {
    T += boxes[i].width + spacing[i];
    if (i > 0 && boxes[i].manualBreak) manualLater = true;
  }
  size_t count = boxes.size();
  if (count < 2 || (T <= G + 0.01f && !manualLater)) {
    MathBox row = join_math_row(std::move(boxes), style, s);
    complete_math_caret_stops(ctx, row, s);
    return row;
  }

  auto classes = math_row_classes(boxes);
  std::vector<bool> candidate(count, false);
  std::map<size_t, MathBreak> breaks;
  bool opAfter = props.brkBin == BrkBin::after || props.brkBin == BrkBin::repeat;
  for (size_t i = 1; i < count; ++i) {
    auto [left, right] = classes[i];
    candidate[i] = boxes[i].single_glyph() && !boxes[i].spacingTransparent &&
                   (left == AtomClass::Bin || left == AtomClass::Rel) && left == right;
    size_t p = candidate[i] && opAfter ? i + 1 : i;
    if (p < count && (candidate[i] || boxes[i].manualBreak)) {
      MathBreak& entry = breaks[p];
      if (boxes[i].manualBreak) {
        entry.manual = true;
        entry.alignIndex = boxes[i].alignIndex;
      }
      if (candidate[i] && props.brkBin == BrkBin::repeat) entry.repeatedOperator = i;
    }
  }
  std::vector<size_t> positions{0};
  for (const auto& [p, b] : breaks) positions.push_back(p);
  positions.push_back(count);
  size_t segments = positions.size() - 1;

  auto reps = make_repeated_operators(breaks, boxes, props, ctx, style);
  auto startBox = [&](size_t pos) -> const MathBox* {
    auto b = breaks.find(pos);
    if (b == breaks.end() || !b->second.repeatedOperator) return nullptr;
    auto r = reps.find(*b->second.repeatedOperator);
    return r == reps.end() ? nullptr : &r->second.second;
  };

  float I = std::isfinite(props.wrapIndent) ? std::clamp(props.wrapIndent, 0.0f, kMaxWrapIndent) : 0.0f;
  float half = 0.5f * G;
  float c = std::isnan(half) ? I : std::min(I, half);
  float contWidth = props.wrapRight ? G : G - c;

  // Greedy filling: the first segment of each line.
  std::vector<size_t> lineStarts;
  bool wrapped = false;
  float L = 0;
  for (size_t k = 0; k < segments; ++k) {
    size_t a = positions[k], b = positions[k + 1];
    float w = 0;
    for (size_t i = a; i < b; ++i) w += boxes[i].width + (i > a ? spacing[i] : 0);
    float g = spacing[a];
    const MathBox* start = startBox(a);
    float r = start ? start->width + g : 0;
    auto entry = breaks.find(a);
    if (lineStarts.empty() || entry == breaks.end() || entry->second.manual) {
      lineStarts.push_back(k);
      L = w + r;
      continue;
    }
    float lineWidth = lineStarts.size() == 1 ? G : contWidth;
    if (L + g + w <= lineWidth + 0.01f) {
      L += g + w;
    } else {
      lineStarts.push_back(k);
      L = w + r;
      wrapped = true;
    }
  }

  // Assemble the lines.
  struct Line {
    MathBox box;
    bool manual = false;
    uint8_t alignIndex = 0;
  };
  std::vector<Line> lines;
  std::vector<float> alignPositions;
  for (size_t li = 0; li < lineStarts.size(); ++li) {
    size_t first = positions[lineStarts[li]];
    size_t last = li + 1 < lineStarts.size() ? positions[lineStarts[li + 1]] : count;
    Line line;
    float x = 0;
    bool hasStart = false;
    if (li > 0) {
      const MathBreak& brk = breaks.at(first);
      line.manual = brk.manual;
      line.alignIndex = brk.alignIndex;
      if (brk.repeatedOperator) {
        if (auto r = reps.find(*brk.repeatedOperator); r != reps.end()) {
          float w = r->second.second.width;
          line.box.place(std::move(r->second.second), 0, 0);
          x = w;
          hasStart = true;
        }
      }
    }
    std::optional<size_t> endOperator;
    if (last < count)
      if (auto nb = breaks.find(last); nb != breaks.end()) endOperator = nb->second.repeatedOperator;
    for (size_t i = first; i < last; ++i) {
      if (i != first || hasStart) x += spacing[i];
      MathBox box = std::move(boxes[i]);
      if (endOperator && *endOperator == i) {
        auto r = reps.find(i);
        if (r != reps.end() && r->second.first) {
          MathBox end = std::move(*r->second.first);
          float f = box.width > 0 ? end.width / box.width : 1;
          end.caretStops = std::move(box.caretStops);
          for (auto& stop : end.caretStops) stop.x *= f;
          box = std::move(end);
        }
      }
      if (li == 0 && candidate[i]) alignPositions.push_back(x);
      float w = box.width;
      line.box.place(std::move(box), x, 0);
      x += w;
    }
    line.box.width = x;
    complete_math_caret_stops(ctx, line.box, s);
    lines.push_back(std::move(line));
  }

  float widest = 0;
  for (const auto& l : lines) widest = std::max(widest, l.box.width);
  float R = wrapped && G > widest ? G : widest;
  MathBox out;
  float width = std::max(R, 0.0f), y = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    Line& l = lines[li];
    float x = 0;
    if (li > 0) {
      if (l.manual && l.alignIndex >= 1 && alignPositions.size() >= l.alignIndex)
        x = alignPositions[l.alignIndex - 1];
      else if (props.wrapRight)
        x = std::max(R - l.box.width, 0.0f);
      else
        x = c;
      y -= std::max(lines[li - 1].box.descent + 0.2f * s + l.box.ascent, 1.25f * s);
    }
    width = std::max(width, x + l.box.width);
    out.place(std::move(l.box), x, y);
  }
  out.width = width;
  return out;
}

}  // namespace penloom::layout
