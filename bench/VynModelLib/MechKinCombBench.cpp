// Organisers and combinations over two three-component linear measures
// between nodes on two segments (kin_comb_bench.vyn), driven to one state
// through the test study harness:
// - BM_KinSubMeasureLevels: the three levels of both sub-measures, walks
//   off, for reference.
// - BM_KinOrgLevels: UpdatePos + UpdateVel + UpdateAcc of an organiser that
//   selects all six components (the shape of a joint), walks off, so only
//   its own gathering counts; target at most 40 ns per level.
// - BM_KinOrgFrameJacobians: its gathered frame Jacobians; target at most
//   100 ns.
// - BM_KinLinCombVel / BM_KinLinCombFrameJacobians: the velocity update of a
//   3 x 6 linear combination and its chain-rule frame Jacobians; target for
//   the latter at most (6 + 2) times the former plus 100 ns.
//
// allocs_per_call comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <memory>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynKinMeasureLinComb.h"
#include "VynModelLib/VynKinMeasureOrg.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

struct Model {
  Model() {
    static VynStdApp* app = [] {
      auto* loaded = new VynStdApp;
      loaded->LoadModel(nullptr, osmira::bench::SourcePath("bench/VynModelLib/kin_comb_bench.vyn"), "");
      return loaded;
    }();
    VynFolder& main = app->UpdMainFolder();
    for (int i = 0; i < 2; ++i)
      subs[i] = static_cast<VynKinMeasureBase*>(main.FindMemberByName(ACollectedStr::Get(i == 0 ? "A" : "B")));
    org = static_cast<VynKinMeasureBase*>(main.FindMemberByName(ACollectedStr::Get("Joint")));
    lin = static_cast<VynKinMeasureBase*>(main.FindMemberByName(ACollectedStr::Get("Lin")));
    study = std::make_unique<mechtest::MechTestStudy>(&main);
    study->ResetToLoadTimePositions();
    const double q[14] = {0.1, 0.2, 0.3, 0.9, 0.1, -0.3, 0.3, 1.2, -0.4, 0.5, 0.5, -0.5, 0.5, 0.5};
    const double qd[12] = {0.3, 0.1, -0.2, 0.7, -0.4, 0.9, -0.4, 0.2, 0.1, -0.3, 1.1, 0.2};
    const double qdd[12] = {0.5, -0.4, 0.3, 0.1, 0.2, -0.1, -0.2, 0.6, 0.1, 0.3, -0.2, 0.4};
    study->SetAllPosCoords(q);
    study->SetAllVelCoords(qd);
    study->SetAllAccCoords(qdd);
    for (VynKinMeasureBase* m : {subs[0], subs[1], org, lin}) {
      m->UpdatePos();
      m->UpdateVel();
      m->UpdateAcc();
    }
    for (VynKinMeasureBase* m : subs) m->EvaluateFrameJacobians();
  }

  std::unique_ptr<mechtest::MechTestStudy> study;
  VynKinMeasureBase* subs[2] = {nullptr, nullptr};
  VynKinMeasureBase* org = nullptr;
  VynKinMeasureBase* lin = nullptr;
};

Model& TheModel() {
  StartModelLibProgram();
  static Model model;
  return model;
}

void CountAllocations(benchmark::State& state, long before) {
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_KinSubMeasureLevels(benchmark::State& state) {
  Model& model = TheModel();
  AMechWalkSwitchOff off;
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    for (VynKinMeasureBase* m : model.subs) {
      m->UpdatePos();
      m->UpdateVel();
      m->UpdateAcc();
    }
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
}
BENCHMARK(BM_KinSubMeasureLevels);

void BM_KinOrgLevels(benchmark::State& state) {
  Model& model = TheModel();
  AMechWalkSwitchOff off;
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    model.org->UpdatePos();
    model.org->UpdateVel();
    model.org->UpdateAcc();
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
}
BENCHMARK(BM_KinOrgLevels);

void BM_KinOrgFrameJacobians(benchmark::State& state) {
  Model& model = TheModel();
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    model.org->EvaluateFrameJacobians();
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
}
BENCHMARK(BM_KinOrgFrameJacobians);

void BM_KinLinCombVel(benchmark::State& state) {
  Model& model = TheModel();
  AMechWalkSwitchOff off;
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    model.lin->UpdateVel();
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
}
BENCHMARK(BM_KinLinCombVel);

void BM_KinLinCombFrameJacobians(benchmark::State& state) {
  Model& model = TheModel();
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    model.lin->EvaluateFrameJacobians();
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
}
BENCHMARK(BM_KinLinCombFrameJacobians);

}  // namespace
