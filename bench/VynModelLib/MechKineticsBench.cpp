// One inverse-dynamics step of a mechanical study, part by part, on a
// generated chain of 20 segments: segment k hangs from the tip of segment
// k - 1 (the first from the ground) by a point constraint, and its rotation
// is driven (three coordinates on even, two on odd segments: 50 driven
// coordinates) or held, so that the 120 reactions make the 120 x 120
// equilibrium system square and determinate; every fourth joint carries an
// applied force.
//
// BM_InvDynKinematics: the position, velocity and acceleration solve of a
// step (the study's first-generation solve, between two times).
// BM_InvDynForceUpdateAndRhs: the force update and the right-hand side, which
// the muscle recruitment reuses. Target: at most 40 us.
// BM_InvDynKineticAnalysis: the whole force solve of a step (force update,
// right-hand side, gather, factorisation, solve, write back).
// BM_LapackCompletePivoting: LAPACK dgetc2 + dgesc2 on the same matrix and
// right-hand side, with the copy the in-place factorisation needs. Target:
// the kinetic analysis less the force update at most 1.2 times this.
// Each reports frame_share, its mean time over the 1 ms frame, and
// allocs_per_call from the counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/VynModelLib/ChainModel.h"
#include "bench/math/CountingMalloc.h"

extern "C" {
void dgetc2_(const int* n, double* a, const int* lda, int* ipiv, int* jpiv, int* info);
void dgesc2_(const int* n, const double* a, const int* lda, double* rhs, const int* ipiv, const int* jpiv,
             double* scale);
}

namespace {

constexpr int kSegments = 20;

std::string ChainModel() {
  std::ostringstream m;
  m << osmira::bench::ChainModelFolder(kSegments);
  m << " VynMechStudyBase Study = { VynFolder &Model = Main.Model; Gravity = {0.0, -9.81, 0.0}; };\n};\n";
  return m.str();
}

VynMechStudyBase* Study() {
  static VynMechStudyBase* study = [] {
    StartModelLibProgram();
    auto* app = new VynStdApp;
    const std::string path = osmira::bench::ProgramFolder() + "/mech_kinetics_bench_chain.vyn";
    std::ofstream(path) << ChainModel();
    app->LoadModel(nullptr, path, "");
    std::remove(path.c_str());
    VynObject* object = app->UpdMainFolder().FindObject("Study");
    auto* found = object != nullptr && object->IsKindOf(VynMechStudyBase::RuntimeClass())
                      ? static_cast<VynMechStudyBase*>(object)
                      : nullptr;
    if (found != nullptr) {
      found->ClaimObjects();
      found->ResetToLoadTimePositions();
      found->KinSolOffPositionAnalysis(0.1, 1e-10, 50, 1.0, false, false, false);
    }
    return found;
  }();
  return study;
}

// Runs body once per iteration and reports its mean share of a 1 ms frame
// and the allocations per call.
template <class Body>
void Measure(benchmark::State& state, Body body) {
  const long before = osmira::bench::gAllocations.load();
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["allocs_per_call"] = static_cast<double>(osmira::bench::gAllocations.load() - before) / n;
  state.counters["frame_share"] = seconds / n / 1e-3;
}

void BM_InvDynKinematics(benchmark::State& state) {
  VynMechStudyBase* study = Study();
  if (study == nullptr) return state.SkipWithError("the chain model did not load");
  int i = 0;
  Measure(state, [&] {
    const double t = (i++ % 2 == 0) ? 0.11 : 0.1;
    benchmark::DoNotOptimize(study->KinSolOffPositionAnalysis(t, 1e-10, 50, 1.0, false, false, false));
  });
}
BENCHMARK(BM_InvDynKinematics)->Unit(benchmark::kMicrosecond);

void BM_InvDynForceUpdateAndRhs(benchmark::State& state) {
  VynMechStudyBase* study = Study();
  if (study == nullptr) return state.SkipWithError("the chain model did not load");
  std::vector<double>& applied = study->GetAppliedForceJacobianWork();
  std::vector<double>& rhs = study->GetRightHandSideWork();
  Measure(state, [&] {
    study->UpdateForces();
    study->GetAppliedForceJacobian(applied.data());
    study->GetGravityAndInertiaForces(rhs.data(), applied.data());
    benchmark::DoNotOptimize(rhs.data());
  });
}
BENCHMARK(BM_InvDynForceUpdateAndRhs)->Unit(benchmark::kMicrosecond);

void BM_InvDynKineticAnalysis(benchmark::State& state) {
  VynMechStudyBase* study = Study();
  if (study == nullptr) return state.SkipWithError("the chain model did not load");
  Measure(state, [&] { benchmark::DoNotOptimize(study->DoKineticAnalysis(false)); });
  state.counters["unknowns"] = study->GetSizes().kindCount[1];
}
BENCHMARK(BM_InvDynKineticAnalysis)->Unit(benchmark::kMicrosecond);

void BM_LapackCompletePivoting(benchmark::State& state) {
  VynMechStudyBase* study = Study();
  if (study == nullptr) return state.SkipWithError("the chain model did not load");
  const int n = static_cast<int>(6 * study->GetSegments().size());
  std::vector<double> reactions(study->GetNumberOfReactionComponents() * static_cast<size_t>(n));
  std::vector<double> g(static_cast<size_t>(n) * n), a(g.size()), rhs(static_cast<size_t>(n)), b(rhs.size());
  study->GetReactionJacobian(reactions.data());
  study->GetReactionColumnsOfKind(1, g.data(), reactions.data());
  std::vector<double>& applied = study->GetAppliedForceJacobianWork();
  study->GetAppliedForceJacobian(applied.data());
  study->GetGravityAndInertiaForces(rhs.data(), applied.data());
  std::vector<int> ipiv(static_cast<size_t>(n)), jpiv(static_cast<size_t>(n));
  Measure(state, [&] {
    // LAPACK is column-major: the copy transposes, as a caller holding the
    // study's row-major matrix would have to.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a[static_cast<size_t>(j) * n + i] = g[static_cast<size_t>(i) * n + j];
    b = rhs;
    int info = 0;
    double scale = 1.0;
    dgetc2_(&n, a.data(), &n, ipiv.data(), jpiv.data(), &info);
    dgesc2_(&n, a.data(), &n, b.data(), ipiv.data(), jpiv.data(), &scale);
    benchmark::DoNotOptimize(b.data());
  });
}
BENCHMARK(BM_LapackCompletePivoting)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
