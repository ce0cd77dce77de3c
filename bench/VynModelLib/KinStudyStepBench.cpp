// The study protocol of one recorded step of a kinematic study: iStep, the
// output variables, the step index and FinishStep (no output files), on a
// generated study that records N * 100 floats depending on its time.
// Targets: at most 50 us per step for 10,000 floats, no allocation per step,
// and 20,000 floats at most 2.1 times 10,000.
//
// allocs_per_step comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinStudy.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"

namespace {

constexpr int kSteps = 1000;

// vectors recorded vectors of 100 floats each.
std::string RecordingModel(int vectors) {
  std::ostringstream m;
  m << "Main = {\n VynKinStudy Study = {\n  nStep = " << kSteps << ";\n";
  for (int k = 0; k < vectors; ++k) {
    m << "  VynVector V" << k << " = t * {";
    for (int j = 0; j < 100; ++j) m << (j ? ", " : "") << k + 0.01 * j;
    m << "};\n";
  }
  m << " };\n};\n";
  return m.str();
}

struct Recording {
  VynStdApp* app = nullptr;
  VynKinStudy* study = nullptr;
  int vectors = 0;
};

Recording& Load(int vectors) {
  static Recording recording;
  if (recording.vectors == vectors) return recording;
  StartModelLibProgram();
  if (recording.app == nullptr) recording.app = new VynStdApp;
  const std::string path = osmira::bench::ProgramFolder() + "/kin_study_step_bench.vyn";
  std::ofstream(path) << RecordingModel(vectors);
  recording.app->LoadModel(nullptr, path, "");
  std::remove(path.c_str());
  VynObject* study = recording.app->UpdMainFolder().FindObject("Study");
  recording.study =
      study != nullptr && study->IsKindOf(VynKinStudy::RuntimeClass()) ? static_cast<VynKinStudy*>(study) : nullptr;
  recording.vectors = vectors;
  return recording;
}

void BM_KinStudyStepProtocol(benchmark::State& state) {
  Recording& recording = Load(static_cast<int>(state.range(0)));
  VynKinStudy* study = recording.study;
  if (study == nullptr) {
    state.SkipWithError("the generated study did not load");
    return;
  }
  study->OpenOutput(study->GetKinematics());
  int32_t step = 0;
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    study->SetStepNumber(step);
    study->UpdateOutputVariables();
    study->SetStepIndex(0, step);
    study->FinishStep(true);
    step = step + 1 == kSteps ? 0 : step + 1;
  }
  const long allocations = osmira::bench::gAllocations.load() - before;
  study->CloseOutput();
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["floats"] = 100.0 * static_cast<double>(state.range(0));
}
BENCHMARK(BM_KinStudyStepProtocol)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
