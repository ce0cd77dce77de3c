#pragma once
/// The four sparse recruitment criteria. Unlike the dense ones they keep
/// the model's constraints: equality rows join the equilibrium equations,
/// inequality and cone rows join the inequality matrix, and the kernels
/// see the caller's bound lists.

#include "musc/MuscleRecruitment.h"

namespace AMath::Opt {
template <typename U, typename V>
class CNonlinearSolver_Polynomial;
}

namespace AMusc {

/// Strict min/max over the sparse kernel, MaxAttempts + 1 attempts with
/// growing pivot tolerance; a muscle upper bound that makes the problem
/// infeasible leads to a retry without the muscles' upper bounds.
class CMuscleRecruitmentIterativeMinMax_sparse : public CMuscleRecruitment {
 public:
  CMuscleRecruitmentIterativeMinMax_sparse(CMuscleSystemModel* model, const V& W, const V& lbValues, const I& lbIndices,
                                           const V& ubValues, const I& ubIndices, int maxAttempts,
                                           double pivotTolerance, double solverTolerance, bool multifrontalCholesky,
                                           int refinementSteps);
  ~CMuscleRecruitmentIterativeMinMax_sparse() override;
  t_ErrVal Solve() override;

  int MaxAttempts;
  int RefinementSteps;
  double PivotTolerance;
  double SolverTolerance;
  bool MultifrontalCholesky;
  std::unique_ptr<CCS> KernelInequalityRows;
  std::unique_ptr<V> KernelInequalityRhs;
  /// Linear programs of the last kernel that succeeded.
  int NumStages = 0;

 private:
  /// One kernel run with the given upper-bound list; `stages` its LPs.
  t_ErrVal RunKernel(int attempt, const V& ubValues, const I& ubIndices, V& solution);
};

/// Min/max with the auxiliary term over (x, t), with the model's
/// constraints; the sparse quadratic solver.
class CMuscleRecruitmentMinMaxAux_sparse : public CMuscleRecruitment {
 public:
  CMuscleRecruitmentMinMaxAux_sparse(CMuscleSystemModel* model, const V& W, const V& auxQuadratic, const V& auxLinear,
                                     const V& lbValues, const I& lbIndices, const V& ubValues, const I& ubIndices,
                                     double tolerance, bool multifrontalCholesky, int refinementSteps);
  ~CMuscleRecruitmentMinMaxAux_sparse() override;
  t_ErrVal Solve() override;

  V AuxQuadratic;
  V AuxLinear;
  double Tolerance;
  bool MultifrontalCholesky;
  int RefinementSteps;
  std::unique_ptr<CCS> ConstraintMatrix;
  std::unique_ptr<V> ConstraintRhs;

 private:
  /// diag(AuxQuadratic, 0), (AuxLinear, 1) and [A | 0] of the program.
  std::unique_ptr<CCS> Quadratic_;
  V Linear_;
  V EquationsWithT_;
};

/// Linear and quadratic criteria: the sparse min/max criterion with zero
/// weights.
class CMuscleRecruitmentLinearQuadratic_sparse : public CMuscleRecruitmentMinMaxAux_sparse {
 public:
  CMuscleRecruitmentLinearQuadratic_sparse(CMuscleSystemModel* model, const V& quadratic, const V& linear,
                                           const V& lbValues, const I& lbIndices, const V& ubValues, const I& ubIndices,
                                           double tolerance, bool multifrontalCholesky, int refinementSteps);
  ~CMuscleRecruitmentLinearQuadratic_sparse() override;
};

/// Polynomial criterion sum W_i |x_i|^Power with the model's constraints.
/// The default criterion: it can be renewed for the next step of a run,
/// keeping its storage and its solver's.
class CMuscleRecruitmentPolynomial_sparse : public CMuscleRecruitment {
 public:
  CMuscleRecruitmentPolynomial_sparse(CMuscleSystemModel* model, const V& W, const V& lbValues, const I& lbIndices,
                                      const V& ubValues, const I& ubIndices, double power, double tolerance,
                                      bool multifrontalCholesky, int refinementSteps);
  ~CMuscleRecruitmentPolynomial_sparse() override;
  /// The criterion of these arguments: the model's KeptCriterion renewed
  /// when it is one of this kind (the step after a step), else a new one.
  /// Either way it is what the constructor would make, to the bit.
  static std::unique_ptr<CMuscleRecruitment> Make(CMuscleSystemModel* model, const V& W, const V& lbValues,
                                                  const I& lbIndices, const V& ubValues, const I& ubIndices,
                                                  double power, double tolerance, bool multifrontalCholesky,
                                                  int refinementSteps);
  /// Reads the model's current problem and these arguments, as the
  /// constructor does; storage of the same size is kept, and a solve of the
  /// same sizes renews the last solve's solver instead of building one.
  void Renew(const V& W, const V& lbValues, const I& lbIndices, const V& ubValues, const I& ubIndices, double power,
             double tolerance, bool multifrontalCholesky, int refinementSteps);
  t_ErrVal Solve() override;

  double Power;
  double Tolerance;
  /// W_i^(1 / Power), so that |ScaledWeights_i x_i|^Power = W_i |x_i|^Power.
  V ScaledWeights;
  bool MultifrontalCholesky;
  int RefinementSteps;
  std::unique_ptr<CCS> ConstraintMatrix;
  std::unique_ptr<V> ConstraintRhs;

 private:
  /// The same problem in unknowns v with x_i = tau v_i / ScaledWeights_i
  /// (tau v_i for a weightless unknown), each equation divided by its
  /// largest coefficient, so that every weighted term, every gradient and
  /// every equation is of order one whatever the size of the weights; the
  /// objective is then a uniform multiple of the criterion's. Fills Solution
  /// on success.
  t_ErrVal SolveScaled();
  /// ScaledWeights, ConstraintMatrix and ConstraintRhs from the fields.
  void Prepare();
  std::unique_ptr<detail::CcsBuilder> boundBuilder_;
  std::unique_ptr<AMath::Opt::CNonlinearSolver_Polynomial<CCS, V>> solver_;
};

}  // namespace AMusc
