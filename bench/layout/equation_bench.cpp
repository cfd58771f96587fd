// Equation layout speed: a document's worth of equations laid out into boxes, against shaping the
// same texts in the same face (the simpler pass every layout must make anyway).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <penloom/doc/equation_text.hpp>
#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/math_table.hpp>
#include <penloom/layout/equation_object.hpp>
#include <penloom/layout/shaping.hpp>

#include "ratio_reporter.hpp"

using namespace penloom;

namespace {

// The system's math font, found by family.
fonts::FontDatabase& database() {
  static auto db = fonts::FontDatabase::create({"/usr/share/fonts/truetype/dejavu"});
  return *db;
}

// 400 equations of the kinds a paper holds: inline symbols, fractions, roots, sums and integrals
// with limits, matrices, long display equations that break.
const std::vector<doc::object::Equation>& equations() {
  static const std::vector<doc::object::Equation> list = [] {
    const char* forms[] = {
        "x=(-b±√(b^2-4ac))/2a",
        "∑_(i=1)^n i^2=(n(n+1)(2n+1))/6",
        "∫_0^∞ e^(-x^2) dx=√π/2",
        "(a+b)^2=a^2+2ab+b^2",
        "f(x)=a_0+∑_(n=1)^∞ (a_n cos nπx/L+b_n sin nπx/L)",
        "■(a&b@c&d)",
        "α+β+γ+δ+ε+ζ+η+θ+ι+κ+λ+μ+ν+ξ+π+ρ+σ+τ+υ+φ+χ+ψ+ω",
        "lim_(n→∞) (1+1/n)^n=e",
    };
    std::vector<doc::object::Equation> out;
    for (int i = 0; i < 400; ++i) {
      doc::object::Equation e;
      e.linear = forms[i % 8];
      e.math.nodes = doc::math_from_linear_text(e.linear);
      e.display = i % 2 == 0;
      out.push_back(std::move(e));
    }
    return out;
  }();
  return list;
}

void LayoutEquations(benchmark::State& state) {
  auto& db = database();
  layout::EquationRunStyle run{"Source Serif 4", 11, std::nullopt, false};
  loom::math::MathProps props;
  for (auto _ : state) {
    uint32_t counter = 0;
    for (const auto& e : equations()) {
      auto box = layout::layout_equation_object(db, e, run, 200, props, counter);
      benchmark::DoNotOptimize(box.width);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(equations().size()));
}
BENCHMARK(LayoutEquations)->Unit(benchmark::kMillisecond);

void ShapeTexts(benchmark::State& state) {
  auto face = fonts::fontdb_math_face(database(), "Cambria Math").first;
  for (auto _ : state)
    for (const auto& e : equations()) {
      auto glyphs = layout::shape_text(face, e.linear, {}, {}, {});
      benchmark::DoNotOptimize(glyphs.data());
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(equations().size()));
}
BENCHMARK(ShapeTexts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& reporter) { reporter.ratio("LayoutEquations", "ShapeTexts"); });
}
