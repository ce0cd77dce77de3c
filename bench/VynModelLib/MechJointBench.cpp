// Revolute chains of joint_chain_bench.vyn driven through the test study
// harness:
// - BM_JointChainSweeps/50 and /100: the position, velocity and
//   acceleration sweeps (segments, nodes, the joints' constraints with
//   their measures) and the joints' own coordinates at all three levels;
//   target for 50 joints at most 30 us, 100 joints at most 2.2 times 50,
//   no allocation.
// - BM_WeightedConstraintsSetTime: SetTime of 50 joint constraints that
//   each have a weight function; target no allocation.
//
// allocs_per_call comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynJoint.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

// One folder's chain of segments and joints with a fixed test state. The coordinate vectors are
// filled once in the constructor, and Sweep only reads them, so repeated sweeps do the same work.
struct Chain {
  explicit Chain(VynFolder* folder) {
    study = std::make_unique<mechtest::MechTestStudy>(folder);
    study->ResetToLoadTimePositions();
    // Members of other kinds and null entries are passed over; the kind test is what makes the
    // static_cast valid.
    for (VynObject* member : folder->GetMembers())
      if (member != nullptr && member->IsKindOf(VynStdJoint::RuntimeClass()))
        joints.push_back(static_cast<VynStdJoint*>(member));
    // The constant seed restarts the sequence for each chain, so runs built with the same standard
    // library see the same state.
    std::mt19937 random(54);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (size_t k = 0; k < study->GetSegs().size(); ++k) {
      double e[4] = {unit(random), unit(random), unit(random), unit(random)};
      // Scales the four random numbers to a unit quaternion: {0.3, 0, 0.4, 0} has n = 0.5 and
      // becomes {0.6, 0, 0.8, 0}.
      const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
      // Positions take 7 numbers per segment (3 for place, 4 for the quaternion), rates only 6, so
      // two segments give 14 in q and 12 each in qd and qdd.
      q.insert(q.end(), {unit(random), unit(random), unit(random), e[0] / n, e[1] / n, e[2] / n, e[3] / n});
      for (int i = 0; i < 6; ++i) {
        qd.push_back(unit(random));
        qdd.push_back(unit(random));
      }
    }
    // Allocations made by a first sweep fall here, before a benchmark reads the counter.
    Sweep();
  }
  // At each level the segments are set before the joints update from them, and the levels run in
  // the order position, velocity, acceleration.
  void Sweep() {
    study->SetAllPosCoords(q.data());
    for (VynStdJoint* joint : joints) joint->UpdatePos();
    study->SetAllVelCoords(qd.data());
    for (VynStdJoint* joint : joints) joint->UpdateVel();
    study->SetAllAccCoords(qdd.data());
    for (VynStdJoint* joint : joints) joint->UpdateAcc();
  }

  std::unique_ptr<mechtest::MechTestStudy> study;
  std::vector<VynStdJoint*> joints;
  std::vector<double> q, qd, qdd;
};

struct Model {
  Model() {
    // Loaded once and never deleted, so the members that the chains point to last until the
    // program ends.
    static VynStdApp* app = [] {
      auto* loaded = new VynStdApp;
      loaded->LoadModel(nullptr, osmira::bench::SourcePath("bench/VynModelLib/joint_chain_bench.vyn"), "");
      return loaded;
    }();
    VynFolder& main = app->UpdMainFolder();
    // The order matters: the benchmarks pick their chain by index 0, 1 or 2.
    for (const char* name : {"Chain50", "Chain100", "Weighted"})
      chains.push_back(
          std::make_unique<Chain>(static_cast<VynFolder*>(main.FindMemberByName(ACollectedStr::Get(name)))));
  }
  std::vector<std::unique_ptr<Chain>> chains;
};

Model& TheModel() {
  StartModelLibProgram();
  // Built on the first call only, after the startup call above.
  static Model model;
  return model;
}

void CountAllocations(benchmark::State& state, long before) {
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_JointChainSweeps(benchmark::State& state) {
  Chain& chain = *TheModel().chains[state.range(0) == 50 ? 0 : 1];
  // SkipWithError does not return; it keeps the timed loop from running its body.
  if (chain.joints.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("the chain did not load");
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    chain.Sweep();
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
}
BENCHMARK(BM_JointChainSweeps)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_WeightedConstraintsSetTime(benchmark::State& state) {
  Chain& chain = *TheModel().chains[2];
  // The size is tested first, so joints[0] is not read from an empty vector.
  if (chain.joints.size() != 50 ||
      chain.joints[0]->GetConstraints()->GetWeightFun()->GetData()->GetNumberOfElements() != 1)
    state.SkipWithError("the weighted chain did not load");
  double t = 0.0;
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    // Each pass gets a new time, so no result for an earlier time can be reused.
    t += 1e-3;
    for (VynStdJoint* joint : chain.joints) joint->GetConstraints()->SetTime(t);
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
}
BENCHMARK(BM_WeightedConstraintsSetTime);

}  // namespace
