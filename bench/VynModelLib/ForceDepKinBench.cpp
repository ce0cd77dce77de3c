// Force-dependent kinematics against plain inverse dynamics on two models:
// a slider held by a spring along gravity (one force-dependent coordinate)
// and a chain of 20 segments whose first two driven rotations are each left
// to a torsion spring in one component (two coordinates).
//
// BM_FDKNewtonIteration: one Newton iteration with central differences and
// without line search: the iterate's evaluation, the 2n perturbed ones and
// the restoring one, the factorisation and the solve. Target: exactly
// 2n + 2 evaluations (evals_per_call) and at most 1.1 times
// BM_FDKIterationEvaluations, the same evaluations made one by one.
// BM_FDKFullEvaluation: one evaluation with the full kinematic iteration at
// moved values, what a plain inverse-dynamics step costs.
// BM_FDKSmallStepEvaluation: the same with one Newton step of kinematics
// from the saved positions. Target: below the full evaluation.
// Each reports allocs_per_call from the counting malloc; the iteration's own
// share is the difference to its evaluations'.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/ForceDepKin.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynMechOprInvDynAnl.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"

namespace {

constexpr int kSegments = 20;
constexpr double kTime = 0.0;

const char* const kSpring = R"(
Main = {
  VynFolder Model = {
    VynFixedRefFrame Ground = {};
    VynSeg Slider = { Mass = 2.0; Jii = {0.1, 0.1, 0.1}; };
    VynPrismaticJoint Slide = { VynRefFrame &F0 = Main.Model.Ground; VynRefFrame &F1 = Main.Model.Slider; Axis = z; };
    VynKinEqSimpleDriver Free = {
      VynKinMeasure &m = Main.Model.Slide; CType = {ForceDep}; Reaction = { Type = {Off}; };
      DriverPos = {0.0}; DriverVel = {0.0}; DriverAcc = {0.0};
    };
    VynForce Spring = { VynKinMeasure &m = Main.Model.Slide; F = {-1000.0*Main.Model.Slide.Pos[0]}; };
  };
  VynMechStudy Study = { VynFolder &Model = Main.Model; Gravity = {0.0, 0.0, -9.81}; nStep = 1;
    InverseDynamics = { ForceDepKinOnOff = On; ForceDepKin = { LocalSearchOnOff = Off; }; }; };
};)";

// Segment k hangs from the tip of segment k - 1 by a point constraint; its
// rotation is driven in three (even k) or two (odd k) components.
std::string ChainModel() {
  std::ostringstream m;
  m << "Main = {\n VynFolder Model = {\n  VynFixedRefFrame Ground = {};\n";
  for (int k = 0; k < kSegments; ++k) {
    const std::string s = "Main.Model.S" + std::to_string(k);
    const std::string r = "Main.Model.R" + std::to_string(k);
    m << "  VynSeg S" << k << " = { Mass = 1.0; Jii = {0.01, 0.02, 0.02}; sCoM = {0.15, 0.0, 0.0}; r0 = {" << 0.3 * k
      << ", 0.0, 0.0}; VynRefNode Tip = { sRel = {0.3, 0.0, 0.0}; }; };\n";
    const std::string attach = k == 0 ? "Main.Model.Ground" : "Main.Model.S" + std::to_string(k - 1) + ".Tip";
    m << "  VynKinLinear P" << k << " = { VynRefFrame &F0 = " << attach << "; VynRefFrame &F1 = " << s
      << "; Ref = 0; };\n";
    m << "  VynKinRotational R" << k << " = { VynRefFrame &F = " << s << "; Type = RotVector; };\n";
    m << "  VynKinEq J" << k << " = { VynKinLinear &L = Main.Model.P" << k << "; };\n";
    if (k % 2 == 0) {
      const bool free = k < 4;
      m << "  VynKinEqSimpleDriver D" << k << " = { VynKinRotational &R = " << r
        << "; DriverPos = {0.0, 0.0, 0.0}; DriverVel = {0.0, 0.0, 0.0};"
        << (free ? " CType = {ForceDep, Hard, Hard}; Reaction = { Type = {Off, On, On}; };" : "") << " };\n";
      if (free)
        m << "  VynForce T" << k << " = { VynKinRotational &R = " << r << "; F = {-50.0*" << r
          << ".Pos[0], 0.0, 0.0}; };\n";
    } else {
      m << "  VynKinEqSimpleDriver D" << k << " = { VynKinRotational &R = " << r
        << "; MeasureOrganizer = {0, 2}; DriverPos = {0.0, 0.0}; DriverVel = {0.0, 0.0}; };\n";
      m << "  VynKinEq H" << k << " = { VynKinRotational &R = " << r << "; MeasureOrganizer = {1}; };\n";
    }
  }
  m << " };\n VynMechStudy Study = { VynFolder &Model = Main.Model; Gravity = {0.0, -9.81, 0.0}; nStep = 1;\n"
    << "  InverseDynamics = { ForceDepKinOnOff = On; ForceDepKin = { LocalSearchOnOff = Off; }; }; };\n};\n";
  return m.str();
}

VynStdApp& App() {
  static VynStdApp* app = [] {
    StartModelLibProgram();
    return new VynStdApp;
  }();
  return *app;
}

/// Loads the model, runs its inverse dynamics once so that the operation
/// has its kinematic analysis and work, and keeps the start positions.
VynMechOprInvDynAnl* Load(const std::string& text) {
  const std::string path = osmira::bench::ProgramFolder() + "/fdk_bench_model.vyn";
  std::ofstream(path) << text;
  App().LoadModel(nullptr, path, "");
  std::remove(path.c_str());
  auto* operation = dynamic_cast<VynMechOprInvDynAnl*>(App().UpdMainFolder().FindObject("Study.InverseDynamics"));
  if (operation == nullptr) return nullptr;
  operation->Execute(nullptr);
  VynMechStudyBase* study = operation->GetStudy();
  std::vector<double>& saved = operation->GetSavedStartPositions();
  saved.resize(7 * study->GetSegments().size());
  study->GetAllPosCoords(saved.data());
  return operation;
}

VynMechOprInvDynAnl* Model(int64_t which) {
  static VynMechOprInvDynAnl* spring = nullptr;
  static VynMechOprInvDynAnl* chain = nullptr;
  // One model is loaded at a time: loading the other replaces it.
  static int64_t loaded = -1;
  if (loaded != which) {
    spring = chain = nullptr;
    (which == 0 ? spring : chain) = Load(which == 0 ? std::string(kSpring) : ChainModel());
    loaded = which;
  }
  return which == 0 ? spring : chain;
}

// The operation's model, its prescribed values and start positions.
struct AScene {
  VynMechOprInvDynAnl* operation;
  VynMechStudyBase* study;
  AFDKWork& w;
  std::vector<double> x, f, dx, tol, positions, moved;
};

AScene Scene(VynMechOprInvDynAnl* operation) {
  AFDKWork& w = operation->GetFDKWork();
  AScene scene{operation,
               operation->GetStudy(),
               w,
               std::vector<double>(w.n),
               std::vector<double>(w.n),
               std::vector<double>(w.n),
               std::vector<double>(w.n, 1e-3),
               std::vector<double>(w.positionCount),
               std::vector<double>(w.n)};
  scene.study->GetForceDependentOffsets(scene.x.data());
  scene.study->GetAllPosCoords(scene.positions.data());
  for (size_t i = 0; i < w.n; ++i) scene.moved[i] = scene.x[i] + 1e-4;
  return scene;
}

void Report(benchmark::State& state, long allocations, uint64_t evaluations, const AFDKWork& w) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["allocs_per_call"] = static_cast<double>(osmira::bench::gAllocations.load() - allocations) / n;
  state.counters["evals_per_call"] = static_cast<double>(w.evaluations - evaluations) / n;
}

void BM_FDKNewtonIteration(benchmark::State& state) {
  VynMechOprInvDynAnl* operation = Model(state.range(0));
  if (operation == nullptr) return state.SkipWithError("the model did not load");
  AScene c = Scene(operation);
  const long allocations = osmira::bench::gAllocations.load();
  const uint64_t evaluations = c.w.evaluations;
  for (auto _ : state) {
    c.study->SetForceDependentOffsets(c.x.data());
    operation->EvaluateFDKResidual(c.f.data(), kTime, false);
    operation->ComputeFDKNewtonStep(c.f.data(), c.dx.data(), c.tol.data(), kTime, nullptr);
  }
  Report(state, allocations, evaluations, c.w);
}
BENCHMARK(BM_FDKNewtonIteration)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The evaluations of one iteration made one by one, as the iteration makes
// them: what the iteration adds to this is its bookkeeping.
void BM_FDKIterationEvaluations(benchmark::State& state) {
  VynMechOprInvDynAnl* operation = Model(state.range(0));
  if (operation == nullptr) return state.SkipWithError("the model did not load");
  AScene c = Scene(operation);
  const double h = 1e-5;
  const long allocations = osmira::bench::gAllocations.load();
  const uint64_t evaluations = c.w.evaluations;
  std::vector<double> trial(c.w.n);
  for (auto _ : state) {
    c.study->SetForceDependentOffsets(c.x.data());
    operation->EvaluateFDKResidual(c.f.data(), kTime, false);
    for (size_t j = 0; j < c.w.n; ++j)
      for (double sign : {1.0, -1.0}) {
        c.study->SetAllPosCoords(c.positions.data());
        trial = c.x;
        trial[j] += sign * h;
        c.study->SetForceDependentOffsets(trial.data());
        operation->EvaluateFDKResidual(c.w.fPlus.data(), kTime, true);
      }
    c.study->SetAllPosCoords(c.positions.data());
    c.study->SetForceDependentOffsets(c.x.data());
    operation->EvaluateFDKResidual(c.w.fPlus.data(), kTime, true);
  }
  Report(state, allocations, evaluations, c.w);
}
BENCHMARK(BM_FDKIterationEvaluations)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Each evaluation moves the prescribed values by 1e-4 from the start
// positions and back, so that kinematics has to move the segments.
void Evaluate(benchmark::State& state, bool smallStep) {
  VynMechOprInvDynAnl* operation = Model(state.range(0));
  if (operation == nullptr) return state.SkipWithError("the model did not load");
  AScene c = Scene(operation);
  const long allocations = osmira::bench::gAllocations.load();
  const uint64_t evaluations = c.w.evaluations;
  bool away = false;
  for (auto _ : state) {
    away = !away;
    c.study->SetForceDependentOffsets(away ? c.moved.data() : c.x.data());
    benchmark::DoNotOptimize(operation->EvaluateFDKResidual(c.f.data(), kTime, smallStep));
  }
  Report(state, allocations, evaluations, c.w);
}

void BM_FDKFullEvaluation(benchmark::State& state) { Evaluate(state, false); }
void BM_FDKSmallStepEvaluation(benchmark::State& state) { Evaluate(state, true); }
BENCHMARK(BM_FDKFullEvaluation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FDKSmallStepEvaluation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
