// Interning against a plain hash-set lookup of the same names: a million
// names drawn from 50,000 distinct ones, side by side.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/CollectedStr.h"

namespace {

// Times ACollectedStr::Get and unordered_set::find over one shared sequence of names, so their
// item rates compare directly. Draws() builds the sequence on first use and keeps it for the
// process. Both benchmarks fill their table from it before the timed loop, which therefore
// measures hits only.
constexpr int kDistinct = 50000;
constexpr int kDraws = 1000000;

const std::vector<std::string>& Draws() {
  static const std::vector<std::string> draws = [] {
    std::vector<std::string> names;
    // The largest product, 49999 * 7919 = 395942081, still fits a 32-bit int, so every name is
    // distinct.
    for (int i = 0; i < kDistinct; ++i) names.push_back("Segment.Joint" + std::to_string(i * 7919) + ".Axis");
    std::mt19937 rng(12345);
    // Both bounds are inclusive, hence the minus one: 50000 would index past the end of names.
    std::uniform_int_distribution<int> pick(0, kDistinct - 1);
    std::vector<std::string> out;
    out.reserve(kDraws);
    for (int i = 0; i < kDraws; ++i) out.push_back(names[pick(rng)]);
    return out;
  }();
  return draws;
}

void BM_InternMillionNames(benchmark::State& state) {
  const auto& draws = Draws();
  for (const auto& s : draws) ACollectedStr::Get(s.c_str());  // pool already holds them, as during a load
  for (auto _ : state) {
    for (const auto& s : draws) benchmark::DoNotOptimize(ACollectedStr::Get(s.c_str()).CStr());
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_InternMillionNames)->Unit(benchmark::kMillisecond);

void BM_UnorderedSetLookupMillionNames(benchmark::State& state) {
  const auto& draws = Draws();
  std::unordered_set<std::string> set(draws.begin(), draws.end());
  for (auto _ : state) {
    for (const auto& s : draws) benchmark::DoNotOptimize(set.find(s));
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_UnorderedSetLookupMillionNames)->Unit(benchmark::kMillisecond);

}  // namespace
