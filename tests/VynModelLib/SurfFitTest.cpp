// Fitted surfaces: the fits on synthetic clouds of known shapes against the
// true shapes and NumPy's answers on the same normal equations
// (surf_fit_references.py), the worked examples of surf/fits.vyn through
// the script classes, and the fits' refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "VynModelLib/VynSurfFit.h"
#include "VynModelLib/VynSurfFitSolve.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"
#include "mech/SurfaceCylinder.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

using M = AMemberAttributes;

struct AFitCase {
  const char* name;
  int kind;  // 0 cylinder, 1 sphere, 2 axis-symmetric, 3 general, 4 plane, 5 plane through a point
  int axis;
  double length;
  int n;
  const double* points;
  double sigma;
  double centre[3], radii[3], axes[9];
  double refCentre[3], refRadii[3], refDirection[3];
  double fixedPoint[3];
};

#include "tests/VynModelLib/SurfFitReferences.inc"

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Column 2 of a row-major rotation.
void ThirdColumn(const double* R, double* c) {
  for (int i = 0; i < 3; ++i) c[i] = R[3 * i + 2];
}

void ExpectVecNear(const double* a, const double* b, double tol, const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " [" << i << "]";
}

// Without noise the shapes come back to 1e-9; with noise within a few noise
// widths. Either way the numbers equal NumPy's on the same equations.
TEST(SurfFit, CloudsOfKnownShapes) {
  for (const AFitCase& c : kFitCases) {
    SCOPED_TRACE(c.name);
    const double shapeTol = c.sigma == 0.0 ? 1e-9 : 8.0 * c.sigma;
    const double refTol = 1e-9;
    if (c.kind == 0) {
      std::vector<double> projection(3 * c.n, 7.0);
      surffit::ACylinderFit fit{};
      ASSERT_EQ(surffit::FitCylinder(c.points, c.n, false, nullptr, c.length, projection.data(), fit), nullptr);
      double d[3];
      ThirdColumn(fit.axes, d);
      // The lower end lies half a length below the centre of the section.
      double centre[3];
      for (int i = 0; i < 3; ++i) centre[i] = fit.lowerEnd[i] + 0.5 * c.length * d[i];
      EXPECT_NEAR(std::fabs(Dot(d, c.refDirection)), 1.0, refTol);
      EXPECT_NEAR(fit.radius, c.refRadii[0], refTol);
      ExpectVecNear(centre, c.refCentre, refTol, "centre against NumPy");
      EXPECT_NEAR(std::fabs(Dot(d, c.axes)), 1.0, shapeTol);
      EXPECT_NEAR(fit.radius, c.radii[0], shapeTol);
      // The centre lies on the true axis.
      double off[3];
      for (int i = 0; i < 3; ++i) off[i] = centre[i] - c.centre[i];
      const double along = Dot(off, c.axes);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(off[i] - along * c.axes[i], 0.0, shapeTol);
      for (int i = 0; i < c.n; ++i) EXPECT_EQ(projection[3 * i + 2], 0.0);
    } else if (c.kind <= 3) {
      using E = surffit::EEllipsoidModel;
      const E model = c.kind == 1 ? E::Sphere : c.kind == 2 ? E::AxisSymmetric : E::General;
      surffit::AEllipsoidFit fit{};
      ASSERT_EQ(surffit::FitEllipsoid(c.points, c.n, model, c.axis, fit), nullptr);
      ExpectVecNear(fit.centre, c.refCentre, refTol, "centre against NumPy");
      ExpectVecNear(fit.centre, c.centre, shapeTol, "centre");
      double sorted[3], refSorted[3];
      std::copy(fit.radii, fit.radii + 3, sorted);
      std::copy(c.refRadii, c.refRadii + 3, refSorted);
      std::sort(sorted, sorted + 3);
      std::sort(refSorted, refSorted + 3);
      ExpectVecNear(sorted, refSorted, refTol, "radii against NumPy");
      if (c.kind != 3) {
        // Axis-aligned models: the radii in axis order, ARel the identity.
        ExpectVecNear(fit.radii, c.radii, shapeTol, "radii");
        for (int i = 0; i < 9; ++i) EXPECT_EQ(fit.axes[i], i % 4 == 0 ? 1.0 : 0.0);
        continue;
      }
      // Each radius with its row of ARel matches a true semi-axis, up to
      // order and sign.
      for (int k = 0; k < 3; ++k) {
        int j = 0;
        for (int t = 1; t < 3; ++t)
          if (std::fabs(c.radii[t] - fit.radii[k]) < std::fabs(c.radii[j] - fit.radii[k])) j = t;
        EXPECT_NEAR(fit.radii[k], c.radii[j], shapeTol) << "radius " << k;
        EXPECT_NEAR(std::fabs(Dot(fit.axes + 3 * k, c.axes + 3 * j)), 1.0, shapeTol) << "axis " << k;
      }
    } else {
      const bool through = c.kind == 5;
      surffit::APlaneFit fit{};
      ASSERT_EQ(surffit::FitPlane(c.points, c.n, false, nullptr, through, c.fixedPoint, fit), nullptr);
      double v[3];
      ThirdColumn(fit.axes, v);
      EXPECT_NEAR(Dot(v, c.refDirection), 1.0, refTol);
      ExpectVecNear(fit.point, c.refCentre, refTol, "point against NumPy");
      EXPECT_NEAR(std::fabs(Dot(v, c.axes)), 1.0, shapeTol);
    }
  }
}

TEST(SurfFit, RotationFromAxisKeepsTheAxisAsThirdColumn) {
  const double cases[][3] = {{1.0, 0.0, 0.0}, {0.6, 0.8, 0.0}, {-0.36, 0.48, 0.8}, {0.1, -0.2, -0.974679434480896}};
  for (const auto& u : cases) {
    double R[9], c[3];
    surffit::RotationFromAxis(u, R);
    ThirdColumn(R, c);
    ExpectVecNear(c, u, 1e-15, "axis");
    // Orthonormal with determinant +1.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) s += R[3 * k + i] * R[3 * k + j];
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-15);
      }
  }
  // Within the identity threshold of z.
  const double nearZ[3] = {5e-4, 0.0, 1.0};
  double R[9];
  surffit::RotationFromAxis(nearZ, R);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(R[i], identity[i]);
}

TEST(SurfFit, PointsThatDescribeNoShapeAreRefused) {
  // On the hyperboloid x² + y² - z² = 1: no ellipsoid, whatever the model.
  std::vector<double> hyperboloid;
  for (int i = 0; i < 12; ++i) {
    const double z = -1.0 + i / 5.5, phi = 0.7 * i, r = std::sqrt(1.0 + z * z);
    hyperboloid.insert(hyperboloid.end(), {r * std::cos(phi), r * std::sin(phi), z});
  }
  using E = surffit::EEllipsoidModel;
  surffit::AEllipsoidFit ellipsoid{};
  for (E model : {E::AxisAligned, E::General})
    EXPECT_STREQ(surffit::FitEllipsoid(hyperboloid.data(), 12, model, 2, ellipsoid), surffit::kNoEllipsoid);
  // Points on a line: no plane through them, no circle around them. Along
  // the fitted axis they all project onto one point, which leaves the
  // circle's system singular; across a given axis they lie on a line, which
  // the solve would not notice.
  const double line[] = {1.0, 0.0, 0.0, 2.0, 0.0, 0.0, 3.0, 0.0, 0.0, 4.0, 0.0, 0.0};
  surffit::APlaneFit plane{};
  EXPECT_STREQ(surffit::FitPlane(line, 4, false, nullptr, false, nullptr, plane), surffit::kSolveFailed);
  double projection[12];
  surffit::ACylinderFit cylinder{};
  const char* error = surffit::FitCylinder(line, 4, false, nullptr, 1.0, projection, cylinder);
  EXPECT_STREQ(error, surffit::kSolveFailed);
  const double up[3] = {0.0, 0.0, 1.0};
  EXPECT_STREQ(surffit::FitCylinder(line, 4, true, up, 1.0, projection, cylinder), surffit::kNoCircle);
  // Identical points: the circle's system is singular, and its solve says so.
  const double same[] = {1.0, 2.0, 3.0, 1.0, 2.0, 3.0, 1.0, 2.0, 3.0};
  EXPECT_STREQ(surffit::FitCylinder(same, 3, false, nullptr, 1.0, projection, cylinder), surffit::kSolveFailed);
  const double along[3] = {0.0, 0.0, 1.0};
  EXPECT_STREQ(surffit::FitCylinder(same, 3, true, along, 1.0, projection, cylinder), surffit::kSolveFailed);
  // No points.
  EXPECT_STREQ(surffit::FitCylinder(line, 0, false, nullptr, 1.0, projection, cylinder), surffit::kNoPoints);
  EXPECT_STREQ(surffit::FitPlane(line, 0, false, nullptr, false, nullptr, plane), surffit::kNoPoints);
  EXPECT_STREQ(surffit::FitEllipsoid(line, 0, E::Sphere, 0, ellipsoid), surffit::kNoPoints);
}

class FittedSurfaces : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override { ASSERT_EQ(Load("surf/fits.vyn"), ""); }

  VynFolder* Surface(const char* name) {
    return static_cast<VynFolder*>(Main().FindObject((std::string("Ground.") + name).c_str()));
  }
  static VynValue* Member(VynFolder* surface, const char* name) {
    return static_cast<VynValue*>(surface->FindMemberByName(ACollectedStr(name)));
  }
  static const double* Numbers(VynFolder* surface, const char* name) {
    return Member(surface, name)->GetData()->GetDoubleData();
  }
  static int32_t Rows(VynFolder* surface, const char* name) {
    const AData* data = Member(surface, name)->GetData();
    return data->GetNumberOfElements() == 0 ? 0 : data->GetDimension(0);
  }
  static void SetPoints(VynFolder* surface, const std::vector<double>& points) {
    VynValue* value = Member(surface, "Points");
    const int32_t dims[] = {static_cast<int32_t>(points.size() / 3), 3, -2};
    value->GetData()->SetDimensions(dims);
    if (!points.empty()) std::copy(points.begin(), points.end(), value->GetData()->GetDoubleData());
  }
};

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void ExpectIdentity(const double* A, double tol) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(A[i], kIdentity[i], tol) << "element " << i;
}

TEST_F(FittedSurfaces, TwoCirclesGiveTheCylinderAroundZ) {
  struct ACase {
    const char* name;
    double lowerEnd[3];
  };
  // The free fit's axis has the solver's sign; fixed along +z or -z the
  // lower end is the circle at height 0.
  for (const ACase& c : {ACase{"TwoCircles", {0, 0, 0}}, ACase{"Upwards", {0, 0, 0}}, ACase{"Downwards", {0, 0, 0}},
                         ACase{"NearlyZ", {0, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    VynFolder* s = Surface(c.name);
    EXPECT_NEAR(Numbers(s, "Radius")[0], 2.0, 1e-12);
    const double mean[3] = {0.0, 0.0, 5.0};
    ExpectVecNear(Numbers(s, "sMean"), mean, 1e-12, "sMean");
    ExpectIdentity(Numbers(s, "ARel"), 1e-12);
    if (std::string(c.name) != "NearlyZ") ExpectVecNear(Numbers(s, "sRel"), c.lowerEnd, 1e-12, "sRel");
    EXPECT_EQ(Rows(s, "PointsProjection"), 16);
    const double* projection = Numbers(s, "PointsProjection");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(projection[3 * i + 2], 0.0);
    const auto* geometry = static_cast<const AMech::Cylinder*>(static_cast<VynSurface*>(s)->GetGeometry());
    ASSERT_NE(geometry, nullptr);
    const double location[4] = {0.0, 0.0, 0.0, 0.0};
    double p[3];
    geometry->GetPoint(p, location);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-12);
  }
  // (5e-4, 0, 1) counts as z; the lower end follows the direction itself.
  const double* sRel = Numbers(Surface("NearlyZ"), "sRel");
  const double d = 1.0 / std::sqrt(1.0 + 25e-8);
  const double expected[3] = {-5.0 * 5e-4 * d, 0.0, 5.0 - 5.0 * d};
  ExpectVecNear(sRel, expected, 1e-12, "NearlyZ sRel");
}

TEST_F(FittedSurfaces, SphereAndAxisSymmetricEllipsoid) {
  for (const char* name : {"Ball", "BallAllSwitches"}) {
    SCOPED_TRACE(name);
    VynFolder* s = Surface(name);
    const double centre[3] = {1.0, 2.0, 3.0}, radii[3] = {3.0, 3.0, 3.0};
    ExpectVecNear(Numbers(s, "sRel"), centre, 1e-12, "sRel");
    ExpectVecNear(Numbers(s, "Radius"), radii, 1e-12, "Radius");
    ExpectIdentity(Numbers(s, "ARel"), 0.0);
  }
  VynFolder* s = Surface("AboutY");
  const double radii[3] = {0.8, 1.4, 0.8}, zero[3] = {0.0, 0.0, 0.0};
  ExpectVecNear(Numbers(s, "Radius"), radii, 1e-12, "Radius");
  ExpectVecNear(Numbers(s, "sRel"), zero, 1e-12, "sRel");
}

TEST_F(FittedSurfaces, PlaneExamples) {
  const double flat[3] = {2.0 / 3.0, 2.0 / 3.0, 1.0}, origin[3] = {1.0 / 3.0, 1.0 / 3.0, 0.0};
  const double through[3] = {0.5, 0.5, 1.2};
  ExpectVecNear(Numbers(Surface("Flat"), "sRel"), flat, 1e-15, "Flat");
  ExpectIdentity(Numbers(Surface("Flat"), "ARel"), 1e-12);
  ExpectVecNear(Numbers(Surface("AtOrigin"), "sRel"), origin, 1e-15, "AtOrigin");
  ExpectIdentity(Numbers(Surface("AtOrigin"), "ARel"), 1e-12);
  ExpectVecNear(Numbers(Surface("Through"), "sRel"), through, 0.0, "Through");
  // The plane leans towards the fixed point: not along z, but close.
  const double* A = Numbers(Surface("Through"), "ARel");
  EXPECT_GT(std::fabs(A[8]), 0.99);
  EXPECT_LT(std::fabs(A[8]), 1.0);
  // Radius stays the model's thin disc.
  const double disc[3] = {0.1, 0.1, 0.00001};
  ExpectVecNear(Numbers(Surface("Flat"), "Radius"), disc, 0.0, "Radius");
}

// The projection takes the shape of the points at every fit.
TEST_F(FittedSurfaces, ProjectionFollowsThePointCount) {
  auto* s = static_cast<VynSurfCylinderFit*>(Surface("TwoCircles"));
  for (int count : {5, 40, 12}) {
    std::vector<double> points;
    for (int i = 0; i < count; ++i)
      points.insert(points.end(), {2 * std::cos(0.9 * i), 2 * std::sin(0.9 * i), 10.0 * (i % 2)});
    SetPoints(s, points);
    s->Fit();
    EXPECT_EQ(Rows(s, "PointsProjection"), count);
  }
}

TEST_F(FittedSurfaces, EmptyAndShapelessPointsStopTheFit) {
  const std::string noPoints = "Number of points should be positive.";
  for (const char* name : {"TwoCircles", "Ball", "Flat"}) {
    SCOPED_TRACE(name);
    VynFolder* s = Surface(name);
    SetPoints(s, {});
    std::string header;
    if (auto* c = dynamic_cast<VynSurfCylinderFit*>(s)) header = loadtest::ThrownHeader([&] { c->Fit(); });
    if (auto* e = dynamic_cast<VynSurfEllipsoidFit*>(s)) header = loadtest::ThrownHeader([&] { e->Fit(); });
    if (auto* p = dynamic_cast<VynSurfPlaneFit*>(s)) header = loadtest::ThrownHeader([&] { p->Fit(); });
    EXPECT_NE(header.find(noPoints), std::string::npos) << header;
  }
  // No ellipsoid through a hyperboloid: an error, and the radii stay.
  auto* ball = static_cast<VynSurfEllipsoidFit*>(Surface("Ball"));
  std::vector<double> hyperboloid;
  for (int i = 0; i < 12; ++i) {
    const double z = -1.0 + i / 5.5, phi = 0.7 * i, r = std::sqrt(1.0 + z * z);
    hyperboloid.insert(hyperboloid.end(), {r * std::cos(phi), r * std::sin(phi), z});
  }
  SetPoints(ball, hyperboloid);
  SetStateDefault(static_cast<VynSwitchVar*>(Member(ball, "Spherical")), FindGlobalState("Off"));
  const std::string header = loadtest::ThrownHeader([&] { ball->Fit(); });
  EXPECT_NE(header.find(surffit::kNoEllipsoid), std::string::npos) << header;
  const double radii[3] = {3.0, 3.0, 3.0};
  ExpectVecNear(Numbers(ball, "Radius"), radii, 1e-12, "Radius kept");
  // A plane through points on a line cannot be solved for.
  auto* flat = static_cast<VynSurfPlaneFit*>(Surface("Flat"));
  SetPoints(flat, {1.0, 0.0, 0.0, 2.0, 0.0, 0.0, 3.0, 0.0, 0.0});
  const std::string solve = loadtest::ThrownHeader([&] { flat->Fit(); });
  EXPECT_NE(solve.find("Failed to solve internal system of equations."), std::string::npos) << solve;
}

}  // namespace
