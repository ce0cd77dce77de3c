// The BVH input's data update with its model: every frame poses the
// stick-figure model and measures the joint angles again (the update also
// copies the unfiltered data to the filtered values, a small part). A
// generated file of 60 joints in a chain (6 channels on the root, 3 on each
// other joint) and 10,000 frames, about 20 MB, read once with the model on.
//
// BM_BvhProcessByModel: one data update. Target: at most 2 us per joint and
// frame on one core (counter per_joint_frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynInputBVH.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"

namespace {

constexpr int kJoints = 60, kFrames = 10000;

std::string InputFile() {
  std::string text =
      "HIERARCHY\nROOT J0\n{\n\tOFFSET 0.00 0.00 0.00\n"
      "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";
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
  return text;
}

VynInputBVH* Load() {
  static VynInputBVH* const input = []() -> VynInputBVH* {
    StartModelLibProgram();
    auto* app = new VynStdApp;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("osmira_bvh_process_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "big.bvh").string();
    const std::string model = (folder / "big.vyn").string();
    std::ofstream(file) << InputFile();
    std::ofstream(model) << "Main = {\n  VynInputBVH BVH = { FileName = \"" << file
                         << "\"; RotationScale = pi/180; TranslationScale = 0.01; ModelDrawOnOff = Off; };\n};\n";
    VynInputBVH* loaded = nullptr;
    try {
      app->LoadModel(nullptr, model, "");
      loaded = dynamic_cast<VynInputBVH*>(app->UpdMainFolder().FindObject("BVH"));
    } catch (const AUsrIO::AStdUsrMsg& message) {
      message.WriteHeader(std::cerr, ATex::kModePlain, 0);
    }
    std::filesystem::remove_all(folder);
    return loaded;
  }();
  return input;
}

void BM_BvhProcessByModel(benchmark::State& state) {
  VynInputBVH* input = Load();
  if (!input) return state.SkipWithError("the BVH model did not load");
  for (auto _ : state) input->UpdateData();
  // Seconds of processor time per joint and frame (shown as us).
  state.counters["per_joint_frame"] = benchmark::Counter(
      double(kJoints) * kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BvhProcessByModel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
