#pragma once
/// The quadratic interior-point solver whose Hessian H is factorised once,
/// at construction, and whose G, h, A, b and c can be replaced between
/// solves: the wrapping sheets keep one across steps. KKT mode 0 solves
/// with the general elimination of CCvxSolver; modes 1 (sparse factor of H)
/// and 2 (dense inverse of H) eliminate through the m x m matrix
/// I + Gs H^-1 Gs^T and serve problems without equality rows only. The
/// dense instance solves with the general dense elimination, except in
/// mode 2 at small order without equality rows, where it eliminates as the
/// sparse one does with an inverse of H made by the small Cholesky kernel;
/// otherwise its mode only adds a check that H can be factorised.

#include <memory>
#include <vector>

#include "math/SparseFactor.h"
#include "math/opt/NonlinearObjectives.h"

namespace AMath::Opt {

template <typename U, typename V>
class CNonlinearSolver_QP_const : public CNonlinearSolver_QP<U, V> {
 public:
  /// Throws "Unable to factorize KKT system!" when H cannot be factorised
  /// and the mode needs its factor (sparse: CHOLMOD, then UMFPACK for
  /// modes 1 and 2; dense: CHOLMOD when the mode is not 0).
  CNonlinearSolver_QP_const(const U& H, const V& c, const U& G, const V& h, const V& A, const V& b, int kktMode);
  ~CNonlinearSolver_QP_const() override;

  int FactorKKT() override;
  void SolveKKT(V& bx, V& by, V& bz) override;

  /// Replaces G and h; a G of another shape (or, sparse, another pattern)
  /// replaces the held copies and changes m and n. Ends with Reset (true).
  void SetSparseMatrix(const U& newG, const V& newH);
  /// Replaces A and b; another shape changes n and p. Ends with Reset (true).
  void SetDenseMatrix(const V& newA, const V& newB);
  /// Copies the cost vector's values into c. Ends with Reset (true).
  void SetCostVector(const V& cost);
  /// Dense instance: replaces H (another order changes n) and forgets the
  /// regularisation an earlier solve chose, so that the next solve runs as
  /// one of a solver made anew with this H. Throws as the constructor does.
  /// Ends with Reset (true).
  void SetHessian(const U& newH);
  /// SetSparseMatrix, SetDenseMatrix and SetCostVector in a row, ending in
  /// one Reset (true) instead of one each: a solver kept across the steps
  /// of a wrapping problem takes the whole new problem at every solve.
  void SetProblem(const U& newG, const V& newH, const V& newA, const V& newB, const V& cost);
  /// Dense instance: SetHessian, then SetProblem, with the one reset. When
  /// H is refused (as SetHessian throws) the rest is left as it was.
  void SetProblem(const U& hessian, const U& newG, const V& newH, const V& newA, const V& newB, const V& cost);

  /// Whether H^-1 was made (a mode other than 0 at construction) for the
  /// current n: only then may KKTMode change between 0 and 2.
  bool HoldsInverse() const { return Hinv.GetRows() == this->n && Hinv.GetCols() == this->n; }

  /// 0: general KKT elimination; 1: with the sparse factor of H; 2: with
  /// the dense inverse of H.
  int KKTMode;

 protected:
  /// Made from H at construction and never refreshed.
  std::unique_ptr<CHOLMOD::FactorObject> factorH;
  /// I + Gs H^-1 Gs^T, then its lower Cholesky factor (modes 1 and 2).
  V M;
  /// H^-1 Gs^T (modes 1 and 2).
  V HG;
  /// H^-1, n x n in modes 1 and 2, empty in mode 0.
  V Hinv;

 private:
  void FactorizeSparseH();
  /// The setters without their closing reset.
  void TakeSparseMatrix(const U& newG, const V& newH);
  void TakeDenseMatrix(const V& newA, const V& newB);
  void TakeHessian(const U& newH);
  /// Dense instance with a mode other than 0: H must have a Cholesky factor.
  void CheckDenseH();
  /// Dense and small: the general elimination with the own loops and the
  /// small Cholesky kernel instead of BLAS and LAPACK calls.
  bool SmallDense() const;
  int FactorSmallDenseKKT();
  void SolveSmallDenseKKT(V& bx, V& by, V& bz);
  /// Dense, small, mode 2 and no equality rows: the elimination through
  /// the m x m matrix I + D^-1 G H^-1 G^T D^-1 with the H^-1 made from H.
  bool SmallDenseReduced() const;
  int FactorSmallDenseReduced();
  void SolveSmallDenseReduced(V& bx, V& bz);
  /// H^-1 of a small dense H by the small Cholesky kernel; throws "Unable
  /// to factorize KKT system!" when H is not positive definite.
  void InvertSmallDenseH();
  /// The factor of a small dense H while its inverse is made, and the part
  /// of it on one of its diagonal blocks.
  V factorWork_;
  V blockFactor_;
  /// G H^-1 G^T of the small dense mode 2, for the solve under way.
  V rowGram_;
  /// G^T (once per solve) and Gs^T (with Gs), n x m, of the small dense mode 2.
  V gTransposed_;
  V gsTransposed_;
  /// HG^T (m x n, once per solve) and the m sums of its product.
  V hgTransposed_;
  V hgSums_;
  /// The inverse or factor the mode needs was made from the H held now.
  bool factorCurrent_ = false;
  /// The solve (SolvesBegun) whose factors of K and S FactorSmallDenseKKT
  /// holds, made without inequality rows; -1: none.
  long smallKKTSolve_ = -1;
  /// Products with H^-1 by the spans of its columns (see FindColumnSpans)
  /// while they cover at most half of it; redone whenever H^-1 is.
  void IndexInverse();
  void MulInverse(const double* x, double* y) const;
  std::vector<int> inverseSpans_;
  /// The runs of those spans (GroupColumnSpans).
  std::vector<int> inverseGroups_;
  bool inverseBySpans_ = false;
  /// The groups cut H^-1's rows into blocks the reduced solve's kernel
  /// applies itself (detail::GroupsAreTwoWindowBlocks).
  bool inverseBlocks_ = false;
};

// SetHessian and the SetProblem that takes H exist for the dense instance only.
template <>
void CNonlinearSolver_QP_const<LinAlg::MatrixFC<double>, LinAlg::MatrixFC<double>>::SetHessian(
    const LinAlg::MatrixFC<double>& newH);
template <>
void CNonlinearSolver_QP_const<LinAlg::MatrixFC<double>, LinAlg::MatrixFC<double>>::SetProblem(
    const LinAlg::MatrixFC<double>& hessian, const LinAlg::MatrixFC<double>& newG, const LinAlg::MatrixFC<double>& newH,
    const LinAlg::MatrixFC<double>& newA, const LinAlg::MatrixFC<double>& newB, const LinAlg::MatrixFC<double>& cost);

extern template class CNonlinearSolver_QP_const<LinAlg::MatrixCCS<double>, LinAlg::MatrixFC<double>>;
extern template class CNonlinearSolver_QP_const<LinAlg::MatrixFC<double>, LinAlg::MatrixFC<double>>;

}  // namespace AMath::Opt
