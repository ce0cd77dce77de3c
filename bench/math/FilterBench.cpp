// Forward-backward filtering of 64 channels x 200,000 samples with a
// 4th-order Butterworth low-pass, against the same two passes written as a
// plain transposed direct-form loop inline (no edge padding, no copies).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/FilterDesignButterWorth.h"
#include "math/LinFilterSetup.h"

namespace {

constexpr size_t kChannels = 64;
constexpr size_t kSamples = 200000;
constexpr int kOrder = 4;

std::vector<double> MakeSignal() {
  std::vector<double> x(kChannels * kSamples);
  for (size_t c = 0; c < kChannels; ++c)
    for (size_t i = 0; i < kSamples; ++i) x[c * kSamples + i] = std::sin(0.001 * i * (c + 1)) + 0.01 * (i % 17);
  return x;
}

AMath::DataIO::CFilterDesignLowPassButterWorth MakeFilter() {
  return AMath::DataIO::CFilterDesignLowPassButterWorth(kOrder, std::tan(3.141592653589793 * 0.1 / 2), true, true);
}

void SetCounters(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChannels * kSamples));
}

/// The library's zero-phase filtering, one contiguous channel per call.
void BM_FiltFilt(benchmark::State& state) {
  const std::vector<double> x = MakeSignal();
  std::vector<double> y(x.size());
  auto filter = MakeFilter();
  for (auto _ : state) {
    for (size_t c = 0; c < kChannels; ++c)
      filter.FiltFilt(kSamples, x.data() + c * kSamples, y.data() + c * kSamples, nullptr, 1);
    benchmark::DoNotOptimize(y.data());
  }
  SetCounters(state);
}
BENCHMARK(BM_FiltFilt)->Unit(benchmark::kMillisecond);

/// What a model's call f(x) does with a channels x samples array: the lane
/// layer along the last dimension, each row one contiguous lane.
void BM_FilterAlongLastDimension(benchmark::State& state) {
  const std::vector<double> x = MakeSignal();
  std::vector<double> y(x.size());
  auto filter = MakeFilter();
  const std::vector<int> dims = {static_cast<int>(kChannels), static_cast<int>(kSamples)};
  AMath::FilterLanes lanes;
  AMath::FindFilterLanes(dims, nullptr, nullptr, lanes);
  for (auto _ : state) {
    AMath::FilterAlongDimension(filter, lanes, x.data(), {}, y.data());
    benchmark::DoNotOptimize(y.data());
  }
  SetCounters(state);
}
BENCHMARK(BM_FilterAlongLastDimension)->Unit(benchmark::kMillisecond);

/// The same through the lane layer on a samples x channels array (each
/// channel strided), as the motion inputs filter their data.
void BM_FilterAlongDimensionZero(benchmark::State& state) {
  const std::vector<double> channelMajor = MakeSignal();
  std::vector<double> x(channelMajor.size()), y(channelMajor.size());
  for (size_t c = 0; c < kChannels; ++c)
    for (size_t i = 0; i < kSamples; ++i) x[i * kChannels + c] = channelMajor[c * kSamples + i];
  auto filter = MakeFilter();
  const std::vector<int> dims = {static_cast<int>(kSamples), static_cast<int>(kChannels)};
  const int dimension = 0;
  AMath::FilterLanes lanes;
  AMath::FindFilterLanes(dims, &dimension, nullptr, lanes);
  for (auto _ : state) {
    AMath::FilterAlongDimension(filter, lanes, x.data(), {}, y.data());
    benchmark::DoNotOptimize(y.data());
  }
  SetCounters(state);
}
BENCHMARK(BM_FilterAlongDimensionZero)->Unit(benchmark::kMillisecond);

/// The baseline: a forward pass and a backward pass per channel, written out
/// with the order known to the compiler.
void BM_InlineDirectFormLoop(benchmark::State& state) {
  const std::vector<double> x = MakeSignal();
  std::vector<double> y(x.size()), forward(kSamples);
  const auto filter = MakeFilter();
  const double* a = filter.GetA();
  const double* b = filter.GetB();
  for (auto _ : state) {
    for (size_t c = 0; c < kChannels; ++c) {
      const double* in = x.data() + c * kSamples;
      double* out = y.data() + c * kSamples;
      double z[kOrder] = {};
      for (size_t i = 0; i < kSamples; ++i) {
        const double v = in[i], w = b[0] * v + z[0];
        for (int j = 0; j < kOrder - 1; ++j) z[j] = b[j + 1] * v + z[j + 1] - a[j + 1] * w;
        z[kOrder - 1] = b[kOrder] * v - a[kOrder] * w;
        forward[i] = w;
      }
      std::fill(z, z + kOrder, 0.0);
      for (size_t i = kSamples; i-- > 0;) {
        const double v = forward[i], w = b[0] * v + z[0];
        for (int j = 0; j < kOrder - 1; ++j) z[j] = b[j + 1] * v + z[j + 1] - a[j + 1] * w;
        z[kOrder - 1] = b[kOrder] * v - a[kOrder] * w;
        out[i] = w;
      }
    }
    benchmark::DoNotOptimize(y.data());
  }
  SetCounters(state);
}
BENCHMARK(BM_InlineDirectFormLoop)->Unit(benchmark::kMillisecond);

}  // namespace
