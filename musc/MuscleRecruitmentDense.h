#pragma once
/// The four dense recruitment criteria. They see the equilibrium equations
/// and the bound lists only; the model's force and activity constraints
/// are for the sparse criteria.

#include "musc/MuscleRecruitment.h"

namespace AMusc {

/// Strict min/max: the iterative kernel, retried with ten times the pivot
/// tolerance after each failed attempt.
class CMuscleRecruitmentIterativeMinMax : public CMuscleRecruitment {
 public:
  CMuscleRecruitmentIterativeMinMax(CMuscleSystemModel* model, const V& W, const V& lbValues, const I& lbIndices,
                                    const V& ubValues, const I& ubIndices, int maxAttempts, double pivotTolerance,
                                    double solverTolerance);
  ~CMuscleRecruitmentIterativeMinMax() override;
  t_ErrVal Solve() override;

  int MaxAttempts;
  double PivotTolerance;
  double SolverTolerance;
  /// Linear programs of the last successful attempt.
  int NumStages = 0;
};

/// Min/max with the auxiliary term: minimise t + sum (AuxQuadratic_i x_i^2 / 2
/// + AuxLinear_i x_i) with |W_i x_i| <= t.
class CMuscleRecruitmentMinMaxAux : public CMuscleRecruitment {
 public:
  CMuscleRecruitmentMinMaxAux(CMuscleSystemModel* model, const V& W, const V& auxQuadratic, const V& auxLinear,
                              const V& lbValues, const I& lbIndices, const V& ubValues, const I& ubIndices,
                              double tolerance);
  ~CMuscleRecruitmentMinMaxAux() override;
  t_ErrVal Solve() override;

  V AuxQuadratic;
  V AuxLinear;
  double Tolerance;
};

/// Linear and quadratic criteria: the min/max criterion with zero weights.
class CMuscleRecruitmentLinearQuadratic : public CMuscleRecruitmentMinMaxAux {
 public:
  CMuscleRecruitmentLinearQuadratic(CMuscleSystemModel* model, const V& quadratic, const V& linear, const V& lbValues,
                                    const I& lbIndices, const V& ubValues, const I& ubIndices, double tolerance);
  ~CMuscleRecruitmentLinearQuadratic() override;
};

/// Polynomial criterion: minimise sum |W_i x_i|^Power.
class CMuscleRecruitmentPolynomial : public CMuscleRecruitment {
 public:
  CMuscleRecruitmentPolynomial(CMuscleSystemModel* model, const V& W, const V& lbValues, const I& lbIndices,
                               const V& ubValues, const I& ubIndices, double power, double tolerance);
  ~CMuscleRecruitmentPolynomial() override;
  t_ErrVal Solve() override;

  double Power;
  double Tolerance;
};

}  // namespace AMusc
