// The three-element muscle model's strength update along a gait-like
// trajectory of 1,000 steps in which every step changes the length and the
// lengthening velocity, so both tendon searches run at each step. Targets:
// at most 1.5 us per muscle-step for the two searches together, at most
// 20 ns for a call with unchanged inputs, no allocation per step.
//
// time_per_step is per muscle-step; residuals_per_search counts the
// equilibrium residual evaluations of one tendon search; allocs_per_step
// comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynMuscleModel3E.h"
#include "VynScript/VynValueClasses.h"
#include "bench/math/CountingMalloc.h"

namespace {

constexpr int kSteps = 1000;

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

// A pennated model with a stiff tendon, its parameters given as a model
// would give them.
struct Model {
  Model() {
    model = NewMember<VynMuscleModel3E>(&root, ACollectedStr::Get("Muscle"), Attributes());
    const struct {
      const char* name;
      double value;
    } given[] = {{"F0", 800.0},      {"Lf0", 0.08},   {"Lt0", 0.3},     {"Gamma0", 0.3},
                 {"Epsilon0", 0.05}, {"Fcfast", 0.4}, {"PEFactor", 4.0}};
    for (const auto& g : given) {
      auto* member = static_cast<VynFloat*>(model->FindMemberByName(ACollectedStr::Get(g.name)));
      member->SetAllElements(g.value);
      member->SetCodeInitialisationKind(4);
    }
    model->ValidateValuesOfMoment(AMemberAttributes::DesignVar);
    // One gait cycle of a second: the fibres swing around their optimal
    // length, the velocity follows.
    for (int k = 0; k < kSteps; ++k) {
      const double phase = 2.0 * M_PI * k / kSteps;
      lmt.push_back(0.3 + 0.08 * (1.05 + 0.3 * std::sin(phase) + 0.1 * std::sin(2.0 * phase)));
      lmtDot.push_back(0.08 * (0.3 * 2.0 * M_PI * std::cos(phase) + 0.1 * 4.0 * M_PI * std::cos(2.0 * phase)));
    }
  }

  VynFolder root{nullptr, ACollectedStr::Get("Root"), Attributes()};
  VynMuscleModel3E* model;
  std::vector<double> lmt;
  std::vector<double> lmtDot;
};

void BM_StrengthAlongTrajectory(benchmark::State& state) {
  StartModelLibProgram();
  Model m;
  for (int k = 0; k < kSteps; ++k) m.model->SetLength(m.lmt[k], m.lmtDot[k], false);
  const long allocationsBefore = osmira::bench::gAllocations.load();
  const int64_t residualsBefore = m.model->GetResidualEvaluations();
  for (auto _ : state) {
    for (int k = 0; k < kSteps; ++k) m.model->SetLength(m.lmt[k], m.lmtDot[k], false);
    benchmark::DoNotOptimize(m.model->GetValues().Strength);
  }
  const double steps = static_cast<double>(kSteps) * static_cast<double>(state.iterations());
  state.counters["time_per_step"] =
      benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["residuals_per_search"] =
      static_cast<double>(m.model->GetResidualEvaluations() - residualsBefore) / (2.0 * steps);
  state.counters["allocs_per_step"] =
      static_cast<double>(osmira::bench::gAllocations.load() - allocationsBefore) / steps;
}
BENCHMARK(BM_StrengthAlongTrajectory);

void BM_UnchangedInputs(benchmark::State& state) {
  StartModelLibProgram();
  Model m;
  m.model->SetLength(m.lmt[0], m.lmtDot[0], false);
  for (auto _ : state) {
    m.model->SetLength(m.lmt[0], m.lmtDot[0], false);
    benchmark::DoNotOptimize(m.model->GetValues().Strength);
  }
}
BENCHMARK(BM_UnchangedInputs);

}  // namespace
