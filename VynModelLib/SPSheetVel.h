#pragma once
/// The velocity problem of one position problem: the position rows that were
/// active become equality rows over the 3n point velocities, the stiffness
/// gains the second-derivative terms of those rows and the linear term the
/// time derivatives of the rows weighted with their position multipliers.
/// One step: Prepare, rows (only for active position rows), SetStringEnds
/// for every string, Assemble, Solve, GetPoints. A simplified step keeps the
/// constraint matrix, stiffness and multipliers of the last full step and
/// renews only right-hand sides, rate rows and end velocities.

#include <string>
#include <vector>

#include "VynModelLib/SPSheetPos.h"

/// Velocity QP of one string or sheet segment.
class SPSheetVel : public SPSheetPos {
 public:
  /// rho is the augmented-Lagrangian coefficient (0 for none).
  SPSheetVel(const SPSheetPos& position, double rho);
  ~SPSheetVel() override;

  /// Empties the rows of a step. A simplified step asked for before any full
  /// step has succeeded runs as a full step: it has no stiffness to keep.
  void Prepare(bool full);
  /// Contact row k (1-based position row) of point (1-based) with the rates
  /// of its coefficients and the 3 x 3 column-major second derivative D.
  void AddContact(uint64_t k, uint64_t point, const double* rates, double rhs, const double* curvature);
  /// The form of a flat contact: its second derivative is zero.
  void AddContact(uint64_t k, uint64_t point, const double* rates, double rhs) override;
  /// Velocity row of a distance constraint with gradient g (3n) and its
  /// second derivative H (3n x 3n, column-major).
  void AddDistanceConstraintRate(uint64_t row, const double* gradient, double rhs, const double* curvature);
  /// The same row when H is zero outside the rows and columns of the `count`
  /// distinct coordinates listed: only that block of H is read.
  void AddDistanceConstraintRate(uint64_t row, const double* gradient, double rhs, const double* curvature,
                                 const int* coordinates, int count);
  /// Velocity row of position inequality row i (0-based); equality rows are
  /// logged and ignored.
  void AddLinearConstraintRate(uint64_t i, const double* rates, double rhs, bool equality);
  /// Of the stiffness inverse a full step forms only the columns that its
  /// solves read (FormInverseColumns); the others hold NaN.
  t_ErrVal Assemble() override;
  /// SheetSingularKKT while the step has no stiffness (a full step not yet
  /// assembled, or one whose stiffness could not be factorised).
  t_ErrVal Solve(double tol) override;
  void ClassifyConstraints() override {}

  const SPSheetPos* PositionProblem;
  bool FullMode = true;
  std::vector<double> ContactRateValues;
  std::vector<int64_t> ContactRateRowStarts{0};
  std::vector<int64_t> ContactRateColumns;
  std::vector<double> LinearRateValues;
  std::vector<int64_t> LinearRateRowStarts{0};
  std::vector<int64_t> LinearRateColumns;
  std::vector<double> LinearMultipliers;
  std::vector<double> DistanceRateValues;
  std::vector<int64_t> DistanceRateRowStarts{0};
  std::vector<int64_t> DistanceRateColumns;
  Sparse RateTransposed;
  Sparse RateMatrix;
  Dense CurvatureMatrix;
  Dense RateMultipliers;
  std::vector<double> ConstraintContactValues;
  std::vector<int64_t> ConstraintContactRowStarts{0};
  std::vector<int64_t> ConstraintContactColumns;
  std::vector<double> ContactRateRhs;
  std::vector<double> ContactMultipliers;
  double AugmentedLagrangianCoefficient;

 private:
  /// The full step's constraint matrices, multipliers and stiffness.
  t_ErrVal AssembleFull(uint64_t me);
  /// The stiffness of a full step as the position stiffness plus a change
  /// on the few coordinates of the contact points (and of the rows, under
  /// the penalty): its inverse columns then come from the position inverse
  /// by a low-rank update. False, with nothing changed, when the change
  /// covers too many coordinates or its small matrix is not safely positive
  /// definite; the step then factors the dense stiffness.
  bool AssembleByUpdate();
  /// Forms the columns of StiffnessInverse not formed since the last
  /// factorisation or update.
  void FormInverseColumns(const std::vector<int>& columns) override;
  /// The dense stiffness of the kept sparse one, factored into factor_;
  /// false when it is not positive definite.
  bool FactorKeptStiffness();

  /// True once a full step has built a stiffness the simplified steps keep.
  bool haveStiffness_ = false;
  /// The dense stiffness of the last full step, then its Cholesky factor in
  /// the lower triangle, kept for the simplified steps.
  Dense factor_;
  /// Per column of StiffnessInverse: 1 once formed (from factor_, or by the
  /// update when byUpdate_).
  std::vector<char> inverseFormed_;
  std::vector<int> pendingColumns_;
  std::vector<double> columnWork_;
  /// The update of the last full step: the inverse is P^-1 - W Y W^T,
  /// with W the columns of the position inverse (stamp updateStamp_) at
  /// the changed coordinates changed_ (ascending) and Y (s x s) in
  /// updateY_.
  bool byUpdate_ = false;
  uint64_t updateStamp_ = 0;
  /// Per coordinate: 1 when the step changes the stiffness there, and its
  /// place in changed_ (-1 elsewhere).
  std::vector<char> changedFlag_;
  std::vector<int> changed_;
  std::vector<int> changedSlot_;
  std::vector<int> keptSlots_;
  std::vector<double> updateY_;
  /// When byAxes_ (the position inverse does not couple the axes),
  /// [axisFirst_[a], axisFirst_[a + 1]) are the changed coordinates of axis
  /// a; otherwise axis 0's range is all of them.
  bool byAxes_ = false;
  int axisFirst_[4] = {0, 0, 0, 0};
  std::vector<int> blockFirst_;
  std::vector<int> blockEnd_;
  std::vector<int> wholeEnd_;
  /// The rows where column a of W may be nonzero.
  std::vector<int> rowLo_;
  std::vector<int> rowHi_;
  std::vector<double> updateWork_;
  /// 0 ... 3n - 1, the block of the dense distance-row form.
  std::vector<int> allCoordinates_;
  /// The column rooms of the rate matrices (see ShapeSparse).
  int rateTransposedRoom_ = 0;
  int rateRoom_ = 0;
};
