// Assembly of a position step's rows into the QP, and what the owner reads
// back after the solve.
#include <algorithm>
#include <stdexcept>

#include "VynModelLib/SPSheetPos.h"
#include "math/opt/SolverErrVal.h"

// Turns the row lists gathered for one step into compressed columns, one per constraint,
// transposes them into the row-wise matrices, and after the solve reads multipliers and slacks
// back as row states. Inequality rows run contacts first, then distance rows, then linear rows,
// and the right-hand sides, RowStates and the contact lookups rely on that order. Assemble must
// run once per step, since each call flips the sign of the linear term. ClassifyConstraints must
// precede MarkContactSurfaces, which reads the states it writes. ShapeSparse lets the matrices
// keep their arrays from step to step.
void SPSheetPos::ShapeSparse(Sparse& M, int& columnRoom, int rows, int cols, int count) {
  if (M.GetColStarts() && cols <= columnRoom && count <= M.GetCapacity()) {
    M.SetSize(rows, cols);
  } else {
    // Room for twice the last size, so that steps whose row count wanders
    // settle after a few allocations.
    const int room = std::max(cols, 2 * columnRoom), capacity = std::max(count, 2 * M.GetCapacity());
    // With room for 10 columns and 12 asked for, room becomes 20, so later steps of up to 20
    // columns can reuse the array; SetSize then cuts the column count back to 12.
    M.Allocate(rows, room, capacity);
    M.SetSize(rows, cols);
    columnRoom = room;
  }
  std::fill(M.GetColStarts(), M.GetColStarts() + cols + 1, 0);
}

void SPSheetPos::TransposeInto(const Sparse& A, Sparse& T, int& columnRoom) {
  const int count = A.GetNumberOfElements(), rows = A.GetRows(), cols = A.GetCols();
  ShapeSparse(T, columnRoom, cols, rows, count);
  // A counting sort by row, as MatrixCCS::Transpose does: the same entries
  // in the same order.
  const int* aStarts = A.GetColStarts();
  const int* aRows = A.GetRowIndices();
  const double* aValues = A.GetValues();
  int* starts = T.GetColStarts();
  // Counting one place further on lets the running sum leave starts[r] at the first entry of row
  // r: rows 2, 0, 2 of three give 0, 1, 0, 2 and then 0, 1, 1, 3.
  for (int p = 0; p < count; ++p) ++starts[aRows[p] + 1];
  for (int r = 0; r < rows; ++r) starts[r + 1] += starts[r];
  // The write positions advance during the copy, so they need their own array; starts must stay as
  // it is.
  scratchNext_.assign(starts, starts + rows);
  for (int k = 0; k < cols; ++k) {
    for (int p = aStarts[k]; p < aStarts[k + 1]; ++p) {
      const int at = scratchNext_[aRows[p]]++;
      T.GetRowIndices()[at] = k;
      T.GetValues()[at] = aValues[p];
    }
  }
}

// The first pass checks and counts every list, so a bad list throws before out is touched.
void SPSheetPos::BuildColumns(std::initializer_list<RowList> lists, Sparse& out, int* columnRoom) {
  // A list's rows are one run of entries: they are copied into the
  // matrix's arrays as they are, once the sizes are known.
  int cols = 0, count = 0;
  for (const RowList& list : lists) {
    const auto& starts = *list.starts;
    for (size_t r = 0; r + 1 < starts.size(); ++r)
      if (starts[r + 1] < starts[r]) throw std::out_of_range("row list of a wrapping problem out of order");
    if (starts.size() < 2) continue;
    const int64_t first = starts.front(), last = starts.back();
    // The starts are known not to decrease here, so bounding the first and the last bounds all
    // between them.
    if (first < 0 || static_cast<uint64_t>(last) > list.columns->size() ||
        static_cast<uint64_t>(last) > list.values->size())
      throw std::out_of_range("row list of a wrapping problem past its entries");
    cols += static_cast<int>(starts.size()) - 1;
    count += static_cast<int>(last - first);
  }
  const int rows = static_cast<int>(3 * PointCount);
  if (columnRoom)
    ShapeSparse(out, *columnRoom, rows, cols, count);
  else
    out.Allocate(rows, cols, count);
  int* outStarts = out.GetColStarts();
  int* outRows = out.GetRowIndices();
  double* outValues = out.GetValues();
  int column = 0, at = 0;
  outStarts[0] = 0;
  for (const RowList& list : lists) {
    const auto& starts = *list.starts;
    if (starts.size() < 2) continue;
    const int64_t first = starts.front();
    // Shifts a list's starts behind the entries already written: starts 0, 3, 5 after 6 entries
    // become 6, 9, 11.
    for (size_t r = 0; r + 1 < starts.size(); ++r) outStarts[++column] = at + static_cast<int>(starts[r + 1] - first);
    const int length = static_cast<int>(starts.back() - first);
    const int64_t* from = list.columns->data() + first;
    for (int e = 0; e < length; ++e) outRows[at + e] = static_cast<int>(from[e]);
    std::copy_n(list.values->data() + first, length, outValues + at);
    at += length;
  }
}

t_ErrVal SPSheetPos::Assemble() {
  const uint64_t linearRows = LinearRhs.size();
  const uint64_t m = ContactCount + DistanceRowCount + linearRows;
  InequalityRowCount = m;
  // Held apart from WeakCount, so that CheckWeakContacts goes by the rows that are really in
  // WeakMatrix.
  AssembledWeakCount = WeakCount;
  BuildColumns({{&ContactRowStarts, &ContactColumns, &ContactValues},
                {&DistanceRowStarts, &DistanceColumns, &DistanceValues},
                {&LinearRowStarts, &LinearColumns, &LinearValues}},
               InequalityTransposed, &inequalityTransposedRoom_);
  TransposeInto(InequalityTransposed, Inequality, inequalityRoom_);
  InequalityRhs.ResizeAndFillChecked(m, 1, 0.0);
  double* h = InequalityRhs.GetData();
  size_t r = 0;
  // Same order as the lists given to BuildColumns, so h[r] belongs to column r; with 2 contacts
  // and 1 distance row the first linear row is r = 3.
  for (const auto* list : {&ContactRhs, &DistanceRhs, &LinearRhs})
    for (double value : *list) h[r++] = value;

  BuildColumns({{&WeakRowStarts, &WeakColumns, &WeakValues}}, weakTransposed_, &weakTransposedRoom_);
  TransposeInto(weakTransposed_, WeakMatrix, weakRoom_);
  WeakRhs.ResizeAndFill(static_cast<int>(AssembledWeakCount), 1, 0.0);
  for (size_t k = 0; k < weakRhsList_.size(); ++k) WeakRhs[static_cast<int>(k)] = weakRhsList_[k];

  // Equality rows are collected but this problem does not pose them.
  const int nVar = static_cast<int>(3 * PointCount);
  EqualityRowCount = 0;
  // Shaped with no rows rather than left alone, so GetEqualityColumn answers every index with the
  // range error.
  ShapeSparse(EqualityTransposed, equalityTransposedRoom_, nVar, 0, 0);
  ShapeSparse(Equality, equalityRoom_, 0, nVar, 0);
  EqualityDense.ResizeAndFill(0, nVar, 0.0);
  EqualityRhs.ResizeAndFill(0, 1, 0.0);
  EqualityMultipliers.ResizeAndFill(0, 1, 0.0);
  InequalityMultipliers.ResizeAndFillChecked(m, 1, 0.0);
  Slacks.ResizeAndFillChecked(m, 1, 0.0);
  ActiveRowCount = 0;
  RowStates.assign(m, 0);
  LinearTerm.Scale(-1.0);
  return t_ErrVal();
}

void SPSheetPos::ClassifyConstraints() {
  const double tau = 1000.0 * Tolerance;
  ActiveRowCount = 0;
  for (uint64_t i = 0; i < InequalityRowCount; ++i) {
    int state = 0;
    if (InequalityMultipliers[static_cast<int>(i)] > tau)
      state = 1;
    else if (Slacks[static_cast<int>(i)] < tau)
      state = 2;
    RowStates.at(i) = state;
    if (state != 0) ++ActiveRowCount;
  }
}

double SPSheetPos::CheckWeakContacts(const double*, int64_t* flags) const {
  if (AssembledWeakCount == 0) return 1.0;
  const double tau = 1000.0 * Tolerance;
  Dense& residual = weakResidual_;
  residual.CopyFrom(WeakRhs);
  // Leaves row value minus right-hand side: a row that reaches 2.5 against a limit of 2.0 gives
  // 0.5, a violation.
  WeakMatrix.Gemv(Solution, residual, 'N', 1.0, -1.0);
  double result = 1.0;
  for (uint64_t i = 0; i < AssembledWeakCount; ++i) {
    if (!(residual[static_cast<int>(i)] > tau)) continue;
    // The loop runs on after the first violation so that every violated row sets its flag.
    if (flags) flags[WeakTags.at(i)] = 1;
    result = 0.0;
  }
  return result;
}

// Contacts are the first inequality rows, so i indexes both RowStates and ContactTags. Flags are
// only ever set here; clearing them beforehand is up to the caller.
void SPSheetPos::MarkContactSurfaces(int64_t* flags) const {
  for (uint64_t i = 0; i < ContactCount; ++i)
    if (RowStates.at(i) == 1 || RowStates.at(i) == 2) flags[ContactTags.at(i)] = 1;
}

// With two points, the second one takes Solution entries 1, 3 and 5.
void SPSheetPos::GetPoints(double (*points)[3]) const {
  const int n = static_cast<int>(PointCount);
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a) points[i][a] = Solution[i + a * n];
}

// Relies on exactly three entries per contact row: k = 2 reads entries 3 to 5.
void SPSheetPos::GetContactRow(uint64_t k, double* coefficients, int64_t* coordinates) const {
  if (k < 1 || k > ContactCount) throw std::out_of_range("contact row outside the wrapping problem");
  for (int a = 0; a < 3; ++a) {
    coefficients[a] = ContactValues.at(3 * (k - 1) + a);
    coordinates[a] = ContactColumns.at(3 * (k - 1) + a);
  }
}

namespace {
// The pointers lead into the matrix's own arrays and hold only until it is next rebuilt; on a
// range error the outputs stay unset.
t_ErrVal ReadColumn(const AMath::LinAlg::MatrixCCS<double>& M, uint64_t i, const double** values,
                    const int** coordinates, int* count) {
  if (i >= static_cast<uint64_t>(M.GetCols())) return AMath::SolverErr::SheetIndexOutOfRange();
  const int start = M.GetColStarts()[i];
  *values = M.GetValues() + start;
  *coordinates = M.GetRowIndices() + start;
  *count = M.GetColStarts()[i + 1] - start;
  return t_ErrVal();
}
}  // namespace

t_ErrVal SPSheetPos::GetInequalityColumn(uint64_t i, const double** values, const int** coordinates, int* count) const {
  return ReadColumn(InequalityTransposed, i, values, coordinates, count);
}

t_ErrVal SPSheetPos::GetEqualityColumn(uint64_t i, const double** values, const int** coordinates, int* count) const {
  return ReadColumn(EqualityTransposed, i, values, coordinates, count);
}
