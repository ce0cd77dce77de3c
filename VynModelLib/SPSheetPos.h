#pragma once
/// The position problem of one wrapping string or sheet segment: the spring
/// stiffness of its point network, the fixed string ends, hard contact rows,
/// weak contact rows (only checked after the solve), distance rows and linear
/// rows. One position step: Reset, rows and string ends, Assemble once,
/// Solve, then ClassifyConstraints, CheckWeakContacts, MarkContactSurfaces
/// and GetPoints. Points are p = axialIndex * nLat + stringIndex; point
/// arguments are 1-based where noted.

#include <array>
#include <cstdint>
#include <vector>

#include "VynModelLib/SPSheetBase.h"

/// Position QP of one string (nLat = 1) or sheet segment.
class SPSheetPos : public SPSheetBase {
 public:
  /// Coefficients of this magnitude and below are dropped from sparse rows.
  static constexpr double kDropBelow = 1e-16;

  /// Builds the element tables (ratio tables row-major, or null), the
  /// stiffness and its inverse, and, unless the solver code is the modes
  /// code, the full solver. Throws SheetSingularStiffness when the stiffness
  /// cannot be factorised.
  SPSheetPos(uint64_t nAxial, uint64_t nLat, double longitudinalStiffness, double lateralStiffness,
             uint64_t surfaceCount, int solverCode, const double* longitudinalRatios, const double* lateralRatios);
  ~SPSheetPos() override;

  /// Empties every row before a step; at most capacity hard and capacity weak
  /// contact rows may follow.
  void Reset(uint64_t capacity);
  /// Hard contact row c . point <= rhs; point is 1-based. Throws
  /// std::out_of_range for a point outside the problem or past the capacity.
  virtual void AddContact(uint64_t tag, uint64_t point, const double* coefficients, double rhs);
  /// Weak contact row, kept out of the QP and only checked after the solve.
  void AddWeakContact(uint64_t tag, uint64_t point, const double* coefficients, double rhs);
  /// Sparse inequality row over the given coordinates; the end points
  /// (0-based) of the chain are flagged as loaded.
  void AddDistanceConstraint(const int* columns, const double* values, int count, double rhs, uint64_t firstPoint,
                             uint64_t lastPoint);
  /// Row over all 3n coordinates; coefficients of magnitude 1e-16 and below
  /// are dropped. Equality rows are collected but not handed to the solver.
  void AddLinearConstraint(const double* row, double rhs, bool equality);
  /// Fixed origin and insertion of string s into the linear term.
  virtual void SetStringEnds(const double* origin, const double* insertion, uint64_t s);
  /// Constraint matrices from the rows; negates the linear term.
  virtual t_ErrVal Assemble();
  /// Row states after a solve: 1 active (multiplier above 1000 Tolerance),
  /// 2 touching (slack below it), 0 free.
  virtual void ClassifyConstraints();
  /// 1.0 when no weak row is violated by more than 1000 Tolerance, else 0.0;
  /// the flags (indexed by tag, may be null) of violated rows are set to 1.
  double CheckWeakContacts(const double* points, int64_t* flags) const;
  /// Sets the flag of every hard contact row in state 1 or 2.
  void MarkContactSurfaces(int64_t* flags) const;
  /// Point i gets (x_i, x_{n+i}, x_{2n+i}).
  virtual void GetPoints(double (*points)[3]) const;

  /// State of inequality row k (1-based).
  int GetConstraintState(uint64_t k) const { return RowStates.at(k - 1); }
  /// Coefficients and coordinates of hard contact row k (1-based).
  void GetContactRow(uint64_t k, double* coefficients, int64_t* coordinates) const;
  /// Inequality row i (0-based) as sparse data; SheetIndexOutOfRange past m.
  t_ErrVal GetInequalityColumn(uint64_t i, const double** values, const int** coordinates, int* count) const;
  t_ErrVal GetEqualityColumn(uint64_t i, const double** values, const int** coordinates, int* count) const;

  virtual void BuildStringStiffness();
  virtual void BuildUniformSheetStiffness();
  /// Uniform sheet stiffness with the springs between the listed point pairs
  /// (0-based, either order) scaled (longitudinal) or strengthened (lateral)
  /// by the summed factors. Throws std::out_of_range for a point outside the
  /// problem or lists of different lengths.
  virtual void BuildSheetStiffnessWithSprings(const std::vector<int>& first, const std::vector<int>& second,
                                              const std::vector<double>& factors);
  virtual void BuildSheetStiffness();

  double LateralStiffnessArg;
  double LongitudinalStiffnessArg;
  double LateralElementStiffness = 0.0;
  double LongitudinalElementStiffness = 0.0;
  uint64_t PointCount;
  uint64_t AxialCount;
  uint64_t StringCount;
  uint64_t EqualityRowCount = 0;
  uint64_t InequalityRowCount = 0;
  Sparse WeakMatrix;
  Dense WeakRhs;
  uint64_t ContactCount = 0;
  uint64_t WeakCount = 0;
  std::vector<double> ContactValues;
  std::vector<int64_t> ContactRowStarts{0};
  std::vector<int64_t> ContactColumns;
  std::vector<double> ContactRhs;
  std::vector<double> WeakValues;
  std::vector<int64_t> WeakRowStarts{0};
  std::vector<int64_t> WeakColumns;
  std::vector<int> RowStates;
  std::vector<int> WeakTags;
  std::vector<int> ContactTags;
  uint64_t SurfaceCount;
  uint64_t ActiveRowCount = 0;
  uint64_t AssembledWeakCount = 0;
  uint64_t DistanceRowCount = 0;
  std::vector<int64_t> DistanceColumns;
  std::vector<double> DistanceValues;
  std::vector<int64_t> DistanceRowStarts{0};
  std::vector<double> DistanceRhs;
  std::vector<int64_t> EqualityRowColumns;
  std::vector<double> EqualityRowValues;
  std::vector<int64_t> EqualityRowStarts{0};
  std::vector<double> EqualityRowRhs;
  std::vector<int64_t> LinearColumns;
  std::vector<double> LinearValues;
  std::vector<int64_t> LinearRowStarts{0};
  std::vector<double> LinearRhs;
  Dense LateralTable;
  Dense LongitudinalTable;

 protected:
  /// A problem of the given size with element tables and empty rows but no
  /// stiffness (the velocity problem's start).
  SPSheetPos(uint64_t nAxial, uint64_t nLat, double longitudinalStiffness, double lateralStiffness, int solverCode);
  /// The n-point index of a 1-based point argument; throws std::out_of_range.
  int64_t PointFromOneBased(uint64_t point) const;
  /// Builds 3n x cols compressed columns from chained row lists.
  struct RowList {
    const std::vector<int64_t>* starts;
    const std::vector<int64_t>* columns;
    const std::vector<double>* values;
  };
  /// With a column room, out keeps its arrays while they are large enough
  /// (see ShapeSparse); without one it is allocated anew.
  void BuildColumns(std::initializer_list<RowList> lists, Sparse& out, int* columnRoom = nullptr);
  /// Shapes M as rows x cols with count stored entries and all column starts
  /// 0, keeping its arrays while they hold enough. columnRoom is the number
  /// of columns its start array holds; every allocation of M must go through
  /// here once it is used, or the room is wrong.
  static void ShapeSparse(Sparse& M, int& columnRoom, int rows, int cols, int count);
  /// T := A^T into T's kept arrays, columns with ascending rows.
  void TransposeInto(const Sparse& A, Sparse& T, int& columnRoom);

  /// Scratch of TransposeInto, kept between steps.
  std::vector<int> scratchNext_;
  /// The column rooms of the equality matrices, which the velocity problem
  /// rebuilds every step (see ShapeSparse).
  int equalityTransposedRoom_ = 0;
  int equalityRoom_ = 0;

 private:
  void SizeTables(uint64_t nAxial, uint64_t nLat);
  void ApplyRatioTables(const double* longitudinalRatios, const double* lateralRatios);
  /// Lateral and longitudinal spring of every column from the two callbacks,
  /// then the inverse; `kind` names the builder in the singular-matrix line.
  template <typename Springs>
  void BuildFromSprings(const Springs& springs);
  void FinishStiffness(const char* lineFormat);

  /// The column rooms of the matrices rebuilt every step (see ShapeSparse).
  int inequalityTransposedRoom_ = 0;
  int inequalityRoom_ = 0;
  int weakTransposedRoom_ = 0;
  int weakRoom_ = 0;
  /// The weak rows' transpose and their residual, kept between steps.
  Sparse weakTransposed_;
  mutable Dense weakResidual_;
  /// Right-hand sides of the weak rows while a step collects them.
  std::vector<double> weakRhsList_;
};
