// Shortest-path muscles of 10 mesh points with the default solver version
// (wrap_muscle_v4_bench.vyn), driven through the test study harness: the
// insertions' segment turns about the surfaces' z axis by one degree per
// step, sweeping 60 degrees back and forth, and each step runs the muscle's
// position and velocity updates from the previous step's solution. No
// trace file.
// - BM_WrapMuscleV4Cylinder: one muscle-step over a cylinder; target at
//   most 5 us median on one core.
// - BM_WrapMuscleV4Ellipsoid: the same over an ellipsoid; target 10 us.
// iterations_per_step counts the contact iterations of the line;
// allocs_per_step comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynMusclePath.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"
#include "bench/VynModelLib/ArmSweep.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

struct Sweep {
  explicit Sweep(const char* name) {
    VynFolder* main = nullptr;
    study = osmira::bench::ArmSweepStudy(OSMIRA_WRAP_MUSCLE_V4_BENCH_MODEL, main);
    muscle = dynamic_cast<VynMuscleShortestPath*>(main->FindMemberByName(ACollectedStr::Get(name)));
    line = muscle->GetSPLine();
    Step();
    line->CallResetUpdateStamps();
  }

  // Turns the arm to the next angle of the sweep and updates the muscle.
  void Step() {
    osmira::bench::ArmSweepStep(*study, step, [this](bool pos) {
      if (pos)
        muscle->UpdatePos();
      else
        muscle->UpdateVel();
    });
  }

  std::unique_ptr<mechtest::MechTestStudy> study;
  VynMuscleShortestPath* muscle = nullptr;
  VynKinSPLine* line = nullptr;
  int step = 0;
};

void RunSweep(benchmark::State& state, const char* name) {
  StartModelLibProgram();
  std::unique_ptr<Sweep> made;
  try {
    made = std::make_unique<Sweep>(name);
    for (int warm = 0; warm < 240; ++warm) made->Step();
  } catch (const AUsrIO::AStdUsrMsg& message) {
    std::ostringstream header;
    message.WriteHeader(header, ATex::kModePlain, 0);
    state.SkipWithError(header.str().c_str());
    return;
  }
  Sweep& sweep = *made;
  const long before = osmira::bench::gAllocations.load();
  const int iterations = sweep.line->GetIterationCount(0);
  for (auto _ : state) {
    sweep.Step();
    benchmark::ClobberMemory();
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] = static_cast<double>(osmira::bench::gAllocations.load() - before) / steps;
  state.counters["iterations_per_step"] = static_cast<double>(sweep.line->GetIterationCount(0) - iterations) / steps;
}

void BM_WrapMuscleV4Cylinder(benchmark::State& state) { RunSweep(state, "OverCylinder"); }
void BM_WrapMuscleV4Ellipsoid(benchmark::State& state) { RunSweep(state, "OverEllipsoid"); }
BENCHMARK(BM_WrapMuscleV4Cylinder);
BENCHMARK(BM_WrapMuscleV4Ellipsoid);

}  // namespace
