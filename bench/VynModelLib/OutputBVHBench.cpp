// BVH motion output appending frames at a constant step, as a study's run
// appends them: each frame opens the file, appends one line of channel
// values and rewrites the header, whose frame count has changed. The
// skeleton is a generated BVH input of a root with six channels and a chain
// of 19 joints with three rotations each (63 values a frame).
//
// BM_BvhAppendFrames/N: create, N frames and end. Target: linear in N, that
// is per_frame about the same at 1,000 and 10,000 frames (Google
// Benchmark's fitted complexity is printed as well). The header is rewritten
// in place; the whole file only when the frame count gains a digit, four
// times in 10,000 frames, each a copy of the file so far: a geometric sum
// that stays linear.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynInputBVH.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynOutputBVH.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"
#include "bench/BenchPaths.h"

namespace {

constexpr int kJoints = 19;

std::string InputPath() { return osmira::bench::ProgramFolder() + "/output_bvh_bench_in.bvh"; }
std::string OutputPath() { return osmira::bench::ProgramFolder() + "/output_bvh_bench_out.bvh"; }

std::string InputFile() {
  std::ostringstream f;
  f << "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n"
    << "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";
  for (int j = 0; j < kJoints; ++j) {
    const std::string indent(2 * static_cast<size_t>(j + 1), ' ');
    f << indent << "JOINT J" << j << "\n"
      << indent << "{\n"
      << indent << "  OFFSET 0 -10 0\n"
      << indent << "  CHANNELS 3 Zrotation Xrotation Yrotation\n";
  }
  f << std::string(2 * (kJoints + 1), ' ') << "End Site\n"
    << std::string(2 * (kJoints + 1), ' ') << "{\n"
    << std::string(2 * (kJoints + 1), ' ') << "  OFFSET 0 -10 0\n"
    << std::string(2 * (kJoints + 1), ' ') << "}\n";
  for (int j = kJoints; j >= 0; --j) f << std::string(2 * static_cast<size_t>(j), ' ') << "}\n";
  f << "MOTION\nFrames: 1\nFrame Time: 0.01\n";
  for (int c = 0; c < 6 + 3 * kJoints; ++c) f << (c ? " " : "") << 0.5 * c;
  f << '\n';
  return f.str();
}

std::string Model() {
  return "Main = {\n"
         "  VynInputBVH BVH = { FileName = \"" +
         InputPath() +
         "\"; TranslationScale = 0.01; RotationScale = 0.0174532925199433; ConstructModelOnOff = Off; };\n"
         "  VynFolder Model = {\n"
         "    VynSeg Seg = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };\n"
         "  };\n"
         "  VynMechStudy Study = { VynFolder &Model = Main.Model; Gravity = {0.0, -9.81, 0.0};\n"
         "    VynVector RootChannels = {0.123456789, -1.5, 0.95, 0.31, -0.07, 1.2};\n"
         "    VynVector JointChannels = {0.4, -0.25, 0.0625};\n"
         "    VynOutputBVH Out = { FileName = \"" +
         OutputPath() +
         "\"; BVHReader = &Main.BVH; };\n"
         "  };\n"
         "};\n";
}

struct Loaded {
  VynMechStudyBase* study = nullptr;
  VynOutputBVH* output = nullptr;
};

// The input read at load; its joints' channel values bound to the study's
// two vectors, as the input's model construction binds them to its joints.
const Loaded& Load() {
  static const Loaded loaded = [] {
    StartModelLibProgram();
    auto* app = new VynStdApp;
    const std::string model = osmira::bench::ProgramFolder() + "/output_bvh_bench.vyn";
    std::ofstream(InputPath()) << InputFile();
    std::ofstream(model) << Model();
    try {
      app->LoadModel(nullptr, model, "");
    } catch (const AUsrIO::AStdUsrMsg& message) {
      message.WriteHeader(std::cerr, ATex::kModePlain, 0);
      std::remove(model.c_str());
      std::remove(InputPath().c_str());
      return Loaded{};
    }
    std::remove(model.c_str());
    std::remove(InputPath().c_str());
    Loaded result;
    VynFolder& main = app->UpdMainFolder();
    auto* input = dynamic_cast<VynInputBVH*>(main.FindObject("BVH"));
    VynObject* study = main.FindObject("Study");
    auto* output = dynamic_cast<VynOutputBVH*>(main.FindObject("Study.Out"));
    if (!input || !study || !study->IsKindOf(VynMechStudyBase::RuntimeClass()) || !output) return result;
    for (BVHJointRecord& record : input->UpdJointRecords()) {
      const char* bound = record.channels.size() == 6   ? "Study.RootChannels"
                          : record.channels.size() == 3 ? "Study.JointChannels"
                                                        : nullptr;
      if (bound) record.channelValue = dynamic_cast<VynFloat*>(main.FindObject(bound));
    }
    result.study = static_cast<VynMechStudyBase*>(study);
    result.output = output;
    return result;
  }();
  return loaded;
}

void BM_BvhAppendFrames(benchmark::State& state) {
  const Loaded& loaded = Load();
  if (!loaded.output) return state.SkipWithError("the BVH model did not load");
  const int64_t frames = state.range(0);
  AData* time = loaded.study->GetTime()->GetData();
  for (auto _ : state) {
    loaded.output->Prepare(loaded.study, nullptr);
    loaded.output->WriteFile(VynOutputFileBase::kWriteCreate, nullptr);
    for (int64_t i = 0; i < frames; ++i) {
      time->SetDouble(0.01 * static_cast<double>(i), 0);
      loaded.output->WriteFile(VynOutputFileBase::kWriteRow, nullptr);
    }
    loaded.output->WriteFile(VynOutputFileBase::kWriteEnd, nullptr);
  }
  state.SetComplexityN(frames);
  // Seconds of processor time per frame (shown as us).
  state.counters["per_frame"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  std::remove(OutputPath().c_str());
}
BENCHMARK(BM_BvhAppendFrames)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
