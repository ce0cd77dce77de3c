#pragma once
/// The golden-section line search of the design solvers: from a base point
/// along a unit direction, first limited by the design bounds, then by
/// bisection to a feasible end, then refined by golden-section steps.

#include <array>
#include <vector>

#include "math/opt/OptSolver.h"

namespace AMath::Opt {

/// A design solver that moves along lines; subclasses choose the direction.
class COptSolverGoldenSectionSearch : public COptSolver {
 public:
  COptSolverGoldenSectionSearch(COptProb& problem, bool boundsAsConstraints);

  /// Base point := the problem's current design.
  void SetBasePoint();
  const double* GetBasePoint() const { return basePoint_.data(); }
  /// Sets the design to base + alpha * direction, evaluates (a failed
  /// analysis is not looked at), fills the buffer with the normalised
  /// outputs and returns the objective; largestConstraint gets the largest
  /// constraint row (-1 without constraint rows).
  double EvaluateAlongLine(double alpha, const double* direction, double* buffer, double& largestConstraint);
  /// The step along the unit direction from the base point that the search
  /// accepts: never a point whose constraints fail when a feasible one was
  /// seen. outputs0 are the normalised outputs at the base point; a
  /// previous step <= 0 means the first search of a run.
  double LineSearch(int refinementLimit, double tolerance, const double* outputs0, const double* direction,
                    double previousStep);

 protected:
  std::vector<double> basePoint_;
  std::array<std::vector<double>, 4> buffers_;

 private:
  /// One point of the search: its step, objective, largest constraint and buffer.
  struct LinePoint {
    double alpha;
    double f;
    double g;
    int buffer;
  };
  void Evaluate(LinePoint& point, const double* direction);
  /// The first interval: from the design ranges or the previous step, cut
  /// back to the design bounds.
  double StartInterval(const double* direction, double previousStep);
  /// count golden-section steps on the bracket p[0] .. p[3].
  void Refine(LinePoint (&p)[4], const double* direction, int count);
  double FindFeasibleEnd(LinePoint& end, const LinePoint& start, const double* direction, double threshold);
  bool BracketConverged(const LinePoint (&p)[4], const double* direction) const;
};

}  // namespace AMath::Opt
