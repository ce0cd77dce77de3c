#pragma once
// How long and how often a benchmark is measured, given so that the smoke
// test can leave it out.
//
// A benchmark's own MinTime, Repetitions and Iterations win over the command
// line's --benchmark_min_time, so a benchmark that set them ran as long under
// the smoke test as in a measurement (three seconds of one scan, five
// repetitions of every recruitment problem). Given through these instead,
// with Apply:
//
//   BENCHMARK(BM_ScanToken)->Unit(benchmark::kMillisecond)->Apply(osmira::bench::MinTime<3.0>);
//
// they hold in every run but the smoke test's, which osmira_bench marks with
// OSMIRA_BENCH_SMOKE in its environment: there each benchmark runs one
// iteration, once.

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace osmira::bench {

/// True in the smoke test's run of the program.
inline bool SmokeRun() {
  static const bool smoke = [] {
    const char* value = std::getenv("OSMIRA_BENCH_SMOKE");
    return value && *value;
  }();
  return smoke;
}

/// Measures for at least `Seconds` (instead of the command line's minimum).
template <double Seconds>
void MinTime(benchmark::internal::Benchmark* b) {
  if (!SmokeRun()) b->MinTime(Seconds);
}

/// Measures `Count` times and reports each run (and, when asked, only their
/// statistics).
template <int Count>
void Repetitions(benchmark::internal::Benchmark* b) {
  if (!SmokeRun()) b->Repetitions(Count);
}

/// Times exactly `Count` iterations: for benchmarks whose one iteration is long.
template <benchmark::IterationCount Count>
void Iterations(benchmark::internal::Benchmark* b) {
  if (!SmokeRun()) b->Iterations(Count);
}

}  // namespace osmira::bench
