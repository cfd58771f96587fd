// Word check speed over a generated dictionary: 40,000 stems with suffix and prefix classes,
// checked against a list of stems, derived forms and misspellings. The reference is a hash-set
// lookup of every accepted surface form, built in the same run: the cost of a check that knows
// every form in advance. The ratio printed at the end is the check's time over the reference's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "loom/proof/word_check.hpp"

namespace {

using namespace loom::proof;

struct Fixture {
  AffixDictionary dict;
  std::vector<std::string> words;
  std::unordered_set<std::string> forms;

  Fixture() {
    std::mt19937 rng(7);
    const std::string letters = "abcdefghiklmnoprstuvw";
    std::string dic, aff =
        "PFX U Y 2\nPFX U 0 un .\nPFX U 0 re .\n"
        "SFX S Y 3\nSFX S y ies [^aeiou]y\nSFX S 0 s [^sy]\nSFX S 0 es s\n"
        "SFX D Y 2\nSFX D 0 ed [^e]\nSFX D 0 d e\n"
        "SFX G Y 2\nSFX G e ing e\nSFX G 0 ing [^e]\n";
    std::vector<std::string> stems;
    for (int i = 0; i < 40000; ++i) {
      std::string s;
      int len = 3 + static_cast<int>(rng() % 8);
      for (int k = 0; k < len; ++k) s += letters[rng() % letters.size()];
      stems.push_back(s);
      dic += s + "/SDGU\n";
    }
    dict = build_affix_dictionary(aff, dic, {}, false).value();
    for (const auto& s : stems) {
      for (std::string f : {s, s + "s", s + "ed", s + "ing", "un" + s, "re" + s + "s"}) forms.insert(f);
      switch (rng() % 5) {
        case 0: words.push_back(s); break;
        case 1: words.push_back(s + "s"); break;
        case 2: words.push_back("un" + s + "ed"); break;
        case 3: words.push_back(s + "ing"); break;
        default: {
          std::string typo = s;
          typo[rng() % typo.size()] = 'z';
          words.push_back(typo);
        }
      }
    }
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

std::size_t check_pass() {
  const auto& f = fixture();
  auto o = plain_check_options(f.dict);
  std::size_t ok = 0;
  for (const auto& w : f.words) ok += proof_check_word(f.dict, w, o);
  return ok;
}

std::size_t reference_pass() {
  const auto& f = fixture();
  std::size_t ok = 0;
  for (const auto& w : f.words) ok += f.forms.contains(w);
  return ok;
}

void BM_WordCheck(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(check_pass());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * fixture().words.size()));
}
BENCHMARK(BM_WordCheck)->Unit(benchmark::kMillisecond);

void BM_FormSetReference(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(reference_pass());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * fixture().words.size()));
}
BENCHMARK(BM_FormSetReference)->Unit(benchmark::kMillisecond);

void BM_Build(benchmark::State& state) {
  std::string dic;
  for (std::size_t i = 0; i < 40000; ++i) dic += "w" + std::to_string(i * 7919 % 100003) + "/SD\n";
  for (auto _ : state)
    benchmark::DoNotOptimize(build_affix_dictionary("SFX S Y 1\nSFX S 0 s .\nSFX D Y 1\nSFX D 0 ed .\n", dic, {}, false));
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

// Both passes alternate and the fastest of each counts, so neighbours on the machine weigh less.
void print_ratio() {
  double best_check = 1e9, best_ref = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(reference_pass());
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(check_pass());
    auto t2 = std::chrono::steady_clock::now();
    best_ref = std::min(best_ref, std::chrono::duration<double>(t1 - t0).count());
    best_check = std::min(best_check, std::chrono::duration<double>(t2 - t1).count());
  }
  std::printf("word check over form-set reference: %.2fx the time (%zu words)\n", best_check / best_ref,
              fixture().words.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_ratio();
  benchmark::Shutdown();
}
