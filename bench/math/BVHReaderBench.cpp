// Load speed of the BVH reader on a generated file of 60 joints (6 channels
// on the root, 3 on each other joint) and 10,000 frames, about 20 MB. The
// file is written into a temporary folder and removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/TextCodec.h"
#include "bench/BenchRepeats.h"
#include "math/dataio/BVHReader.h"

namespace {

constexpr int kJoints = 60, kFrames = 10000;

struct GeneratedFile {
  std::filesystem::path folder, path;
  uintmax_t bytes = 0;
  GeneratedFile() {
    folder = std::filesystem::temp_directory_path() / ("osmira_bvh_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    path = folder / "big.bvh";
    std::string text =
        "HIERARCHY\nROOT J0\n{\n\tOFFSET 0.00 0.00 0.00\n"
        "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";
    // A chain: every joint nested in the one before.
    for (int j = 1; j < kJoints; ++j)
      text += "JOINT J" + std::to_string(j) + "\n{\nOFFSET 0.00 1.25 -0.50\nCHANNELS 3 Zrotation Xrotation Yrotation\n";
    text += "End Site\n{\nOFFSET 0.00 1.00 0.00\n}\n";
    for (int j = 0; j < kJoints; ++j) text += "}\n";
    text += "MOTION\nFrames: " + std::to_string(kFrames) + "\nFrame Time: 0.0083333\n";
    const int columns = 6 + 3 * (kJoints - 1);
    char value[32];
    for (int f = 0; f < kFrames; ++f) {
      for (int c = 0; c < columns; ++c) {
        std::snprintf(value, sizeof value, "%s%.6f", c ? " " : "", (f * 7 + c * 13) % 3600 / 10.0 - 180.0);
        text += value;
      }
      text += '\n';
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    bytes = text.size();
  }
  ~GeneratedFile() { std::filesystem::remove_all(folder); }
};

void BM_BVHLoad(benchmark::State& state) {
  static GeneratedFile file;
  const std::u16string path = TextCodec::Utf8ToWide(file.path.string()).value_or(u"");
  for (auto _ : state) {
    AMath::DataIO::CBVHReader reader(1, 1);
    if (!reader.Load(path) || reader.frameCount != kFrames) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(reader.root);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(file.bytes));
  state.counters["file_MB"] = double(file.bytes) / 1e6;
}
BENCHMARK(BM_BVHLoad)->Unit(benchmark::kMillisecond)->Apply(osmira::bench::Iterations<3>);

}  // namespace
