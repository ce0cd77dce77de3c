// The force level of 300 VynForce objects of force_bench.vyn, each on a
// one-component polyline (make_force_bench_model.py writes the model):
// UpdatePos, UpdateVel and UpdateForce of every force, the gather of its
// measure's values included, the measures themselves already current.
// Target: at most 30 us per step for the 300 (100 ns each), no allocation.
// BM_ForceOutput300 adds the output update and the frame forces Jᵀ·Fout
// that a reader of RefFrameOutput would pay for.
//
// allocs_per_step comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynForce.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

constexpr int kForces = 300;

struct Model {
  Model() {
    static VynStdApp* app = [] {
      auto* loaded = new VynStdApp;
      loaded->LoadModel(nullptr, osmira::bench::SourcePath("bench/VynModelLib/force_bench.vyn"), "");
      return loaded;
    }();
    VynFolder* main = &app->UpdMainFolder();
    study = std::make_unique<mechtest::MechTestStudy>(main);
    study->ResetToLoadTimePositions();
    ++VynMechObject::EvaluationCounter;
    for (int k = 0; k < kForces; ++k) {
      const std::string index = std::to_string(k);
      auto* measure = static_cast<VynMechObject*>(main->FindMemberByName(ACollectedStr::Get("L" + index)));
      measure->UpdatePos();
      measure->UpdateVel();
      auto* force = static_cast<VynForceBase*>(main->FindMemberByName(ACollectedStr::Get("F" + index)));
      force->OnEvaluationMomentStart(AMemberAttributes::VelVar);
      force->ValidateValuesOfMoment(AMemberAttributes::VelVar);
      forces.push_back(force);
    }
  }
  std::unique_ptr<mechtest::MechTestStudy> study;
  std::vector<VynForceBase*> forces;
};

void Run(benchmark::State& state, bool output) {
  StartModelLibProgram();
  Model model;
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    for (VynForceBase* force : model.forces) {
      force->UpdatePos();
      force->UpdateVel();
      force->UpdateForce();
      if (output) {
        force->UpdateOutput();
        force->EvaluateFrameJacobians();
        force->ComputeForceAndMoment();
      }
    }
    benchmark::ClobberMemory();
  }
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["fin_last"] = model.forces.back()->GetFin()[0];
}

void BM_ForceLevel300(benchmark::State& state) { Run(state, false); }
void BM_ForceOutput300(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_ForceLevel300);
BENCHMARK(BM_ForceOutput300);
