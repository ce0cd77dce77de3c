#pragma once
/// The method of feasible directions: each step evaluates the problem and
/// its gradients, picks a descent direction that keeps the active
/// constraints (and the design bounds) satisfied to first order, found by a
/// small linear program, and moves along it by golden-section line search.

#include <cstdint>
#include <vector>

#include "math/opt/OptSolverGoldenSectionSearch.h"

namespace AMath::Opt {

/// How a search direction was found.
enum class SearchDirectionKind : int { LinearProgram = 0, SteepestDescent = 1, ConjugateDirection = 2 };

/// The feasible-direction solver; every design variable must be bounded.
class COptSolverFeasibleDirSearch : public COptSolverGoldenSectionSearch {
 public:
  /// conjugate: Fletcher-Reeves directions while no constraint is active.
  COptSolverFeasibleDirSearch(COptProb& problem, bool conjugate);

  /// False when a design variable has no bounds.
  bool Initialize() override;
  /// One step; false with "analysis failed", "gradient computation failed"
  /// or "zero step length" as the last failure text.
  bool Iterate() override;

  /// Flags every constraint output whose value is at least -(its
  /// activation tolerance); returns how many.
  int FindActiveConstraints(const double* outputs, std::vector<int>& active);
  /// The problem's gradient rows, then the derivatives of the bound rows.
  void NormalizedGradients(double* matrix) const;
  /// The direction d (n values) for the flagged active outputs; gradients is
  /// output count x n row-major. previous* describe the last step of the
  /// conjugate variant (kind LinearProgram, none and 0 otherwise).
  SearchDirectionKind FindSearchDirection(int activeCount, const std::vector<int>& active, const double* gradients,
                                          double* direction, SearchDirectionKind previousKind,
                                          const double* previousDirection, double previousSquaredNorm);

  void SetRefinementLimit(int limit) { refinementLimit_ = limit; }
  const std::vector<double>& GetDirection() const { return direction_; }
  double GetStepLength() const { return stepLength_; }
  SearchDirectionKind GetLastDirectionKind() const { return lastKind_; }

 private:
  bool Fail(const char* text);
  void SolveDirectionProgram(const std::vector<int>& active, const double* gradients, double gradientNorm,
                             double* direction);

  int refinementLimit_ = 100;
  std::vector<double> direction_;
  std::vector<double> unitDirection_;
  double stepLength_ = 0.0;
  std::vector<double> currentOutputs_;
  std::vector<double> gradients_;
  std::vector<int> active_;
  int activeCount_ = 0;
  bool conjugate_;
  double previousSquaredNorm_ = 0.0;
  std::vector<double> previousDirection_;
  SearchDirectionKind lastKind_ = SearchDirectionKind::LinearProgram;
  double lineSearchTol_ = 0.0;
};

}  // namespace AMath::Opt
