#pragma once
/// The common base of the eight recruitment criteria: a copy of the
/// model's equilibrium equations, the weights and bound lists the
/// recruitment step derives, the model's constraint rows in compressed
/// form, and the Solution one criterion writes.

#include <memory>
#include <vector>

#include "math/ErrVal.h"
#include "math/MathObject.h"
#include "math/MatrixCCS.h"
#include "math/MatrixFC.h"
#include "musc/MuscleSystemModel.h"

namespace AMusc {

namespace detail {
class CcsBuilder;
}

/// A criterion is built for one step and solved once; the default one may
/// then be renewed for the next step (CMuscleSystemModel::KeptCriterion). Solve
/// returns the empty value on success, "infeasible upper bounds" (compare
/// by identity with AMath::SolverErr::MusInfeasibleUpperBounds) when
/// Solution is usable but some muscle could not keep its upper bound, and
/// any other value on failure.
class CMuscleRecruitment : public AMath::CMathObject {
 public:
  using V = AMath::LinAlg::MatrixFC<double>;
  using I = AMath::LinAlg::MatrixFC<int>;
  using CCS = AMath::LinAlg::MatrixCCS<double>;

  /// The bound lists are in ascending order of unknown, each unknown at
  /// most once per list. Throws positive_overflow when a row count does not
  /// fit an int.
  CMuscleRecruitment(CMuscleSystemModel* model, const V& W, const V& lbValues, const I& lbIndices, const V& ubValues,
                     const I& ubIndices);
  ~CMuscleRecruitment() override;
  CMuscleRecruitment(const CMuscleRecruitment&) = delete;
  CMuscleRecruitment& operator=(const CMuscleRecruitment&) = delete;

  virtual t_ErrVal Solve() = 0;

  CMuscleSystemModel* Model;
  V EquilibriumMatrix;
  V EquilibriumRhs;
  V Weights;
  V LowerBoundValues;
  V UpperBoundValues;
  I LowerBoundIndices;
  I UpperBoundIndices;
  V Solution;
  /// The status of the criterion's own solver when the last Solve took
  /// Solution from the min/max fallback; empty when the criterion's solver
  /// gave it. The fallback's activities are not the criterion's optimum,
  /// which the caller tells the user.
  t_ErrVal FallbackFrom;
  /// The inequality rows G (one row per model inequality, then one per
  /// angle of each cone, in order) and their right-hand sides h.
  std::unique_ptr<CCS> InequalityRows;
  std::unique_ptr<CCS> EqualityRows;
  std::unique_ptr<V> InequalityRowsRhs;
  std::unique_ptr<V> EqualityRowsRhs;
  /// C with the equality rows below and d with their right-hand sides;
  /// null when the model has no equality constraints.
  std::unique_ptr<V> StackedMatrix;
  std::unique_ptr<V> StackedRhs;

 protected:
  /// Whether some muscle (kind 3) of the upper-bound list exceeds its own
  /// bound in Solution. Reactions are forces in newtons and the bounds are
  /// activities: a reaction never counts as an overload.
  bool MuscleExceedsUpperBound() const;
  /// 1 for every muscle, 0 for every other unknown.
  V MuscleWeights() const;
  /// The entries of the upper-bound list whose unknown is not a muscle.
  void NonMuscleUpperBounds(V& values, I& indices) const;
  /// A and b of the sparse criteria: the stacked system when there is one.
  const V& EquationMatrix() const { return StackedMatrix ? *StackedMatrix : EquilibriumMatrix; }
  const V& EquationRhs() const { return StackedRhs ? *StackedRhs : EquilibriumRhs; }
  bool IsMuscle(int unknown) const { return Model->UnknownKinds[unknown] == MuscleActivity; }
  /// Reads the model's current problem and these weights and bounds into
  /// the fields, as the constructor does; storage of the same size is kept.
  void Load(const V& W, const V& lbValues, const I& lbIndices, const V& ubValues, const I& ubIndices);

 private:
  /// Scratch of the constraint rows, kept for a renewal.
  std::unique_ptr<detail::CcsBuilder> rowBuilder_;
};

/// Whether a solver status counts as success ("nearly optimal solution
/// found" does).
bool IsSolverSuccess(const t_ErrVal& status);

/// The scaling a polynomial criterion is solved again with when its weights
/// differ too widely: x_i = column_i v_i, with column_i = tau / W_i (1 for a
/// weight that is not positive and finite) and tau the size of the weighted
/// unknowns that meet the equations A x = b; each equation is then divided
/// by its largest coefficient in v. Sets column, scaledA and scaledB.
void ScalePolynomialProblem(const CMuscleRecruitment::V& W, const CMuscleRecruitment::V& A,
                            const CMuscleRecruitment::V& b, std::vector<double>& column, CMuscleRecruitment::V& scaledA,
                            CMuscleRecruitment::V& scaledB);

}  // namespace AMusc
