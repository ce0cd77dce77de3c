#pragma once
/// The recruitment problem of one time step as every recruitment criterion
/// reads it: n unknowns (muscle activities first, then reaction forces), the
/// equilibrium equations C x = d, the strength of each muscle, the kind of
/// each unknown and the force and activity constraints of the model.

#include <memory>
#include <vector>

#include "math/ErrVal.h"
#include "math/MathObject.h"
#include "math/MatrixFC.h"
#include "math/MatrixFR.h"

namespace AMath::Opt {
struct CCvxWarmStart;
}

namespace AMusc {

class CMuscleRecruitment;

/// Kinds of unknowns (values of CMuscleSystemModel::UnknownKinds).
enum UnknownKind : int {
  NonPositiveReaction = -1,  ///< reaction force that may only be negative: upper bound 0
  NonNegativeReaction = 1,   ///< reaction force that may only be positive: lower bound 0
  FreeReaction = 2,          ///< reaction force without sign restriction: no bounds
  MuscleActivity = 3,        ///< muscle activity: weighted, lower bound, optional upper bound
};

/// One linear row sum_j Coefficients[j] x[Indices[j]] (= or <=) Rhs.
struct CLinearConstraint {
  AMath::LinAlg::MatrixFC<int> Indices;
  AMath::LinAlg::MatrixFC<double> Coefficients;
  double Rhs = 0.0;
};

/// A circular cone over three unknowns: with y = T (x[u0], x[u1], x[u2]) + p,
/// |(y1, y2)| <= y0, replaced by one half-plane cos(a) y1 + sin(a) y2 <= y0
/// per angle a (radians).
struct CConeConstraint {
  AMath::LinAlg::MatrixFC<int> Indices;       ///< 3 x 1
  AMath::LinAlg::MatrixFC<double> Angles;     ///< m x 1, m may be 0
  AMath::LinAlg::MatrixFC<double> Transform;  ///< 3 x 3, column j multiplies unknown uj
  AMath::LinAlg::MatrixFC<double> Offset;     ///< 3 x 1

  /// The half-plane of angle a as a row over the three unknowns:
  /// coefficients[j] x[uj] <= rhs.
  void HalfPlane(double angle, double coefficients[3], double& rhs) const;
};

/// The abstract problem container. It computes nothing itself; an
/// implementation fills the fields in Update, and the criteria depend on
/// exactly their meaning. The model must outlive every criterion built on it.
class CMuscleSystemModel : public AMath::CMathObject {
 public:
  CMuscleSystemModel();
  ~CMuscleSystemModel() override;
  CMuscleSystemModel(const CMuscleSystemModel&) = delete;
  CMuscleSystemModel& operator=(const CMuscleSystemModel&) = delete;

  /// Builds the problem of the current step into the fields; empty on success.
  virtual t_ErrVal Update() = 0;
  /// Hooks of an implementation that no caller uses; they may be empty.
  virtual void Reserved1() = 0;
  virtual void Reserved2() = 0;
  virtual void Reserved3() = 0;

  int NumUnknowns = 0;
  int NumMuscles = 0;
  int NumEquations = 0;
  std::vector<int> UnknownKinds;
  /// C, NumEquations x NumUnknowns (row-major).
  std::unique_ptr<AMath::LinAlg::MatrixFR<double>> EquilibriumMatrix;
  /// d, NumEquations x 1.
  std::unique_ptr<AMath::LinAlg::MatrixFR<double>> EquilibriumRhs;
  /// Force per unit activity of each muscle (N), NumMuscles x 1.
  std::unique_ptr<AMath::LinAlg::MatrixFR<double>> Strengths;
  /// Nominal strength of each muscle (N), NumMuscles x 1.
  std::unique_ptr<AMath::LinAlg::MatrixFR<double>> NominalStrengths;
  std::vector<CLinearConstraint> EqualityConstraints;
  std::vector<CLinearConstraint> InequalityConstraints;
  std::vector<CConeConstraint> ConeConstraints;
  /// The last solution of the polynomial criterion, from which the next
  /// step's solve starts: consecutive steps of a motion differ little, and
  /// a start near the solution saves interior-point iterations.
  /// The model holds it because it lives for a run while a criterion lives
  /// for one step; a new model holds an empty one. Null: every step starts
  /// afresh.
  std::unique_ptr<AMath::Opt::CCvxWarmStart> RecruitmentStart;
  /// The last step's criterion, handed back by the caller once it has read
  /// the solution. A criterion of the same kind for the next step renews
  /// it (CMuscleRecruitmentPolynomial_sparse::Make): its storage and its
  /// solver's stay, so that a step of the same size allocates nothing. Null:
  /// the next criterion is built afresh.
  std::unique_ptr<CMuscleRecruitment> KeptCriterion;
};

}  // namespace AMusc
