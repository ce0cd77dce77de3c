/*
 * Gathers the constraint rows and the linear term of a position step over a grid of points. A step
 * starts with Reset, which empties the row lists; the Add methods and SetStringEnds then fill them
 * in compressed form, as values, columns and row starts. Contacts, distance rows, linear rows and
 * string ends also flag the coordinates they load, and SPSheetBase builds its reduced problem from
 * those flags alone.
 */
#include "VynModelLib/SPSheetPos.h"

#include <algorithm>
#include <boost/numeric/conversion/cast.hpp>
#include <cmath>
#include <stdexcept>

#include "math/opt/NonlinearSolverQPConst.h"
#include "math/opt/SolverErrVal.h"

namespace {

uint64_t CheckedPointCount(uint64_t nAxial, uint64_t nLat) {
  if (nAxial == 0 || nLat == 0) throw std::out_of_range("a wrapping problem needs at least one point");
  // Every size is an int further on: refuse what does not fit before the
  // tables are allocated.
  boost::numeric_cast<int>(nAxial + 1);
  boost::numeric_cast<int>(nLat);
  // The limit is on coordinates, three per point: 715827882 points give 2147483646, which fits an
  // int, and one point more throws.
  return static_cast<uint64_t>(boost::numeric_cast<int>(3 * nAxial * nLat)) / 3;
}
}  // namespace

// Sets up a problem without rows; the ratio tables, the room for contacts and the full solver are
// added by the constructor that delegates here.
SPSheetPos::SPSheetPos(uint64_t nAxial, uint64_t nLat, double longitudinalStiffness, double lateralStiffness,
                       int solverCode)
    : SPSheetBase(solverCode),
      LateralStiffnessArg(lateralStiffness),
      LongitudinalStiffnessArg(longitudinalStiffness),
      PointCount(CheckedPointCount(nAxial, nLat)),
      AxialCount(nAxial),
      StringCount(nLat),
      SurfaceCount(0) {
  SizeTables(nAxial, nLat);
  const int nVar = static_cast<int>(3 * PointCount);
  LinearTerm.ResizeAndFill(nVar, 1, 0.0);
  Solution.ResizeAndFill(nVar, 1, 0.0);
  UsedCoordinates.assign(nVar, 0);
  EqualityDense.ResizeAndFill(0, nVar, 0.0);
  Equality.Allocate(0, nVar, 0);
  Inequality.Allocate(0, nVar, 0);
  InequalityTransposed.Allocate(nVar, 0, 0);
  EqualityTransposed.Allocate(nVar, 0, 0);
}

SPSheetPos::SPSheetPos(uint64_t nAxial, uint64_t nLat, double longitudinalStiffness, double lateralStiffness,
                       uint64_t surfaceCount, int solverCode, const double* longitudinalRatios,
                       const double* lateralRatios)
    : SPSheetPos(nAxial, nLat, longitudinalStiffness, lateralStiffness, solverCode) {
  SurfaceCount = surfaceCount;
  ApplyRatioTables(longitudinalRatios, lateralRatios);
  // Room for every point touching every surface: 20 points and 3 surfaces give 60 rows.
  const size_t rows = PointCount * SurfaceCount;
  ContactTags.assign(rows, 0);
  WeakTags.assign(rows, 0);
  WeakRhs.ResizeAndFillChecked(0, 1, 0.0);
  EqualityMultipliers.ResizeAndFillChecked(rows, 1, 0.0);
  InequalityMultipliers.ResizeAndFillChecked(rows, 1, 0.0);
  Slacks.ResizeAndFillChecked(rows, 1, 0.0);
  RowStates.assign(rows, 0);
  if (nLat < 2)
    BuildStringStiffness();
  else
    BuildSheetStiffness();
  // Comes last because the solver is handed Stiffness as it stands. With the modes code,
  // SolveModes makes its own solver at the first solve, and a full one only when it falls back.
  if (SolverCode != SPSolverModes) FullSolver = MakeFullSolver();
}

SPSheetPos::~SPSheetPos() = default;

// Contacts count points from 1, so 1 gives 0. Zero is refused before the unsigned subtraction can
// wrap.
int64_t SPSheetPos::PointFromOneBased(uint64_t point) const {
  if (point < 1 || point > PointCount) throw std::out_of_range("point index outside the wrapping problem");
  return static_cast<int64_t>(point - 1);
}

void SPSheetPos::Reset(uint64_t capacity) {
  EqualityRowCount = InequalityRowCount = AssembledWeakCount = DistanceRowCount = ContactCount = WeakCount = 0;
  std::fill(UsedCoordinates.begin(), UsedCoordinates.end(), 0);
  UsedCoordinateCount = 0;
  for (auto* list : {&ContactValues, &ContactRhs, &WeakValues, &DistanceValues, &DistanceRhs, &EqualityRowValues,
                     &EqualityRowRhs, &LinearValues, &LinearRhs})
    list->clear();
  for (auto* list : {&ContactColumns, &WeakColumns, &DistanceColumns, &EqualityRowColumns, &LinearColumns})
    list->clear();
  // A start list has one entry more than there are rows; this leading 0 is what starts.back()
  // reads for the first row.
  for (auto* list : {&ContactRowStarts, &WeakRowStarts, &DistanceRowStarts, &EqualityRowStarts, &LinearRowStarts})
    list->assign(1, 0);
  // A capacity no row index can reach is refused before anything is sized.
  boost::numeric_cast<int>(capacity);
  // Tags of the last step survive the resize, so only those below ContactCount belong to the
  // current one.
  ContactTags.resize(capacity);
  WeakTags.resize(capacity);
  weakRhsList_.clear();
  // The matrices and right-hand sides keep their storage: Assemble sizes
  // them to the rows of the step, so a step allocates nothing once the
  // largest step has been seen.
  const int nVar = static_cast<int>(3 * PointCount);
  ShapeSparse(InequalityTransposed, inequalityTransposedRoom_, nVar, 0, 0);
  ShapeSparse(Inequality, inequalityRoom_, 0, nVar, 0);
  ShapeSparse(WeakMatrix, weakRoom_, 0, nVar, 0);
  RowStates.resize(capacity);
  // SetStringEnds adds to this vector, so the last step's terms must go first.
  LinearTerm.Fill(0.0);
  ShapeSparse(EqualityTransposed, equalityTransposedRoom_, nVar, 0, 0);
  ShapeSparse(Equality, equalityRoom_, 0, nVar, 0);
  EqualityRhs.ResizeAndFill(0, 1, 0.0);
}

// The row has one entry per axis, n apart in the blocked order: with 10 points, point 4 loads
// coordinates 3, 13 and 23.
void SPSheetPos::AddContact(uint64_t tag, uint64_t point, const double* coefficients, double rhs) {
  const int64_t p = PointFromOneBased(point), n = static_cast<int64_t>(PointCount);
  // Throws once the capacity given to Reset is used up, before any list has grown, so no
  // half-written row is left.
  ContactTags.at(ContactCount) = static_cast<int>(tag);
  for (int a = 0; a < 3; ++a) {
    ContactValues.push_back(coefficients[a]);
    ContactColumns.push_back(p + a * n);
    FlagCoordinate(p + a * n);
  }
  ContactRowStarts.push_back(static_cast<int64_t>(3 * (ContactCount + 1)));
  ContactRhs.push_back(rhs);
  ++ContactCount;
}

// Laid out as a contact row, but it flags no coordinate: a weak contact alone does not bring its
// point into the reduced problem.
void SPSheetPos::AddWeakContact(uint64_t tag, uint64_t point, const double* coefficients, double rhs) {
  const int64_t p = PointFromOneBased(point), n = static_cast<int64_t>(PointCount);
  WeakTags.at(WeakCount) = static_cast<int>(tag);
  weakRhsList_.push_back(rhs);
  for (int a = 0; a < 3; ++a) {
    WeakValues.push_back(coefficients[a]);
    WeakColumns.push_back(p + a * n);
  }
  WeakRowStarts.push_back(static_cast<int64_t>(3 * (WeakCount + 1)));
  ++WeakCount;
}

// Columns and both points count from 0 here, unlike the contact methods. All range checks come
// before the first append, so a refused row leaves the lists unchanged.
void SPSheetPos::AddDistanceConstraint(const int* columns, const double* values, int count, double rhs,
                                       uint64_t firstPoint, uint64_t lastPoint) {
  const int64_t nVar = static_cast<int64_t>(3 * PointCount), n = static_cast<int64_t>(PointCount);
  if (firstPoint >= PointCount || lastPoint >= PointCount)
    throw std::out_of_range("point index outside the wrapping problem");
  // Kept in ascending coordinate order, as the compressed columns need.
  std::vector<std::pair<int64_t, double>> entries(count);
  for (int k = 0; k < count; ++k) {
    if (columns[k] < 0 || columns[k] >= nVar) throw std::out_of_range("coordinate outside the wrapping problem");
    entries[k] = {columns[k], values[k]};
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Every coordinate the row acts on is loaded when the row is active, the
  // points between the chain's ends too: the reduced problem must see them.
  for (const auto& [column, value] : entries) {
    DistanceColumns.push_back(column);
    DistanceValues.push_back(value);
    FlagCoordinate(column);
  }
  // Rows differ in length, so each start builds on the last: rows of 6 and 9 entries give 0, 6,
  // 15.
  DistanceRowStarts.push_back(DistanceRowStarts.back() + count);
  DistanceRhs.push_back(rhs);
  ++DistanceRowCount;
  // The end points are loaded even where the row has no entry on them; flagging a coordinate twice
  // counts it once.
  for (int a = 0; a < 3; ++a) {
    FlagCoordinate(static_cast<int64_t>(firstPoint) + a * n);
    FlagCoordinate(static_cast<int64_t>(lastPoint) + a * n);
  }
}

// Takes a dense row of 3 * PointCount coefficients. No row counter moves here: the number of rows
// is the length of the start list less one.
void SPSheetPos::AddLinearConstraint(const double* row, double rhs, bool equality) {
  auto& columns = equality ? EqualityRowColumns : LinearColumns;
  auto& values = equality ? EqualityRowValues : LinearValues;
  auto& starts = equality ? EqualityRowStarts : LinearRowStarts;
  const int64_t nVar = static_cast<int64_t>(3 * PointCount);
  int64_t kept = 0;
  for (int64_t j = 0; j < nVar; ++j) {
    // Written as a negation so that NaN is dropped along with the small coefficients; a dropped
    // one flags nothing.
    if (!(std::fabs(row[j]) > kDropBelow)) continue;
    columns.push_back(j);
    values.push_back(row[j]);
    FlagCoordinate(j);
    ++kept;
  }
  starts.push_back(starts.back() + kept);
  (equality ? EqualityRowRhs : LinearRhs).push_back(rhs);
}

void SPSheetPos::SetStringEnds(const double* origin, const double* insertion, uint64_t s) {
  if (s >= StringCount) throw std::out_of_range("string index outside the wrapping problem");
  const int64_t n = static_cast<int64_t>(PointCount), nL = static_cast<int64_t>(StringCount);
  const int si = static_cast<int>(s);
  // A string has one segment more than points, counting those to its origin and insertion, hence
  // table rows 0 and AxialCount.
  const double kFirst = LongitudinalTable(0, si), kLast = LongitudinalTable(static_cast<int>(AxialCount), si);
  // Points run across the strings first: with 4 strings and 20 points, string 1 starts at point 1
  // and ends at point 17.
  const int64_t firstPoint = si, lastPoint = n - nL + si;
  double* q = LinearTerm.GetData();
  for (int a = 0; a < 3; ++a) {
    // Added rather than assigned, because a string of a single point takes both end terms on the
    // same coordinates.
    q[firstPoint + a * n] += kFirst * origin[a];
    q[lastPoint + a * n] += kLast * insertion[a];
    FlagCoordinate(firstPoint + a * n);
    FlagCoordinate(lastPoint + a * n);
  }
}
