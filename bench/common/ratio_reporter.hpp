#pragma once
// A console reporter that keeps each benchmark's time per iteration, so that a benchmark file
// can print speed ratios between pairs of its benchmarks after the run. With repetitions the
// fastest repetition counts: on a shared machine the others measure the neighbours too (the
// median, when only aggregates are reported).

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, as the library's own reporter does by default.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      // With --benchmark_report_aggregates_only the repetitions themselves never reach the
      // reporter: the median stands in for the fastest repetition then.
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = run.GetAdjustedRealTime();
        continue;
      }
      auto [it, fresh] = seconds_.try_emplace(name, run.GetAdjustedRealTime());
      if (!fresh) it->second = std::min(it->second, run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Speed ratio: their time over ours (above 1 means ours is faster).
  void ratio(const char* ours, const char* theirs) {
    const double* a = time_of(ours);
    const double* b = time_of(theirs);
    if (!a || !b) return;
    std::printf("%-30s / %-20s speed ratio %.2f\n", ours, theirs, *b / *a);
  }

 private:
  const double* time_of(const std::string& name) const {
    if (auto it = seconds_.find(name); it != seconds_.end()) return &it->second;
    if (auto it = medians_.find(name); it != medians_.end()) return &it->second;
    return nullptr;
  }

  std::map<std::string, double> seconds_;  // the fastest repetition of each benchmark
  std::map<std::string, double> medians_;  // the median, where only aggregates were reported
};

// The whole main of a benchmark file: runs the benchmarks the command line selects, then
// `print_ratios(reporter)`. Large blocks below 32 MiB (the most glibc allows) come from the heap,
// and the heap is never trimmed behind a benchmark's back, so that freed memory is reused and a
// loop is not also charged for the kernel handing the same pages back.
template <class PrintRatios> int run_benchmarks(int argc, char** argv, PrintRatios print_ratios) {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios(reporter);
  benchmark::Shutdown();
  return 0;
}
