// Reading a driver data file of 100,000 points by 30 components (31 values
// per line, 9 significant digits): parsing the bytes held in memory, and
// the whole read from a file written next to the program's working folder
// (removed when the run ends). Target for the whole read: at most 0.3 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "math/InterpolDataFile.h"

namespace {

constexpr int kPoints = 100000;
constexpr int kComponents = 30;
constexpr AMath::InterpolFileLayout kLayout{kComponents + 1, true};

const std::string& FileText() {
  static const std::string text = [] {
    std::string all = "time and thirty components\n";
    char number[32];
    for (int i = 0; i < kPoints; ++i) {
      std::snprintf(number, sizeof number, "%.9g", 0.001 * i);
      all += number;
      for (int c = 0; c < kComponents; ++c) {
        std::snprintf(number, sizeof number, " %.9g", std::sin(0.0013 * i * (c + 1)) * (c + 1));
        all += number;
      }
      all += '\n';
    }
    return all;
  }();
  return text;
}

void Check(benchmark::State& state, const AMath::InterpolDataFile& file) {
  if (file.T.size() != kPoints || !file.messages.empty()) state.SkipWithError("the file was not read whole");
}

void BM_ParseDataFile(benchmark::State& state) {
  const std::string& text = FileText();
  for (auto _ : state) {
    const AMath::InterpolDataFile file = AMath::ParseInterpolDataFile(text, false, kLayout);
    Check(state, file);
    benchmark::DoNotOptimize(file.data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDataFile)->Unit(benchmark::kMillisecond);

void BM_ReadDataFile(benchmark::State& state) {
  const std::string path = "interpol_data_file_bench.txt";
  std::ofstream(path, std::ios::binary) << FileText();
  for (auto _ : state) {
    const AMath::InterpolDataFile file = AMath::ReadInterpolDataFile(path, false, kLayout);
    Check(state, file);
    benchmark::DoNotOptimize(file.data.data());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond);

}  // namespace
