// Linear measures between nodes on two segments, loaded from the test
// fixture and driven through the test study harness:
// - BM_KinLinearLevels: UpdatePos + UpdateVel + UpdateAcc of a Cartesian
//   measure, walks off; target at most 60 ns.
// - BM_KinLinearJacobians: EvaluateFrameJacobians + EvaluateSegmentJacobians
//   of the same measure; target at most 400 ns.
// - BM_KinLinearLines3Levels / BM_KinLinearLines3Jacobians: a three-pair
//   line-to-line measure; target at most 3 times the Cartesian figures.
// - BM_InlineCartesian: the same value, rates and analytic frame and segment
//   Jacobians written out inline, in the same run.
//
// allocs_per_call comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

// The measures of the test fixture kin_linear.vyn: TwoRefOutside (global
// components, nodes on two segments) and Lines3 (three pairs, the same
// nodes), loaded once and driven to one state.
struct Model {
  explicit Model(bool lines) {
    static VynStdApp* app = [] {
      auto* loaded = new VynStdApp;
      loaded->LoadModel(nullptr, osmira::bench::SourcePath("tests/VynModelLib/models/kin_linear.vyn"), "");
      return loaded;
    }();
    VynFolder& main = app->UpdMainFolder();
    measure = static_cast<VynKinLinear*>(main.FindMemberByName(ACollectedStr::Get(lines ? "Lines3" : "TwoRefOutside")));
    study = std::make_unique<mechtest::MechTestStudy>(&main);
    study->ResetToLoadTimePositions();
    const double q[14] = {0.1, 0.2, 0.3, 0.9, 0.1, -0.3, 0.3, 1.2, -0.4, 0.5, 0.5, -0.5, 0.5, 0.5};
    const double qd[12] = {0.3, 0.1, -0.2, 0.7, -0.4, 0.9, -0.4, 0.2, 0.1, -0.3, 1.1, 0.2};
    const double qdd[12] = {0.5, -0.4, 0.3, 0.1, 0.2, -0.1, -0.2, 0.6, 0.1, 0.3, -0.2, 0.4};
    study->SetAllPosCoords(q);
    study->SetAllVelCoords(qd);
    study->SetAllAccCoords(qdd);
    measure->UpdatePos();
    measure->UpdateVel();
    measure->UpdateAcc();
    nodes[0] = measure->GetDependentFrames()[0];
    nodes[1] = measure->GetDependentFrames()[1];
  }

  std::unique_ptr<mechtest::MechTestStudy> study;
  VynRefFrame* nodes[2] = {nullptr, nullptr};
  VynKinLinear* measure = nullptr;
};

void CountAllocations(benchmark::State& state, long before, const Model& model) {
  state.counters["nDim"] = model.measure->GetDim();
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void Levels(benchmark::State& state, bool lines) {
  StartModelLibProgram();
  Model model(lines);
  AMechWalkSwitchOff off;
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    model.measure->UpdatePos();
    model.measure->UpdateVel();
    model.measure->UpdateAcc();
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before, model);
}

void Jacobians(benchmark::State& state, bool lines) {
  StartModelLibProgram();
  Model model(lines);
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    model.measure->EvaluateFrameJacobians();
    model.measure->EvaluateSegmentJacobians();
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before, model);
}

void BM_KinLinearLevels(benchmark::State& state) { Levels(state, false); }
void BM_KinLinearJacobians(benchmark::State& state) { Jacobians(state, false); }
void BM_KinLinearLines3Levels(benchmark::State& state) { Levels(state, true); }
void BM_KinLinearLines3Jacobians(benchmark::State& state) { Jacobians(state, true); }
BENCHMARK(BM_KinLinearLevels);
BENCHMARK(BM_KinLinearJacobians);
BENCHMARK(BM_KinLinearLines3Levels);
BENCHMARK(BM_KinLinearLines3Jacobians);

// The Cartesian measure written out: d and its rates, the frame rows ±I and
// each segment's rows [±I, ±Aᵀ·[r_f − r_s]×].
void BM_InlineCartesian(benchmark::State& state) {
  StartModelLibProgram();
  Model model(false);
  const VynRefFrame* f[2] = {model.nodes[0], model.nodes[1]};
  const VynRefFrame* s[2] = {f[0]->GetBaseFrame(), f[1]->GetBaseFrame()};
  double pos[3], vel[3], acc[3], frameRows[2][3][6], segRows[2][3][6];
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      pos[i] = f[1]->GetPosition()[i] - f[0]->GetPosition()[i];
      vel[i] = f[1]->GetVelocity()[i] - f[0]->GetVelocity()[i];
      acc[i] = f[1]->GetAcceleration()[i] - f[0]->GetAcceleration()[i];
    }
    for (int k = 0; k < 2; ++k) {
      const double sign = k == 0 ? -1.0 : 1.0;
      double d[3];
      for (int i = 0; i < 3; ++i) d[i] = f[k]->GetPosition()[i] - s[k]->GetPosition()[i];
      for (int c = 0; c < 3; ++c) {
        double lin[3] = {0.0, 0.0, 0.0}, dl[3], local[3];
        lin[c] = sign;
        vec3::Cross(d, lin, dl);
        vec3::MulT(s[k]->GetAxes(), dl, local);
        for (int i = 0; i < 3; ++i) {
          frameRows[k][c][i] = lin[i];
          frameRows[k][c][3 + i] = 0.0;
          segRows[k][c][i] = lin[i];
          segRows[k][c][3 + i] = local[i];
        }
      }
    }
    benchmark::DoNotOptimize(pos);
    benchmark::DoNotOptimize(vel);
    benchmark::DoNotOptimize(acc);
    benchmark::DoNotOptimize(frameRows);
    benchmark::DoNotOptimize(segRows);
  }
}
BENCHMARK(BM_InlineCartesian);

}  // namespace
