// The study model in the over-determinate solve, on a generated chain of 20
// segments: segment k hangs from the tip of segment k − 1 (the first from
// the ground) by a point constraint, and three soft markers on each segment
// (60 in all) are driven to targets near their load-time places.
//
// BM_BridgeIteration: what the model itself does per Newton iteration at
// fixed positions: the hard and soft values packed by kind, the hard and
// soft Jacobian tensors assembled from the constraints' segment blocks, the
// soft weights. Target: at most 20 us per iteration, no allocation. The
// constraints' segment rows are evaluated once per position (the first
// tensor asks for them): BM_StudyJacobianRows.
// BM_StudyUpdate: SetPositions, which runs the study's position update
// twice; it and the rows are reported apart: the study's work, not the
// model's.
// BM_OverDeterminateSolve: one whole position analysis, for scale. All
// three start from the load pose with every segment turned a little.
//
// allocs_per_call comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/MechSysModel.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/VynValueCallback.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"
#include "mech/KinOptProblemWeighted.h"
#include "mech/KinSolverOptNewtonRaphson.h"

namespace {

constexpr int kSegments = 20;

std::string MarkerChainModel() {
  std::ostringstream m;
  m << "Main = {\n VynFolder Model = {\n  VynFixedRefFrame Ground = {};\n";
  const double local[3][3] = {{0.1, 0.05, 0.0}, {0.2, -0.05, 0.03}, {0.25, 0.0, -0.04}};
  for (int k = 0; k < kSegments; ++k) {
    const std::string seg = "Main.Model.S" + std::to_string(k);
    m << "  VynSeg S" << k << " = { Mass = 1.0; Jii = {0.01, 0.02, 0.02}; r0 = {" << 0.3 * k
      << ", 0.0, 0.0}; VynRefNode Tip = { sRel = {0.3, 0.0, 0.0}; };";
    for (int j = 0; j < 3; ++j)
      m << " VynRefNode M" << j << " = { sRel = {" << local[j][0] << ", " << local[j][1] << ", " << local[j][2]
        << "}; };";
    m << " };\n";
    const std::string attach = k == 0 ? "Main.Model.Ground" : "Main.Model.S" + std::to_string(k - 1) + ".Tip";
    m << "  VynKinLinear P" << k << " = { VynRefFrame &F0 = " << attach << "; VynRefFrame &F1 = " << seg
      << "; Ref = 0; };\n";
    m << "  VynKinEq J" << k << " = { VynKinLinear &L = Main.Model.P" << k << "; };\n";
    for (int j = 0; j < 3; ++j) {
      // The chain bends slowly in y and z away from its straight load pose.
      const double x = 0.3 * k + local[j][0], y = local[j][1] + 0.01 * k, z = local[j][2] - 0.004 * k;
      m << "  VynKinLinear L" << k << "_" << j << " = { VynRefFrame &F0 = Main.Model.Ground; VynRefFrame &F1 = " << seg
        << ".M" << j << "; Ref = 0; };\n";
      m << "  VynKinEqSimpleDriver D" << k << "_" << j << " = { VynKinMeasure &m = Main.Model.L" << k << "_" << j
        << "; CType = {Soft, Soft, Soft}; DriverPos = {" << x << ", " << y << ", " << z
        << "}; DriverVel = {0.0, 0.0, 0.0}; };\n";
    }
  }
  m << " };\n VynMechStudyBase Study = { VynFolder &Model = Main.Model; };\n};\n";
  return m.str();
}

struct Bench {
  VynStdApp* app = nullptr;
  VynMechStudyBase* study = nullptr;
  std::unique_ptr<AMechStudy::CVynMechStudyModel> model;
  std::vector<double> q0;
};

Bench& Load() {
  static Bench bench;
  if (bench.app != nullptr) return bench;
  StartModelLibProgram();
  bench.app = new VynStdApp;
  const std::string path = osmira::bench::ProgramFolder() + "/sysmodel_bench_chain.vyn";
  std::ofstream(path) << MarkerChainModel();
  bench.app->LoadModel(nullptr, path, "");
  std::remove(path.c_str());
  VynObject* study = bench.app->UpdMainFolder().FindObject("Study");
  if (study == nullptr || !study->IsKindOf(VynMechStudyBase::RuntimeClass())) return bench;
  bench.study = static_cast<VynMechStudyBase*>(study);
  bench.study->ClaimObjects();
  bench.study->ResetToLoadTimePositions();
  bench.model = std::make_unique<AMechStudy::CVynMechStudyModel>(*bench.study);
  bench.q0.resize(static_cast<size_t>(bench.model->GetNumCoordinates()));
  bench.model->GetPositions(bench.q0.data());
  // Turned a little about a skew axis, so every Jacobian entry a general
  // pose has is there (the straight load pose has many zeros).
  const double turn[4] = {0.9945, 0.05, -0.03, 0.08};
  for (int k = 0; k < kSegments; ++k) std::copy(turn, turn + 4, bench.q0.begin() + 7 * k + 3);
  return bench;
}

void BM_BridgeIteration(benchmark::State& state) {
  Bench& bench = Load();
  if (!bench.model) {
    state.SkipWithError("the chain model did not load");
    return;
  }
  AMechStudy::CVynMechStudyModel& model = *bench.model;
  model.SetPositions(bench.q0.data());
  std::vector<double> hard(static_cast<size_t>(model.GetNumHardConstraints()));
  std::vector<double> soft(static_cast<size_t>(model.GetNumSoftConstraints())), weights(soft.size());
  AMech::CTensor2 Jh, Js;
  model.GetHardConstraintJacobian(Jh);
  model.GetSoftConstraintJacobian(Js);
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    Jh.Clear();
    Js.Clear();
    model.GetHardConstraintValues(hard.data());
    model.GetSoftConstraintValues(soft.data());
    model.GetHardConstraintJacobian(Jh);
    model.GetSoftConstraintJacobian(Js);
    model.GetSoftConstraintWeights(weights.data());
    benchmark::DoNotOptimize(weights.data());
  }
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["hard_entries"] = static_cast<double>(Jh.GetNumberOfEntries());
  state.counters["soft_entries"] = static_cast<double>(Js.GetNumberOfEntries());
}
BENCHMARK(BM_BridgeIteration)->Unit(benchmark::kMicrosecond);

void BM_StudyUpdate(benchmark::State& state) {
  Bench& bench = Load();
  if (!bench.model) {
    state.SkipWithError("the chain model did not load");
    return;
  }
  for (auto _ : state) bench.model->SetPositions(bench.q0.data());
}
BENCHMARK(BM_StudyUpdate)->Unit(benchmark::kMicrosecond);

void BM_StudyJacobianRows(benchmark::State& state) {
  Bench& bench = Load();
  if (!bench.model) {
    state.SkipWithError("the chain model did not load");
    return;
  }
  for (auto _ : state) bench.study->GetConstraintEngine().CallAll();
}
BENCHMARK(BM_StudyJacobianRows)->Unit(benchmark::kMicrosecond);

void BM_OverDeterminateSolve(benchmark::State& state) {
  Bench& bench = Load();
  if (!bench.model) {
    state.SkipWithError("the chain model did not load");
    return;
  }
  AMechStudy::CVynMechStudyModel& model = *bench.model;
  AMech::CKinOptProbConstrainedDiagWeightedLeastSquare problem(model);
  AMech::CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  solver.kinematicTolerance = 1e-10;
  const std::vector<double> zeros(static_cast<size_t>(model.GetNumHardConstraints()), 0.0);
  bool failed = false;
  for (auto _ : state) {
    solver.SetTime(0.0);
    solver.SetPositions(bench.q0.data());
    solver.SetMultipliers(zeros.data());
    failed = failed || !solver.DoPositionAnalysis().IsEmpty();
  }
  if (failed) state.SkipWithError("the position analysis failed");
  state.counters["kinematic_error"] = solver.GetKinematicError();
}
BENCHMARK(BM_OverDeterminateSolve)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
