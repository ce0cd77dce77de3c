// What a solver asks of a mechanical study every iteration or step, on a
// generated chain: segment k hangs from the tip of segment k − 1 (the
// first from the ground) by a point constraint, and 50 coordinates of the
// segments' tips (three on even, two on odd segments, for a chain of 20)
// are held by constraints of their own; every fourth joint carries an
// applied force. BM_StudyJacobiansAndRhs/N, per call: the position
// Jacobian, the reaction Jacobian, the applied-force Jacobian and the
// right-hand side. Targets: at most 50 us per call for 20 segments, no
// allocation, each measure evaluated once per call, and 40 segments at
// most 3 times 20.
//
// allocs_per_call comes from a counting malloc interposed in this program;
// evaluations_per_call counts the measure evaluations the three groups run,
// measures the distinct measures they reach.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/VynValueCallback.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"

namespace {

std::string ChainModel(int segments) {
  std::ostringstream m;
  m << "Main = {\n VynFolder Model = {\n  VynFixedRefFrame Ground = {};\n";
  for (int k = 0; k < segments; ++k) {
    m << "  VynSeg S" << k << " = { Mass = 1.0; Jii = {0.01, 0.02, 0.02}; sCoM = {0.15, 0.0, 0.0}; r0 = {" << 0.3 * k
      << ", 0.0, 0.0}; VynRefNode Tip = { sRel = {0.3, 0.0, 0.0}; }; };\n";
    const std::string parent = k == 0 ? "Main.Model.Ground" : "Main.Model.S" + std::to_string(k - 1);
    const std::string attach = k == 0 ? parent : parent + ".Tip";
    m << "  VynKinLinear P" << k << " = { VynRefFrame &F0 = " << attach << "; VynRefFrame &F1 = Main.Model.S" << k
      << "; Ref = 0; };\n";
    m << "  VynKinLinear R" << k << " = { VynRefFrame &F = Main.Model.S" << k << ".Tip; };\n";
    m << "  VynKinEq J" << k << " = { VynKinLinear &L = Main.Model.P" << k << "; };\n";
    m << "  VynKinEq D" << k << " = { VynKinLinear &R = Main.Model.R" << k
      << "; MeasureOrganizer = " << (k % 2 == 0 ? "{0, 1, 2}" : "{0, 2}") << "; };\n";
    if (k % 4 == 0)
      m << "  VynForce F" << k << " = { VynKinLinear &L = Main.Model.P" << k << "; F = {0.0, 1.0, 2.0}; };\n";
  }
  m << " };\n VynMechStudyBase Study = { VynFolder &Model = Main.Model; Gravity = {0.0, -9.81, 0.0}; };\n};\n";
  return m.str();
}

struct Chain {
  VynStdApp* app = nullptr;
  VynMechStudyBase* study = nullptr;
  int segments = 0;
};

Chain& Load(int segments) {
  static Chain chain;
  if (chain.segments == segments) return chain;
  StartModelLibProgram();
  if (chain.app == nullptr) chain.app = new VynStdApp;
  const std::string path = osmira::bench::ProgramFolder() + "/mech_study_bench_chain.vyn";
  std::ofstream(path) << ChainModel(segments);
  chain.app->LoadModel(nullptr, path, "");
  std::remove(path.c_str());
  VynObject* study = chain.app->UpdMainFolder().FindObject("Study");
  chain.study = study != nullptr && study->IsKindOf(VynMechStudyBase::RuntimeClass())
                    ? static_cast<VynMechStudyBase*>(study)
                    : nullptr;
  chain.segments = segments;
  if (chain.study != nullptr) {
    chain.study->ClaimObjects();
    chain.study->ResetToLoadTimePositions();
    chain.study->UpdateForces();
  }
  return chain;
}

void BM_StudyJacobiansAndRhs(benchmark::State& state) {
  Chain& chain = Load(static_cast<int>(state.range(0)));
  VynMechStudyBase* study = chain.study;
  if (study == nullptr) {
    state.SkipWithError("the chain model did not load");
    return;
  }
  const AMechSystemSizes& s = study->GetSizes();
  std::vector<double> position(s.nPos * 7 * s.nSeg), reaction(s.nReac * 6 * s.nSeg);
  std::vector<double>& applied = study->GetAppliedForceJacobianWork();
  std::vector<double>& rhs = study->GetRightHandSideWork();
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    study->GetConstraintPosJacobian(position.data());
    study->GetReactionJacobian(reaction.data());
    study->GetAppliedForceJacobian(applied.data());
    study->GetGravityAndInertiaForces(rhs.data(), applied.data());
    benchmark::DoNotOptimize(rhs.data());
  }
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  // Each group registers its measures' frame-row updates and, once more,
  // each of its objects' segment rows; the frame-row updates are the
  // measure evaluations.
  const double evaluations =
      static_cast<double>(study->GetConstraintEngine().GetCount() + study->GetReactionEngine().GetCount() +
                          study->GetAppliedForceEngine().GetCount()) -
      static_cast<double>(s.nKinEq + study->GetReactions().size() + s.nApplied);
  state.counters["evaluations_per_call"] = evaluations;
  state.counters["measures"] = static_cast<double>(s.nMeasure);
  state.counters["driven_rows"] = static_cast<double>(s.nPos - s.nSeg - 3 * s.nSeg);
}
BENCHMARK(BM_StudyJacobiansAndRhs)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
