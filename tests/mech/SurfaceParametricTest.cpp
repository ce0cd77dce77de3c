// The parametric surface machinery: mesh, folding, wrapping, the compass
// search, the generic Newton search and the defaults of the interface.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/opt/SolverErrVal.h"
#include "mech/SurfaceEllipsoid.h"
#include "mech/SurfaceSphere.h"
#include "mech/SurfaceTorus.h"

namespace {

using AMech::Ellipsoid;
using AMech::ParamSurf;
using AMech::Sphere;
using AMech::Torus;

TEST(ParamSurfMesh, CountsAndFirstCellFollowTheGridNumbering) {
  Sphere sphere(1.5);
  EXPECT_EQ(sphere.GetNumVertices(), 10000);  // before the mesh exists
  EXPECT_EQ(sphere.GetNumTriangles(), 20000);
  EXPECT_EQ(sphere.GetNumVertices(), 10000);
  const int32_t* tri = sphere.GetTriangles();
  const int32_t* nb = sphere.GetTriangleNeighbours();
  const int32_t lower[3] = {0, 1, 100}, lowerNb[3] = {10000, 19900, 10099};
  const int32_t upper[3] = {1, 101, 100}, upperNb[3] = {0, 1, 100};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(tri[k], lower[k]);
    EXPECT_EQ(nb[k], lowerNb[k]);
    EXPECT_EQ(tri[3 * 10000 + k], upper[k]);
    EXPECT_EQ(nb[3 * 10000 + k], upperNb[k]);
  }
}

TEST(ParamSurfMesh, VerticesNormalsAndAreasMatchTheSurface) {
  Sphere sphere(1.5);
  const double* v = sphere.GetVertices();
  const double* n = sphere.GetVertexNormals();
  const double* tn = sphere.GetTriangleNormals();
  // Vertex 2537 = i 37, j 25: u = 2*37/100 - 1, v = 2*25/100 - 1.
  const double loc[2] = {-0.26, -0.5};
  double p[3], q[3];
  sphere.GetPoint(p, loc);
  sphere.GetNormal(q, loc);
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(v[3 * 2537 + k], p[k]);
    EXPECT_DOUBLE_EQ(n[3 * 2537 + k], q[k]);
  }
  // The lower triangle's normal is the normal at its mean parameters, the
  // upper triangle's the plain mean of its vertex normals.
  const double mean[2] = {-0.26 + 2.0 / 300.0, -0.5 + 2.0 / 300.0};
  sphere.GetNormal(q, mean);
  const int32_t lo = 2537, up = 10000 + 2537;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(tn[3 * lo + k], q[k], 1e-15);
  const int32_t* tri = sphere.GetTriangles();
  for (int k = 0; k < 3; ++k) {
    const double m = (n[3 * tri[3 * up] + k] + n[3 * tri[3 * up + 1] + k] + n[3 * tri[3 * up + 2] + k]) / 3.0;
    EXPECT_NEAR(tn[3 * up + k], m, 1e-15);
  }
  // The last row of cells wraps from v = 0.98 back to the south pole: leave
  // it out, the rest covers the sphere but for a small cap at the north pole.
  double area = 0.0;
  for (int32_t t = 0; t < 9900; ++t) area += sphere.GetTriangleArea(t) + sphere.GetTriangleArea(10000 + t);
  EXPECT_NEAR(area, 4.0 * std::numbers::pi * 1.5 * 1.5, 0.01 * 4.0 * std::numbers::pi * 1.5 * 1.5);
}

TEST(ParamSurfMesh, TriangleIndexFoldsTheLocation) {
  struct Case {
    double u, v;
    int32_t index;
    double foldedU, foldedV;
  };
  const Case kCases[] = {
      {-1.0, -1.0, 0, -1.0, -1.0},
      {1.0, 1.0, 0, -1.0, -1.0},
      {0.0, 0.0, 5050, 0.0, 0.0},
      {-0.995, -0.995, 0, -0.995, -0.995},
      {-0.985, -0.985, 10000, -0.985, -0.985},
      {3.5, -2.5, 2525, -0.5, -0.5},
      {0.999, -0.001, 4999 + 10000, 0.999, -0.001},
  };
  Torus torus(0.3, 0.2);
  for (const Case& c : kCases) {
    double loc[4] = {c.u, c.v, 0, 0};
    EXPECT_EQ(torus.GetTriangleIndex(loc), c.index) << c.u << ", " << c.v;
    EXPECT_NEAR(loc[0], c.foldedU, 1e-15);
    EXPECT_NEAR(loc[1], c.foldedV, 1e-15);
  }
}

TEST(ParamSurf, WrapLocationReflectsAtThePolesAndWrapsU) {
  struct Case {
    double u, v, wrappedU, wrappedV;
  };
  const Case kCases[] = {
      {0.2, 1.1, -0.8, 0.9}, {0.2, -1.1, -0.8, -0.9}, {0.5, 3.5, 0.5, 0.5}, {0.7, 1.2, -0.3, 0.8},
      {1.5, 0.0, -0.5, 0.0}, {-1.5, 0.0, 0.5, 0.0},   {0.3, 0.3, 0.3, 0.3}, {-0.2, -3.1, -0.2, -0.9},
  };
  Sphere sphere(1.0);
  for (const Case& c : kCases) {
    double loc[2] = {c.u, c.v};
    sphere.WrapLocation(loc);
    EXPECT_NEAR(loc[0], c.wrappedU, 1e-12) << c.u << ", " << c.v;
    EXPECT_NEAR(loc[1], c.wrappedV, 1e-12) << c.u << ", " << c.v;
  }
}

/// A sphere that counts its point evaluations.
class CountingSphere : public Sphere {
 public:
  using Sphere::Sphere;
  void GetPoint(double* point, const double* location) const override {
    ++calls;
    Sphere::GetPoint(point, location);
  }
  mutable int calls = 0;
};

TEST(ParamSurf, PatternSearchHalvesTheStepThirteenTimes) {
  CountingSphere sphere(1.0);
  const double q[3] = {5.0, 0.0, 0.0};
  double loc[2] = {0.0, 0.0};  // already the closest point: no candidate improves
  EXPECT_TRUE(sphere.PatternSearch(q, loc, 0.5));
  EXPECT_EQ(sphere.calls, 1 + 13 * 4);  // 0.5 / 2^13 <= 1e-4 < 0.5 / 2^12
  EXPECT_EQ(loc[0], 0.0);
  EXPECT_EQ(loc[1], 0.0);

  const double q2[3] = {0.0, 3.0, 4.0};  // closest at u = 0.5, v = asin(0.8) / (pi / 2)
  double loc2[2] = {-0.7, -0.6};
  sphere.PatternSearch(q2, loc2, 0.5);
  EXPECT_NEAR(loc2[0], 0.5, 5e-4);
  EXPECT_NEAR(loc2[1], std::asin(0.8) / (0.5 * std::numbers::pi), 5e-4);
}

TEST(ParamSurf, GenericSearchConvergesToTheClosedForm) {
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  const double queries[][3] = {{3.5, 1.0, 0.4}, {-1.0, 0.5, -0.3}, {0.2, -2.4, 1.1}};
  for (const auto& q : queries) {
    double closed[4] = {0, 0, 0, 0};
    ellipsoid.FindClosestPoint(q, closed, false);
    double loc[4] = {closed[0] + 0.05, closed[1] - 0.05, 0, 0};
    const t_ErrVal status = ellipsoid.ParamSurf::FindClosestPoint(q, loc, false);
    EXPECT_TRUE(status.IsEmpty()) << status.what();
    EXPECT_NEAR(loc[0], closed[0], 1e-12);
    EXPECT_NEAR(loc[1], closed[1], 1e-12);
  }
}

TEST(ParamSurf, GenericSearchStopsWhenRoundingHoldsTheGradient) {
  // Far from the surface the gradient cannot fall below 1e-16 in doubles;
  // the search ends converged once its steps no longer move the parameters.
  CountingSphere sphere(2.0);
  const double q[3] = {3.0, -4.0, 5.5};
  double loc[4] = {-0.25, 0.5, 0, 0};
  const t_ErrVal status = sphere.ParamSurf::FindClosestPoint(q, loc, false);
  EXPECT_TRUE(status.IsEmpty());
  EXPECT_LT(sphere.calls, 1000);
  double closed[4];
  sphere.Sphere::FindClosestPoint(q, closed, false);
  EXPECT_NEAR(loc[0], closed[0], 1e-14);
  EXPECT_NEAR(loc[1], closed[1], 1e-14);
}

TEST(ParamSurf, GenericSearchWithRestartIgnoresTheRecord) {
  const Torus torus(1.0, 0.25);
  const double q[3] = {-0.2, -1.4, 0.1};
  double a[4] = {0.9, 0.9, 0, 0};
  double b[4] = {-0.3, 0.05, 7, 7};
  const t_ErrVal sa = torus.ParamSurf::FindClosestPoint(q, a, true);
  const t_ErrVal sb = torus.ParamSurf::FindClosestPoint(q, b, true);
  EXPECT_TRUE(sa.IsEmpty());
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  // It starts from the nearest point of the 10 x 10 grid: u = -0.6, v = 0.
  double grid[4] = {-0.6, 0.0, 0, 0};
  torus.ParamSurf::FindClosestPoint(q, grid, false);
  EXPECT_EQ(a[0], grid[0]);
  EXPECT_EQ(a[1], grid[1]);
  double closed[4];
  torus.FindClosestPoint(q, closed, false);
  EXPECT_NEAR(a[0], closed[0], 1e-12);
  EXPECT_NEAR(a[1], closed[1], 1e-12);
}

/// A plane z = 0 whose curvature term cancels the metric term of the Newton
/// matrix in u, so the matrix is singular at every point.
class SingularPlane : public AMech::ParamSurfAnalytical {
 public:
  void GetPoint(double* p, const double* l) const override { Set(p, l[0], l[1], 0.0); }
  void GetNormal(double* n, const double*) const override { Set(n, 0.0, 0.0, 1.0); }
  void GetCurvature(double* k, const double*) const override { k[0] = k[1] = k[2] = k[3] = 0.0; }
  void GetPointDerivative(double* d, int i, const double*) const override { Set(d, i == 0, i == 1, 0.0); }
  void GetPointSecondDerivative(double* d, int i, int j, const double*) const override {
    Set(d, 0.0, 0.0, i == 0 && j == 0 ? 1.0 : 0.0);
  }
  void GetNormalParameterDerivative(double* d, int, const double*) const override { Set(d, 0.0, 0.0, 0.0); }

 private:
  static void Set(double* d, double x, double y, double z) {
    d[0] = x;
    d[1] = y;
    d[2] = z;
  }
};

TEST(ParamSurf, SingularNewtonMatrixEndsTheSearchUnconverged) {
  SingularPlane plane;
  const double q[3] = {0.3, 0.4, 1.0};
  double loc[4] = {0.0, 0.0, 0, 0};
  const t_ErrVal status = plane.FindClosestPoint(q, loc, false);
  EXPECT_TRUE(status.IsSameAs(AMath::SolverErr::SurfParamNotConverged()));
  EXPECT_EQ(loc[0], 0.0);
  EXPECT_EQ(loc[1], 0.0);
}

/// A surface that knows only its point and normal (the plane z = 1).
class BarePlane : public AMech::Surface {
 public:
  void GetPoint(double* p, const double* l) const override {
    p[0] = l[0];
    p[1] = l[1];
    p[2] = 1.0;
  }
  void GetNormal(double* n, const double*) const override {
    n[0] = 0.0;
    n[1] = 0.0;
    n[2] = 1.0;
  }
  void GetFirstTangent(double*, const double*) const override {}
  void GetCurvature(double*, const double*) const override {}
  t_ErrVal FindClosestPoint(const double*, double*, bool) const override { return t_ErrVal(); }
};

TEST(Surface, DefaultsDeriveTangentsFromTheReferenceAndNoCurvature) {
  BarePlane plane;
  const double loc[4] = {0.5, 0.5, 0, 0};
  const double ref[3] = {1.0, 2.0, 3.0};
  double t[3];
  EXPECT_DOUBLE_EQ(plane.GetTangent(t, 0, loc, ref), std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(t[0], 1.0 / std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(t[1], 2.0 / std::sqrt(5.0));
  EXPECT_EQ(t[2], 0.0);
  plane.GetTangent(t, 1, loc, ref);
  EXPECT_DOUBLE_EQ(t[0], -2.0 / std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(t[1], 1.0 / std::sqrt(5.0));
  double d[9];
  const double q[3] = {0.4, 0.1, 3.0};
  for (double& x : d) x = 7.0;
  plane.GetNormalDerivative(d, loc, q);
  for (double x : d) EXPECT_EQ(x, 0.0);
  EXPECT_EQ(plane.GetNumTriangles(), 0);
  EXPECT_EQ(plane.GetVertices(), nullptr);
  EXPECT_FALSE(plane.IsNear(q, 10.0));
}

}  // namespace
