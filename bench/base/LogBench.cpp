// A log call below its channel's level must return before any formatting.

#include <benchmark/benchmark.h>

#include "base/LogSystem.h"

namespace {

// Times Log calls made under two configurations of the shared LogSystem instance, set before each
// timed loop. A configuration outlasts its benchmark, so each one sets its own.
void BM_DisabledDebugLog(benchmark::State& state) {
  LogSystem::Instance().Configure("");
  double x = 1.25;
  for (auto _ : state) {
    Log(LogChan::MATH.Debug, "iteration %d residual %.17g %s\n", 42, x, "text");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisabledDebugLog);

void BM_DisabledDebugLogWithOtherChannelEnabled(benchmark::State& state) {
  setenv("XDG_DATA_HOME", "/tmp/osmira-bench-logs", 1);
  // The setting names KIN while the timed call goes to MATH.
  LogSystem::Instance().Configure("KIN=D");
  double x = 1.25;
  for (auto _ : state) {
    Log(LogChan::MATH.Trace, "iteration %d residual %.17g %s\n", 42, x, "text");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisabledDebugLogWithOtherChannelEnabled);

}  // namespace
