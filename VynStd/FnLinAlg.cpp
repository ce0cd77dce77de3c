/*
 * Turns script calls into LAPACK-style matrix routines. An Evaluate checks its arguments, copies
 * the row-major matrix into column-major order, runs the routine on that copy and writes the
 * answer into the signature's own return member. The two eigenproblems share the helpers for job
 * letters and for storing eigenvectors as rows; the two linear systems share one Evaluate and
 * differ in two virtual steps, the extra matrix check and the solve. Failed checks leave through
 * Fail, so the code after a check relies on it. The documentation tables form a separate part: one
 * pointer per class, set by the install function and read by Get.
 */
#include "VynStd/FnLinAlg.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynScript/VynValueClasses.h"
#include "math/MatrixFC.h"

namespace {

// Holds one pointer per class T, since each instantiation has its own static. It is returned by
// reference so that the install function can assign through it.
template <class T>
const MemberDocTable*& InstalledDocs() {
  static const MemberDocTable* table = nullptr;
  return table;
}

}  // namespace

// Installing keeps the address and copies nothing, so the table must outlive later Get calls. A
// second install for the same class replaces the first.
#define VYN_CLASS(Class, Parent, Kind, Library, Flags, Description) \
  const MemberDocTable& VynMemberDocs<Class>::Get() {               \
    const MemberDocTable* table = InstalledDocs<Class>();           \
    return table ? *table : EmptyMemberDocTable();                  \
  }                                                                 \
  void InstallMemberDocs(VynTypeTag<Class>, const MemberDocTable& table) { InstalledDocs<Class>() = &table; }
#include "VynStd/FnLinAlgClasses.def"
#undef VYN_CLASS

VYN_IMPLEMENT_CLASS(VynFunGenEigenProblem)
VYN_IMPLEMENT_CLASS(VynFunSolveGenEqSystem)
VYN_IMPLEMENT_CLASS(VynFunSolveSymEqSystem)
VYN_IMPLEMENT_CLASS(VynFunSymEigenProblem)

namespace {

using AMath::LinAlg::MatrixF;
using AMath::LinAlg::MatrixFC;
using namespace fnlinalg;

// Never returns, which is why callers go on after a failed test without a return statement of
// their own.
[[noreturn]] void Fail(VynFunction* function, AExpression3Gen* call, const char* text) {
  const AErrorInFunction_General message(function, call, text, 0, nullptr);
  message.Raise();
}

// A job argument: 'V' or 'N' exactly (one text), else 0.
char JobOf(const AData& data) {
  // The count is tested first because an empty array has no element 0 to read. The match is exact:
  // "v" or "V " gives 0.
  if (data.GetNumberOfElements() != 1) return 0;
  const std::string_view text = ElementsOf<ACollectedStr>(data)[0].CStr();
  return text == "V" ? 'V' : text == "N" ? 'N' : 0;
}

// Yields 'V' or 'N' and never 0, so callers need to compare with 'V' only.
char CheckJob(VynFunction* function, AExpression3Gen* call, const AData& data, const char* text) {
  const char job = JobOf(data);
  if (!job) Fail(function, call, text);
  return job;
}

// The order of a square matrix argument, or -1.
int32_t SquareOrder(const AData& amat) {
  // Extents {3, 3} give 3, while {3, 4} or a plain vector gives -1. A 0 x 0 matrix gives 0, which
  // is valid, so callers must test for n < 0 and not for zero.
  const ADimensions* shape = amat.GetDimensions();
  if (shape->GetDimensionCount() != 2) return -1;
  const std::vector<int32_t>& extents = shape->GetExtents();
  return extents[0] == extents[1] ? extents[0] : -1;
}

// The length of a right-hand side: its first extent (a scalar counts as 1).
int32_t FirstExtent(const AData& b) {
  // A scalar has no extents, so reading extents[0] without this case would go past the end of the
  // list.
  const ADimensions* shape = b.GetDimensions();
  return shape->GetDimensionCount() == 0 ? 1 : shape->GetExtents()[0];
}

// The column-major copy of the row-major n x n matrix.
MatrixFC<double> ColumnMajorCopy(const AData& amat, int32_t n) {
  // The routines overwrite their matrix, so they must work on this copy and not on the caller's
  // argument.
  MatrixFC<double> A(n, n);
  const double* a = ElementsOf<double>(amat);
  // The index is widened before multiplying: with n = 50000 the last row starts at 49999 * 50000 =
  // 2499950000, which does not fit in 32 bits.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) A(i, j) = a[static_cast<int64_t>(i) * n + j];
  return A;
}

// Symmetric when the sum of |A - A^T| over all elements is below 1e-6.
bool IsSymmetric(const AData& amat, int32_t n) {
  // The caller must have established that the matrix is n x n. An off-diagonal pair is counted
  // twice: one pair differing by 4e-7 adds 8e-7 and passes, one differing by 6e-7 adds 1.2e-6 and
  // fails. The limit is absolute, not scaled to the size of the elements. A NaN element makes the
  // sum NaN, the comparison false and the matrix rejected.
  const double* a = ElementsOf<double>(amat);
  double sum = 0.0;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      sum += std::fabs(a[static_cast<int64_t>(i) * n + j] - a[static_cast<int64_t>(j) * n + i]);
  return sum < 1e-6;
}

// Return of shape [rows][n].
double* ShapeRows(VynFloat* ret, int32_t rows, int32_t n) {
  // The shape must be set before the element pointer is taken, because the pointer has to refer to
  // data of the new size.
  const int32_t extents[] = {rows, n, ADimensions::kTerminator};
  ret->GetData()->SetDimensions(extents);
  return ElementsOf<double>(*ret->GetData());
}

// Column k of M written as row k of out, for every k.
void ColumnsAsRows(const MatrixFC<double>& M, int32_t n, double* out) {
  // With n = 2, column 1 of M, that is M(0, 1) and M(1, 1), lands in out[2] and out[3]. The target
  // needs room for n * n values.
  for (int32_t k = 0; k < n; ++k)
    for (int32_t r = 0; r < n; ++r) out[static_cast<int64_t>(k) * n + r] = M(r, k);
}

// Common part of the signatures: the Float return member and the helpers that append arguments.
// Evaluate finds arguments by position, so the order of the Add calls in a constructor fixes the
// indices used there.
class VynMonoFunLinAlgBase : public VynMonoFunction {
 public:
  VynMonoFunLinAlgBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    // Created once and reused, so an evaluation has to set both the shape and the elements, or
    // results of the previous call would remain.
    return_ = NewMember<VynFloat>(this, ACollectedStr::Get("Return"), ArgumentAttributes());
    DocumentReturnMember(return_);
  }
  VynValue* GetReturn() const override { return return_; }

 protected:
  void AddArgument(const char* name, bool matrix) {
    if (matrix)
      NewMember<VynMatrix>(GetArgList(), ACollectedStr::Get(name), ArgumentAttributes());
    else
      NewMember<VynString>(GetArgList(), ACollectedStr::Get(name), ArgumentAttributes());
  }
  void AddFloatArgument(const char* name) {
    NewMember<VynFloat>(GetArgList(), ACollectedStr::Get(name), ArgumentAttributes());
  }

  VynFloat* return_;
};

class VynMonoFunGenEigenProblem final : public VynMonoFunLinAlgBase {
 public:
  VynMonoFunGenEigenProblem(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunLinAlgBase(owner, name, std::move(attributes)) {
    // These become arguments[0] to arguments[3] in Evaluate.
    AddArgument("Amat", true);
    AddArgument("jobvr", false);
    AddArgument("jobvl", false);
    AddArgument("eval", false);
  }

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    // Job letters are checked before the matrix, so a call with both wrong reports the letter.
    const char jobvr = CheckJob(function, call, *arguments[1], kJobRightVectors);
    const char jobvl = CheckJob(function, call, *arguments[2], kJobLeftVectors);
    const char eval = CheckJob(function, call, *arguments[3], kJobValues);
    const int32_t n = SquareOrder(*arguments[0]);
    if (n < 0) Fail(function, call, kEigenNotSquare);
    MatrixFC<double> A = ColumnMajorCopy(*arguments[0], n);
    MatrixFC<double> wr(n, 1, 0.0), wi(n, 1, 0.0);
    MatrixFC<double> vl(n, n, 0.0), vr(n, n, 0.0);
    // The routine takes the left job before the right one, the reverse of the script's argument
    // order. For a complex conjugate pair of eigenvalues, two neighbouring vectors hold the real
    // and the imaginary part.
    if (A.Geev(wr, wi, vl, vr, jobvl, jobvr) != 0) Fail(function, call, kEigenFailed);
    // Rows come as right vectors, left vectors, then two rows of eigenvalues. For n = 3 with all
    // jobs 'V' that is 3 + 3 + 2 = 8 rows; with right vectors and values only, the real parts
    // start at element 9 and the imaginary parts at 12.
    const int32_t r = jobvr == 'V' ? n : 0, l = jobvl == 'V' ? n : 0, e = eval == 'V' ? 2 : 0;
    double* out = ShapeRows(return_, r + l + e, n);
    if (r) ColumnsAsRows(vr, n, out);
    if (l) ColumnsAsRows(vl, n, out + static_cast<int64_t>(r) * n);
    if (e) {
      double* values = out + static_cast<int64_t>(r + l) * n;
      for (int32_t k = 0; k < n; ++k) {
        values[k] = wr.GetData()[k];
        values[n + k] = wi.GetData()[k];
      }
    }
    return return_;
  }
};

class VynMonoFunSymEigenProblem final : public VynMonoFunLinAlgBase {
 public:
  VynMonoFunSymEigenProblem(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunLinAlgBase(owner, name, std::move(attributes)) {
    AddArgument("Amat", true);
    AddArgument("jobz", false);
    AddArgument("eval", false);
  }

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    const char jobz = CheckJob(function, call, *arguments[1], kJobVectors);
    const char eval = CheckJob(function, call, *arguments[2], kJobValues);
    const int32_t n = SquareOrder(*arguments[0]);
    if (n < 0) Fail(function, call, kEigenNotSquare);
    // The routine below is given 'L' and reads only the lower triangle, so an asymmetric matrix
    // would go unnoticed there. The squareness test must come first, as this check indexes both
    // ways with n.
    if (!IsSymmetric(*arguments[0], n)) Fail(function, call, kNotSymmetric);
    MatrixFC<double> A = ColumnMajorCopy(*arguments[0], n);
    MatrixFC<double> w(n, 1, 0.0);
    // With jobz 'V' the eigenvectors replace the contents of A, which is why A itself is copied
    // out below. The eigenvalues in w are computed whatever eval says; eval only decides whether
    // they are returned.
    if (A.Syevd(w, jobz, 'L') != 0) Fail(function, call, kEigenFailed);
    const int32_t v = jobz == 'V' ? n : 0, e = eval == 'V' ? 2 : 0;
    double* out = ShapeRows(return_, v + e, n);
    if (v) ColumnsAsRows(A, n, out);
    if (e) {
      // The second reserved row stays zero: the routine has nothing for it.
      double* values = out + static_cast<int64_t>(v) * n;
      for (int32_t k = 0; k < n; ++k) {
        values[k] = w.GetData()[k];
        values[n + k] = 0.0;
      }
    }
    return return_;
  }
};

// The linear systems: common checks, then Solve on the copy of Amat.
class VynMonoFunEqSystem : public VynMonoFunLinAlgBase {
 public:
  VynMonoFunEqSystem(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunLinAlgBase(owner, name, std::move(attributes)) {
    AddArgument("Amat", true);
    AddFloatArgument("b");
  }

  // Fixed sequence for both systems; the derived classes supply CheckMatrix and Solve.
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    const int32_t n = SquareOrder(*arguments[0]);
    if (n < 0) Fail(function, call, kSystemNotSquare);
    if (FirstExtent(*arguments[1]) != n) Fail(function, call, kSystemLength);
    // Runs on the caller's row-major data, before any copy is made, and may count on n being the
    // order of a square matrix.
    CheckMatrix(function, call, *arguments[0], n);
    MatrixFC<double> A = ColumnMajorCopy(*arguments[0], n);
    MatrixFC<double> B(n, 1, 0.0);
    const double* b = ElementsOf<double>(*arguments[1]);
    for (int32_t i = 0; i < n; ++i) B.GetData()[i] = b[i];
    // A 0 x 0 system skips the routine and returns an empty array.
    if (n > 0) Solve(function, call, A, B);
    const int32_t extents[] = {n, ADimensions::kTerminator};
    return_->GetData()->SetDimensions(extents);
    double* out = ElementsOf<double>(*return_->GetData());
    for (int32_t i = 0; i < n; ++i) out[i] = B.GetData()[i];
    return return_;
  }

 protected:
  virtual void CheckMatrix(VynFunction*, AExpression3Gen*, const AData&, int32_t) {}
  // Must leave the solution in B, which holds the right-hand side on entry, or raise an error. A
  // may be destroyed.
  virtual void Solve(VynFunction* function, AExpression3Gen* call, MatrixFC<double>& A, MatrixF<double>& B) = 0;
};

class VynMonoFunSolveGenEqSystem final : public VynMonoFunEqSystem {
 public:
  using VynMonoFunEqSystem::VynMonoFunEqSystem;

 protected:
  void Solve(VynFunction* function, AExpression3Gen* call, MatrixFC<double>& A, MatrixF<double>& B) override {
    MatrixFC<int> pivots(A.GetRows(), 1, 0);
    // Replaces A by its LU factors, which the next call needs together with the pivots. A singular
    // matrix such as {1, 2; 2, 4} ends here: after the row exchange the second pivot is 2 - 0.5 *
    // 4 = 0.
    if (A.Getrf(pivots) != 0) Fail(function, call, kNotRefactored);
    if (A.Getrs(B, pivots, 'N') != 0) Fail(function, call, kFactorSolveFailed);
  }
};

class VynMonoFunSolveSymEqSystem final : public VynMonoFunEqSystem {
 public:
  using VynMonoFunEqSystem::VynMonoFunEqSystem;

 protected:
  void CheckMatrix(VynFunction* function, AExpression3Gen* call, const AData& amat, int32_t n) override {
    // Without this, {2, 1; 5, 3} would be solved as {2, 5; 5, 3}, because the solver reads the
    // lower triangle only.
    if (!IsSymmetric(amat, n)) Fail(function, call, kNotSymmetric);
  }
  void Solve(VynFunction* function, AExpression3Gen* call, MatrixFC<double>& A, MatrixF<double>& B) override {
    MatrixFC<int> pivots(A.GetRows(), 1, 0);
    // Factors and solves in one call, so one error text covers both steps.
    if (A.Sysv(B, pivots, 'L') != 0) Fail(function, call, kSymSolveFailed);
  }
};

}  // namespace

// Names VynFun3D as the direct base, so the class list must give that same parent for a class
// defined here.
#define FN_LINALG_DEFINE(Class, Signature)                                         \
  Class::Class(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) \
      : VynFun3D(owner, name, std::move(attributes)) {                             \
    AddSignature<Signature>(this, "Function");                                     \
  }                                                                                \
  Class::~Class() = default;
FN_LINALG_DEFINE(VynFunGenEigenProblem, VynMonoFunGenEigenProblem)
FN_LINALG_DEFINE(VynFunSolveGenEqSystem, VynMonoFunSolveGenEqSystem)
FN_LINALG_DEFINE(VynFunSolveSymEqSystem, VynMonoFunSolveSymEqSystem)
FN_LINALG_DEFINE(VynFunSymEigenProblem, VynMonoFunSymEigenProblem)
#undef FN_LINALG_DEFINE
