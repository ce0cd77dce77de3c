#pragma once
/// The factor of the sparse reduced KKT matrix K of the interior-point
/// solvers (lower triangle, rows ascending). Two shapes of the recruitment
/// problems are factorised directly, without a general sparse back end:
/// - a diagonal K (bound rows and a diagonal Hessian);
/// - a bordered diagonal K: diagonal but for a few trailing rows and columns
///   (the bound variable of a min/max criterion couples to every variable).
/// Anything else goes to CHOLMOD (option 0) or the own LDL factorisation.
/// Failures throw a t_ErrVal: the back end's "singular matrix", or the
/// solver's own one for a pivot that is not positive or an incomplete LDL
/// factor. The direct shapes allocate nothing after construction.

#include <memory>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/MatrixFC.h"
#include "math/SparseFactor.h"
#include "math/SparseLDL.h"

namespace AMath::Opt::detail {

struct SparseMirror;

class KFactor {
 public:
  /// The widest border factorised directly.
  static constexpr int kMaxBorder = 8;

  /// Symbolic analysis of K's pattern.
  KFactor(const LinAlg::MatrixCCS<double>& K, int option);
  ~KFactor();
  void Factorize(const LinAlg::MatrixCCS<double>& K);
  /// B := K^-1 B, column by column.
  void Solve(LinAlg::MatrixFC<double>& B);
  /// B := X with X^T X = B^T K^-1 B.
  void HalfSolve(LinAlg::MatrixFC<double>& B);
  bool IsDiagonal() const { return kind_ == Kind::Diagonal; }
  bool IsBordered() const { return kind_ == Kind::Bordered; }
  /// 1 / K_jj of the last factorisation of a diagonal K; of a bordered K,
  /// the same for its diagonal part and zeros for the border.
  const std::vector<double>& GetInverseDiagonal() const { return inverse_; }
  /// Bordered K and the entries of a matrix A (columns as K's): adds to the
  /// lower triangle of S the part of A K^-1 A^T that the border makes, so
  /// that with the weighted Gram matrix of GetInverseDiagonal before it S
  /// holds A K^-1 A^T.
  void AddBorderGram(const SparseMirror& A, double* S);
  /// Whether K still has the pattern the analysis was made for.
  bool HasPatternOf(const LinAlg::MatrixCCS<double>& K) const;

 private:
  enum class Kind { Diagonal, Bordered, Cholmod, Ldl };
  void FactorizeDiagonal(const LinAlg::MatrixCCS<double>& K, double tolerance);
  void FactorizeBorder(const LinAlg::MatrixCCS<double>& K, double tolerance);
  /// The forward part of a bordered solve on one column: v := L^-1 v.
  void ForwardBordered(double* v) const;

  Kind kind_;
  int option_;
  /// Trailing rows and columns outside the diagonal part (Bordered only).
  int border_ = 0;
  std::vector<int> starts_;
  std::vector<int> rows_;
  std::vector<double> inverse_;
  /// sqrt(inverse_) of the diagonal part: made by FactorizeBorder, and for a
  /// diagonal K by the first HalfSolve after a factorisation (the solves
  /// with a diagonal K need only the reciprocals).
  std::vector<double> root_;
  bool rootsCurrent_ = false;
  void UpdateRoots();
  /// W = D^-1/2 E (diagonal part x border, column-major) and the lower
  /// Cholesky factor of C - W^T W (border x border).
  std::vector<double> coupling_;
  std::vector<double> corner_;
  /// Scratch of AddBorderGram: weights by column, then border x rows of A.
  std::vector<double> weights_;
  std::vector<double> borderRows_;
  std::unique_ptr<CHOLMOD::FactorObject> cholmod_;
  std::unique_ptr<SparseLDL::FactorObject> ldl_;
};

/// True when every column of K holds at most its diagonal entry.
bool IsDiagonalPattern(const LinAlg::MatrixCCS<double>& K);
/// The number of trailing rows and columns outside which K holds only
/// diagonal entries: 0 for a diagonal K, n when no border helps.
int BorderOfPattern(const LinAlg::MatrixCCS<double>& K);

}  // namespace AMath::Opt::detail
