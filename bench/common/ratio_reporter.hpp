#pragma once
// A console reporter that keeps each benchmark's time per iteration, so that a benchmark file
// can print speed ratios between pairs of its benchmarks after the run. With repetitions the
// fastest repetition counts: on a shared machine the others measure the neighbours too.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      auto [it, fresh] = seconds_.try_emplace(name, run.GetAdjustedRealTime());
      if (!fresh) it->second = std::min(it->second, run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Speed ratio: their time over ours (above 1 means ours is faster).
  void ratio(const char* ours, const char* theirs) {
    if (!seconds_.count(ours) || !seconds_.count(theirs)) return;
    std::printf("%-30s / %-20s speed ratio %.2f\n", ours, theirs, seconds_[theirs] / seconds_[ours]);
  }

 private:
  std::map<std::string, double> seconds_;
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
