#pragma once
/// A small test implementation of the muscle-system model, and the problems
/// and reference solutions of ref/recruitment_refs.txt (written by
/// ref/make_recruitment_refs.py).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "musc/MuscleSystemModel.h"

namespace osmira::test {

/// A model whose fields the test fills directly; Update only checks sizes.
class CTestMuscleSystemModel : public AMusc::CMuscleSystemModel {
 public:
  /// kinds: one per unknown (muscles first); C row-major m x n.
  CTestMuscleSystemModel(const std::vector<int>& kinds, int m, const std::vector<double>& C,
                         const std::vector<double>& d);
  /// The same model posed anew with these unknowns and equations (the
  /// constraint rows stay), as a model does from one step to the next.
  void Pose(const std::vector<int>& kinds, int m, const std::vector<double>& C, const std::vector<double>& d);
  t_ErrVal Update() override { return t_ErrVal(); }
  void Reserved1() override {}
  void Reserved2() override {}
  void Reserved3() override {}
  /// Adds a row sum coef_j x[idx_j] (= or <=) rhs.
  void AddEquality(const std::vector<int>& idx, const std::vector<double>& coef, double rhs);
  void AddInequality(const std::vector<int>& idx, const std::vector<double>& coef, double rhs);
};

/// The inputs the recruitment step would derive: weights and bound lists.
struct BoundLists {
  AMath::LinAlg::MatrixFC<double> lbValues, ubValues;
  AMath::LinAlg::MatrixFC<int> lbIndices, ubIndices;
};
BoundLists MakeBounds(const std::vector<std::pair<int, double>>& lower,
                      const std::vector<std::pair<int, double>>& upper);
AMath::LinAlg::MatrixFC<double> Column(const std::vector<double>& values);

/// One problem of the reference file.
struct RefProblem {
  std::string name;
  int n = 0, m = 0;
  std::vector<int> kinds;
  std::vector<double> C, d, W, auxQ, auxL;
  std::vector<std::pair<int, double>> lower, upper;
  std::vector<AMusc::CLinearConstraint> equalities, inequalities;
  std::vector<AMusc::CConeConstraint> cones;
  /// Criterion name ("dense_minmax", "sparse_poly3", ...) to solution.
  std::map<std::string, std::vector<double>> refs;

  /// A model with the problem's equations and all its constraint rows.
  std::unique_ptr<CTestMuscleSystemModel> MakeModel() const;
};

/// The pivoted QR reference: C (m x n, row-major), d, R (row-major),
/// 0-based pivots and Q^T d.
struct RefQr {
  int m = 0, n = 0;
  std::vector<double> C, d, R, Qtd;
  std::vector<int> pivots;
};

const std::vector<RefProblem>& ReferenceProblems();
const RefQr& ReferenceQr();

}  // namespace osmira::test
