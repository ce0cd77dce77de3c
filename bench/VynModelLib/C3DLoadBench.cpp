// Load of a model whose only object is a motion-capture input, on a file
// this program makes in a scratch folder of its working directory (removed
// at exit): 100 markers over 10,000 frames and 64 analog channels at 10
// samples per frame, real data, about 42 MB. Target: at most 1.5 s per load
// on one core, and a heap peak of at most 3 x the decoded data (the reader's
// record of samples).
// - BM_C3DRead: the reader alone (Open and the data section);
// - BM_C3DLoadUnfiltered: the model load with no filter selected and neither
//   marker model nor chart: the read and the folder build;
// - BM_C3DLoadFiltered: the same with the default filters;
// - BM_C3DLoadDefault: the model load with the default filters and model
//   switches: the read, the folder build, the filtering and the marker model
//   with its chart.
// Folder build, filtering and model build follow as differences; each
// reports its heap peak over the load (counter "peakMB") beside the decoded
// data ("decodedMB") and the heap the loaded model still holds ("keptMB").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynStd/VynStdApp.h"
#include "bench/math/CountingMalloc.h"
#include "math/dataio/C3DReader.h"
#include "tests/math/dataio/C3DFileBuilder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMarkers = 100;
constexpr int kFrames = 10000;
constexpr int kChannels = 64;
constexpr int kSamplesPerFrame = 10;

const std::string& Scratch() {
  static const std::string folder = [] {
    const std::string path = fs::current_path().string() + "/c3d_load_bench_files";
    fs::create_directories(path);
    std::atexit([] { fs::remove_all(fs::current_path().string() + "/c3d_load_bench_files"); });
    return path;
  }();
  return folder;
}

std::vector<std::string> Names(const char* prefix, int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

// Smooth tracks seen by one camera, with a residual, and sine-like analog
// channels; every value differs so that nothing compresses away.
const std::string& C3DFile() {
  static const std::string path = [] {
    osmira::test::C3DFileBuilder b;
    b.SetLayout(kMarkers, kChannels * kSamplesPerFrame, kSamplesPerFrame, 1, kFrames, -0.01f, 100.0f);
    b.AddGroup("POINT", -1);
    b.AddStrings(1, "LABELS", Names("M", kMarkers), 4);
    b.AddGroup("ANALOG", -2);
    b.AddStrings(2, "LABELS", Names("A", kChannels), 4);
    b.AddReals(2, "GEN_SCALE", {1.0f});
    b.AddReals(2, "SCALE", std::vector<float>(kChannels, 1.0f));
    b.AddIntegers(2, "OFFSET", std::vector<int16_t>(kChannels, 0));
    std::vector<float> frame;
    std::string data;
    data.reserve(size_t(kFrames) * (4 * kMarkers + kChannels * kSamplesPerFrame) * 4);
    for (int k = 0; k < kFrames; ++k) {
      frame.clear();
      for (int m = 0; m < kMarkers; ++m) {
        const float t = 0.01f * float(k);
        frame.insert(frame.end(), {100.0f * m + 50.0f * t, 20.0f * float(m % 7) + t * t, 900.0f - 3.0f * t,
                                   float(256 + 3 + (k + m) % 50)});
      }
      for (int s = 0; s < kSamplesPerFrame; ++s)
        for (int c = 0; c < kChannels; ++c) frame.push_back(float((k * kSamplesPerFrame + s + 31 * c) % 997) - 498.0f);
      data += osmira::test::Reals(frame);
    }
    b.SetData(std::move(data));
    const std::string file = Scratch() + "/bench.c3d";
    std::ofstream(file, std::ios::binary) << b.Build();
    return file;
  }();
  return path;
}

double DecodedMB(const AMath::DataIO::c3dreader& reader) {
  double bytes = 0.0;
  for (const auto& track : reader.pointTracks) bytes += double(track.samples.size() * sizeof(track.samples[0]));
  for (const auto& channel : reader.analogChannels) bytes += double(channel.samples.size() * sizeof(float));
  return bytes / 1e6;
}

double DecodedMB() {
  static const double mb = [] {
    AMath::DataIO::c3dreader reader;
    const std::string file = C3DFile();
    reader.Open(std::u16string(file.begin(), file.end()));
    reader.ReadAllData(false);
    return DecodedMB(reader);
  }();
  return mb;
}

void BM_C3DRead(benchmark::State& state) {
  const std::string file = C3DFile();
  const std::u16string path(file.begin(), file.end());
  const double decoded = DecodedMB();
  long long peak = 0;
  for (auto _ : state) {
    const long long before = osmira::bench::gLive.load();
    osmira::bench::gPeak.store(before);
    AMath::DataIO::c3dreader reader;
    if (!reader.Open(path).IsEmpty() || !reader.ReadAllData(false).IsEmpty()) {
      state.SkipWithError("the file did not read");
      return;
    }
    peak = std::max(peak, osmira::bench::gPeak.load() - before);
  }
  state.counters["MB"] = double(fs::file_size(file)) / 1e6;
  state.counters["decodedMB"] = decoded;
  state.counters["peakMB"] = double(peak) / 1e6;
}
BENCHMARK(BM_C3DRead)->Unit(benchmark::kMillisecond);

void LoadRepeatedly(benchmark::State& state, const std::string& members) {
  const std::string model = Scratch() + "/c3d_bench_" + std::to_string(std::hash<std::string>{}(members)) + ".vyn";
  std::ofstream(model) << "Main = { VynInputC3D C3D = { FileName = \"" << C3DFile() << "\"; " << members << " }; };\n";
  const double decoded = DecodedMB();
  StartModelLibProgram();
  auto app = std::make_unique<VynStdApp>();
  long long peak = 0;
  long long kept = 0;
  for (auto _ : state) {
    const long long before = osmira::bench::gLive.load();
    osmira::bench::gPeak.store(before);
    app->LoadModel(nullptr, model, "");
    state.PauseTiming();
    peak = std::max(peak, osmira::bench::gPeak.load() - before);
    kept = std::max(kept, osmira::bench::gLive.load() - before);
    const bool loaded = app->UpdMainFolder().FindObject("C3D.Analog.DataFiltered.A63") != nullptr;
    // Unloading is not part of the load.
    app->UnloadModel(nullptr);
    state.ResumeTiming();
    if (!loaded) {
      state.SkipWithError("the model did not load");
      return;
    }
  }
  state.counters["decodedMB"] = decoded;
  state.counters["peakMB"] = double(peak) / 1e6;
  state.counters["peakRatio"] = double(peak) / 1e6 / decoded;
  // What the loaded model holds; the rest of the peak was scratch of the load.
  state.counters["keptMB"] = double(kept) / 1e6;
}

constexpr const char* kNoModel = " ConstructModelOnOff = Off; ConstructChartOnOff = Off;";

void BM_C3DLoadUnfiltered(benchmark::State& state) {
  LoadRepeatedly(
      state, std::string("MarkerFilterIndex = -1; ProcessedDataFilterIndex = -1; AnalogFilterIndex = -1;") + kNoModel);
}
BENCHMARK(BM_C3DLoadUnfiltered)->Unit(benchmark::kMillisecond);

void BM_C3DLoadFiltered(benchmark::State& state) { LoadRepeatedly(state, kNoModel); }
BENCHMARK(BM_C3DLoadFiltered)->Unit(benchmark::kMillisecond);

void BM_C3DLoadDefault(benchmark::State& state) { LoadRepeatedly(state, ""); }
BENCHMARK(BM_C3DLoadDefault)->Unit(benchmark::kMillisecond);

}  // namespace
