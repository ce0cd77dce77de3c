// Loading a model whose only object is a motion-capture input: a generated
// C3D file of 100 markers over 10,000 frames with 64 analog channels at 10
// samples per frame, stored as reals (about 42 MB).
//
// The stages are told apart by what each load leaves out:
//   BM_C3DRead           the reader alone (open and data section);
//   BM_C3DLoad/0         header, events, groups and labels only;
//   BM_C3DLoad/1         + points and analog folders, unfiltered, no model;
//   BM_C3DLoad/2         + the default filters;
//   BM_C3DLoad/3         + the marker model and chart (the default load).
// Target: the default load at most 1.5 s on one core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynStd/VynStdApp.h"
#include "base/TextCodec.h"
#include "base/UsrMsg.h"
#include "math/dataio/C3DReader.h"
#include "tests/math/dataio/C3DFileBuilder.h"

namespace {

constexpr int kMarkers = 100, kFrames = 10000, kChannels = 64, kSamples = 10;

// The scratch folder of the run, removed at exit.
struct AScratch {
  AScratch() : path(std::filesystem::temp_directory_path() / ("osmira_c3d_input_bench_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~AScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

std::filesystem::path Folder() {
  static const AScratch scratch;
  return scratch.path;
}

std::string InputFile() {
  static const std::string path = [] {
    osmira::test::C3DFileBuilder b;
    b.SetLayout(kMarkers, kChannels * kSamples, kSamples, 1, kFrames, -1.0f, 100.0f);
    std::vector<std::string> markers, channels;
    for (int i = 0; i < kMarkers; ++i) markers.push_back("M" + std::to_string(i));
    for (int j = 0; j < kChannels; ++j) channels.push_back("A" + std::to_string(j));
    b.AddGroup("POINT", -1);
    b.AddStrings(1, "LABELS", markers, 4);
    b.AddReals(1, "RATE", {100.0f});
    b.AddGroup("ANALOG", -2);
    b.AddStrings(2, "LABELS", channels, 4);
    b.AddReals(2, "RATE", {1000.0f});
    b.AddIntegers(2, "OFFSET", std::vector<int16_t>(kChannels, 0));
    b.AddReals(2, "SCALE", std::vector<float>(kChannels, 1.0f));
    b.AddReals(2, "GEN_SCALE", {1.0f});
    std::vector<float> data;
    data.reserve(size_t(kFrames) * (4 * kMarkers + kChannels * kSamples));
    for (int k = 0; k < kFrames; ++k) {
      for (int i = 0; i < kMarkers; ++i) {
        data.push_back(float(100.0 * std::sin(0.01 * k + i)));
        data.push_back(float(100.0 * std::cos(0.013 * k + i)));
        data.push_back(float(1000.0 + i));
        data.push_back(float(1 * 256 + 2));  // seen by camera 1, residual 2
      }
      for (int s = 0; s < kSamples * kChannels; ++s) data.push_back(float(std::sin(0.001 * (k * kSamples + s))));
    }
    b.SetData(osmira::test::Reals(data));
    const std::string file = (Folder() / "big.c3d").string();
    std::ofstream(file, std::ios::binary) << b.Build();
    return file;
  }();
  return path;
}

VynStdApp& App() {
  static VynStdApp* const app = [] {
    StartModelLibProgram();
    return new VynStdApp;
  }();
  return *app;
}

void BM_C3DRead(benchmark::State& state) {
  const std::u16string file = TextCodec::Utf8ToWide(InputFile()).value_or(std::u16string());
  for (auto _ : state) {
    AMath::DataIO::c3dreader reader;
    if (!reader.Open(file).IsEmpty() || !reader.ReadAllData(false).IsEmpty())
      return state.SkipWithError("the generated file did not read");
    benchmark::DoNotOptimize(reader.pointTracks.data());
  }
}
BENCHMARK(BM_C3DRead)->Unit(benchmark::kMillisecond);

void BM_C3DLoad(benchmark::State& state) {
  static const char* const settings[] = {
      "ReadAllDataOnOff = Off;",
      "MarkerFilterIndex = -1; ProcessedDataFilterIndex = -1; ConstructModelOnOff = Off; ConstructChartOnOff = Off;",
      "ConstructModelOnOff = Off; ConstructChartOnOff = Off;",
      "",
  };
  const std::string model = (Folder() / "big.vyn").string();
  std::ofstream(model) << "Main = {\n  VynInputC3D C3D = { FileName = \"" << InputFile() << "\"; "
                       << settings[state.range(0)] << " };\n};\n";
  for (auto _ : state) {
    try {
      App().LoadModel(nullptr, model, "");
    } catch (const AUsrIO::AStdUsrMsg& message) {
      message.WriteHeader(std::cerr, 0, 0);
      return state.SkipWithError("the model did not load");
    }
  }
}
BENCHMARK(BM_C3DLoad)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
