// The muscles' own work per step for the 300 via-point muscles of
// muscle_bench.vyn (make_muscle_bench_model.py writes the model), each with
// a plain model and the metabolism model B: the length and velocity copy
// from their lines, the force level, the recruited force handed over and
// the output level with the metabolic power. The lines themselves are
// already current; they are the measures' share.
// Target: at most 60 us per step for the 300 (0.2 us each), no allocation.
//
// allocs_per_step comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynMuscle.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

constexpr int kMuscles = 300;

struct Model {
  Model() {
    static VynStdApp* app = [] {
      auto* loaded = new VynStdApp;
      loaded->LoadModel(nullptr, osmira::bench::SourcePath("bench/VynModelLib/muscle_bench.vyn"), "");
      return loaded;
    }();
    VynFolder* main = &app->UpdMainFolder();
    study = std::make_unique<mechtest::MechTestStudy>(main);
    study->ResetToLoadTimePositions();
    const double q[14] = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.01, 0.02, -0.3, 0.98, 0.0, 0.199, 0.0};
    const double qd[12] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.1, 0.0, -0.05, 0.0, 1.2, 0.0};
    study->SetTime(0.5);
    study->SetAllPosCoords(q);
    study->SetAllVelCoords(qd);
    for (int k = 0; k < kMuscles; ++k) {
      auto* muscle = static_cast<VynMuscle*>(main->FindMemberByName(ACollectedStr::Get("M" + std::to_string(k))));
      muscle->UpdatePos();
      muscle->UpdateVel();
      muscles.push_back(muscle);
    }
  }
  std::unique_ptr<mechtest::MechTestStudy> study;
  std::vector<VynMuscle*> muscles;
};

void BM_MuscleStep300(benchmark::State& state) {
  StartModelLibProgram();
  Model model;
  const long before = osmira::bench::gAllocations.load();
  double fm = 10.0;
  for (auto _ : state) {
    for (VynMuscle* muscle : model.muscles) {
      muscle->UpdatePos();
      muscle->UpdateVel();
      muscle->UpdateForce();
      muscle->SetRecruitedForce(fm);
      muscle->UpdateOutput();
    }
    // A new force each step, so that every step does the whole output work.
    fm = fm < 100.0 ? fm + 1.0 : 10.0;
    benchmark::ClobberMemory();
  }
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["pmet_last"] = model.muscles.back()->GetState().pmet;
}

}  // namespace

BENCHMARK(BM_MuscleStep300);
