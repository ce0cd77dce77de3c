#pragma once
/// The homogeneous self-dual interior-point solver for linear programs
///   minimise c^T x  subject to  G x + s = h, s >= 0  and  A x = b
/// (G sparse, A dense). The iterate is extended by tau and kappa: the
/// method converges to an optimum (x, y, z, s) / tau or ends with tau near
/// zero, which certifies that the primal or the dual problem is infeasible
/// ("certificate of primal infeasibiliy found" and its siblings; the
/// iterate is then left undivided). It uses the KKT machinery of CCvxSolver
/// with a zero Hessian.

#include "math/opt/CvxSolver.h"

namespace AMath::Opt {

template <typename U, typename V>
class CConicSolver;

template <>
class CConicSolver<LinAlg::MatrixCCS<double>, LinAlg::MatrixFC<double>> : public SparseCvx {
 public:
  using V = LinAlg::MatrixFC<double>;

  /// All inputs are copied; tau and kappa start at 1.
  CConicSolver(const V& c, const LinAlg::MatrixCCS<double>& G, const V& h, const V& A, const V& b);
  ~CConicSolver() override;

  t_ErrVal solve() override;
  /// g := g + c.
  void AddGradient(V& g) override;
  /// The Hessian is zero: nothing to add.
  void AddHessian(LinAlg::MatrixCCS<double>& K) override;
  void AddHessianProduct(const V& v, V& out) override;

  /// -b^T y - h^T z.
  double DualObjective() const;
  /// rx := -A^T y - G^T z - tau c, ry := A x - tau b, rz := s + G x - tau h,
  /// rt := kappa + c^T x + b^T y + h^T z.
  void EvaluateResiduals(V& rx, V& ry, V& rz, double& rt);
  /// One Newton step of the homogeneous system for the prepared
  /// right-hand sides; returns the directions (dz unscaled). Mode 2 first
  /// solves for the tau column (right after a FactorKKT), mode 1 reuses it.
  void SolveHomogeneousKKT(V& dx, V& dy, V& dz, double& dtau, int mode);

  double Tau = 1.0;
  double Kappa = 1.0;

 protected:
  V x1, y1, z1;
  V x2, y2, z2;
  V c;

 private:
  struct Work;
  /// x, y, z, s := themselves / tau.
  void DivideByTau();
  std::unique_ptr<Work> work_;
};

}  // namespace AMath::Opt
