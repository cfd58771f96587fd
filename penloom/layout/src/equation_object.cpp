// The equation object entry: context, choice of layout, final caret sizes and metrics.

#include <penloom/layout/equation_object.hpp>

#include <algorithm>
#include <cmath>

#include <penloom/doc/equation_text.hpp>

namespace penloom::layout {

namespace {

// A raised or lowered run's size: 65 per cent, to the nearest half point (halves away from zero).
float reduced_size(float size) { return std::round(size * 0.65f * 2) / 2; }

bool is_numbered_array(const MList& nodes) {
  if (nodes.size() != 1) return false;
  const auto* arr = nodes[0].get_if<loom::math::MEqArr>();
  if (!arr) return false;
  return std::any_of(arr->rows.begin(), arr->rows.end(), [](const MList& r) { return loom::math::has_number_mark(r); });
}

}  // namespace

MathBox layout_equation_object(fonts::FontDatabase& db, const doc::object::Equation& equation, const EquationRunStyle& run,
                               float availableWidth, const loom::math::MathProps& props, uint32_t& counter) {
  float size = std::isfinite(run.fontSize) ? run.fontSize : 11;
  if (run.reducedScript) size = reduced_size(size);
  MathLayoutContext ctx = MathLayoutContext::create(db, run.fontFamily, size, run.colour.value_or(Rgb{0, 0, 0}));
  float width = std::isfinite(availableWidth) ? std::clamp(availableWidth, 0.0f, MATH_MAX_AVAILABLE_WIDTH) : 0.0f;

  const MList* nodes = &equation.math.nodes;
  MList parsed;
  if (nodes->empty() && equation.math.omml.empty() && !equation.linear.empty()) {
    parsed = doc::math_from_linear_text(equation.linear);
    nodes = &parsed;
  }
  MathStyle style{.display = equation.display};
  MathBox box;
  if (nodes->empty())
    box = math_placeholder_box(ctx, style);
  else if (equation.display && is_numbered_array(*nodes))
    box = layout_math_numbered_array(ctx, nodes->front().get_if<loom::math::MEqArr>()->rows, style, width, counter);
  else if (equation.display)
    box = layout_math_display(ctx, *nodes, style, width, props);
  else
    box = layout_math_inline(ctx, *nodes, style, 0);

  for (auto& stop : box.caretStops)
    if (stop.unset()) {
      stop.top = 0.75f * ctx.fontSize;
      stop.bottom = 0.25f * ctx.fontSize;
    }
  box.width = std::max(box.width, 0.0f);
  box.ascent = std::max(box.ascent, 0.0f);
  box.descent = std::max(box.descent, 0.0f);
  return box;
}

}  // namespace penloom::layout
