/*
 * Minimises c'x subject to Gx + s = h, Ax = b and s >= 0 by a predictor-corrector interior-point
 * method on the homogeneous embedding, in which Tau and Kappa join the iterate. Each full pass of
 * solve evaluates the residuals, tests for an end, rescales, factors once and solves for two
 * directions. The first direction must use mode 2, because it leaves in x1, y1 and z1 the solution
 * that the second reuses. Until DivideByTau runs, the iterate is Tau times the candidate solution.
 */
#include "math/opt/ConicSolver.h"

#include <algorithm>
#include <cmath>

#include "math/opt/CvxKernels.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt {

using LinAlg::MatrixCCS;
using LinAlg::MatrixFC;
using Cone = CConicSolver<MatrixCCS<double>, MatrixFC<double>>;

/// The vectors of one iteration, sized once with the problem.
struct Cone::Work {
  V rx, ry, rz;
  V dx, dy, dz, ds;
  V r;  // s o z, then the corrector's centred complementarity
  V zinv;

  Work(int m, int n, int p)
      : rx(n, 1, 0.0),
        ry(p, 1, 0.0),
        rz(m, 1, 0.0),
        dx(n, 1, 0.0),
        dy(p, 1, 0.0),
        dz(m, 1, 0.0),
        ds(m, 1, 0.0),
        r(m, 1, 0.0),
        zinv(m, 1, 0.0) {}
};

namespace {

/// The step rule of the cone solver: the largest step in (0, start] that
/// keeps s, z, tau and kappa non-negative.
double ConeStep(const MatrixFC<double>& s, const MatrixFC<double>& ds, const MatrixFC<double>& z,
                const MatrixFC<double>& dz, double tau, double dtau, double kappa, double dkappa, double start) {
  // Each call starts from the step the one before allowed, so the result satisfies all four
  // limits.
  double step = detail::MaxStep(s.GetData(), ds.GetData(), s.GetNumberOfElements(), start);
  step = detail::MaxStep(z.GetData(), dz.GetData(), z.GetNumberOfElements(), step);
  step = detail::MaxStep(&tau, &dtau, 1, step);
  return detail::MaxStep(&kappa, &dkappa, 1, step);
}

}  // namespace

Cone::CConicSolver(const V& c, const MatrixCCS<double>& G, const V& h, const V& A, const V& b)
    : SparseCvx(G, h, A, b),
      x1(n, 1, 0.0),
      y1(p, 1, 0.0),
      z1(m, 1, 0.0),
      x2(n, 1, 0.0),
      y2(p, 1, 0.0),
      z2(m, 1, 0.0),
      c(c),
      work_(std::make_unique<Work>(m, n, p)) {}

// Defined here, where Work is complete, because unique_ptr needs the full type to delete it.
Cone::~CConicSolver() = default;

void Cone::AddGradient(V& g) { g.Add(c); }

// The objective is linear, so there is no second derivative to add.
void Cone::AddHessian(MatrixCCS<double>&) {}

void Cone::AddHessianProduct(const V&, V&) {}

double Cone::DualObjective() const { return -b.Dot(y) - h.Dot(z); }

// Forms rx = -A'y - G'z - Tau c, ry = Ax - Tau b, rz = s + Gx - Tau h and rt = Kappa + c'x + b'y +
// h'z. The 0.0 in the first product discards the old rx.
void Cone::EvaluateResiduals(V& rx, V& ry, V& rz, double& rt) {
  MulAt(y, rx, -1.0, 0.0);
  MulGt(z, rx, -1.0, 1.0);
  c.Axpy(rx, -Tau);
  ry.AssignValues(b);
  MulA(x, ry, 1.0, -Tau);
  rz.AssignValues(s);
  MulG(x, rz, 1.0, 1.0);
  h.Axpy(rz, -Tau);
  rt = Kappa + c.Dot(x) + b.Dot(y) + h.Dot(z);
}

// On entry dtau holds the right-hand side of the Tau row, on return the step in Tau. Mode 1 is
// valid only while the factor of the last mode 2 call stands.
void Cone::SolveHomogeneousKKT(V& dx, V& dy, V& dz, double& dtau, int mode) {
  if (mode == 2) {
    x1.AssignValues(c);
    y1.AssignValues(b);
    y1.Scale(-1.0);
    z1.AssignValues(h);
    z1.Scale(-1.0);
    SolveKKTRefined(x1, y1, z1);
    z1.MultiplyElements(dinv);
  }
  x2.AssignValues(dx);
  x2.Scale(-1.0);
  y2.AssignValues(dy);
  z2.AssignValues(dz);
  SolveKKTRefined(x2, y2, z2);
  z2.MultiplyElements(dinv);
  double curvature = Kappa / Tau;
  // z1 was multiplied by dinv above, so d undoes that here. With Kappa and Tau positive, adding
  // squares keeps the divisor above zero.
  for (int i = 0; i < m; ++i) curvature += (d[i] * z1[i]) * (d[i] * z1[i]);
  dtau = (dtau + c.Dot(x2) + b.Dot(y2) + h.Dot(z2)) / curvature;
  dx.AssignValues(x2);
  x1.Axpy(dx, dtau);
  dy.AssignValues(y2);
  y1.Axpy(dy, dtau);
  dz.AssignValues(z2);
  z1.Axpy(dz, dtau);
}

void Cone::DivideByTau() {
  for (V* v : {&x, &y, &z, &s}) v->DivideByScalar(Tau);
}

t_ErrVal Cone::solve() {
  std::unique_ptr<LogStream> log = OpenIterationLog();
  if (x.GetNumberOfElements() == 0) return Status = t_ErrVal();
  Work& wk = *work_;
  V &rx = wk.rx, &ry = wk.ry, &rz = wk.rz, &dx = wk.dx, &dy = wk.dy, &dz = wk.dz, &ds = wk.ds, &r = wk.r;
  if (log) *log << "CConicSolver<U,V>::solve()\n     pcost      dcost      gap      pres     dres     k/t\n";
  double rt = 0.0;
  EvaluateResiduals(rx, ry, rz, rt);
  const double rx0 = std::max(1.0, detail::Norm2(rx)), ry0 = std::max(1.0, detail::Norm2(ry)),
               rz0 = std::max(1.0, detail::Norm2(rz));
  if (MaxIterations < 1) return Status = SolverErr::CvxMaxIterations();

  for (int k = 0;; ++k) {
    EvaluateResiduals(rx, ry, rz, rt);
    const double pcost = c.Dot(x) / Tau;
    const double dcost = DualObjective() / Tau;
    const double gap = s.Dot(z) / (Tau * Tau);
    const double pres = std::max(detail::Norm2(rz) / rz0, detail::Norm2(ry) / ry0) / Tau;
    const double dres = detail::Norm2(rx) / rx0 / Tau;
    const double mu = (s.Dot(z) + Kappa * Tau) / (m + 1);
    if (log) {
      const double narrow[] = {gap, pres, dres, Kappa / Tau, Tau};
      *log << detail::FormatIterationLine(k, pcost, dcost, narrow, 5);
    }
    // A scale of 100 accepts residuals and gaps up to 100 times the tolerances, used when
    // factoring fails. The relative gap is skipped for a zero dual cost, which would divide by
    // zero.
    const auto optimal = [&](double scale) {
      return pres / scale < PrimalTol && dres / scale < DualTol &&
             (gap / scale < AbsGapTol || (dcost != 0.0 && gap / std::fabs(dcost) / scale < RelGapTol));
    };
    if (optimal(1.0)) {
      DivideByTau();
      return Status = t_ErrVal();
    }
    // With Tau near zero no solution can be recovered by division. A Kappa that stays larger
    // signals infeasibility, and the sign of the costs tells which side; if neither sign fits, the
    // iteration goes on.
    if (Tau < AbsGapTol) {
      if (Kappa > AbsGapTol && dcost > 0.0) return Status = SolverErr::ConePrimalInfeasible();
      if (Kappa > AbsGapTol && pcost < 0.0) return Status = SolverErr::ConeDualInfeasible();
      if (Kappa < AbsGapTol) return Status = SolverErr::ConeStatusUnknown();
    }
    if (!detail::Scaling(s.GetData(), z.GetData(), m, d.GetData(), nullptr))
      return Status = SolverErr::CvxUnspecifiedError();
    if (FactorKKT() != 0) {
      if (optimal(100.0)) {
        DivideByTau();
        return Status = SolverErr::CvxNearlyOptimal();
      }
      if (Tau < 100.0 * AbsGapTol && Kappa > 100.0 * AbsGapTol) {
        if (dcost > 0.0) return Status = SolverErr::ConeNearPrimalInfeasible();
        if (pcost < 0.0) return Status = SolverErr::ConeNearDualInfeasible();
      }
      return Status = SolverErr::CvxSingularKKT();
    }

    // Predictor.
    detail::Reciprocals(z.GetData(), m, wk.zinv.GetData());
    const double* zinv = wk.zinv.GetData();
    for (int i = 0; i < m; ++i) r[i] = s[i] * z[i];
    dx.AssignValues(rx);
    dy.AssignValues(ry);
    // ds is eliminated from z o ds + s o dz = -r, which moves r / z into this right-hand side; ds
    // is recovered from dz after the solve.
    for (int i = 0; i < m; ++i) dz[i] = rz[i] - r[i] * zinv[i];
    double dtau = rt - Kappa;
    SolveHomogeneousKKT(dx, dy, dz, dtau, 2);
    for (int i = 0; i < m; ++i) ds[i] = -(s[i] * dz[i] + r[i]) * zinv[i];
    double dkappa = -(dtau * Kappa + Kappa * Tau) / Tau;
    const double alpha = ConeStep(s, ds, z, dz, Tau, dtau, Kappa, dkappa, 1.0);
    // A long predictor step means little centring: alpha 0.9 gives sigma 0.001, alpha 0.2 gives
    // 0.512.
    const double sigma = std::pow(1.0 - alpha, 3);

    // Corrector.
    for (int i = 0; i < m; ++i) r[i] = s[i] * z[i] - sigma * mu + ds[i] * dz[i];
    const double rkappa = dkappa * dtau + Kappa * Tau - sigma * mu;
    for (int i = 0; i < n; ++i) dx[i] = (1.0 - sigma) * rx[i];
    for (int i = 0; i < p; ++i) dy[i] = (1.0 - sigma) * ry[i];
    for (int i = 0; i < m; ++i) dz[i] = (1.0 - sigma) * rz[i] - r[i] * zinv[i];
    dtau = (1.0 - sigma) * rt - rkappa / Tau;
    SolveHomogeneousKKT(dx, dy, dz, dtau, 1);
    for (int i = 0; i < m; ++i) ds[i] = -(s[i] * dz[i] + r[i]) * zinv[i];
    dkappa = -(dtau * Kappa + rkappa) / Tau;
    // Stopping at 99% of the allowed step keeps s, z, Tau and Kappa off zero, since the next pass
    // divides by z and Tau.
    const double beta = 0.99 * ConeStep(s, ds, z, dz, Tau, dtau, Kappa, dkappa, 1.0);

    dx.Axpy(x, beta);
    dy.Axpy(y, beta);
    dz.Axpy(z, beta);
    ds.Axpy(s, beta);
    Tau += beta * dtau;
    Kappa += beta * dkappa;
    if (k + 1 >= MaxIterations) return Status = SolverErr::CvxMaxIterations();
  }
}

}  // namespace AMath::Opt
