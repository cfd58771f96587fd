// The Office Math reader over a 1 MB part of 5,000 equations, against the element tree of the
// same bytes, and the writer and linear forms of the equations read; ratios printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "loom/math/linear.hpp"
#include "loom/math/omml.hpp"
#include "loom/xml/tree.hpp"
#include "ratio_reporter.hpp"

namespace {

std::string R(const std::string& t, bool styled = false) {
  std::string s = "<m:r>";
  if (styled) s += "<m:rPr><m:sty m:val=\"p\"/></m:rPr>";
  s += "<m:t>" + t + "</m:t></m:r>";
  return s;
}
std::string el(const std::string& n, const std::string& c) { return "<" + n + ">" + c + "</" + n + ">"; }

// Equations of the kinds documents hold; about 200 bytes each, so that 5,000 make 1 MB.
std::vector<std::string> templates() {
  return {
      el("m:f", el("m:num", R("a+b")) + el("m:den", R("2"))) + R("=") + el("m:sSup", el("m:e", R("x")) + el("m:sup", R("2"))),
      el("m:nary", "<m:naryPr><m:chr m:val=\"\u2211\"/><m:limLoc m:val=\"undOvr\"/></m:naryPr>" + el("m:sub", R("i=1")) +
                       el("m:sup", R("n")) + el("m:e", el("m:sSub", el("m:e", R("a")) + el("m:sub", R("i"))))),
      el("m:rad", "<m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/>" + el("m:e", R("x+1"))) + R("\u2264") +
          el("m:d", el("m:e", R("y")) + el("m:e", R("z"))),
      el("m:func", el("m:fName", R("sin", true)) + el("m:e", R("\u03B8"))) + R("+") +
          el("m:acc", "<m:accPr><m:chr m:val=\"\u0302\"/></m:accPr>" + el("m:e", R("v"))),
      el("m:m", el("m:mr", el("m:e", R("1")) + el("m:e", R("0"))) + el("m:mr", el("m:e", R("0")) + el("m:e", R("1")))),
  };
}

const std::string& part() {
  static const std::string doc = [] {
    const auto t = templates();
    std::string s =
        "<w:document xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (int i = 0; i < 5000; ++i) {
      s += "<w:p>";
      std::string eq = "<m:oMath>" + t[i % t.size()] + "</m:oMath>";
      s += i % 4 == 0 ? "<m:oMathPara>" + eq + "</m:oMathPara>" : eq;
      s += "</w:p>";
    }
    s += "</w:body></w:document>";
    std::fprintf(stderr, "part: %zu bytes, 5000 equations\n", s.size());
    return s;
  }();
  return doc;
}

void BM_OmmlReadPart(benchmark::State& state) {
  const std::string& doc = part();
  std::size_t count = 0;
  for (auto _ : state) {
    auto eqs = loom::math::omml_read_part(doc);
    count = eqs ? eqs->size() : 0;
    benchmark::DoNotOptimize(eqs);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.counters["equations"] = static_cast<double>(count);
}

void BM_XmlTreeBuild(benchmark::State& state) {
  const std::string& doc = part();
  auto options = loom::math::omml_default_options();
  for (auto _ : state) {
    auto tree = loom::xml::xml_parse_document(options, doc);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_OmmlWrite(benchmark::State& state) {
  auto eqs = loom::math::omml_read_part(part());
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const auto& e : *eqs) loom::math::omml_write(out, e.math.nodes);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_LinearWrite(benchmark::State& state) {
  auto eqs = loom::math::omml_read_part(part());
  for (auto _ : state) {
    std::size_t n = 0;
    for (const auto& e : *eqs) n += loom::math::unicodemath_string(e.math.nodes).size();
    benchmark::DoNotOptimize(n);
  }
}

BENCHMARK(BM_OmmlReadPart)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_XmlTreeBuild)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_OmmlWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearWrite)->Unit(benchmark::kMillisecond);

void print_ratios(RatioReporter& reporter) { reporter.ratio("BM_OmmlReadPart", "BM_XmlTreeBuild"); }

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, print_ratios); }
