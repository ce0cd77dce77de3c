// The fibre-and-tendon calibration of 300 muscles over 1,000 recorded steps,
// after the study's kinematic analysis has run once: the pass over the
// recorded Lmt series, the lengths of every muscle written through "Set
// Value" and the message of each muscle (printed to /dev/null while
// timed). The generated model turns one arm about a ground pivot; the
// muscles alternate between the two-element and the three-element model.
// Beside it, the pass over the series alone.
// Target: at most 2 ms per calibration on one core.
//
// allocs_per_calibration comes from a counting malloc interposed in this
// program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/CalibrationStudy.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynStd/VynStdApp.h"
#include "base/LogSystem.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"

namespace {

constexpr int kMuscles = 300;
constexpr int kSteps = 1000;

std::string CalibrationModel() {
  std::ostringstream m;
  m << "Main = {\n VynFolder Model = {\n  VynFixedRefFrame Ground = {\n"
    << "   VynRefNode Pivot = { sRel = {0.0, 0.0, 0.0}; };\n";
  for (int k = 0; k < kMuscles; ++k)
    m << "   VynRefNode A" << k << " = { sRel = {" << -0.3 - 0.0005 * k << ", 0.5, " << 0.001 * k << "}; };\n";
  m << "  };\n  VynSeg Arm = {\n   Mass = 1.0; Jii = {0.01, 0.01, 0.01}; r0 = {0.0, 0.0, 0.0}; Axes0 = RotMat(0.2, "
       "z);\n"
    << "   VynRefNode Pivot = { sRel = {0.0, 0.0, 0.0}; };\n";
  for (int k = 0; k < kMuscles; ++k)
    m << "   VynRefNode P" << k << " = { sRel = {0.3, " << 0.0002 * k << ", " << 0.001 * k << "}; };\n";
  m << "  };\n"
    << "  VynRevoluteJoint Joint = { VynRefFrame &F0 = Main.Model.Ground.Pivot; "
       "VynRefFrame &F1 = Main.Model.Arm.Pivot; Axis = z; };\n"
    << "  VynKinEqSimpleDriver Drive = { VynKinMeasure &Angle = Main.Model.Joint; DriverPos = {0.2}; "
       "DriverVel = {1.2}; };\n";
  for (int k = 0; k < kMuscles; ++k) {
    m << "  VynMuscleViaPoint M" << k << " = { VynRefFrame &O = Main.Model.Ground.A" << k
      << "; VynRefFrame &I = Main.Model.Arm.P" << k << "; ";
    if (k % 2 == 0)
      m << "VynMuscleModel2ELin M = { F0 = 600; Lf0 = 0.3; Lt0 = 0.3; Epsilon0 = 0.05; V0 = -1.0; }; };\n";
    else
      m << "VynMuscleModel3E M = { F0 = 800; Lf0 = 0.3; Lt0 = 0.3; Gamma0 = 0.1; Epsilon0 = 0.05; Fcfast = 0.4; }; "
           "};\n";
  }
  m << " };\n OsmiraCalibrationStudy Study = {\n  VynFolder &Model = Main.Model;\n  nStep = " << kSteps
    << ";\n  Kinematics = { KinematicTol = 1e-12; SolverType = KinSolOff; };\n };\n};\n";
  return m.str();
}

// Standard output goes to /dev/null while it lives.
class QuietStdout {
 public:
  QuietStdout() : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};

OsmiraCalibrationStudy* LoadAndAnalyse() {
  static OsmiraCalibrationStudy* study = [] {
    StartModelLibProgram();
    // As the console program does: an unconfigured log keeps every message
    // in memory for the sinks it may get later.
    LogSystem::Instance().Configure("");
    auto* app = new VynStdApp;
    const std::string path = osmira::bench::ProgramFolder() + "/calibration_bench.vyn";
    std::ofstream(path) << CalibrationModel();
    QuietStdout quiet;
    app->LoadModel(nullptr, path, "");
    std::remove(path.c_str());
    auto* loaded = dynamic_cast<OsmiraCalibrationStudy*>(app->UpdMainFolder().FindObject("Study"));
    if (loaded != nullptr) loaded->GetKinematics()->Execute(nullptr);
    return loaded;
  }();
  return study;
}

void BM_FiberAndTendonCalibration300x1000(benchmark::State& state) {
  OsmiraCalibrationStudy* study = LoadAndAnalyse();
  if (study == nullptr) {
    state.SkipWithError("the generated study did not load");
    return;
  }
  auto* operation = dynamic_cast<OsmiraMusFibAndTenLenCalOpr*>(study->FindObject("FiberAndTendonLengthAdjustment"));
  QuietStdout quiet;
  study->CalibrateMuscleFiberAndTendon(operation);  // the first "Set Value" keeps the loaded values
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    study->CalibrateMuscleFiberAndTendon(operation);
    benchmark::ClobberMemory();
  }
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_per_calibration"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// The pass over a series of 1,000 rows of 300 lengths alone.
void BM_RecordedRanges300x1000(benchmark::State& state) {
  std::vector<double> series(static_cast<size_t>(kMuscles) * kSteps);
  for (size_t i = 0; i < series.size(); ++i) series[i] = 0.3 + 1e-6 * static_cast<double>((i * 7919) % 1000);
  std::vector<ACalibrationRange> ranges;
  for (auto _ : state) {
    RecordedRanges(series.data(), kSteps, kMuscles, ranges);
    benchmark::DoNotOptimize(ranges.data());
  }
}

}  // namespace

BENCHMARK(BM_FiberAndTendonCalibration300x1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordedRanges300x1000)->Unit(benchmark::kMicrosecond);
