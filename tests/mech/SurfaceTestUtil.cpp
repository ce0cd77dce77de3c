/*
 * Compares the exact derivatives of a parametric surface with central differences of its simpler
 * operations, so a test needs no closed form for the shape. The parameter checks share one
 * difference helper, while the normal derivative check moves the query point and searches again.
 * Mismatches are reported as non-fatal expectations, so one call can show several wrong entries.
 */
#include "tests/mech/SurfaceTestUtil.h"

#include <cmath>

namespace mechtest {

void ExpectArrayNear(const double* a, const double* b, int n, double tol, const char* what) {
  for (int k = 0; k < n; ++k) EXPECT_NEAR(a[k], b[k], tol) << what << " entry " << k;
}

namespace {

/// Central difference of a three-vector function along parameter i.
template <typename F>
void Difference(double* out, const double* location, int i, double h, F f) {
  // Only two parameters are copied, so f must not read further entries of its location.
  double lp[2] = {location[0], location[1]};
  double lm[2] = {location[0], location[1]};
  lp[i] += h;
  lm[i] -= h;
  double a[3], b[3];
  f(a, lp);
  f(b, lm);
  for (int k = 0; k < 3; ++k) out[k] = (a[k] - b[k]) / (2.0 * h);
}
}  // namespace

void ExpectDerivativesMatchDifferences(const AMech::ParamSurf& s, const double* location, double h, double tol) {
  for (int i = 0; i < 2; ++i) {
    double exact[3], diff[3];
    s.GetPointDerivative(exact, i, location);
    Difference(diff, location, i, h, [&](double* o, const double* l) { s.GetPoint(o, l); });
    ExpectArrayNear(exact, diff, 3, tol, i == 0 ? "dP/du" : "dP/dv");
    s.GetNormalParameterDerivative(exact, i, location);
    Difference(diff, location, i, h, [&](double* o, const double* l) { s.GetNormal(o, l); });
    ExpectArrayNear(exact, diff, 3, tol, i == 0 ? "dn/du" : "dn/dv");
    for (int j = 0; j < 2; ++j) {
      s.GetPointSecondDerivative(exact, i, j, location);
      // The first derivative, itself checked above, is differenced here, which avoids the larger
      // rounding error of a second difference of points.
      Difference(diff, location, j, h, [&](double* o, const double* l) { s.GetPointDerivative(o, i, l); });
      ExpectArrayNear(exact, diff, 3, tol, "d2P");
      s.GetTangentDerivative(exact, i, j, location);
      Difference(diff, location, j, h, [&](double* o, const double* l) { s.GetTangent(o, i, l, nullptr); });
      ExpectArrayNear(exact, diff, 3, tol, "dt");
    }
  }
}

void ExpectNormalDerivativeMatchesDifferences(const AMech::ParamSurf& s, const double* q, double h, double tol) {
  double loc[4] = {0, 0, 0, 0};
  s.FindClosestPoint(q, loc, false);
  double exact[9];
  s.GetNormalDerivative(exact, loc, q);
  for (int j = 0; j < 3; ++j) {
    double qp[3] = {q[0], q[1], q[2]};
    double qm[3] = {q[0], q[1], q[2]};
    qp[j] += h;
    qm[j] -= h;
    // Both searches start from the location found for q. The query must lie where its closest
    // point moves smoothly: with h = 1e-6, a jump of 1 in the normal would appear as 5e5.
    double lp[4] = {loc[0], loc[1], 0, 0};
    double lm[4] = {loc[0], loc[1], 0, 0};
    s.FindClosestPoint(qp, lp, false);
    s.FindClosestPoint(qm, lm, false);
    double np[3], nm[3];
    s.GetNormal(np, lp);
    s.GetNormal(nm, lm);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(exact[3 * k + j], (np[k] - nm[k]) / (2.0 * h), tol)
          << "entry (" << k << ", " << j << ") at q = " << q[0] << ", " << q[1] << ", " << q[2];
  }
}

void ExpectCurvatureMatchesDifferences(const AMech::ParamSurf& s, const double* location, double h, double tol) {
  double t[2][3], pu[3], pv[3], nu[3], nv[3], k[4];
  s.GetFirstTangent(t[0], location);
  s.GetSecondTangent(t[1], location);
  s.GetPointDerivative(pu, 0, location);
  s.GetPointDerivative(pv, 1, location);
  Difference(nu, location, 0, h, [&](double* o, const double* l) { s.GetNormal(o, l); });
  Difference(nv, location, 1, h, [&](double* o, const double* l) { s.GetNormal(o, l); });
  s.GetCurvature(k, location);
  // A tangent t = a pu + b pv turns the normal by a nu + b nv.
  const double g00 = pu[0] * pu[0] + pu[1] * pu[1] + pu[2] * pu[2];
  const double g01 = pu[0] * pv[0] + pu[1] * pv[1] + pu[2] * pv[2];
  const double g11 = pv[0] * pv[0] + pv[1] * pv[1] + pv[2] * pv[2];
  // Zero where dP/du and dP/dv are parallel or one vanishes, as at a pole, so such locations must
  // not be passed in.
  const double det = g00 * g11 - g01 * g01;
  for (int j = 0; j < 2; ++j) {
    const double bu = pu[0] * t[j][0] + pu[1] * t[j][1] + pu[2] * t[j][2];
    const double bv = pv[0] * t[j][0] + pv[1] * t[j][1] + pv[2] * t[j][2];
    // Cramer's rule for the coefficients of t in the basis pu, pv, which need not be orthogonal.
    // On the equator of a sphere of radius 2, |pu| = 2 pi, so a unit tangent along u has a = 1 /
    // (2 pi); with |nu| = pi the normal turns by 0.5, the curvature 1 / 2.
    const double a = (g11 * bu - g01 * bv) / det;
    const double b = (g00 * bv - g01 * bu) / det;
    const double dn[3] = {a * nu[0] + b * nv[0], a * nu[1] + b * nv[1], a * nu[2] + b * nv[2]};
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(k[2 * i + j], t[i][0] * dn[0] + t[i][1] * dn[1] + t[i][2] * dn[2], tol)
          << "curvature (" << i << ", " << j << ") at " << location[0] << ", " << location[1];
  }
}

}  // namespace mechtest
