#pragma once
// The entry through which an equation object of a paragraph becomes one `MathBox`: it builds the
// layout context from the run that holds the equation and chooses the layout by the equation's
// shape (empty prompt, numbered array, display equation, inline equation).

#include <cstdint>
#include <optional>
#include <string>

#include <penloom/doc/inline_object.hpp>
#include <penloom/layout/equation_layout.hpp>

namespace penloom::layout {

// What the equation takes from the paragraph run that holds it.
struct EquationRunStyle {
  std::string fontFamily;
  float fontSize = 11;
  std::optional<Rgb> colour;  // black when unset
  bool reducedScript = false;  // the run is raised or lowered as a superscript or subscript
};

// Widths a display equation is laid out to, in points.
inline constexpr float MATH_MAX_AVAILABLE_WIDTH = 100000;

// Lays out one equation object. `counter` numbers the rows of numbered equation arrays; the
// caller decides where it starts.
MathBox layout_equation_object(fonts::FontDatabase& db, const doc::object::Equation& equation, const EquationRunStyle& run,
                               float availableWidth, const loom::math::MathProps& props, uint32_t& counter);

}  // namespace penloom::layout
