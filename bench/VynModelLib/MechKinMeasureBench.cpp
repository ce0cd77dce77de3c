// Rotational, polyline and centre-of-mass measures of kin_measures_bench.vyn,
// driven through the test study harness to one moving state:
// - BM_RotAnglesLevels: UpdatePos + UpdateVel + UpdateAcc of a z-y-x angle
//   measure between nodes on two segments, walks off; target at most 150 ns.
// - BM_RotAnglesWithJacobians: the levels, then the frame and segment
//   Jacobians; target at most 600 ns.
// - BM_RotVectorLevels / BM_RotVectorWithJacobians: the same for the
//   rotation vector with its 3x3 complete-pivoting solve; target at most 2
//   times the angle figures.
// - BM_PLineWithJacobians: a polyline of 5 via points on 3 segments, levels
//   and Jacobians; target at most 500 ns (300 muscle paths in 150 us).
// - BM_CoMLevels: the centre of mass of 20 segments, its three levels;
//   target at most 1 us. BM_CoMWithJacobians adds its Jacobians.
//
// allocs_per_call comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinMeasure.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

// The model, loaded once, every segment turned and moving.
struct Model {
  Model() {
    static VynStdApp* app = [] {
      auto* loaded = new VynStdApp;
      loaded->LoadModel(nullptr, osmira::bench::SourcePath("bench/VynModelLib/kin_measures_bench.vyn"), "");
      return loaded;
    }();
    main = &app->UpdMainFolder();
    study = std::make_unique<mechtest::MechTestStudy>(main);
    study->ResetToLoadTimePositions();
    const size_t n = study->GetSegs().size();
    std::vector<double> q(7 * n), qd(6 * n), qdd(6 * n);
    for (size_t k = 0; k < n; ++k) {
      const double x = 0.37 * static_cast<double>(k + 1);
      const double e[4] = {std::cos(x), 0.6 * std::sin(x), -0.48 * std::sin(x), 0.64 * std::sin(x)};
      for (int i = 0; i < 3; ++i) {
        q[7 * k + i] = std::sin(x + i);
        qd[6 * k + i] = 0.1 * (i + 1) - 0.05 * x;
        qd[6 * k + 3 + i] = std::cos(x * (i + 1));
        qdd[6 * k + i] = 0.2 * x - 0.1 * i;
        qdd[6 * k + 3 + i] = 0.3 * std::sin(x - i);
      }
      for (int i = 0; i < 4; ++i) q[7 * k + 3 + i] = e[i];
    }
    study->SetAllPosCoords(q.data());
    study->SetAllVelCoords(qd.data());
    study->SetAllAccCoords(qdd.data());
  }

  VynKinMeasureBase* Measure(const char* name) const {
    auto* measure = static_cast<VynKinMeasureBase*>(main->FindMemberByName(ACollectedStr::Get(name)));
    measure->UpdatePos();
    measure->UpdateVel();
    measure->UpdateAcc();
    return measure;
  }

  VynFolder* main = nullptr;
  std::unique_ptr<mechtest::MechTestStudy> study;
};

void Run(benchmark::State& state, const char* name, bool jacobians) {
  StartModelLibProgram();
  Model model;
  VynKinMeasureBase* m = model.Measure(name);
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    {
      AMechWalkSwitchOff off;
      m->UpdatePos();
      m->UpdateVel();
      m->UpdateAcc();
    }
    if (jacobians) {
      m->EvaluateFrameJacobians();
      m->EvaluateSegmentJacobians();
    }
    benchmark::ClobberMemory();
  }
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["frames"] = m->GetFrameCount();
  state.counters["segments"] = static_cast<double>(m->GetSegments().size());
}

void BM_RotAnglesLevels(benchmark::State& state) { Run(state, "Angles", false); }
void BM_RotAnglesWithJacobians(benchmark::State& state) { Run(state, "Angles", true); }
void BM_RotVectorLevels(benchmark::State& state) { Run(state, "RotVec", false); }
void BM_RotVectorWithJacobians(benchmark::State& state) { Run(state, "RotVec", true); }
void BM_PLineLevels(benchmark::State& state) { Run(state, "Line", false); }
void BM_PLineWithJacobians(benchmark::State& state) { Run(state, "Line", true); }
void BM_CoMLevels(benchmark::State& state) { Run(state, "CoM", false); }
void BM_CoMWithJacobians(benchmark::State& state) { Run(state, "CoM", true); }
BENCHMARK(BM_RotAnglesLevels);
BENCHMARK(BM_RotAnglesWithJacobians);
BENCHMARK(BM_RotVectorLevels);
BENCHMARK(BM_RotVectorWithJacobians);
BENCHMARK(BM_PLineLevels);
BENCHMARK(BM_PLineWithJacobians);
BENCHMARK(BM_CoMLevels);
BENCHMARK(BM_CoMWithJacobians);

}  // namespace
