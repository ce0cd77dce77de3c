// The Complex solve of a force-dependent step: Box's complex method on the
// sum of powers of the force-dependent reactions, a first run with full
// kinematics and a refinement run with linearised kinematics around the
// first run's best point.
#include <algorithm>
#include <cmath>
#include <string>

#include "VynModelLib/ForceDepKin.h"
#include "VynModelLib/VynMechOprInvDynAnl.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynOprSetForceDepKin.h"
#include "VynScript/ObjectMessages.h"

namespace {

// Coordinates that the refinement moved further than this from the first
// run's best point were beyond what linearised kinematics can be trusted for.
constexpr double kLinearisedReach = 0.005;

// Both uses fill the single %E with E, the largest residual magnitude from the latest check.
const char* const kTooManyIterations =
    "Failed to resolve force-dependent kinematics. Too many iterations used (final force error = %E). Continue "
    "anyhow...\n";

}  // namespace

// Builds a chain in which each object takes the one before it: equations, problem, objective,
// solver. ReleaseComplex clears an earlier chain first, and the four creations cannot change
// places because each dereferences the pointer set just above it.
void VynMechOprInvDynAnl::CreateComplexSolver() {
  AFDKWork& w = *fdk_;
  w.ReleaseComplex();
  const auto n = static_cast<int32_t>(w.n);
  w.equations = std::make_unique<CNonLinEqFDK>(*this, w.n, w.positionCount, forceDepKin_->GetPerturbation());
  w.problem = std::make_unique<AMath::Opt::COptProbNonLinEq>(*w.equations);
  w.objective = std::make_unique<AMath::Opt::COptProbUnconstrainedPolynomial>(
      *w.problem, 1.0, static_cast<int>(forceDepKin_->GetComplexPowerExp()));
  w.solver = std::make_unique<AMath::Opt::COptSolverComplexPenalty>(*w.objective,
                                                                    forceDepKin_->GetComplexAnalysisFailedPenalty());
  int32_t population = forceDepKin_->GetComplexPopulationSize();
  // A negative size asks for a derived one, twice the number of variables, so n = 3 gives 6. The
  // derived number is also passed back to the settings object.
  if (population < 0) {
    population = 2 * n;
    forceDepKin_->SetComplexPopulationSize(population);
  }
  // The smallest accepted population is n + 1, so three variables need at least four points; a
  // smaller size raises an error before the solver gets it.
  if (population < n + 1)
    VynErrorInObject_IncompleteCppCodedError(forceDepKin_,
                                             "The Complex solver requires a least one more element in the population "
                                             "than the number of design variables",
                                             5)
        .Raise();
  w.solver->SetPopulationSize(population);
  const VynOprSetForceDepKin::AComplexPhase first = forceDepKin_->GetComplexPhase(false);
  ConfigureComplexSolver(first.objectiveTol, first.designTol, first.boxSize);
  w.solver->SetAlpha(forceDepKin_->GetComplexAlpha());
  w.solver->SetRepeatConstant(forceDepKin_->GetComplexMaxNumRepeat());
}

// Gives all n variables the same design tolerance and box size. It runs again at the start of each
// solve because a refinement leaves its own values in the solver.
void VynMechOprInvDynAnl::ConfigureComplexSolver(double objectiveTol, double designTol, double boxSize) {
  AMath::Opt::COptSolverComplexPenalty& solver = *fdk_->solver;
  solver.SetObjectiveTolerance(objectiveTol);
  for (uint64_t i = 0; i < fdk_->n; ++i) {
    solver.SetDesignTolerance(i, designTol);
    solver.SetBoxSize(i, boxSize);
  }
}

namespace {

// The point of the population with the lowest objective, into x.
void TakeBestPoint(const AMath::Opt::COptSolverComplexPenalty& solver, std::vector<double>& x) {
  // The values are in population order, so the position of the smallest is also the column to
  // copy; rows are the design variables. Of equal minima the first one wins.
  const std::vector<double>& values = solver.GetValues();
  const int best = static_cast<int>(std::min_element(values.begin(), values.end()) - values.begin());
  for (size_t i = 0; i < x.size(); ++i) x[i] = solver.GetPopulation()(static_cast<int>(i), best);
}

// One run of the optimiser from x2: a fresh population around it, then
// iterations until convergence or the iteration limit.
void RunComplex(AFDKWork& w, VynOprSetForceDepKin* settings) {
  AMath::Opt::COptSolverComplexPenalty& solver = *w.solver;
  // The order matters here: the solver is initialised, then the objective is set to x2 and
  // evaluated, and then the population is generated. The caller must therefore have filled x2 with
  // the starting point.
  if (!solver.Initialize())
    VynErrorInObject_IncompleteCppCodedError(settings, "initialization of optimizer failed", 5).Raise();
  w.objective->SetDesign(w.x2.data());
  w.objective->Evaluate();
  solver.GeneratePopulation();
  const int32_t limit = settings->GetMaxIteration();
  // The limit counts one more than the iterations allowed: 10 permits at most nine. Below 2 the
  // generated population is left without any iteration.
  if (limit < 2) return;
  for (int32_t i = 0; i < limit - 1; ++i) {
    // Cleared before each iteration so that a text read after a failure belongs to this iteration
    // and not to an earlier one.
    solver.ClearLastFailureText();
    if (!solver.Iterate()) {
      const char* reason = solver.GetLastFailureText();
      const std::string text = std::string("Optimization step failed :  ") + (reason != nullptr ? reason : "");
      VynErrorInObject_IncompleteCppCodedError(settings, text.c_str(), 5).Raise();
    }
    if (solver.IsConverged()) return;
  }
}

}  // namespace

// Pass 0 starts the first run, pass 1 checks its best point and may start the refinement, and pass
// 2 checks the refinement and leaves the loop. There are thus at most two optimiser runs. A
// residual still above the tolerance is logged and the function returns true, so callers cannot
// read accuracy from the result.
bool VynMechOprInvDynAnl::SolveFDKComplex(double t) {
  AFDKWork& w = *fdk_;
  CNonLinEqFDK& equations = *w.equations;
  AMath::Opt::COptSolverComplexPenalty& solver = *w.solver;
  const double T = forceDepKin_->GetForceTol();
  equations.SetTime(t);
  // Keeps the positions at the start of the step while the solve runs; the buffer is sized before
  // the study fills it and emptied before returning.
  startPositions_.resize(w.positionCount);
  study_->GetAllPosCoords(startPositions_.data());
  const VynOprSetForceDepKin::AComplexPhase first = forceDepKin_->GetComplexPhase(false);
  ConfigureComplexSolver(first.objectiveTol, first.designTol, first.boxSize);
  // The mode may still be on from the refinement of an earlier solve, so it is switched off before
  // the first run.
  equations.SetEvaluationMode(false);
  double E = 0.0;
  for (int phase = 0; phase < 3; ++phase) {
    // On pass 0 these current values are the starting point of the run. On later passes the best
    // point of the population overwrites them.
    study_->GetForceDependentConstraintValues(w.x2.data());
    if (phase > 0) {
      TakeBestPoint(solver, w.x2);
      w.objective->SetDesign(w.x2.data());
      // x1 holds the first run's best point, which pass 2 needs to measure how far the refinement
      // moved.
      if (phase == 1) std::copy(w.x2.begin(), w.x2.end(), w.x1.begin());
      // The phase test sits in the loop condition, so pass 1 skips the body. With the reach of
      // 0.005, a coordinate that moved by 0.006 is reported and one that moved by 0.004 is not.
      for (size_t i = 0; phase == 2 && i < w.n; ++i)
        if (std::fabs(w.x1[i] - w.x2[i]) > kLinearisedReach)
          fdk::Log(true,
                   "Warning: FDK direction %d corrected too much with an assumption of linear kinematics. Nonlinear "
                   "and linear difference of %E\n",
                   static_cast<int>(i), std::fabs(w.x1[i] - w.x2[i]));
      // Evaluates again at the chosen point, since the optimiser may have evaluated a different
      // point last; the residual read next must belong to x2. On pass 1, a residual below the
      // tolerance makes the refinement unnecessary.
      w.objective->Evaluate();
      E = fdk::MaxAbs(equations.GetResidualData(), w.n);
      if (E < T) break;
      if (phase == 2) {
        if (solver.IsConverged())
          fdk::Log(false,
                   "Failed to resolve force-dependent kinematics. The Complex solver converged to a solution, but "
                   "with a force error of  %E. Continue anyhow...\n",
                   E);
        else
          fdk::Log(false, kTooManyIterations, E);
        break;
      }
      // The refinement evaluates with one Newton step of kinematics from
      // the positions at the first run's best point.
      equations.SetEvaluationMode(true);
      // The mode set above stays on for the second run and also for the check on pass 2.
      const VynOprSetForceDepKin::AComplexPhase refinement = forceDepKin_->GetComplexPhase(true);
      ConfigureComplexSolver(refinement.objectiveTol, refinement.designTol, refinement.boxSize);
      // Must come after the evaluation at the best point, because the state saved here is what the
      // linearised evaluations start from.
      equations.SaveState();
    }
    RunComplex(w, forceDepKin_);
  }
  if (!solver.IsConverged()) fdk::Log(false, kTooManyIterations, E);
  SetForceDepKinError(E);
  startPositions_.clear();
  return true;
}
