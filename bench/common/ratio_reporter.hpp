#pragma once
// A console reporter that keeps each benchmark's time per iteration, so that a benchmark file
// can print speed ratios between pairs of its benchmarks after the run. With repetitions the
// fastest repetition counts: on a shared machine the others measure the neighbours too.

#include <benchmark/benchmark.h>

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
